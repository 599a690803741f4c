/*
 * Tests for the 2D camera component. They cover reading its Lua table, keeping its position inside
 * the stage bounds, following a target exactly or on a spring, timed shakes, the global registry
 * that holds one camera per tag, collider debug boxes drawn through the camera, and scene-level
 * visibility and stage switching. The fixture clears the shared camera registry and creates a
 * collision world around each test. Its helpers build objects from a position and a Lua table
 * string, attach the component and start it. The scene tests skip the fixture and run whole stages
 * through TestWorld, clearing the registry themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Components/Core/Camera2D.h"
#include "Components/Core/Collider.h"
#include "Components/Core/CollisionWorld.h"
#include "Components/Core/SpriteRenderer.h"
#include "Support/ScopedGlobal.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Random.h"
#include "System/Graphics/SpriteBatch.h"
#include "World/SceneFixture.h"
#include "World/WorldFixture.h"

namespace {

// Fixture for the single-camera tests; m_pWorld supplies the stage bounds that camera positions
// are clamped to.
class CameraTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The registry is global, so cameras left over from an earlier test would otherwise still
        // hold their tags here.
        g_CameraRegistry.Clear();
        m_pWorld = CollisionWorld::Create();
    }
    void TearDown() override
    {
        // Delta times are zeroed so the spring and shake tests leave no time step for the next
        // test.
        WorldTest::TearDown();
        g_CameraRegistry.Clear();
        CollisionWorld::Destroy();
        SetAppDeltaTime(0.0f);
        SetAppRawDeltaTime(0.0f);
    }
    // A started camera on a new object with the tag, at (x, y), under the parent when given.
    Camera2D* Camera(const char* tag, const std::string& table, float x, float y, GameObj* parent = nullptr)
    {
        // A parent makes the camera's own position local to it, which the parented SetPosition
        // test relies on.
        GameObj* obj = parent ? Make(tag, parent) : Root(tag);
        // The registry is keyed by the hashed tag, as the Find calls with HashName show.
        obj->SetTag(HashName(tag));
        auto* t = static_cast<Transform*>(obj->AddComponent("Transform", nullptr));
        t->SetLocalPosition(x, y, 0);
        // World matrices are refreshed before the camera attaches and starts, so it sees the
        // position just set.
        t->UpdateWorldMatrices();
        // AddComponent receives m_L and reads the table pushed here as the camera's settings.
        PushTable(table);
        auto* camera = static_cast<Camera2D*>(obj->AddComponent("Camera2D", m_L));
        // Emptying the Lua stack lets the next PushTable start from a clean stack.
        lua_settop(m_L, 0);
        // Start is skipped when attaching fails, for example when the tag already holds a camera;
        // the caller then gets nullptr.
        if (camera)
            camera->Start();
        return camera;
    }
    // A bare transform used as a follow target, with no camera of its own.
    Transform* Target(float x, float y)
    {
        GameObj* obj = Root("target");
        auto* t = static_cast<Transform*>(obj->AddComponent("Transform", nullptr));
        t->SetLocalPosition(x, y, 0);
        t->UpdateWorldMatrices();
        return t;
    }

    CollisionWorld* m_pWorld = nullptr;
};

// A 960 x 540 view gives half sizes of 480 and 270, the margins used by the clamping cases below.
const char* const kScreen = "{ screenSize = { width = 960, height = 540 } }";

} // namespace

TEST_F(CameraTest, LoadReadsItsKeys)
{
    Camera2D* camera = Camera("GameCamera",
                              "{ depth = 260, screenSize = { width = 800, height = 600 },"
                              " spring = { length = 5, springConst = 2, dumpConst = 1 } }",
                              0, 0);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetDepth(), 4); // 260 truncated to 8 bits
    EXPECT_EQ(camera->GetHalfWidth(), 400.0f);
    EXPECT_EQ(camera->GetHalfHeight(), 300.0f);
    EXPECT_TRUE(camera->HasSpring());
    // screenSize given as a number rather than a table leaves both half sizes at 0, and no spring
    // key means no spring.
    Camera2D* bare = Camera("Other", "{ screenSize = 3 }", 0, 0);
    EXPECT_EQ(bare->GetHalfWidth(), 0.0f);
    EXPECT_FALSE(bare->HasSpring());
}

// Sizes and spring constants read as written, negative ones too; only a value that is no finite
// number is refused, with an error, the member keeping its own value (0). A "spring" table, even
// an empty one, turns the spring on.
TEST_F(CameraTest, SizesAndSpringReadAsWritten)
{
    struct Case {
        const char* table;
        float halfWidth, halfHeight;
        bool spring;
        float length, springConst, dampConst;
        bool error;
    };
    // Halves are taken from the written sizes: -960 gives -480 and 1e7 gives 5e6. Lua's 0/0 is NaN
    // and 1/0 is infinity, so both are refused. A key that is simply missing leaves 0 without an
    // error. The damping value is read from the key spelled dumpConst.
    const Case cases[] = {
        {"{ screenSize = { width = -960, height = 540 } }", -480, 270, false, 0, 0, 0, false},
        {"{ screenSize = { width = 1e7, height = 0 } }", 5e6f, 0, false, 0, 0, 0, false},
        {"{ screenSize = { width = 0/0, height = 540 } }", 0, 270, false, 0, 0, 0, true},
        {"{ screenSize = { height = 540 } }", 0, 270, false, 0, 0, 0, false},
        {"{ screenSize = {}, spring = {} }", 0, 0, true, 0, 0, 0, false},
        {"{ screenSize = {}, spring = { length = -5, springConst = 3, dumpConst = -2 } }", 0, 0, true, -5, 3, -2,
         false},
        {"{ screenSize = {}, spring = { length = 5, dumpConst = 0/0 } }", 0, 0, true, 5, 0, 0, true},
        {"{ screenSize = {}, spring = { springConst = 1/0 } }", 0, 0, true, 0, 0, 0, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // Stdout is captured so each case can check whether an ERROR line was logged.
        testing::internal::CaptureStdout();
        // Each case needs its own tag, because a repeated tag would make the attach fail and
        // Camera return nullptr.
        const std::string tag = "Cam" + std::to_string(n++);
        Camera2D* camera = Camera(tag.c_str(), c.table, 0, 0);
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(log.find("ERROR") != std::string::npos, c.error) << log;
        EXPECT_FLOAT_EQ(camera->GetHalfWidth(), c.halfWidth);
        EXPECT_FLOAT_EQ(camera->GetHalfHeight(), c.halfHeight);
        EXPECT_EQ(camera->HasSpring(), c.spring);
        EXPECT_FLOAT_EQ(camera->GetSpringLength(), c.length);
        EXPECT_FLOAT_EQ(camera->GetSpringConst(), c.springConst);
        EXPECT_FLOAT_EQ(camera->GetDampConst(), c.dampConst);
    }
}

TEST_F(CameraTest, PositionsStayInsideTheStage)
{
    struct Case {
        StageBounds bounds;
        float x, y, wantX, wantY;
    };
    // The centre is held between the low edge plus the half size and the high edge minus it. For
    // example, 2000 becomes 1024 - 480 = 544 and 3000 becomes 2000 - 270 = 1730. With low edges
    // (-100, -50), -1000 becomes -100 + 480 = 380 and -50 + 270 = 220. On an 800 x 400 stage, 700
    // exceeds 800 - 480 = 320 and gives 320, and 300 exceeds 400 - 270 = 130 and gives 130.
    const Case cases[] = {
        {{0, 0, 1024, 2000}, 100, 100, 480, 270},
        {{0, 0, 1024, 2000}, 500, 600, 500, 600},
        {{0, 0, 1024, 2000}, 2000, 3000, 544, 1730},
        {{0, 0, 3072, 2000}, 2000, 1000, 2000, 1000},
        {{-100, -50, 2000, 2000}, -1000, -1000, 380, 220},
        // A stage narrower than the view: the low edge is tested first and wins.
        {{0, 0, 800, 400}, 100, 100, 480, 270},
        {{0, 0, 800, 400}, 700, 300, 320, 130},
    };
    // One camera serves every case; each SetPosition clamps against the bounds set just before it.
    Camera2D* camera = Camera("GameCamera", kScreen, 0, 0);
    for (const Case& c : cases) {
        m_pWorld->SetStageBounds(c.bounds);
        camera->SetPosition(c.x, c.y);
        EXPECT_EQ(camera->GetX(), c.wantX) << c.x << ", " << c.y;
        EXPECT_EQ(camera->GetY(), c.wantY) << c.x << ", " << c.y;
    }
}

TEST_F(CameraTest, SetPositionWritesTheLocalPositionUnderAParentAndStopsFollowing)
{
    GameObj* parent = Root("rig");
    auto* pt = static_cast<Transform*>(parent->AddComponent("Transform", nullptr));
    pt->SetLocalPosition(100, 50, 0);
    pt->UpdateWorldMatrices();
    Camera2D* camera = Camera("GameCamera", kScreen, 0, 0, parent);
    // A target is set first so the test can show that SetPosition drops it.
    camera->SetTarget(Target(900, 900));
    camera->SetPosition(500, 400);
    EXPECT_EQ(camera->GetTarget(), nullptr);
    EXPECT_EQ(camera->GetX(), 500.0f);
    EXPECT_EQ(camera->GetY(), 400.0f);
    const Matrix4x4& local = camera->GetOwner()->GetTransform()->LocalMatrix();
    // The position is written as local to the parent at (100, 50): the world (500, 400) becomes
    // local (400, 350).
    EXPECT_EQ(local.m[3][0], 400.0f);
    EXPECT_EQ(local.m[3][1], 350.0f);
}

TEST_F(CameraTest, FollowsItsTargetExactlyOrOnASpring)
{
    Transform* target = Target(500, 300);
    // Without a spring the camera snaps to the target each frame (clamped).
    Camera2D* snap = Camera("Snap", "{ screenSize = { width = 200, height = 200 } }", 600, 300);
    snap->SetTarget(target);
    // The 200 x 200 view leaves plenty of room, so the snap lands exactly on the target's (500,
    // 300).
    snap->LateUpdate();
    EXPECT_EQ(snap->GetX(), 500.0f);
    EXPECT_EQ(snap->GetY(), 300.0f);

    // P = (600, 300), T = (500, 300): u = (1, 0), dist = 100. With dt = 0.1, the damping term
    // carries dt twice: k = ((((0, 0) - T) * dt) . u * 2 + (50 - 100) * 10) * dt = -60.
    SetAppRawDeltaTime(0.1f);
    SetAppDeltaTime(0.5f); // the scaled time plays no part
    Camera2D* spring = Camera("Spring",
                              "{ screenSize = { width = 200, height = 200 },"
                              " spring = { length = 50, springConst = 10, dumpConst = 2 } }",
                              600, 300);
    spring->SetTarget(target);
    spring->LateUpdate();
    // Moving by k = -60 along u from x = 600 gives 540; y does not change because u has no y part.
    EXPECT_NEAR(spring->GetX(), 540.0f, 1e-3f);
    EXPECT_NEAR(spring->GetY(), 300.0f, 1e-3f);
    // The target stood still since: k = (50 - 40) * 10 * 0.1 = 10, back out to the length.
    spring->LateUpdate();
    // 540 + 10 = 550, which is exactly the spring length away from the target at 500.
    EXPECT_NEAR(spring->GetX(), 550.0f, 1e-3f);
    // On the target itself nothing moves.
    Camera2D* onTarget = Camera("On",
                                "{ screenSize = { width = 200, height = 200 },"
                                " spring = { length = 50, springConst = 10, dumpConst = 2 } }",
                                500, 300);
    // At zero distance there is no direction to move along, so x stays at 500.
    onTarget->SetTarget(target);
    onTarget->LateUpdate();
    EXPECT_EQ(onTarget->GetX(), 500.0f);
}

TEST_F(CameraTest, ShakeRunsItsPeriodsAndEnds)
{
    Camera2D* camera = Camera("GameCamera", kScreen, 480, 270);
    for (uint32_t seed : {1u, 77u, 4242u}) {
        // Shake draws its periods and amplitudes from this seeded generator, so reseeding repeats
        // them.
        SfmtInit(seed);
        // The bounds below show each period lies within 0.5 / (5 ± 12.5%) and each amplitude
        // within 10 or 20 ± 12.5%. For x that means periods from 0.0889 to 0.114 and amplitudes
        // from 8.75 up to but not including 11.25.
        camera->Shake(10.0f, 20.0f, 0.5f, 5.0f);
        EXPECT_TRUE(camera->IsShaking());
        for (float period : {camera->GetShakePeriodX(), camera->GetShakePeriodY()}) {
            EXPECT_GE(period, 0.5f / 5.625f - 1e-6f) << seed;
            EXPECT_LE(period, 0.5f / 4.375f + 1e-6f) << seed;
        }
        EXPECT_GE(camera->GetShakeAmplitudeX(), 8.75f);
        EXPECT_LT(camera->GetShakeAmplitudeX(), 11.25f);
        EXPECT_GE(camera->GetShakeAmplitudeY(), 17.5f);
        EXPECT_LT(camera->GetShakeAmplitudeY(), 22.5f);
        // The same seed shakes the same way.
        const float px = camera->GetShakePeriodX();
        SfmtInit(seed);
        camera->Shake(10.0f, 20.0f, 0.5f, 5.0f);
        EXPECT_EQ(camera->GetShakePeriodX(), px);

        // Steps of 1/32 s are exact in binary, so 16 of them add up to exactly the 0.5 s duration.
        SetAppDeltaTime(0.03125f);
        bool moved = false;
        for (int frame = 1; frame < 16; ++frame) {
            camera->LateUpdate();
            const float elapsed = 0.03125f * float(frame);
            // The envelope 1 - sin(t / 0.5 * pi/2) falls from 1 at the start to 0 at the end and
            // caps each offset; 1e-4 allows for rounding.
            const float envelope = 1.0f - std::sin(elapsed / 0.5f * 1.5707964f);
            EXPECT_LE(std::fabs(camera->GetShakeX()), camera->GetShakeAmplitudeX() * envelope + 1e-4f) << frame;
            EXPECT_LE(std::fabs(camera->GetShakeY()), camera->GetShakeAmplitudeY() * envelope + 1e-4f) << frame;
            // At least one frame must produce a nonzero offset, so that an offset stuck at zero
            // cannot pass the envelope checks.
            moved = moved || camera->GetShakeX() != 0.0f;
            ASSERT_TRUE(camera->IsShaking()) << frame;
        }
        EXPECT_TRUE(moved);
        camera->LateUpdate(); // 16 x 1/32 = the duration
        EXPECT_FALSE(camera->IsShaking());
        EXPECT_EQ(camera->GetShakeX(), 0.0f);
        EXPECT_EQ(camera->GetShakeY(), 0.0f);
        EXPECT_EQ(camera->GetX(), 480.0f); // the shake never moves the camera itself
    }
}

// A second camera under a taken tag is refused, while a different tag registers alongside it.
TEST_F(CameraTest, ATagHoldsOneCamera)
{
    Camera2D* first = Camera("GameCamera", kScreen, 0, 0);
    ASSERT_NE(first, nullptr);
    // The second fails to attach; its clean-up leaves the first registered.
    EXPECT_EQ(Camera("GameCamera", kScreen, 0, 0), nullptr);
    EXPECT_EQ(g_CameraRegistry.Find(GameCameraTag()), first);
    Camera2D* ui = Camera("UICamera", kScreen, 480, 270);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(g_CameraRegistry.Find(HashName("UICamera")), ui);
    EXPECT_EQ(g_CameraRegistry.GetCount(), 2u);
    // Detach removes only its own entry.
    GameObj* owner = first->GetOwner();
    // The owner is taken out of m_Roots so the fixture does not delete it a second time. Deleting
    // it detaches the camera and empties its registry entry.
    std::erase(m_Roots, owner);
    delete owner;
    EXPECT_EQ(g_CameraRegistry.Find(GameCameraTag()), nullptr);
    EXPECT_EQ(g_CameraRegistry.Find(HashName("UICamera")), ui);
}

TEST_F(CameraTest, DebugDrawQueuesTheWorldBox)
{
    SpriteBatch batch;
    // g_pSpriteBatch points at the local batch for this scope, so the draws below can be
    // inspected.
    const ScopedGlobal batches(g_pSpriteBatch, &batch);
    GameObj* obj = Root("box");
    auto* t = static_cast<Transform*>(obj->AddComponent("Transform", nullptr));
    t->SetLocalPosition(100, 200, 0);
    t->UpdateWorldMatrices();
    PushTable("{ center = { x = 10, y = 0 }, size = { width = 40, height = 20 } }");
    auto* box = static_cast<Collider*>(obj->AddComponent("Box2DCollider", m_L));
    PushTable("{ radius = 8 }");
    auto* circle = static_cast<Collider*>(obj->AddComponent("CircleCollider", m_L));
    lua_settop(m_L, 0);
    ASSERT_TRUE(box && circle);
    box->DebugDraw(); // no camera: nothing
    EXPECT_EQ(batch.GetQueuedSpriteCount(), 0u);

    // A camera centred on (480, 270) with a 960 x 540 view maps world x unchanged and flips y as
    // 540 - y.
    Camera("GameCamera", kScreen, 480, 270);
    box->DebugDraw();
    circle->DebugDraw();
    // Records are gathered from the first block of every batch, matching how the expected records
    // are collected.
    std::vector<SpriteDrawRecord> got;
    for (const auto& [key, entry] : batch.GetBatches())
        for (uint32_t i = 0; i < entry->blocks[0].count; ++i)
            got.push_back(entry->blocks[0].records[i]);
    // The expected sprites go through the same DrawSprite path, so both sides hold matrices built
    // the same way. The circle's 16 x 16 is twice its radius of 8.
    SpriteBatch expected;
    // Box centre (110, 200) -> screen (110, 340), 40 x 20, cyan at half alpha; circle at (100,
    // 200) -> (100, 340), 16 x 16, yellow.
    expected.DrawSprite({.depth = 0.2f,
                         .x = 110,
                         .y = 340,
                         .width = 40,
                         .height = 20,
                         .color = {0, 255, 255, 255},
                         .alphaFactor = 0.5f});
    expected.DrawSprite({.depth = 0.2f,
                         .x = 100,
                         .y = 340,
                         .width = 16,
                         .height = 16,
                         .color = {255, 234, 4, 255},
                         .alphaFactor = 0.5f});
    std::vector<SpriteDrawRecord> want;
    for (const auto& [key, entry] : expected.GetBatches())
        for (uint32_t i = 0; i < entry->blocks[0].count; ++i)
            want.push_back(entry->blocks[0].records[i]);
    ASSERT_EQ(got.size(), 2u);
    ASSERT_EQ(want.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const float* a = &got[i].matrix[0][0];
        const float* b = &want[i].matrix[0][0];
        // Each record is compared as 24 floats starting at its matrix, with a small tolerance for
        // rounding.
        for (int k = 0; k < 24; ++k)
            EXPECT_NEAR(a[k], b[k], 1e-5f) << i << " " << k;
    }
}

namespace {

// A camera prototype tagged GameCamera, centred at (480, 270) with a 960 x 540 view, so at start
// its view spans x from 0 to 960.
const char* const kCameraProto =
    "cam = { object_name = 'cam', object_activity = 1, object_layer = 1, object_tag = 'GameCamera',"
    " components = { Transform = { position = { x = 480, y = 270 } },"
    " Camera2D = { screenSize = { width = 960, height = 540 } } } }";

} // namespace

// The draw pass tells a sprite's object when the camera's view takes it in or leaves it.
TEST(CameraSceneTest, VisibilityFollowsTheCamera)
{
    // This test has no fixture, so it clears the global registry itself.
    g_CameraRegistry.Clear();
    TestWorld world(Files{
        {"stage/S", "S = { object_name = 'S', object_activity = 1, object_layer = 1, components = { Transform = {} },"
                    " children = { { base_script = 'cam' }, { base_script = 'spr' } } }"},
        {"game_objects/cam", kCameraProto},
        {"game_objects/spr", "spr = { object_name = 'spr', object_activity = 1, object_layer = 1,"
                             " components = { Transform = { position = { x = 1500, y = 270 } },"
                             " SpriteRenderer = { size = { width = 100, height = 100 } }, RecA = { name = 'spr' } } }"},
    });
    world.Scene()->RequestStage("S");
    world.Tick();
    Camera2D* camera = g_CameraRegistry.Find(GameCameraTag());
    ASSERT_NE(camera, nullptr);
    // Bounds reaching 4096 keep the SetPosition calls below from being clamped, since 4096 - 480 =
    // 3616 is well above 1000.
    g_pCollisionWorld->SetStageBounds({0, 0, 4096, 2000});
    Events().clear();
    world.Scene()->Draw();
    EXPECT_TRUE(EventsWith(Events(), "spr:").empty()); // starts out of view, and already counted so
    camera->SetPosition(1000, 270);                    // 1500 - 1000 = 500 < 480 + 50
    world.Scene()->Draw();
    EXPECT_EQ(EventsWith(Events(), "spr:"), std::vector<std::string>{"spr:Visible"});
    // A draw with no change in view adds no further event.
    world.Scene()->Draw();
    EXPECT_EQ(EventsWith(Events(), "spr:").size(), 1u);
    camera->SetPosition(900, 270); // 600 > 530
    world.Scene()->Draw();
    EXPECT_EQ(EventsWith(Events(), "spr:"), (std::vector<std::string>{"spr:Visible", "spr:Invisible"}));
}

// A new stage's camera takes the tag from the old stage's even though the old one is deleted
// only after the new stage starts; the new sprites bind the new camera, and the old camera's
// Detach leaves the new entry alone.
TEST(CameraSceneTest, ANewStagesCameraReplacesTheOld)
{
    // This test also has no fixture; the batch replaces g_pSpriteBatch so the draw counts below
    // can be read.
    g_CameraRegistry.Clear();
    SpriteBatch batch;
    const ScopedGlobal batches(g_pSpriteBatch, &batch);
    {
        TestWorld world(Files{
            {"stage/S",
             "S = { object_name = 'S', object_activity = 1, object_layer = 1, components = { Transform = {} },"
             " children = { { base_script = 'cam' }, { base_script = 'spr' } } }"},
            {"stage/T",
             "T = { object_name = 'T', object_activity = 1, object_layer = 1, components = { Transform = {} },"
             " children = { { base_script = 'cam' }, { base_script = 'spr' } } }"},
            {"game_objects/cam", kCameraProto},
            {"game_objects/spr", "spr = { object_name = 'spr', object_activity = 1, object_layer = 1,"
                                 " components = { Transform = { position = { x = 480, y = 270 } },"
                                 " SpriteRenderer = { size = { width = 10, height = 10 } } } }"},
        });
        // Switching S to T and back to S checks the hand-over in both directions, including a
        // return to a stage that was already loaded once.
        for (const char* stage : {"S", "T", "S"}) {
            world.Scene()->RequestStage(stage);
            world.Tick();
            GameObj* root = world.Scene()->GetRoot();
            ASSERT_NE(root, nullptr);
            Camera2D* camera = g_CameraRegistry.Find(GameCameraTag());
            ASSERT_NE(camera, nullptr) << stage;
            // The camera registered under the tag must be the one under the current stage's root,
            // not the old stage's.
            EXPECT_EQ(camera->GetOwner()->GetParent(), root) << stage;
            auto* sprite = root->GetComponentInChildren<SpriteRenderer>();
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->GetCamera(), camera) << stage;
            world.Scene()->Draw();
            // Exactly one sprite is queued per draw, so the sprite draws through the camera it is
            // bound to. ResetFrame clears the count before the next stage.
            EXPECT_EQ(batch.GetQueuedSpriteCount(), 1u) << stage;
            batch.ResetFrame();
        }
    }
    // Once the world is destroyed, every camera has detached and no registry entry remains.
    EXPECT_EQ(g_CameraRegistry.GetCount(), 0u);
}
