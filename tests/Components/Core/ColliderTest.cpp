/*
 * Checks how colliders built from Lua tables turn into world shapes, and what adding and removing
 * them leaves behind. Each case makes a fresh object through the fixture's Root and Add. It sets
 * the animated flip, scale and offset, calls ComputeWorldShape, and compares the WorldBox and the
 * bounding radius. Segments are checked for their direction, normal and half length, and for
 * ignoring the object's turn, the object's scale and the animated setters. The last two tests
 * cover the culling keys, the world's proxy, and the chain links between neighbouring segments.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CollisionFixture.h"

// World shapes of boxes and circles from their Lua tables, the object's place, rotation and
// scale, and the animated offset, scale and flip.
using ColliderTest = CollisionTest;

TEST_F(ColliderTest, ColliderWorldShapes)
{
    // Worked cases: for flip with an offset, centre x 10 plus offset 5 gives 15, which is mirrored
    // to 100 - 15 = 85. For combined scales, hw = 10 * 0.5 * 2 = 10 and hh = 20 * 2 * 3 = 120. A
    // circle's radius takes only x scales: 8 * 1.5 * 2 = 24.
    struct Case {
        const char* name;
        const char* transform; // the object's Transform table
        const char* colliderClass;
        const char* collider;
        bool flip;
        float scaleX, scaleY, offsetX, offsetY; // animated
        WorldBox expected;
        float radius; // bounding radius
    };
    // Half diagonal of the 20 x 40 box, about 22.36. Centre, flip and offset leave it unchanged; a
    // zero width gives sqrt(0 + 400) = 20, as the height-only case expects.
    const float diag = std::sqrt(10.0f * 10.0f + 20.0f * 20.0f);
    // clang-format off
    const Case cases[] = {
        {"box at the object", "{position = {x = 100, y = 50}}", "Box2DCollider", "{size = {width = 20, height = 40}}", false, 1, 1, 0, 0,
            {100, 50, 10, 20}, diag},
        {"box with a centre", "{position = {x = 100, y = 50}}", "Box2DCollider", "{center = {x = 10, y = 5}, size = {width = 20, height = 40}}",
            false, 1, 1, 0, 0, {110, 55, 10, 20}, diag},
        {"flipped box mirrors its centre", "{position = {x = 100, y = 50}}", "Box2DCollider",
            "{center = {x = 10, y = 5}, size = {width = 20, height = 40}}", true, 1, 1, 0, 0, {90, 55, 10, 20}, diag},
        {"flip mirrors the offset too", "{position = {x = 100, y = 50}}", "Box2DCollider",
            "{center = {x = 10, y = 0}, size = {width = 20, height = 40}}", true, 1, 1, 5, 0, {85, 50, 10, 20}, diag},
        {"collider scale and object scale multiply", "{position = {x = 0, y = 0}, scaling = {x = 2, y = 3}}", "Box2DCollider",
            "{size = {width = 20, height = 40}}", false, 0.5f, 2, 0, 0, {0, 0, 10, 120}, std::sqrt(10.0f * 10.0f + 120.0f * 120.0f)},
        {"without updateAABB a turned object keeps the box", "{position = {x = 100, y = 50}, rotation = 90}", "Box2DCollider",
            "{center = {x = 10, y = 0}, size = {width = 20, height = 40}}", false, 1, 1, 0, 0, {110, 50, 10, 20}, diag},
        {"updateAABB at 90 degrees swaps the extents", "{position = {x = 100, y = 50}, rotation = 90}", "Box2DCollider",
            "{size = {width = 20, height = 40}, updateAABB = true}", false, 1, 1, 0, 0, {100, 50, 20, 10}, diag},
        {"circle", "{position = {x = 100, y = 50}}", "CircleCollider", "{center = {x = 10, y = 5}, radius = 8}", false, 1, 1, 0, 0,
            {110, 55, 8, 8}, 8},
        {"flipped circle", "{position = {x = 100, y = 50}}", "CircleCollider", "{center = {x = 10, y = 5}, radius = 8}", true, 1, 1, 0, 0,
            {90, 55, 8, 8}, 8},
        {"circle radius scales by x only", "{position = {x = 0, y = 0}, scaling = {x = 2, y = 5}}", "CircleCollider", "{radius = 8}", false,
            1.5f, 9, 0, 0, {0, 0, 24, 24}, 24},
        {"circle without a radius", "{position = {x = 0, y = 0}}", "CircleCollider", "{}", false, 1, 1, 0, 0, {0, 0, 0, 0}, 0},
        // Sizes read as written, negative ones too: the overlap tests take their magnitude.
        {"box of a negative width", "{position = {x = 100, y = 50}}", "Box2DCollider", "{size = {width = -20, height = 40}}", false, 1, 1, 0, 0,
            {100, 50, -10, 20}, diag},
        {"box of a height only", "{position = {x = 100, y = 50}}", "Box2DCollider", "{size = {height = 40}}", false, 1, 1, 0, 0,
            {100, 50, 0, 20}, 20},
        {"circle of a negative radius", "{position = {x = 0, y = 0}}", "CircleCollider", "{radius = -8}", false, 1, 1, 0, 0,
            {0, 0, -8, -8}, -8},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObj* obj = Root(c.name);
        Add(obj, "Transform", c.transform);
        // The cast relies on the named class deriving from Collider; the ASSERT ends the whole
        // test if creation failed.
        auto* collider = static_cast<Collider*>(Add(obj, c.colliderClass, c.collider));
        ASSERT_NE(collider, nullptr);
        // The animated values are set after loading, so they feed straight into ComputeWorldShape.
        collider->SetFlip(c.flip);
        collider->SetScale(c.scaleX, c.scaleY);
        collider->SetOffset(c.offsetX, c.offsetY);
        WorldBox box;
        collider->ComputeWorldShape(box);
        // A 1e-3 tolerance absorbs float error from the sqrt and rotation arithmetic.
        EXPECT_NEAR(box.cx, c.expected.cx, 1e-3f);
        EXPECT_NEAR(box.cy, c.expected.cy, 1e-3f);
        EXPECT_NEAR(box.hw, c.expected.hw, 1e-3f);
        EXPECT_NEAR(box.hh, c.expected.hh, 1e-3f);
        EXPECT_NEAR(collider->GetBoundingRadius(), c.radius, 1e-3f);
    }
}

// An off-centre box with updateAABB on a turned object sits where a child object at the same
// offset sits, whichever way and however far the object turns.
TEST_F(ColliderTest, TurnedBoxFollowsItsObjectsChildren)
{
    // Negative angles and angles past 90 give every sign mix of sin and cos, which the |cos| and
    // |sin| terms below must cover.
    for (int degrees : {30, 90, -45, 150}) {
        SCOPED_TRACE(degrees);
        GameObj* parent = Root("parent");
        Add(parent, "Transform", "{position = {x = 200, y = 100}, rotation = " + std::to_string(degrees) + "}");
        auto* box = static_cast<Collider*>(
            Add(parent, "Box2DCollider",
                "{center = {x = 40, y = 10}, size = {width = 20, height = 10}, updateAABB = true}"));
        GameObj* child = Make("child", parent);
        Add(child, "Transform", "{position = {x = 40, y = 10}}");
        // Refreshes the parent after the child is made, so the child's WorldPosition includes the
        // parent's turn.
        parent->GetTransform()->UpdateWorldMatrices();
        WorldBox wb;
        box->ComputeWorldShape(wb);
        EXPECT_NEAR(wb.cx, child->GetTransform()->WorldPosition().x, 1e-3f);
        EXPECT_NEAR(wb.cy, child->GetTransform()->WorldPosition().y, 1e-3f);
        const float a = static_cast<float>(degrees) * 3.14159265f / 180.0f;
        // Rotated half extents of a 10 x 5 half box. At 30 degrees, hw = 0.866 * 10 + 0.5 * 5 ≈
        // 11.16 and hh = 0.5 * 10 + 0.866 * 5 ≈ 9.33.
        EXPECT_NEAR(wb.hw, std::fabs(std::cos(a)) * 10.0f + std::fabs(std::sin(a)) * 5.0f, 1e-3f);
        EXPECT_NEAR(wb.hh, std::fabs(std::sin(a)) * 10.0f + std::fabs(std::cos(a)) * 5.0f, 1e-3f);
    }
}

TEST_F(ColliderTest, SegmentShapes)
{
    struct Case {
        const char* name;
        const char* table;
        // The expected normals are the direction turned a quarter left, (-dy, dx). For example, a
        // slope of (0.6, 0.8) gives (-0.8, 0.6). A zero-length segment has both vectors zero.
        float dirX, dirY, normalX, normalY, halfLength;
        // The expected boxes are the segment's bounds padded by 10 on each axis. The 100 floor
        // spans x 1000..1100, so cx = 1050, hw = 50 + 10 = 60 and hh = 0 + 10 = 10.
        WorldBox box; // with the object at (1000, 500)
    };
    // clang-format off
    const Case cases[] = {
        {"floor of 100", "{s = {x = 0, y = 0}, e = {x = 100, y = 0}}", 1, 0, 0, 1, 50, {1050, 500, 60, 10}},
        {"wall going down faces right", "{s = {x = 0, y = 100}, e = {x = 0, y = 0}}", 0, -1, 1, 0, 50, {1000, 550, 10, 60}},
        {"slope", "{s = {x = 0, y = 0}, e = {x = 30, y = 40}}", 0.6f, 0.8f, -0.8f, 0.6f, 25, {1015, 520, 25, 30}},
        {"zero length", "{s = {x = 5, y = 5}, e = {x = 5, y = 5}}", 0, 0, 0, 0, 0, {1005, 505, 10, 10}},
        {"absent points read as the origin", "{e = {x = -20, y = 0}}", -1, 0, 0, -1, 10, {990, 500, 20, 10}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObj* obj = Root(c.name);
        // The 30-degree turn and the scale of 3 are set only to show that the expected values do
        // not change with them.
        Add(obj, "Transform", "{position = {x = 1000, y = 500}, rotation = 30, scaling = {x = 3, y = 3}}");
        auto* seg = static_cast<SegmentCollider*>(Add(obj, "SegmentCollider", c.table));
        ASSERT_NE(seg, nullptr);
        // Offset, scale and flip do not apply to segments, nor does the object's turn or scale.
        seg->SetOffset(7.0f, 7.0f);
        seg->SetScale(2.0f, 2.0f);
        seg->SetFlip(true);
        WorldBox box;
        seg->ComputeWorldShape(box);
        EXPECT_FLOAT_EQ(seg->GetDirectionX(), c.dirX);
        EXPECT_FLOAT_EQ(seg->GetDirectionY(), c.dirY);
        EXPECT_FLOAT_EQ(seg->GetNormalX(), c.normalX);
        EXPECT_FLOAT_EQ(seg->GetNormalY(), c.normalY);
        EXPECT_FLOAT_EQ(seg->GetHalfLength(), c.halfLength);
        // A segment's bounding radius equals its half length.
        EXPECT_FLOAT_EQ(seg->GetBoundingRadius(), c.halfLength);
        EXPECT_FLOAT_EQ(box.cx, c.box.cx);
        EXPECT_FLOAT_EQ(box.cy, c.box.cy);
        EXPECT_FLOAT_EQ(box.hw, c.box.hw);
        EXPECT_FLOAT_EQ(box.hh, c.box.hh);
    }
}

// The common keys, the layer taken from the object, and what attaching and detaching leave.
TEST_F(ColliderTest, ColliderKeysAndLifecycle)
{
    struct Case {
        const char* table;
        uint32_t cullingMask;
        bool visible;
    };
    // A mask of -1 reads as all 32 bits set; 0 is kept as 0 rather than replaced by the default.
    const Case cases[] = {
        {"{}", 0xFFFFFFFFu, false},
        {"{cullingMask = 6, visible = true}", 6u, true},
        {"{cullingMask = -1}", 0xFFFFFFFFu, false},
        {"{cullingMask = 0}", 0u, false},
        // No number: refused with an error, the default kept.
        {"{cullingMask = 'x'}", 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        GameObj* obj = Root("o");
        // The layer is set before the collider is added, and the collider is expected to report
        // that same layer, 8.
        obj->SetLayer(8);
        auto* collider = static_cast<Collider*>(Add(obj, "Box2DCollider", c.table));
        ASSERT_NE(collider, nullptr);
        EXPECT_EQ(collider->GetCullingMask(), c.cullingMask);
        EXPECT_EQ(collider->IsVisible(), c.visible);
        EXPECT_EQ(collider->GetLayer(), 8u);
        EXPECT_EQ(obj->GetCollider(), collider);
        // IsKindOf matches the base Collider key but not a sibling class such as CircleCollider.
        EXPECT_TRUE(collider->IsKindOf(Collider::s_Class.Key));
        EXPECT_FALSE(collider->IsKindOf(CircleCollider::s_Class.Key));
        // Adding the collider registers a proxy in the world; deleting the object must take it
        // away.
        EXPECT_NE(m_pWorld->FindProxy(collider), nullptr);
        // Forget comes before delete, as in every test here that deletes an object it made.
        Forget(obj);
        delete obj;
        EXPECT_EQ(m_pWorld->FindProxy(collider), nullptr);
    }
}

// Deleting one segment of a chain cuts its neighbours' links to it.
TEST_F(ColliderTest, DeletedSegmentLeavesNoDanglingNeighbour)
{
    GameObj* root = Root("terrain");
    std::vector<SegmentCollider*> segs;
    std::vector<GameObj*> objs;
    for (int i = 0; i < 3; ++i) {
        objs.push_back(Make("seg", root));
        // A null Lua state adds the segment with no table, so it keeps its unloaded values.
        segs.push_back(static_cast<SegmentCollider*>(objs.back()->AddComponent("SegmentCollider", nullptr)));
    }
    // The chain runs 0 - 1 - 2, and the open ends hold null neighbours.
    segs[0]->SetNeighbours(nullptr, segs[1]);
    segs[1]->SetNeighbours(segs[0], segs[2]);
    segs[2]->SetNeighbours(segs[1], nullptr);
    // Deleting the middle object destroys segs[1]; after this the checks read only the two
    // survivors.
    delete objs[1];
    EXPECT_EQ(segs[0]->GetNext(), nullptr);
    EXPECT_EQ(segs[2]->GetPrev(), nullptr);
}
