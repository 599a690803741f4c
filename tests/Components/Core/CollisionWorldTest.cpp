#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <utility>

#include "CollisionFixture.h"
#include "System/Common/MemoryPoison.h"

namespace {

// Splits a ", "-joined log and sorts it: within one frame the two sides of a pair may come in
// either order, which these tests do not fix.
std::string Sorted(const std::string& log)
{
    std::vector<std::string> parts;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find(", ", at);
        if (end == std::string::npos)
            end = log.size();
        parts.push_back(log.substr(at, end - at));
        at = end + 2;
    }
    std::sort(parts.begin(), parts.end());
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        out += i ? ", " : "";
        out += parts[i];
    }
    return out;
}

// A name with a number; built by appending (a short literal plus a number's text trips a false
// overlap warning of GCC 12 at -O3).
std::string Named(const char* stem, int i)
{
    std::string name = stem;
    name += std::to_string(i);
    return name;
}

// The tree's pairs as its plain walk gives them, every proxy of a cell and of its ancestors
// tried against every proxy of the cell: the order the contacts (and so the game) depend on.
void PlainWalk(const LinearQuadtree& tree, int32_t c, std::vector<int32_t>& path,
               std::vector<std::pair<Collider*, Collider*>>& out)
{
    path.push_back(c);
    const CollisionProxy* own = tree.GetCell(c)->head;
    for (int32_t a : path)
        for (const CollisionProxy* n = tree.GetCell(a)->head; n; n = n->next)
            for (const CollisionProxy* m = own; m && m != n; m = m->next) {
                const Collider& cn = *n->collider;
                const Collider& cm = *m->collider;
                if ((cn.GetLayer() & cm.GetCullingMask()) && (cn.GetCullingMask() & cm.GetLayer()) &&
                    std::fabs(n->box.cx - m->box.cx) <= std::fabs(n->box.hw + m->box.hw) &&
                    std::fabs(n->box.cy - m->box.cy) <= std::fabs(n->box.hh + m->box.hh))
                    out.emplace_back(n->collider, m->collider);
            }
    for (int32_t child = 4 * c + 1; child <= 4 * c + 4 && child < tree.GetCellCount(); ++child)
        if (tree.GetCell(child))
            PlainWalk(tree, child, path, out);
    path.pop_back();
}

std::string BoxTable(float w, float h)
{
    return "{size = {width = " + std::to_string(w) + ", height = " + std::to_string(h) + "}}";
}

} // namespace

// ---- The broad phase against a plain all-pairs reference

// Hundreds of boxes, circles and segments with random layers and masks, placed anywhere, on
// cell boundaries, above the tree's square on a one-area stage and past the far edges, then
// moved, teleported, disabled and deactivated over frames: after every update the tree's
// pairs are exactly the overlapping, mutually accepted pairs of the proxies in the tree, and
// every live proxy with a finite box is in the tree, and they come in the order of a walk that
// tries every proxy of a cell and its ancestors against the cell's own. In a crowd, most of the
// bodies share a small square that the tree's lines of several levels cross, so that deep
// cells hold many and their ancestors hold those lying across the lines.
using CollisionWorldTest = CollisionTest;

TEST_F(CollisionWorldTest, QuadtreePairsEqualAllPairs)
{
    struct Layout {
        int areas;
        bool crowd;
    };
    for (const Layout layout : {Layout{1, false}, Layout{3, false}, Layout{8, false}, Layout{3, true}}) {
        const int areas = layout.areas;
        SCOPED_TRACE(::testing::Message() << areas << " areas" << (layout.crowd ? ", a crowd" : ""));
        SizeStage(areas);
        const float w = 1024.0f * static_cast<float>(areas);
        std::mt19937 rng(1234u + static_cast<unsigned>(areas) + (layout.crowd ? 100u : 0u));
        auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
        // A coordinate: random, on a cell boundary of a random level, past an edge, or high up;
        // in a crowd, mostly in a square across the lines at a third of the tree.
        auto coord = [&](bool vertical) {
            if (layout.crowd && rng() % 4 != 0)
                return uniform(w / 3.0f - 150.0f, w / 3.0f + 150.0f);
            switch (rng() % 6) {
            case 0: {
                const int level = static_cast<int>(rng() % 7);
                const float step = w / static_cast<float>(1 << level);
                return step * static_cast<float>(rng() % ((1u << level) + 1));
            }
            case 1: return rng() % 2 ? uniform(-200.0f, 0.0f) : uniform(w, w + 200.0f);
            case 2: return vertical ? uniform(1024.0f, 2000.0f) : uniform(0.0f, w);
            default: return uniform(0.0f, w);
            }
        };
        std::vector<GameObj*> bodies;
        for (int i = 0; i < 400; ++i) {
            const uint32_t layer = 1u << (rng() % 4);
            const uint32_t mask = rng() % 16;
            const std::string masks = "cullingMask = " + std::to_string(mask);
            GameObj* obj = nullptr;
            const std::string name = Named("b", i);
            switch (rng() % 3) {
            case 0:
                obj = Body(name, coord(false), coord(true), layer, "Box2DCollider",
                           "{" + masks + ", size = {width = " + std::to_string(uniform(-30.0f, 120.0f)) +
                               ", height = " + std::to_string(uniform(0.0f, 120.0f)) + "}}",
                           "", nullptr, false);
                break;
            case 1:
                obj =
                    Body(name, coord(false), coord(true), layer, "CircleCollider",
                         "{" + masks + ", radius = " + std::to_string(uniform(0.0f, 60.0f)) + "}", "", nullptr, false);
                break;
            default:
                obj = Body(name, coord(false), coord(true), layer, "SegmentCollider",
                           "{" + masks + ", s = {x = 0, y = 0}, e = {x = " + std::to_string(uniform(-150.0f, 150.0f)) +
                               ", y = " + std::to_string(uniform(-150.0f, 150.0f)) + "}}",
                           "", nullptr, false);
                break;
            }
            bodies.push_back(obj);
        }
        for (int frame = 0; frame < 30; ++frame) {
            SCOPED_TRACE(::testing::Message() << "frame " << frame);
            for (GameObj* obj : bodies) {
                const uint32_t op = rng() % 20;
                const Vec3 pos = obj->GetTransform()->WorldPosition();
                if (op < 8)
                    MoveTo(obj, pos.x + uniform(-40.0f, 40.0f), pos.y + uniform(-40.0f, 40.0f));
                else if (op == 8)
                    MoveTo(obj, coord(false), coord(true));
                else if (op == 9)
                    obj->GetCollider()->IsEnabled() ? obj->GetCollider()->Disable() : obj->GetCollider()->Enable();
                else if (op == 10)
                    obj->IsActive() ? obj->Deactivate() : obj->Activate();
            }
            m_pWorld->UpdateProxies();
            m_pWorld->CollectPairs();
            std::multiset<std::pair<GameObj*, GameObj*>> found;
            for (const auto& [a, b] : m_pWorld->GetPairs())
                found.insert(std::minmax(a->GetOwner(), b->GetOwner()));

            std::multiset<std::pair<GameObj*, GameObj*>> expected;
            for (size_t i = 0; i < bodies.size(); ++i) {
                const Collider* ci = bodies[i]->GetCollider();
                const CollisionProxy* pi = m_pWorld->FindProxy(ci);
                ASSERT_NE(pi, nullptr);
                if (pi->cell < 0)
                    continue;
                for (size_t j = i + 1; j < bodies.size(); ++j) {
                    const Collider* cj = bodies[j]->GetCollider();
                    const CollisionProxy* pj = m_pWorld->FindProxy(cj);
                    if (pj->cell < 0)
                        continue;
                    const bool accepted =
                        (ci->GetLayer() & cj->GetCullingMask()) && (cj->GetLayer() & ci->GetCullingMask());
                    const bool overlap = std::fabs(pi->box.cx - pj->box.cx) <= std::fabs(pi->box.hw + pj->box.hw) &&
                                         std::fabs(pi->box.cy - pj->box.cy) <= std::fabs(pi->box.hh + pj->box.hh);
                    if (accepted && overlap)
                        expected.insert(std::minmax(bodies[i], bodies[j]));
                }
            }
            ASSERT_EQ(found, expected) << found.size() << " found, " << expected.size() << " expected";
            // Not only the same pairs: the same order as the plain walk, which skips nothing.
            std::vector<std::pair<Collider*, Collider*>> plain;
            std::vector<int32_t> path;
            if (m_pWorld->GetTree().HasRoot())
                PlainWalk(m_pWorld->GetTree(), 0, path, plain);
            ASSERT_EQ(m_pWorld->GetPairs(), plain);
            // Under a budget below the count, the walk hands on the first pairs of that order
            // and no more; at the count exactly, all of them.
            for (const size_t budget : {plain.size() / 3, plain.size()}) {
                m_pWorld->SetPairBudget(budget);
                m_pWorld->CollectPairs();
                const std::vector<std::pair<Collider*, Collider*>> first(
                    plain.begin(), plain.begin() + static_cast<ptrdiff_t>(budget));
                ASSERT_EQ(m_pWorld->GetPairs(), first);
            }
            m_pWorld->SetPairBudget(kMaxPairsPerStep);
            for (GameObj* obj : bodies) {
                if (obj->GetCollider()->IsLive() && obj->IsActive()) {
                    ASSERT_GE(m_pWorld->FindProxy(obj->GetCollider())->cell, 0) << obj->GetObjectName();
                }
            }
        }
        for (GameObj* obj : bodies) {
            Forget(obj);
            delete obj;
        }
        EXPECT_EQ(m_pWorld->GetProxyCount(), 0u);
    }
}

// A crowd in one deepest cell, as bullets and enemies gather at a spawn point: bullets that
// pair with neither each other nor the enemies, enemies that pair with all, a player among
// them, a floor above them all in the root. Every accepted overlapping pair is handed on once,
// in the plain walk's order, and no cell hands on more pairs than its own bodies make among
// themselves and with the bodies of the cells above it.
TEST_F(CollisionWorldTest, CrowdInOneCellHandsOnEachPairOnce)
{
    SizeStage(1);
    constexpr uint32_t kPlayer = 1, kTerrain = 2, kEnemy = 4, kBullet = 8;
    std::vector<GameObj*> bodies;
    for (int i = 0; i < 240; ++i) {
        const float x = 498.0f + static_cast<float>(i % 12), y = 498.0f + static_cast<float>(i / 12 % 12);
        const bool bullet = i % 4 != 0;
        bodies.push_back(Body(Named("b", i), x, y, bullet ? kBullet : kEnemy, "Box2DCollider",
                              bullet ? "{cullingMask = 3, size = {width = 2, height = 2}}" : BoxTable(3, 3), "",
                              nullptr, false));
    }
    bodies.push_back(Body("P", 504.0f, 504.0f, kPlayer, "Box2DCollider", BoxTable(4, 4), "", nullptr, false));
    bodies.push_back(Body("F", 0.0f, 505.0f, kTerrain, "SegmentCollider", "{s = {x = 0, y = 0}, e = {x = 1000, y = 0}}",
                          "", nullptr, false));
    m_pWorld->UpdateProxies();
    m_pWorld->CollectPairs();
    const auto& pairs = m_pWorld->GetPairs();
    std::set<std::pair<const Collider*, const Collider*>> seen;
    std::map<int32_t, size_t> handed;
    for (const auto& [a, b] : pairs) {
        ASSERT_TRUE(seen.insert(std::minmax<const Collider*>(a, b)).second)
            << a->GetOwner()->GetObjectName() << " with " << b->GetOwner()->GetObjectName() << " twice";
        ++handed[m_pWorld->FindProxy(b)->cell];
        EXPECT_FALSE(a->GetLayer() == kBullet && b->GetLayer() != kPlayer && b->GetLayer() != kTerrain);
    }
    std::map<int32_t, size_t> own;
    for (GameObj* obj : bodies)
        ++own[m_pWorld->FindProxy(obj->GetCollider())->cell];
    ASSERT_EQ(own.size(), 2u) << "the crowd in one cell, the floor in another";
    for (const auto& [cell, count] : handed) {
        size_t above = 0;
        for (int32_t c = cell; c > 0;) {
            c = (c - 1) >> 2;
            above += own.count(c) ? own[c] : 0;
        }
        EXPECT_LE(count, own[cell] * (own[cell] - 1) / 2 + own[cell] * above) << "cell " << cell;
    }
    // Every accepted overlapping pair, tried all against all, is there.
    size_t accepted = 0;
    for (size_t i = 0; i < bodies.size(); ++i)
        for (size_t j = i + 1; j < bodies.size(); ++j)
            accepted += ProxiesAccept(*m_pWorld->FindProxy(bodies[i]->GetCollider()),
                                      *m_pWorld->FindProxy(bodies[j]->GetCollider()));
    EXPECT_EQ(pairs.size(), accepted);
    EXPECT_GT(accepted, 240u) << "the floor meets every body";
    std::vector<std::pair<Collider*, Collider*>> plain;
    std::vector<int32_t> path;
    PlainWalk(m_pWorld->GetTree(), 0, path, plain);
    EXPECT_EQ(pairs, plain);
    for (GameObj* obj : bodies) {
        Forget(obj);
        delete obj;
    }
}

// Two boxes that the overlap test finds touching while the plain comparison of one's right
// edge with the other's left edge, rounded on its own, says they are apart. The wide box lies
// in a cell above the narrow one's: the walk's test of what reaches the narrow one's cell must
// leave room for the rounding, or the pair is lost.
TEST_F(CollisionWorldTest, PairTouchingOnlyThroughRoundingIsFound)
{
    SizeStage(1);
    GameObj* wide = Body("Wide", 100.0f, 100.0f, 1, "Box2DCollider", BoxTable(20, 10));
    GameObj* narrow = Body("Narrow", 300.0f, 100.0f, 1, "Box2DCollider", BoxTable(20, 10));
    m_pWorld->UpdateProxies();
    CollisionProxy* a = m_pWorld->FindProxy(wide->GetCollider());
    CollisionProxy* b = m_pWorld->FindProxy(narrow->GetCollider());
    a->box = {133.655624f, 100.0f, 36.656395f, 5.0f};
    b->box = {174.611786f, 100.0f, 4.29976511f, 5.0f};
    ASSERT_LE(std::fabs(a->box.cx - b->box.cx), std::fabs(a->box.hw + b->box.hw));
    volatile float right = a->box.cx + a->box.hw;
    volatile float left = b->box.cx - b->box.hw;
    ASSERT_LT(right, left) << "the case no longer needs the rounding room";
    ASSERT_TRUE(m_pWorld->GetTree().Insert(a));
    ASSERT_TRUE(m_pWorld->GetTree().Insert(b));
    ASSERT_LT(a->cell, b->cell); // the wide box's cell is an ancestor of the narrow one's
    m_pWorld->CollectPairs();
    ASSERT_EQ(m_pWorld->GetPairs().size(), 1u);
    EXPECT_EQ(std::minmax(m_pWorld->GetPairs()[0].first, m_pWorld->GetPairs()[0].second),
              std::minmax(wide->GetCollider(), narrow->GetCollider()));
}

// Where a box lands: its smallest cell, the root for a box reaching the far edge or above the
// square, and nowhere in a tree of no size or for a box with a non-finite coordinate.
TEST(CollisionWorldLinearQuadtreeTest, CellOfABox)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float size; // 0: the tree is not sized
        WorldBox box;
        int32_t index;
    };
    // Level 6 of a 1024 tree has cells of 16; its first index is (4^6 - 1) / 3 = 1365.
    const Case cases[] = {
        {"inside the first deepest cell", 1024.0f, {8.0f, 8.0f, 4.0f, 4.0f}, 1365},
        {"second deepest cell along x", 1024.0f, {24.0f, 8.0f, 4.0f, 4.0f}, 1366},
        {"second deepest cell along y", 1024.0f, {8.0f, 24.0f, 4.0f, 4.0f}, 1367},
        {"across the centre lines", 1024.0f, {512.0f, 512.0f, 4.0f, 4.0f}, 0},
        {"across one level-1 line", 1024.0f, {256.0f, 100.0f, 4.0f, 4.0f}, 1},
        {"reaching the far edge", 1024.0f, {1020.0f, 8.0f, 8.0f, 4.0f}, 0},
        {"above the square", 1024.0f, {8.0f, 1500.0f, 4.0f, 4.0f}, 0},
        {"below and left of the origin", 1024.0f, {-50.0f, -50.0f, 4.0f, 4.0f}, 1365},
        {"tree of no size", 0.0f, {8.0f, 8.0f, 4.0f, 4.0f}, -1},
        {"NaN centre", 1024.0f, {nan, 8.0f, 4.0f, 4.0f}, -1},
        {"infinite half size", 1024.0f, {8.0f, 8.0f, inf, 4.0f}, -1},
    };
    for (const Case& c : cases) {
        LinearQuadtree tree;
        if (c.size > 0.0f)
            tree.Setup(6, 0.0f, 0.0f, c.size, c.size);
        EXPECT_EQ(tree.CellIndexFor(c.box), c.index) << c.name;
    }
}

// A created cell and its ancestors get their centres and half sizes from level and code.
TEST(CollisionWorldLinearQuadtreeTest, CellsAreMadeWithTheirAncestors)
{
    LinearQuadtree tree;
    tree.Setup(6, 0.0f, 0.0f, 2048.0f, 2048.0f);
    CollisionProxy proxy;
    proxy.box = {40.0f, 72.0f, 1.0f, 1.0f}; // deepest cells of 32: grid (1, 2)
    ASSERT_TRUE(tree.Insert(&proxy));
    // Morton code of (1, 2): x bits to even, y bits to odd positions = 0b1001 = 9.
    EXPECT_EQ(proxy.cell, 1365 + 9);
    int32_t index = proxy.cell;
    for (int level = 6; level >= 0; --level) {
        const QuadtreeCell* cell = tree.GetCell(index);
        ASSERT_NE(cell, nullptr) << level;
        const float half = 2048.0f / static_cast<float>(1 << level) / 2.0f;
        EXPECT_FLOAT_EQ(cell->hw, half) << level;
        EXPECT_LE(std::fabs(cell->cx - 40.0f), half) << level;
        EXPECT_LE(std::fabs(cell->cy - 72.0f), half) << level;
        index = (index - 1) >> 2;
    }
    EXPECT_EQ(tree.GetCell(1365), nullptr); // a neighbour that holds nothing is never made
    tree.Unlink(&proxy);
}

// Before a tree is sized nothing enters it; after sizing the same bodies pair. A body whose
// position turns NaN leaves the tree and pairs with nothing.
TEST_F(CollisionWorldTest, NoTreeNoPairsAndNonFiniteBoxesStayOut)
{
    GameObj* a = Body("A", 100.0f, 100.0f, 1, "Box2DCollider", BoxTable(20, 20));
    GameObj* b = Body("B", 110.0f, 100.0f, 1, "Box2DCollider", BoxTable(20, 20));
    m_pWorld->SetupTree(6, 0.0f, 0.0f, 0.0f, 0.0f);
    m_pWorld->Step();
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(m_pWorld->FindProxy(a->GetCollider())->cell, -1);
    SizeStage(1);
    m_pWorld->Step();
    EXPECT_EQ(Sorted(TakeLog()), "A:Enter B, B:Enter A");
    MoveTo(b, std::numeric_limits<float>::quiet_NaN(), 100.0f);
    m_pWorld->Step();
    EXPECT_EQ(m_pWorld->FindProxy(b->GetCollider())->cell, -1);
    EXPECT_EQ(Sorted(TakeLog()), "A:Exit B, B:Exit A");
}

// ---- Contact sequences

TEST_F(CollisionWorldTest, ContactSequences)
{
    // Each frame: what happens before the step, then the reports it gives (sorted).
    struct Frame {
        std::function<void(GameObj* a, GameObj* b)> before;
        const char* log;
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
    };
    auto at = [](float x) { return [x](GameObj*, GameObj* b) { CollisionTest::MoveTo(b, x, 100.0f); }; };
    auto nothing = [](GameObj*, GameObj*) {};
    const char* both = "A:Enter B, B:Enter A";
    const char* stay = "A:Stay B, B:Stay A";
    const char* exit = "A:Exit B, B:Exit A";
    // clang-format off
    const std::vector<Case> cases = {
        {"enter, stays, exit", {{at(500), ""}, {at(110), both}, {nothing, stay}, {nothing, stay}, {at(500), exit}, {nothing, ""}}},
        {"one-frame touch", {{at(110), both}, {at(500), exit}, {nothing, ""}}},
        {"touch again", {{at(110), both}, {at(500), exit}, {at(115), both}, {nothing, stay}}},
        {"removal drops the records without exit",
            {{at(110), both},
                {[this](GameObj*, GameObj* b) {
                     Forget(b);
                     delete b;
                 },
                    ""},
                {nothing, ""}}},
        {"a disabled collider is skipped, and receives nothing",
            {{at(110), both}, {[](GameObj*, GameObj* b) { b->GetCollider()->Disable(); }, "A:Exit B"}, {nothing, ""},
                {[](GameObj*, GameObj* b) { b->GetCollider()->Enable(); }, both}}},
        {"an inactive object's collider pairs with its old box; only the other side hears",
            {{at(110), both},
                {[](GameObj*, GameObj* b) {
                     b->Deactivate();
                     CollisionTest::MoveTo(b, 900.0f, 100.0f);
                 },
                    "A:Stay B"},
                {[](GameObj* a, GameObj*) { CollisionTest::MoveTo(a, 300.0f, 100.0f); }, "A:Exit B"}}},
        {"layers that do not accept each other never touch",
            {{[](GameObj*, GameObj* b) {
                 b->GetCollider()->SetLayer(2);
                 CollisionTest::MoveTo(b, 110.0f, 100.0f);
             },
                ""}}},
    };
    // clang-format on
    SizeStage(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObj* a =
            Body("A", 100.0f, 100.0f, 1, "Box2DCollider", "{cullingMask = 1, size = {width = 20, height = 20}}");
        GameObj* b =
            Body("B", 500.0f, 100.0f, 1, "Box2DCollider", "{cullingMask = 1, size = {width = 20, height = 20}}");
        ContactLog().clear();
        for (size_t i = 0; i < c.frames.size(); ++i) {
            c.frames[i].before(a, b);
            m_pWorld->Step();
            EXPECT_EQ(Sorted(TakeLog()), c.frames[i].log) << "frame " << i;
        }
        for (GameObj* root : std::vector<GameObj*>(m_Roots)) {
            Forget(root);
            delete root;
        }
        EXPECT_TRUE(m_pWorld->GetContacts().empty());
    }
}

// Reports come in the order the records were made, which follows the bodies' creation order,
// never where the allocator put the colliders.
TEST_F(CollisionWorldTest, ContactOrderDoesNotDependOnAddresses)
{
    SizeStage(1);
    std::vector<std::string> runs;
    for (int run = 0; run < 3; ++run) {
        std::vector<std::unique_ptr<char[]>> ballast;
        std::vector<GameObj*> bodies;
        for (int i = 0; i < 12; ++i) {
            if (run > 0)
                for (int k = 0; k < (run == 1 ? 1 : 12 - i); ++k)
                    ballast.emplace_back(new char[64 * (1 + (i * 7 + k) % 9)]);
            bodies.push_back(Body(
                Named("b", i), 100.0f + 15.0f * static_cast<float>(i % 6), 100.0f + 15.0f * static_cast<float>(i / 6),
                1, i % 2 ? "CircleCollider" : "Box2DCollider", i % 2 ? "{radius = 12}" : BoxTable(24, 24)));
        }
        m_pWorld->Step();
        m_pWorld->Step();
        for (GameObj* b : bodies)
            MoveTo(b, b->GetTransform()->WorldPosition().x + 20.0f, 100.0f);
        m_pWorld->Step();
        runs.push_back(TakeLog());
        for (GameObj* b : bodies) {
            Forget(b);
            delete b;
        }
    }
    ASSERT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[1], runs[0]);
    EXPECT_EQ(runs[2], runs[0]);
}

// Bodies enter the tree in creation order, so within one cell every pair, and so every record,
// holds the earlier-made collider first: the order reports come in repeats with the seed.
TEST_F(CollisionWorldTest, RecordsFollowCreationOrder)
{
    SizeStage(1);
    std::vector<GameObj*> bodies;
    for (int i = 0; i < 40; ++i)
        bodies.push_back(Body(Named("b", i), 300.0f + static_cast<float>(i % 3), 300.0f, 1, "Box2DCollider",
                              BoxTable(8, 8), "", nullptr, false));
    m_pWorld->Step();
    ASSERT_EQ(m_pWorld->GetContacts().size(), 40u * 39u / 2u);
    for (const ContactRecord* r : m_pWorld->GetContacts())
        ASSERT_LT(r->a->GetOwner()->GetId(), r->b->GetOwner()->GetId());
}

// The reports of every frame, in their order, against a plain model of the contact list kept
// beside it: a record per touching pair in first-touch order, all touches marked gone, then the
// step's pairs taken in turn (a known one stays, a new one enters), each record told to its
// first side then its second, the exits dropped. Boxes (every overlapping pair touches) in a
// crowd over a cell corner: most stay put, some jitter, some leave and return to where they
// were, some are switched off and on, some are deleted and others made; the pair that stays,
// leaves and comes back is followed on its own too. A frame where nothing moves finds every
// pair where the last one listed it, looking none up.
TEST_F(CollisionWorldTest, ContactReportsFollowAPlainModel)
{
    SizeStage(1);
    std::mt19937 rng(7);
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    struct Record {
        GameObj* a;
        GameObj* b;
        ContactState state;
    };
    std::vector<Record> model;
    std::vector<GameObj*> bodies;
    std::map<GameObj*, std::pair<float, float>> home;
    int made = 0;
    auto make = [&] {
        const float x = 512.0f + uniform(-40.0f, 40.0f), y = 512.0f + uniform(-40.0f, 40.0f);
        bodies.push_back(Body(Named("b", made++), x, y, 1, "Box2DCollider", BoxTable(14, 14)));
        home[bodies.back()] = {x, y};
    };
    for (int i = 0; i < 60; ++i)
        make();
    auto drop = [&](size_t i) {
        GameObj* obj = bodies[i];
        std::erase_if(model, [obj](const Record& r) { return r.a == obj || r.b == obj; });
        home.erase(obj);
        bodies.erase(bodies.begin() + static_cast<ptrdiff_t>(i));
        Forget(obj);
        delete obj;
    };
    GameObj* const pairA = bodies[0];
    GameObj* const pairB = bodies[1];
    auto pairState = [&] {
        for (const Record& r : model)
            if ((r.a == pairA && r.b == pairB) || (r.a == pairB && r.b == pairA))
                return std::string(r.state == eContactState_Enter  ? "Enter"
                                   : r.state == eContactState_Stay ? "Stay"
                                                                   : "Exit");
        return std::string("-");
    };
    std::string pairStates;
    for (int frame = 0; frame < 80; ++frame) {
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        const bool still = frame % 10 == 9;
        // The followed pair: together, then apart for two frames from frame 20, then together again.
        MoveTo(pairA, 300.0f, 300.0f);
        MoveTo(pairB, frame >= 20 && frame < 22 ? 340.0f : 305.0f, 300.0f);
        if (!still) {
            for (size_t i = 2; i < bodies.size(); ++i) {
                GameObj* obj = bodies[i];
                const uint32_t op = rng() % 20;
                const auto [x, y] = home[obj];
                if (op < 4)
                    MoveTo(obj, x + uniform(-3.0f, 3.0f), y + uniform(-3.0f, 3.0f));
                else if (op == 4)
                    MoveTo(obj, x + 200.0f, y);
                else if (op < 7)
                    MoveTo(obj, x, y);
                else if (op == 7)
                    obj->GetCollider()->IsEnabled() ? obj->GetCollider()->Disable() : obj->GetCollider()->Enable();
            }
            if (frame % 7 == 3) {
                drop(2 + rng() % (bodies.size() - 2));
                make();
            }
        }
        m_pWorld->Step();
        for (Record& r : model)
            if (r.state == eContactState_Stay || r.state == eContactState_Enter)
                r.state = eContactState_Exit;
        for (const auto& [ca, cb] : m_pWorld->GetPairs()) {
            if (!ca->IsEnabled() || !cb->IsEnabled())
                continue;
            GameObj* a = ca->GetOwner();
            GameObj* b = cb->GetOwner();
            auto known = std::find_if(model.begin(), model.end(), [a, b](const Record& r) {
                return (r.a == a && r.b == b) || (r.a == b && r.b == a);
            });
            if (known != model.end())
                known->state = eContactState_Stay;
            else
                model.push_back({a, b, eContactState_Enter});
        }
        std::string expected;
        for (const Record& r : model) {
            const char* what = r.state == eContactState_Enter  ? "Enter"
                               : r.state == eContactState_Stay ? "Stay"
                                                               : "Exit";
            for (const auto& [to, other] : {std::pair(r.a, r.b), std::pair(r.b, r.a)})
                if (to->GetCollider()->IsEnabled()) {
                    expected += expected.empty() ? "" : ", ";
                    expected += to->GetObjectName() + ":" + what + " " + other->GetObjectName();
                }
        }
        pairStates += (pairStates.empty() ? "" : " ") + pairState();
        std::erase_if(model, [](const Record& r) { return r.state == eContactState_Exit; });
        ASSERT_EQ(TakeLog(), expected);
        ASSERT_EQ(m_pWorld->GetContacts().size(), model.size());
        if (still && frame > 0) {
            EXPECT_EQ(m_pWorld->GetContactLookups(), 0u);
        }
    }
    std::string wanted = "Enter";
    for (int frame = 1; frame < 80; ++frame)
        wanted += frame == 20 ? " Exit" : frame == 21 ? " -" : frame == 22 ? " Enter" : " Stay";
    EXPECT_EQ(pairStates, wanted);
    while (!bodies.empty())
        drop(bodies.size() - 1);
    EXPECT_TRUE(m_pWorld->GetContacts().empty());
}

// Colliders removed while they touch others (objects deleted, some of them with the collider
// switched off first, some by another's handler in the middle of delivery) take exactly their
// own records with them: right after the removal the list holds the plain model's records in
// its order, and the reports of the frames after follow the model.
TEST_F(CollisionWorldTest, RemovedCollidersTakeExactlyTheirRecords)
{
    struct Case {
        const char* name;
        std::vector<int> removed;  // bodies deleted (by index)
        std::vector<int> disabled; // bodies whose collider is switched off just before
        int killer;                // deletes the removed bodies at its first report, or -1: deleted between frames
    };
    const Case cases[] = {
        {"one body of the crowd", {5}, {}, -1},
        {"three at once, touching each other", {3, 4, 10}, {}, -1},
        {"every other body", {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22}, {}, -1},
        {"switched off, then deleted", {7, 9}, {7}, -1},
        {"the first and the last to touch", {0, 23}, {}, -1},
        {"all of them", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}, {}, -1},
        {"deleted by a handler during delivery", {12, 13}, {}, 0},
    };
    struct Record {
        GameObj* a;
        GameObj* b;
        ContactState state;
        bool removed;
    };
    auto stateName = [](ContactState s) {
        return s == eContactState_Enter ? "Enter" : s == eContactState_Stay ? "Stay" : "Exit";
    };
    auto pairName = [](const GameObj* a, const GameObj* b) {
        return std::min(a->GetObjectName(), b->GetObjectName()) + "|" +
               std::max(a->GetObjectName(), b->GetObjectName());
    };
    SizeStage(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(11);
        std::vector<GameObj*> bodies;
        for (int i = 0; i < 24; ++i)
            bodies.push_back(Body(Named("b", i), 500.0f + static_cast<float>(rng() % 60),
                                  500.0f + static_cast<float>(rng() % 60), 1, "Box2DCollider", BoxTable(20, 20)));
        std::set<GameObj*> gone;
        std::vector<Record> model;
        GameObj* killer = c.killer >= 0 ? bodies[static_cast<size_t>(c.killer)] : nullptr;
        auto remove = [&](GameObj* obj) {
            for (Record& r : model)
                if (r.a == obj || r.b == obj)
                    r.removed = true;
            gone.insert(obj);
            Forget(obj);
            delete obj;
        };
        auto removeAll = [&] {
            for (int i : c.removed)
                if (!gone.count(bodies[static_cast<size_t>(i)]))
                    remove(bodies[static_cast<size_t>(i)]);
        };
        auto listed = [&] {
            std::string out;
            for (const ContactRecord* r : m_pWorld->GetContacts())
                out += pairName(r->a->GetOwner(), r->b->GetOwner()) + " ";
            return out;
        };
        auto modelListed = [&] {
            std::string out;
            for (const Record& r : model)
                if (!r.removed)
                    out += pairName(r.a, r.b) + " ";
            return out;
        };
        // One step of the world and of the model; the killer, if armed, deletes at its first report.
        auto step = [&](bool armed) {
            bool killed = false;
            if (armed)
                killer->GetComponent<ContactRecorder>()->m_OnReport = [&](const char*, const CollisionInfo&) {
                    if (!killed) {
                        killed = true;
                        removeAll();
                    }
                };
            // The model's side first: the world's step deletes objects that the model reads.
            std::vector<std::pair<GameObj*, GameObj*>> pairs;
            std::string expected;
            m_pWorld->UpdateProxies();
            m_pWorld->CollectPairs();
            for (const auto& [ca, cb] : m_pWorld->GetPairs())
                if (ca->IsEnabled() && cb->IsEnabled())
                    pairs.emplace_back(ca->GetOwner(), cb->GetOwner());
            for (Record& r : model)
                if (r.state == eContactState_Stay || r.state == eContactState_Enter)
                    r.state = eContactState_Exit;
            for (const auto& pair : pairs) {
                GameObj* a = pair.first;
                GameObj* b = pair.second;
                auto known = std::find_if(model.begin(), model.end(), [a, b](const Record& r) {
                    return (r.a == a && r.b == b) || (r.a == b && r.b == a);
                });
                if (known != model.end())
                    known->state = eContactState_Stay;
                else
                    model.push_back({a, b, eContactState_Enter, false});
            }
            bool modelKilled = false;
            std::set<GameObj*> dying;
            if (armed)
                for (int i : c.removed)
                    dying.insert(bodies[static_cast<size_t>(i)]);
            for (Record& r : model) {
                if (r.removed)
                    continue;
                for (const auto& [to, other] : {std::pair(r.a, r.b), std::pair(r.b, r.a)}) {
                    const bool cut = modelKilled && (dying.count(r.a) || dying.count(r.b));
                    if (cut || !to->GetCollider()->IsEnabled())
                        continue;
                    expected += expected.empty() ? "" : ", ";
                    expected += to->GetObjectName() + ":" + stateName(r.state) + " " + other->GetObjectName();
                    if (armed && to == killer)
                        modelKilled = true;
                }
            }
            m_pWorld->MatchPairs();
            m_pWorld->Deliver();
            std::erase_if(model, [](const Record& r) { return r.removed || r.state == eContactState_Exit; });
            if (armed && !gone.count(killer))
                killer->GetComponent<ContactRecorder>()->m_OnReport = nullptr;
            return expected;
        };
        for (int frame = 0; frame < 2; ++frame)
            ASSERT_EQ(TakeLog(), step(false));
        ASSERT_GT(model.size(), 40u) << "a crowd: many contacts";
        for (int i : c.disabled)
            bodies[static_cast<size_t>(i)]->GetCollider()->Disable();
        if (!killer) {
            removeAll();
            EXPECT_EQ(listed(), modelListed()) << "right after the removal";
        }
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(::testing::Message() << "frame " << frame);
            ASSERT_EQ(TakeLog(), step(killer && frame == 0));
            EXPECT_EQ(listed(), modelListed());
        }
        for (GameObj* obj : bodies)
            if (!gone.count(obj)) {
                Forget(obj);
                delete obj;
            }
        EXPECT_TRUE(m_pWorld->GetContacts().empty());
        TakeLog();
    }
}

// Bodies piled on one spot pair every one with every other: 2,000 of them would list two
// million pairs a step, 10,000 fifty million. The step hands on no more than its budget, keeps
// no more records than that, says so once in an ERROR, and the contacts it keeps go on as
// before; once the pile spreads out, every pair is found again.
TEST_F(CollisionWorldTest, DenseCrowdStaysWithinThePairBudget)
{
    SizeStage(1);
    std::vector<GameObj*> bodies;
    const int count = 2000;
    for (int i = 0; i < count; ++i)
        bodies.push_back(Body(Named("b", i), 500.0f + static_cast<float>(i % 7), 300.0f, 1, "Box2DCollider",
                              BoxTable(16, 16), "", nullptr, false));
    std::string errors;
    for (int frame = 0; frame < 3; ++frame) {
        testing::internal::CaptureStdout();
        m_pWorld->Step();
        errors += testing::internal::GetCapturedStdout();
        SCOPED_TRACE(::testing::Message() << "frame " << frame);
        EXPECT_EQ(m_pWorld->GetPairs().size(), kMaxPairsPerStep);
        ASSERT_EQ(m_pWorld->GetContacts().size(), kMaxPairsPerStep);
        const ContactRecord* first = m_pWorld->GetContacts().front();
        EXPECT_EQ(first->state, frame == 0 ? eContactState_Enter : eContactState_Stay);
    }
    size_t at = errors.find(":ERROR:");
    ASSERT_NE(at, std::string::npos) << errors;
    EXPECT_NE(errors.find(std::to_string(kMaxPairsPerStep), at), std::string::npos) << errors;
    EXPECT_EQ(errors.find(":ERROR:", at + 1), std::string::npos) << "once, not every step";
    // Spread along two rows that do not touch: some 60,000 pairs, all found again.
    for (int i = 0; i < count; ++i)
        MoveTo(bodies[static_cast<size_t>(i)], 20.0f + 0.5f * static_cast<float>(i),
               300.0f + 40.0f * static_cast<float>(i % 2));
    m_pWorld->Step();
    size_t touching = 0;
    for (const ContactRecord* r : m_pWorld->GetContacts())
        touching += r->state != eContactState_Exit;
    EXPECT_GT(touching, 0u);
    EXPECT_LT(m_pWorld->GetPairs().size(), kMaxPairsPerStep);
    m_pWorld->Step();
    EXPECT_EQ(m_pWorld->GetContacts().size(), touching) << "the exits are gone, the rest stay";
    for (GameObj* obj : bodies) {
        Forget(obj);
        delete obj;
    }
}

// A handler that destroys the other object mid-delivery: that side hears nothing more, the
// records go at the walk's end, and later frames are quiet.
TEST_F(CollisionWorldTest, ColliderRemovedDuringDelivery)
{
    SizeStage(1);
    GameObj* a = Body("A", 100.0f, 100.0f, 1, "Box2DCollider", BoxTable(20, 20));
    GameObj* b = Body("B", 110.0f, 100.0f, 1, "Box2DCollider", BoxTable(20, 20));
    GameObj* c = Body("C", 95.0f, 100.0f, 1, "Box2DCollider", BoxTable(20, 20));
    bool deleted = false;
    for (GameObj* killer : {a, b, c}) {
        auto* rec = killer->GetComponent<ContactRecorder>();
        rec->m_OnReport = [this, &deleted](const char*, const CollisionInfo& info) {
            if (deleted || info.other->GetObjectName() != "B")
                return;
            deleted = true;
            Forget(info.other);
            delete info.other;
        };
    }
    m_pWorld->Step();
    const std::string log = TakeLog();
    // Whoever heard of B first deleted it; B itself never reported after that.
    const size_t firstB = log.find("Enter B");
    ASSERT_NE(firstB, std::string::npos) << log;
    EXPECT_EQ(log.find("B:", firstB), std::string::npos) << log;
    EXPECT_EQ(log.find("Enter B", firstB + 1), std::string::npos) << log;
    for (ContactRecord* r : m_pWorld->GetContacts())
        EXPECT_TRUE(r->a->GetOwner() != b && r->b->GetOwner() != b);
    m_pWorld->Step();
    EXPECT_EQ(Sorted(TakeLog()), "A:Stay C, C:Stay A");
}

// The proxy and the contact records of a removed collider go back to their blocks poisoned:
// under the address sanitizer a stale pointer to either is reported as freed memory would be;
// the slots handed out again, and those of the colliders left, are open.
TEST_F(CollisionWorldTest, FreedProxiesAndRecordsArePoisoned)
{
    if (!kMemoryPoisoning)
        GTEST_SKIP() << "only the address sanitizer sees poisoned memory";
    SizeStage(1);
    GameObj* a = Body("A", 100.0f, 100.0f, 1, "Box2DCollider", BoxTable(20, 20));
    GameObj* b = Body("B", 110.0f, 100.0f, 1, "Box2DCollider", BoxTable(20, 20));
    m_pWorld->Step();
    ASSERT_EQ(m_pWorld->GetContacts().size(), 1u);
    const ContactRecord* record = m_pWorld->GetContacts().front();
    const CollisionProxy* proxyA = m_pWorld->FindProxy(a->GetCollider());
    const CollisionProxy* proxyB = m_pWorld->FindProxy(b->GetCollider());
    EXPECT_FALSE(IsMemoryPoisoned(record));
    EXPECT_FALSE(IsMemoryPoisoned(proxyB));
    Forget(b);
    delete b;
    m_pWorld->Step();
    EXPECT_TRUE(m_pWorld->GetContacts().empty());
    EXPECT_TRUE(IsMemoryPoisoned(record));
    EXPECT_TRUE(IsMemoryPoisoned(proxyB));
    EXPECT_FALSE(IsMemoryPoisoned(proxyA));
    GameObj* c = Body("C", 110.0f, 100.0f, 1, "Box2DCollider", BoxTable(20, 20));
    m_pWorld->Step();
    ASSERT_EQ(m_pWorld->GetContacts().size(), 1u);
    EXPECT_EQ(m_pWorld->FindProxy(c->GetCollider()), proxyB) << "the slot is handed out again";
    EXPECT_FALSE(IsMemoryPoisoned(proxyB));
    EXPECT_FALSE(IsMemoryPoisoned(m_pWorld->GetContacts().front()));
}

// Two colliders on one object: each report reaches the object's other components once per
// collider record, and never bounces between the two colliders.
TEST_F(CollisionWorldTest, TwoCollidersOnOneObjectForwardOnce)
{
    SizeStage(1);
    GameObj* a = Body("A", 100.0f, 100.0f, 1, "Box2DCollider", BoxTable(20, 20));
    Body("B", 110.0f, 100.0f, 1, "Box2DCollider", BoxTable(20, 20), "", nullptr, false);
    Component* second = Add(a, "CircleCollider", "{radius = 10}");
    second->SetFlags(eComponentFlag_Started);
    second->Start();
    m_pWorld->Step();
    // A's box and circle each touch B's box and each other; every report reaches A's recorder
    // once, through the collider that received it.
    EXPECT_EQ(Sorted(TakeLog()), "A:Enter A, A:Enter A, A:Enter B, A:Enter B");
}

// ---- Narrow phase

// The pair index against a plain map over random adds, drops and look-ups: first few pairs in
// the smallest table, kept nearly half full so that runs of taken slots wrap round its end and
// drops pull slots back across it, then a few hundred as the table grows. Every pair is found
// in either order until dropped, and never after.
TEST(CollisionWorldContactIndexTest, AgreesWithAMap)
{
    alignas(8) static char colliders[64 * 8]; // stand-ins: the index compares addresses only
    auto collider = [](size_t i) { return reinterpret_cast<const Collider*>(&colliders[i * 8]); };
    std::vector<ContactRecord> records(64 * 64);
    std::map<std::pair<size_t, size_t>, ContactRecord*> expected;
    ContactIndex index;
    std::mt19937 rng(77u);
    for (int op = 0; op < 40000; ++op) {
        const size_t i = rng() % 64, j = rng() % 64;
        if (i == j)
            continue;
        const auto key = std::minmax(i, j);
        const size_t target = op < 20000 ? 26 : op < 30000 ? 400 : 10;
        const bool add = expected.size() < target ? rng() % 4 != 0 : rng() % 4 == 0;
        if (add && !expected.count(key)) {
            ContactRecord* record = &records[key.first * 64 + key.second];
            index.Insert(collider(i), collider(j), record);
            expected[key] = record;
        } else if (!add) {
            index.Erase(collider(j), collider(i)); // absent pairs too
            expected.erase(key);
        }
        ASSERT_EQ(index.Size(), expected.size()) << op;
        if (op % 50 == 0)
            for (size_t a = 0; a < 64; ++a)
                for (size_t b = 0; b < 64; ++b) {
                    if (a == b)
                        continue;
                    const auto it = expected.find(std::minmax(a, b));
                    ASSERT_EQ(index.Find(collider(a), collider(b)), it == expected.end() ? nullptr : it->second)
                        << op << ": " << a << ", " << b;
                }
    }
    index.Clear();
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.Find(collider(1), collider(2)), nullptr);
}

TEST(CollisionWorldNarrowPhaseTest, CircleAgainstCircle)
{
    struct Case {
        const char* name;
        float ax, ay, ar, bx, by, br, vax, vay, vbx, vby;
        bool touching;
        float t;
    };
    // clang-format off
    const Case cases[] = {
        {"100 apart closing at 200, radii 10 + 10", 0, 0, 10, 100, 0, 10, 200, 0, 0, 0, true, 0.5f - 20.0f / 200.0f},
        {"the same, both moving", 0, 0, 30, 100, 0, 20, 100, 0, -100, 0, true, 0.5f - 50.0f / 200.0f},
        {"overlapping, at rest", 0, 0, 10, 15, 0, 10, 0, 0, 0, 0, true, 0.0f},
        {"just touching, at rest", 0, 0, 10, 20, 0, 10, 0, 0, 0, 0, true, 0.0f},
        {"apart, at rest", 0, 0, 10, 21, 0, 10, 0, 0, 0, 0, false, 0.0f},
        {"apart, moving apart", 0, 0, 10, 100, 0, 10, -200, 0, 0, 0, false, 0.0f},
        {"closing but passing beside", 0, 0, 10, 100, 50, 10, 200, 0, 0, 0, false, 0.0f},
        {"closing too slowly to meet within a second", 0, 0, 10, 100, 0, 10, 50, 0, 0, 0, false, 0.0f},
        {"meeting at exactly one second", 0, 0, 10, 100, 0, 10, 80, 0, 0, 0, true, 1.0f},
        {"overlapping and moving apart", 0, 0, 10, 15, 0, 10, -100, 0, 0, 0, true, 0.0f},
    };
    // clang-format on
    for (const Case& c : cases) {
        float t = -1.0f;
        EXPECT_EQ(TestCircleCircle(c.ax, c.ay, c.ar, c.bx, c.by, c.br, c.vax, c.vay, c.vbx, c.vby, t), c.touching)
            << c.name;
        if (c.touching) {
            EXPECT_NEAR(t, c.t, 1e-5f) << c.name;
        }
    }
}

// Terrain contacts: a body's box (half 10 x 20) with its local centre, against floors, ceilings,
// walls and slopes, with the neighbour rules at segment ends.
TEST(CollisionWorldNarrowPhaseTest, SegmentContact)
{
    struct Seg {
        float sx, sy, ex, ey;
    };
    struct Case {
        const char* name;
        Seg seg;
        std::vector<Seg> prev; // none or one neighbour each side
        std::vector<Seg> next;
        float cx, cy; // body box centre
        float dispX;  // the body's displacement this frame
        float localY; // body local centre y
        bool touching;
        float bx, by; // point B when touching
    };
    const float hw = 10.0f, hh = 20.0f;
    const Seg floor = {0, 0, 100, 0};
    const Seg wallFacingLeft = {0, 0, 0, 100};  // normal (-1, 0)
    const Seg wallFacingRight = {0, 100, 0, 0}; // normal (1, 0)
    const Seg slopeUp = {0, 0, 100, 100};       // normal up and left
    // clang-format off
    const std::vector<Case> cases = {
        {"resting on a floor", floor, {}, {}, 50, 20, 0, 0, true, 777, 20},
        {"resting, local centre up 5", floor, {}, {}, 50, 20, 0, 5, true, 777, 15},
        {"sunk into a floor", floor, {}, {}, 50, 12, 0, 0, true, 777, 20},
        {"one above a floor", floor, {}, {}, 50, 21, 0, 0, false, 0, 0},
        {"past the floor's end, no neighbour", floor, {}, {}, 130, 20, 0, 0, true, 777, 20},
        {"past the end, next is a slope", floor, {}, {{100, 0, 200, 100}}, 130, 20, 0, 0, false, 0, 0},
        {"past the end, next is a wall facing right, inside", floor, {}, {{100, 50, 100, -50}}, 130, 15, 0, 0, false, 0, 0},
        {"past the end, next is a wall facing left", floor, {}, {{100, -50, 100, 50}}, 130, 15, 0, 0, true, 777, 20},
        {"before the start, previous is a wall facing left, inside", floor, {{0, -50, 0, 50}}, {}, -30, 15, 0, 0, false, 0, 0},
        {"before the start, previous is a wall facing right", floor, {{0, 50, 0, -50}}, {}, -30, 15, 0, 0, true, 777, 20},
        {"ceiling above", {100, 0, 0, 0}, {}, {}, 50, -20, 0, 0, true, 777, -20},
        {"ceiling, -21 rounds up to -20: touching", {100, 0, 0, 0}, {}, {}, 50, -21, 0, 0, true, 777, -20},
        {"ceiling, body clear below (-22 rounds up to -21)", {100, 0, 0, 0}, {}, {}, 50, -22, 0, 0, false, 0, 0},
        {"wall facing left, body pressing in", wallFacingLeft, {}, {}, -9, 50, 0, 0, true, -10, 888},
        {"wall facing left, body flush (-11 rounds up to -10)", wallFacingLeft, {}, {}, -11, 50, 0, 0, false, 0, 0},
        {"wall facing right, body pressing in", wallFacingRight, {}, {}, 9, 50, 0, 0, true, 10, 888},
        {"wall, probe below its foot", wallFacingLeft, {}, {}, -9, 10, 0, 0, false, 0, 0},
        {"wall, probe above its foot thanks to a ceiling neighbour", wallFacingLeft, {{50, 0, 0, 0}}, {}, -9, 10, 0, 0, true, -10, 888},
        {"on a slope", slopeUp, {}, {}, 50, 70, 0, 0, true, 777, 70},
        {"a little above a slope, steps down", slopeUp, {}, {}, 40, 80, 10, 0, true, 777, 66},
        {"above a slope, not moving sideways", slopeUp, {}, {}, 50, 80, 0, 0, false, 0, 0},
        {"above a slope, step too short", slopeUp, {}, {}, 48, 80, 2, 0, false, 0, 0},
        {"below a slope's start, clamped to it", slopeUp, {}, {}, -20, 0, 0, 0, true, 777, 20},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObj terrain("terrain", nullptr);
        std::vector<std::unique_ptr<SegmentCollider>> segs;
        auto make = [&](const Seg& s) {
            segs.push_back(std::make_unique<SegmentCollider>(&terrain));
            segs.back()->SetEndpoints(s.sx, s.sy, s.ex, s.ey);
            WorldBox ignored;
            segs.back()->ComputeWorldShape(ignored);
            return segs.back().get();
        };
        SegmentCollider* seg = make(c.seg);
        SegmentCollider* prev = c.prev.empty() ? nullptr : make(c.prev[0]);
        SegmentCollider* next = c.next.empty() ? nullptr : make(c.next[0]);
        seg->SetNeighbours(prev, next);
        GameObj bodyObj("body", nullptr);
        Kinematics body(&bodyObj);
        body.m_fPosX = 777.0f;
        body.m_fPosY = 888.0f;
        body.m_fVelX = 5.0f;
        body.m_fVelY = -7.0f;
        body.m_fDispX = c.dispX;
        ContactRecord record;
        const bool touching = TestSegmentContact(*seg, body, {c.cx, c.cy, hw, hh}, 0.0f, c.localY, record);
        EXPECT_EQ(touching, c.touching);
        if (touching && c.touching) {
            EXPECT_NEAR(record.pointB[0], c.bx, 1e-3f);
            EXPECT_NEAR(record.pointB[1], c.by, 1e-3f);
            const bool wall = std::fabs(seg->GetDirectionX()) < 1e-6f;
            EXPECT_FLOAT_EQ(record.vectorB[0], wall ? 0.0f : 5.0f);
            EXPECT_FLOAT_EQ(record.vectorB[1], wall ? -7.0f : 0.0f);
        }
    }
}

// A zero-length segment touches nothing, wherever the body is.
TEST(CollisionWorldNarrowPhaseTest, ZeroLengthSegmentTouchesNothing)
{
    GameObj terrain("terrain", nullptr);
    SegmentCollider seg(&terrain);
    seg.SetEndpoints(5.0f, 5.0f, 5.0f, 5.0f);
    WorldBox box;
    seg.ComputeWorldShape(box);
    GameObj bodyObj("body", nullptr);
    Kinematics body(&bodyObj);
    for (float x : {-10.0f, 0.0f, 5.0f, 10.0f}) {
        ContactRecord record;
        EXPECT_FALSE(TestSegmentContact(seg, body, {x, 5.0f, 10.0f, 10.0f}, 0.0f, 0.0f, record)) << x;
    }
}

// Pair kinds through the world: which pairs touch, with and without Kinematics, and which way
// round the record holds them.
TEST_F(CollisionWorldTest, PairKinds)
{
    SizeStage(1);
    struct Case {
        const char* name;
        const char* classA;
        const char* tableA;
        bool kinA;
        const char* classB;
        const char* tableB;
        bool kinB;
        float bx, by; // B's place; A sits at (100, 100)
        bool touching;
        const char* recordA; // the object the record holds as A when touching
    };
    const char* box = "{size = {width = 20, height = 20}}";
    const char* circle = "{radius = 10}";
    const char* floor = "{s = {x = -50, y = 0}, e = {x = 50, y = 0}}";
    // clang-format off
    const Case cases[] = {
        {"box and box", "Box2DCollider", box, false, "Box2DCollider", box, false, 115, 100, true, nullptr},
        {"circle and box, near corners apart", "Box2DCollider", box, false, "CircleCollider", circle, false, 118, 118, false, nullptr},
        {"circle and box, touching", "Box2DCollider", box, false, "CircleCollider", circle, false, 115, 110, true, "B"},
        {"circles without Kinematics", "CircleCollider", circle, false, "CircleCollider", circle, false, 110, 100, false, nullptr},
        {"circles with Kinematics", "CircleCollider", circle, true, "CircleCollider", circle, true, 110, 100, true, nullptr},
        {"box on a floor, with Kinematics", "Box2DCollider", box, true, "SegmentCollider", floor, false, 100, 90, true, "B"},
        {"box on a floor, without", "Box2DCollider", box, false, "SegmentCollider", floor, false, 100, 90, false, nullptr},
        {"circle on a floor, with Kinematics", "CircleCollider", circle, true, "SegmentCollider", floor, false, 100, 90, true, "B"},
        {"segment and segment", "SegmentCollider", floor, false, "SegmentCollider", floor, false, 100, 100, false, nullptr},
    };
    // clang-format on
    const std::string still = "{useGravity = false, needClamp = false}";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObj* a = Body("A", 100.0f, 100.0f, 1, c.classA, c.tableA, c.kinA ? still : "");
        GameObj* b = Body("B", c.bx, c.by, 1, c.classB, c.tableB, c.kinB ? still : "");
        m_pWorld->Step();
        EXPECT_EQ(m_pWorld->GetContacts().size(), c.touching ? 1u : 0u);
        if (c.touching && c.recordA && !m_pWorld->GetContacts().empty()) {
            EXPECT_EQ(m_pWorld->GetContacts()[0]->a->GetOwner()->GetObjectName(), c.recordA);
        }
        for (GameObj* o : {a, b}) {
            Forget(o);
            delete o;
        }
        TakeLog();
    }
}

// A body resting on a floor gets, as the point it must stand at, the floor's height plus its
// half height less its local centre; the other side gets its own point and the body's.
TEST_F(CollisionWorldTest, FloorContactReportsTheStandingPoint)
{
    SizeStage(1);
    GameObj* ground =
        Body("ground", 0.0f, 0.0f, 1, "SegmentCollider", "{s = {x = 0, y = 100}, e = {x = 400, y = 100}}");
    GameObj* crate =
        Body("crate", 200.0f, 115.0f, 1, "Box2DCollider", "{center = {x = 0, y = 5}, size = {width = 40, height = 40}}",
             "{useGravity = false, needClamp = false}");
    m_pWorld->Step();
    auto* rec = crate->GetComponent<ContactRecorder>();
    EXPECT_EQ(TakeLog(), "ground:Enter crate, crate:Enter ground");
    EXPECT_EQ(rec->m_Last.other, ground);
    EXPECT_FLOAT_EQ(rec->m_Last.pointX, 200.0f);
    EXPECT_FLOAT_EQ(rec->m_Last.pointY, 100.0f + 20.0f - 5.0f);
}

// ---- Push-out

TEST_F(CollisionWorldTest, PushOut)
{
    SizeStage(1);
    const std::string kin = "{useGravity = false, needClamp = false}";
    GameObj* ball = Body("ball", 100.0f, 100.0f, 1, "CircleCollider", "{radius = 10}", kin);
    // A static post without Kinematics overlaps the ball and is passed over.
    Body("post", 100.0f, 100.0f, 1, "Box2DCollider", BoxTable(10, 10));
    GameObj* crate = Body("crate", 100.0f, 88.0f, 1, "Box2DCollider", BoxTable(10, 10), kin);
    m_pWorld->Step();
    Kinematics& k = *ball->GetKinematics();
    m_pWorld->PushOut(k);
    // Radii 10 + half diagonal of the crate; 12 apart: pushed straight up by the overlap.
    const float overlap = 10.0f + std::sqrt(50.0f) - 12.0f;
    EXPECT_FLOAT_EQ(k.m_fPosX, 100.0f);
    EXPECT_FLOAT_EQ(k.m_fPosY, 100.0f + overlap);
    // Two bodies at one point: the move is straight up.
    crate->GetKinematics()->m_fPosY = k.m_fPosY;
    crate->GetKinematics()->m_fPosX = k.m_fPosX;
    const float before = k.m_fPosY;
    m_pWorld->PushOut(k);
    EXPECT_FLOAT_EQ(k.m_fPosY, before + 10.0f + std::sqrt(50.0f));
}
