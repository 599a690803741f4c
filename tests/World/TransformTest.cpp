/*
 * Exercises the Transform component on small GameObj trees built through the WorldTest fixture,
 * with local values read from Lua tables pushed on m_L. Each table-driven loop builds a fresh tree
 * and runs one action. It then compares chosen world values within a tolerance, or whole world
 * matrices bit for bit against FullProduct. FullProduct holds the refresh rule: world is local
 * times the parent's world, with the depth entry m[3][2] kept from the local matrix. Some cases
 * also pin that SetLocalPosition alone leaves a child's world unchanged until UpdateWorldMatrices
 * runs.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>

#include "WorldFixture.h"

namespace {

// The child's expected world values in the order the case loop collects them: the upper-left 2x2
// block of the world matrix, the world position, then the world scale. The expected WorldAngle is
// derived from m01 and m11.
struct Expected {
    float m00, m01, m10, m11; // world rotation block
    float x, y, z;            // world position
    float sx, sy;             // world scale
};

// Radian angle for the SetRotation and Rotate calls, while the Lua tables give rotation in the
// 90-style units of the data cases.
constexpr float kPi = 3.14159265358979f;
// Infinity and a quiet NaN feed the bit-exact refresh cases, where they must propagate exactly as
// the full product propagates them.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// What a refresh must leave in the Transform's world matrix: the full product of its local
// matrix and its parent's world matrix (depth not inherited), or the local matrix on a root.
Matrix4x4 FullProduct(const Transform& t)
{
    // A Transform whose owner has no parent, or whose parent carries no Transform, counts as a
    // root, and its world is its local matrix.
    const GameObj* parent = t.GetOwner()->GetParent();
    const Transform* p = parent ? parent->GetTransform() : nullptr;
    if (!p)
        return t.LocalMatrix();
    // With translation in row 3, the child's position is turned by the parent's block and the
    // parent's position is added: local (1,2) under a parent with block {0,-1,1,0} at (10,20)
    // gives (12,19).
    Matrix4x4 w = Matrix4x4::Multiply(t.LocalMatrix(), p->WorldMatrix());
    // Depth is not inherited, so a child at z 5 under a parent at z 100 keeps 5.
    w.m[3][2] = t.LocalMatrix().m[3][2];
    return w;
}

// Bit for bit, so that a signed zero or a NaN that came out differently counts.
void ExpectWorldIsFullProduct(const Transform& t)
{
    const Matrix4x4 want = FullProduct(t);
    const Matrix4x4& got = t.WorldMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Reading the bits through memcpy also makes two equal NaNs compare equal, which a
            // float comparison never does.
            uint32_t g, w;
            std::memcpy(&g, &got.m[r][c], sizeof g);
            std::memcpy(&w, &want.m[r][c], sizeof w);
            EXPECT_EQ(g, w) << t.GetOwner()->GetObjectName() << " m" << r << c << ": " << got.m[r][c] << " against "
                            << want.m[r][c];
        }
}

} // namespace

// Each case builds parent (root) and child from Lua tables, applies an action and checks the
// child's world matrix and scale.
using TransformTest = WorldTest;

TEST_F(TransformTest, TransformCases)
{
    // act may be null, which leaves the tree exactly as loaded from the two tables.
    struct Case {
        const char* what;
        const char* parent;
        const char* child;
        std::function<void(Transform& parent, Transform& child)> act;
        Expected child_world;
    };
    // In the turned-parent world position case, the child's local position becomes (3,4) minus
    // (10,20), that is (-7,-16). The parent's block turns this to (-16,7), and adding (10,20) back
    // gives the expected (-6,27).
    const Case cases[] = {
        {"depth never inherits; x and y follow the parent's turn",
         "{position={x=10, y=20, z=100}, rotation=90}",
         "{position={x=1, y=2, z=5}}",
         nullptr,
         {0, -1, 1, 0, 12, 19, 5, 1, 1}},
        {"rotation 90 in data", "{}", "{rotation=90}", nullptr, {0, -1, 1, 0, 0, 0, 0, 1, 1}},
        {"missing members and keys read 0; scale stays 1",
         "{}",
         "{position={y=7}}",
         nullptr,
         {1, 0, 0, 1, 0, 7, 0, 1, 1}},
        {"a position or scaling that is not a table is passed over",
         "{}",
         "{position=5, scaling='big'}",
         nullptr,
         {1, 0, 0, 1, 0, 0, 0, 1, 1}},
        {"numeral strings read as numbers",
         "{}",
         "{position={x='3', y=true}, rotation='90'}",
         nullptr,
         {0, -1, 1, 0, 3, 0, 0, 1, 1}},
        {"scale multiplies down the subtree",
         "{}",
         "{scaling={x=0.5, y=1}}",
         [](Transform& p, Transform&) { p.SetLocalScale(2, 3); },
         {1, 0, 0, 1, 0, 0, 0, 1, 3}},
        {"scale from data", "{scaling={x=2, y=3}}", "{scaling={x=0.5, y=1}}", nullptr, {1, 0, 0, 1, 0, 0, 0, 1, 3}},
        {"a moved root carries its subtree in one refresh",
         "{}",
         "{position={x=1, y=1, z=2}}",
         [](Transform& p, Transform&) {
             // SetLocalPosition alone does not move the child's world. The refresh on the root
             // carries the change down, leaving the child at (101,51) with its own depth 2.
             p.SetLocalPosition(100, 50, 9);
             p.UpdateWorldMatrices();
         },
         {1, 0, 0, 1, 101, 51, 2, 1, 1}},
        {"a moved parent not refreshed leaves the child behind",
         "{}",
         "{position={x=1, y=1}}",
         [](Transform& p, Transform&) { p.SetLocalPosition(100, 50, 0); },
         {1, 0, 0, 1, 1, 1, 0, 1, 1}},
        {"local rotation ignores the parent's",
         "{rotation=90}",
         "{}",
         [](Transform&, Transform& c) { c.SetRotation(0, true); },
         {0, -1, 1, 0, 0, 0, 0, 1, 1}},
        {"world rotation cancels the parent's",
         "{rotation=90}",
         "{}",
         [](Transform&, Transform& c) { c.SetRotation(0, false); },
         {1, 0, 0, 1, 0, 0, 0, 1, 1}},
        {"world rotation under a parent turned by 30 degrees",
         "{rotation=30}",
         "{}",
         [](Transform&, Transform& c) { c.SetRotation(kPi / 2, false); },
         {0, -1, 1, 0, 0, 0, 0, 1, 1}},
        {"world rotation on a root is the local one",
         "{}",
         "{}",
         [](Transform& p, Transform& c) {
             // The parent is turned first and the child is then cut loose, so the child's world
             // rotation is applied with no parent and must equal a plain local rotation.
             p.SetRotation(kPi / 2, false);
             c.GetOwner()->SetParent(nullptr);
             c.SetRotation(kPi / 2, false);
         },
         {0, -1, 1, 0, 0, 0, 0, 1, 1}},
        {"Rotate turns the current block",
         "{}",
         "{rotation=45}",
         [](Transform&, Transform& c) { c.Rotate(-kPi / 4); },
         {0, -1, 1, 0, 0, 0, 0, 1, 1}},
        {"Rotate refreshes the subtree",
         "{}",
         "{position={x=10}}",
         [](Transform& p, Transform&) { p.Rotate(kPi / 2); },
         {0, 1, -1, 0, 0, 10, 0, 1, 1}},
        {"a world position takes the parent's off and keeps the depth",
         "{position={x=10, y=20, z=100}}",
         "{position={x=1, y=2, z=5}}",
         [](Transform&, Transform& c) { c.SetWorldPosition(3, 4); },
         {1, 0, 0, 1, 3, 4, 5, 1, 1}},
        {"a world position with its depth",
         "{position={x=10, y=20, z=100}}",
         "{position={x=1, y=2, z=5}}",
         [](Transform&, Transform& c) { c.SetWorldPosition(3, 4, 7); },
         {1, 0, 0, 1, 3, 4, 7, 1, 1}},
        {"a world position does not undo the parent's turn",
         "{position={x=10, y=20}, rotation=90}",
         "{}",
         [](Transform&, Transform& c) { c.SetWorldPosition(3, 4); },
         {0, -1, 1, 0, -6, 27, 0, 1, 1}},
        {"a world position refreshes the subtree below",
         "{}",
         "{}",
         [](Transform& p, Transform&) { p.SetWorldPosition(5, 6, 1); },
         {1, 0, 0, 1, 5, 6, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObj* top = Root("top");
        // Each table is pushed just before its AddComponent so the Transform can read it from m_L;
        // the parent's table is read before the kid exists.
        PushTable(c.parent);
        auto* parent = static_cast<Transform*>(top->AddComponent("Transform", m_L));
        GameObj* kid = Make("kid", top);
        PushTable(c.child);
        auto* child = static_cast<Transform*>(kid->AddComponent("Transform", m_L));
        ASSERT_NE(parent, nullptr);
        ASSERT_NE(child, nullptr);
        // Two tables were pushed and read by now, and the stack must hold exactly one value, so a
        // read that leaves the stack a different size shows up here.
        EXPECT_EQ(lua_gettop(m_L), 1);
        if (c.act)
            c.act(*parent, *child);
        const Matrix4x4& w = child->WorldMatrix();
        const Expected& e = c.child_world;
        const Vec3 at = child->WorldPosition();
        const float got[] = {
            w.m[0][0], w.m[0][1], w.m[1][0], w.m[1][1], at.x, at.y, at.z, child->WorldScale().x, child->WorldScale().y};
        const float want[] = {e.m00, e.m01, e.m10, e.m11, e.x, e.y, e.z, e.sx, e.sy};
        // All nine values use a 1e-4 tolerance because blocks built from angles only come close to
        // 0 and 1.
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-4f) << "value " << i;
        EXPECT_EQ(w.m[3][3], 1.0f);
        // For the block {0,-1,1,0}, atan2(-1, 0) is -pi/2, so WorldAngle must report the world
        // block's turn with that sign.
        EXPECT_NEAR(child->WorldAngle(), std::atan2(e.m01, e.m11), 1e-4f);
        // Adding the Transform must also make it the owner's cached Transform.
        EXPECT_EQ(kid->GetTransform(), child);
        // An action that made the kid a root leaves it outside top, so it is deleted here by hand.
        if (!kid->GetParent())
            delete kid;
    }
}

TEST_F(TransformTest, TransformRotationFromDataIsExact)
{
    GameObj* obj = Root("obj");
    PushTable("{rotation=90}");
    auto* t = static_cast<Transform*>(obj->AddComponent("Transform", m_L));
    // theta is formed in double and narrowed to float. The loaded diagonal must match its cosine
    // exactly, while the off-diagonal entries must be exactly -1 and 1, not values near them.
    const float theta = static_cast<float>(-(90.0 * 0.01745329238474369));
    EXPECT_EQ(t->LocalMatrix().m[0][0], std::cos(theta));
    EXPECT_EQ(t->LocalMatrix().m[0][1], -1.0f);
    EXPECT_EQ(t->LocalMatrix().m[1][0], 1.0f);
    EXPECT_EQ(t->LocalMatrix().m[1][1], std::cos(theta));
}

TEST_F(TransformTest, TransformCachesItselfAndIsAligned)
{
    GameObj* obj = Root("obj");
    // A null Lua state must still yield a Transform.
    auto* t = static_cast<Transform*>(obj->AddComponent("Transform", nullptr));
    EXPECT_EQ(obj->GetTransform(), t);
    // Both the component and its world matrix must sit on 16-byte boundaries.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&t->WorldMatrix()) % 16, 0u);
    // IsKindOf must answer true for the Transform name hash and false for Component.
    EXPECT_TRUE(t->IsKindOf(HashName("Transform")));
    EXPECT_FALSE(t->IsKindOf(HashName("Component")));
    // Detach clears the owner's cached Transform, and Attach puts the component back before the
    // test ends.
    t->Detach();
    EXPECT_EQ(obj->GetTransform(), nullptr);
    t->Attach();
}

// A refresh may reuse what the last one worked out only while its inputs stand: each case
// changes one input between two refreshes of a small tree, and every world matrix must then be
// the full product, to the bit.
TEST_F(TransformTest, TransformRefreshFollowsEveryChange)
{
    struct Tree {
        // top holds mid and mid holds kid; other is a separate scaled root, used as a second
        // parent and as a source matrix.
        Transform *top, *mid, *kid, *other;
    };
    struct Case {
        const char* what;
        std::function<void(Tree&)> act;
        bool midLeftStale = false; // mid's world is not refreshed after its local change
    };
    const Case cases[] = {
        {"the child moved alone", [](Tree& t) { t.kid->SetWorldPosition(5, 6); }},
        {"the child moved twice",
         [](Tree& t) {
             t.kid->SetWorldPosition(5, 6);
             t.kid->SetWorldPosition(-7, 8, 3);
         }},
        {"the parent moved", [](Tree& t) { t.mid->SetWorldPosition(50, 60); }},
        {"the parent turned", [](Tree& t) { t.mid->Rotate(0.5f); }},
        {"the parent turned, then the child moved",
         [](Tree& t) {
             t.mid->SetRotation(1.0f, true);
             t.kid->SetWorldPosition(5, 6);
         }},
        {"the top turned: the change goes down two levels", [](Tree& t) { t.top->SetRotation(2.0f, false); }},
        {"the top moved through its local matrix",
         [](Tree& t) {
             t.top->SetLocalPosition(-3, 9, 1);
             t.top->UpdateWorldMatrices();
         }},
        {"the child turned by Rotate", [](Tree& t) { t.kid->Rotate(0.25f); }},
        {"the child's world rotation set", [](Tree& t) { t.kid->SetRotation(-1.5f, false); }},
        {"the child's rotation block written through its local matrix",
         [](Tree& t) {
             // Writing the block straight into LocalMatrix bypasses SetRotation, so only the
             // explicit refresh can pick up the change.
             t.kid->LocalMatrix().m[0][1] = 0.75f;
             t.kid->LocalMatrix().m[1][0] = -0.75f;
             t.kid->UpdateWorldMatrices();
         }},
        {"the child's whole local matrix replaced",
         [](Tree& t) {
             // The kid's local matrix becomes a copy of other's world, scale and depth entry
             // included.
             t.kid->LocalMatrix() = t.other->WorldMatrix();
             t.kid->UpdateWorldMatrices();
         }},
        {"the child moved under another parent",
         [](Tree& t) {
             // After reparenting, the explicit refresh must rebuild kid's world from other's world
             // rather than from mid's.
             t.kid->GetOwner()->SetParent(t.other->GetOwner());
             t.kid->UpdateWorldMatrices();
         }},
        {"the child moved away and back, then moved",
         [](Tree& t) {
             t.kid->GetOwner()->SetParent(t.other->GetOwner());
             t.kid->UpdateWorldMatrices();
             t.kid->GetOwner()->SetParent(t.mid->GetOwner());
             t.kid->SetWorldPosition(1, 1);
         }},
        {"the child made a root",
         [](Tree& t) {
             t.kid->GetOwner()->SetParent(nullptr);
             t.kid->SetWorldPosition(4, 4);
             t.kid->GetOwner()->SetParent(t.mid->GetOwner());
             t.kid->UpdateWorldMatrices();
         }},
        {"the parent's Transform replaced by a turned one",
         [](Tree& t) {
             GameObj* mid = t.mid->GetOwner();
             // The old Transform is detached and a new one is added to the same owner. t.mid is
             // repointed so the checks use the new component's world.
             t.mid->Detach();
             auto* fresh = static_cast<Transform*>(mid->AddComponent("Transform", nullptr));
             fresh->SetRotation(0.3f, true);
             t.mid = fresh;
         }},
        {"the parent refreshed with no change, then the child moved",
         [](Tree& t) {
             t.mid->UpdateWorldMatrices();
             t.kid->SetWorldPosition(2, 3);
         }},
        {"a moved parent not refreshed: the child follows its stale world",
         [](Tree& t) {
             // mid's local position changes with no refresh, so mid's world no longer equals its
             // product and is not checked. kid must still be the product of its local matrix and
             // mid's unchanged world.
             t.mid->SetLocalPosition(100, 100, 0);
             t.kid->SetWorldPosition(2, 3);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObj* top = Root("top");
        PushTable("{position={x=10, y=20, z=3}, rotation=30}");
        Tree t{};
        t.top = static_cast<Transform*>(top->AddComponent("Transform", m_L));
        GameObj* mid = Make("mid", top);
        PushTable("{position={x=1, y=2}, rotation=90}");
        t.mid = static_cast<Transform*>(mid->AddComponent("Transform", m_L));
        GameObj* kid = Make("kid", mid);
        PushTable("{position={x=3, y=4, z=2}, rotation=-45}");
        t.kid = static_cast<Transform*>(kid->AddComponent("Transform", m_L));
        GameObj* other = Root("other");
        PushTable("{position={x=-7, y=8}, rotation=135, scaling={x=2, y=2}}");
        t.other = static_cast<Transform*>(other->AddComponent("Transform", m_L));
        ASSERT_TRUE(t.top && t.mid && t.kid && t.other);
        // Both roots are refreshed once before the action, so a last refresh exists whose results
        // the next one could reuse, and the action then changes a single input.
        t.top->UpdateWorldMatrices();
        t.other->UpdateWorldMatrices();
        c.act(t);
        // All four world matrices are checked, not just the touched one, so a change that fails to
        // reach a subtree is caught; mid is skipped only when the case leaves it stale on purpose.
        for (const Transform* each : {t.top, t.mid, t.kid, t.other})
            if (each != t.mid || !c.midLeftStale)
                ExpectWorldIsFullProduct(*each);
        if (!kid->GetParent())
            delete kid;
    }
}

// The refresh of a moved object reuses the rotation rows of its last refresh; with signed
// zeros, infinities and NaNs in the rotation rows and in the parent's world matrix, the result
// must still be the full product's to the bit (a zero's sign changes a later atan2).
TEST_F(TransformTest, TransformMovedRefreshIsTheFullProductForEveryValue)
{
    struct Case {
        const char* what;
        float parentBlock[4]; // the parent's local m00, m01, m10, m11
        // The parent's local x and y; its z is set to 0.
        float parentAt[2];
        float block[4]; // the child's local m00, m01, m10, m11
    };
    const Case cases[] = {
        {"plain turns", {0.5f, 0.8f, -0.8f, 0.5f}, {10, 20}, {0.6f, -0.8f, 0.8f, 0.6f}},
        {"negative zeros under an identity parent", {1, 0, 0, 1}, {0, 0}, {1, -0.0f, 0.0f, 1}},
        {"negative zeros under a parent at negative coordinates", {1, 0, 0, 1}, {-5, -6}, {1, -0.0f, -0.0f, 1}},
        {"negative zeros under a parent with negative zeros",
         {-0.0f, -1, 1, -0.0f},
         {-0.0f, 3},
         {-0.0f, -0.0f, -0.0f, -0.0f}},
        {"a parent far out at infinity", {1, 0, 0, 1}, {kInf, -kInf}, {0.6f, -0.8f, 0.8f, 0.6f}},
        {"an infinite rotation entry", {1, 0, 0, 1}, {1, 2}, {kInf, 0.0f, -0.0f, 1}},
        {"a NaN rotation entry under a turned parent", {0, 1, -1, 0}, {1, 2}, {1, kNaN, 0.0f, 1}},
        {"a NaN in the parent's block", {kNaN, 0, 0, 1}, {1, 2}, {1, -0.0f, 0.0f, 1}},
        {"denormals", {1e-40f, -1e-40f, 1e-40f, 1e-40f}, {1e-39f, -1e-39f}, {-1e-40f, 1e-40f, 0.0f, -0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObj* top = Root("top");
        auto* parent = static_cast<Transform*>(top->AddComponent("Transform", nullptr));
        GameObj* kid = Make("kid", top);
        auto* child = static_cast<Transform*>(kid->AddComponent("Transform", nullptr));
        ASSERT_TRUE(parent && child);
        // Blocks are written straight into the local matrices so that signed zeros, infinities,
        // NaNs and denormals, which SetRotation would not produce, reach the refresh.
        Matrix4x4& p = parent->LocalMatrix();
        p.m[0][0] = c.parentBlock[0], p.m[0][1] = c.parentBlock[1];
        p.m[1][0] = c.parentBlock[2], p.m[1][1] = c.parentBlock[3];
        parent->SetLocalPosition(c.parentAt[0], c.parentAt[1], 0);
        Matrix4x4& l = child->LocalMatrix();
        l.m[0][0] = c.block[0], l.m[0][1] = c.block[1];
        l.m[1][0] = c.block[2], l.m[1][1] = c.block[3];
        // This first refresh runs down from the parent and leaves the rotation rows that the later
        // moves may reuse.
        parent->UpdateWorldMatrices();
        ExpectWorldIsFullProduct(*child);
        // Positions of every sign, as a flying object goes through them frame by frame.
        for (const auto& at : {std::pair{3.0f, -4.0f}, {-0.0f, 0.0f}, {0.0f, -0.0f}, {-1e30f, 1e30f}, {kInf, 1}}) {
            // Each SetWorldPosition refreshes the child, so every position in the list checks a
            // moved refresh against the full product.
            child->SetWorldPosition(at.first, at.second);
            ExpectWorldIsFullProduct(*child);
        }
    }
}
