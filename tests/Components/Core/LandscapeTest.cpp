// Stage dressing: backdrop layers against camera positions, landscape placements from a seeded
// pool, and the music switch on stage start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Components/Core/BackgroundLayer.h"
#include "Components/Core/Camera2D.h"
#include "Components/Core/LandscapeFactory.h"
#include "Components/Core/MusicPlayer.h"
#include "Components/Core/SpriteRenderer.h"
#include "Support/ScopedGlobal.h"
#include "System/Archive/ArchiveSystem.h"
#include "System/Archive/FileSystemArchive.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Random.h"
#include "System/Graphics/TextureTable.h"
#include "System/Sound/Decoder.h"
#include "System/Sound/SoundManager.h"
#include "World/PlayStatistics.h"
#include "World/SceneFixture.h"

namespace {

// A TGA header (sizes at offsets 12 and 14): the texture table reads no further.
std::string TgaHeader(int width, int height)
{
    // The 18 bytes follow the TGA header layout: byte 2 is the image type (2, uncompressed true
    // colour), bytes 12 to 15 hold width and height as little-endian 16-bit values, and byte 16
    // the bits per pixel (32); every other byte stays zero.
    std::string header(18, '\0');
    header[2] = 2;
    // Low byte first, then the high byte: 960 is 0x03C0, stored as 0xC0 then 0x03; 1080 (0x0438)
    // is stored as 0x38 then 0x04.
    header[12] = static_cast<char>(width & 0xFF);
    header[13] = static_cast<char>(width >> 8);
    header[14] = static_cast<char>(height & 0xFF);
    header[15] = static_cast<char>(height >> 8);
    header[16] = 32;
    return header;
}

// The texture table names the two backdrops with load type 1. prop_A's Transform puts it at depth
// 7, and prop_B has no position, which is where the 7.0000 and 0.0000 depths in the placement
// expectations come from. area_L is the name the factory's own object carries.
const Files kFiles = {
    {"textures/texture_bg", "texture_table = {\n"
                            "  sky = { texture_name = 'assets.v1/2d/sprites/sky', load_type = 1 },\n"
                            "  tall = { texture_name = 'assets.v1/2d/sprites/tall', load_type = 1 } }\n"},
    {"game_objects/prop_A", "prop_A = { object_activity = 1, object_layer = 1,\n"
                            "  components = { Transform = { position = { x = 5, y = 5, z = 7 } } } }\n"},
    {"game_objects/prop_B", "prop_B = { object_activity = 1, object_layer = 1, components = { Transform = {} } }\n"},
    {"game_objects/area_L", "area_L = { object_activity = 1, object_layer = 1, components = { Transform = {} } }\n"},
};
// The two images are headers only, 960 x 540 for the sky and 960 x 1080 for the tall backdrop. The
// music paths are the ones the MusicPlayer test hashes, less the .ogg extension.
const std::map<std::string, std::string> kImages = {
    {"assets.v1/2d/sprites/sky.tga", TgaHeader(960, 540)},
    {"assets.v1/2d/sprites/tall.tga", TgaHeader(960, 1080)},
    {"assets.v1/sounds/bgm/home.ogg", "not a real stream"},
    {"assets.v1/sounds/bgm/cave.ogg", "not a real stream"},
};

// A world over the files, with the texture table loaded and the camera registry empty.
class LandscapeTest : public ::testing::Test {
protected:
    // Clearing the registry first means no camera left over from another test can count as the
    // game camera.
    void SetUp() override
    {
        g_CameraRegistry.Clear();
        g_pArchiveSystem->Mount(new FileSystemArchive("assets.v1/2d"));
        g_pArchiveSystem->Mount(new FileSystemArchive("assets.v1/sounds"));
        m_Textures.LoadFolder("assets.v1/scripts/textures/");
        // From here on, code reading g_pTextureTable finds the table loaded just above.
        m_TextureScope.Set(&m_Textures);
        // This state only evaluates component tables in Add; it is closed in TearDown.
        L = luaL_newstate();
    }
    // Roots are deleted before the textures are cleared and the state closed, and the registry is
    // cleared again so it holds no camera whose object is gone.
    void TearDown() override
    {
        for (GameObj* root : m_Roots)
            delete root;
        g_CameraRegistry.Clear();
        m_Textures.Clear();
        lua_close(L);
    }

    // Objects hang on the world scene's message manager. Only roots are recorded for deletion; a
    // child is reached through its parent.
    GameObj* Object(const std::string& name, float x, float y, float z = 0.0f, GameObj* parent = nullptr)
    {
        auto* obj = new GameObj(name, m_World.Scene()->GetMessageManager());
        obj->SetObjectName(name);
        if (parent)
            obj->SetParent(parent);
        else
            m_Roots.push_back(obj);
        obj->Activate();
        auto* t = static_cast<Transform*>(obj->AddComponent("Transform", nullptr));
        t->SetLocalPosition(x, y, z);
        // Refreshing the matrices here makes WorldPosition, and whatever a component reads at
        // Start, reflect the position just set.
        t->UpdateWorldMatrices();
        return obj;
    }
    // The table is evaluated as "return <table>", so it is the value AddComponent finds on the
    // stack; a syntax error fails the EXPECT and prints Lua's message.
    Component* Add(GameObj* obj, const char* className, const std::string& table)
    {
        lua_settop(L, 0);
        EXPECT_EQ(luaL_dostring(L, ("return " + table).c_str()), 0) << lua_tostring(L, -1);
        Component* c = obj->AddComponent(className, L);
        // Emptying the stack again keeps one call's table from reaching the next.
        lua_settop(L, 0);
        return c;
    }
    // Runs what starting does for each component not yet started, in the owner's component order:
    // OnEnable, Start, then the Started flag, so a second call on the same object starts only
    // components added since.
    static void StartAll(GameObj* obj)
    {
        for (Component* c : obj->GetComponents())
            if (!c->IsStarted()) {
                c->OnEnable();
                c->Start();
                c->SetFlags(eComponentFlag_Started);
            }
    }
    // The camera is tagged as the game camera and started at once, before any layer on another
    // object starts. At (480, 270) on a 960 x 540 screen, its view's left and top edges sit at 0.
    Camera2D* MakeCamera(float x, float y)
    {
        GameObj* obj = Object("camera", x, y);
        obj->SetTag(GameCameraTag());
        auto* camera = static_cast<Camera2D*>(Add(obj, "Camera2D", "{ screenSize = { width = 960, height = 540 } }"));
        StartAll(obj);
        return camera;
    }
    // Only the Transform moves; the layer picks up the new position in its next LateUpdate.
    static void MoveTo(Camera2D* camera, float x, float y)
    {
        Transform* t = camera->GetOwner()->GetTransform();
        t->SetLocalPosition(x, y, 0.0f);
        t->UpdateWorldMatrices();
    }

    // As the first member, the world is built from kFiles and kImages before SetUp runs.
    TestWorld m_World{kFiles, kImages};
    TextureTable m_Textures;
    lua_State* L = nullptr;
    // Declared after m_Textures, so it is destroyed before the table it is set to.
    ScopedGlobal<TextureTable*> m_TextureScope{g_pTextureTable};
    // Root objects awaiting deletion; each case loop deletes and clears them itself.
    std::vector<GameObj*> m_Roots;
};

// What a layer leaves on its sprite and object after Start and one late pass with the camera
// at (camX, camY).
TEST_F(LandscapeTest, BackgroundLayerFollowsTheCamera)
{
    // One row per situation; the sprite fields are only checked when the row builds a sprite.
    struct Case {
        const char* name;
        const char* layer; // the BackgroundLayer table
        const char* texture;
        // Which parts exist: a SpriteRenderer, a TextureAtlas on the named texture, a game camera,
        // and a parent object.
        bool sprite, atlas, camera, parent;
        // Where the camera is moved after Start, before the first LateUpdate.
        float camX, camY;
        float u0, v0, du, dv, width, height; // the sprite afterwards
        float x, y;                          // the layer's world position afterwards
        const char* error;                   // a part of the one error, or null
    };
    // The layer starts at (0, 300); its parent, when it has one, sits at (100, 50). The sky is
    // 960 x 540, the tall backdrop 960 x 1080; the screen is 960 x 540.
    // clang-format off
    const std::vector<Case> cases = {
        {"sideways, camera at the left edge", "{ layer = 0, scroll = 4 }", "sky", true, true, true, false, 480, 270,
         0, 0, 1, 1, 960, 540, 480, 300, nullptr},
        {"sideways, 400 to the right: 100 texels of 960", "{ layer = 0, scroll = 4 }", "sky", true, true, true, false,
         880, 700, 400.0f / 3840.0f, 0, 1, 1, 960, 540, 880, 300, nullptr},
        {"sideways under a moved parent", "{ layer = 0, scroll = 4 }", "sky", true, true, true, true, 880, 270,
         400.0f / 3840.0f, 0, 1, 1, 960, 540, 880, 300, nullptr},
        {"a negative scroll turns the other way", "{ layer = 0, scroll = -2 }", "sky", true, true, true, false, 880, 270,
         -400.0f / 1920.0f, 0, 1, 1, 960, 540, 880, 300, nullptr},
        {"no scroll keeps the U offset at 0", "{ layer = 0 }", "sky", true, true, true, false, 880, 270, 0, 0, 1, 1, 960,
         540, 880, 300, "\"scroll\" is 0"},
        {"both ways, top edge at 2000: V offset 0", "{ layer = 1, scroll = 2 }", "tall", true, true, true, false, 1480,
         2270, 1000.0f / 1920.0f, 0, 1, 0.5f, 960, 540, 1480, 2270, nullptr},
        {"both ways, top edge at 0: the whole range", "{ layer = 1, scroll = 2 }", "tall", true, true, true, false, 480,
         270, 0, 0.5f, 1, 0.5f, 960, 540, 480, 270, nullptr},
        {"both ways, halfway up", "{ layer = 1, scroll = 2 }", "tall", true, true, true, false, 480, 1270, 0, 0.25f, 1,
         0.5f, 960, 540, 480, 1270, nullptr},
        {"another layer does nothing", "{ layer = 2, scroll = 2 }", "sky", true, true, true, false, 880, 270, 0, 0, 1, 1,
         960, 540, 0, 300, nullptr},
        {"no sprite", "{ layer = 0, scroll = 4 }", "sky", false, true, true, false, 880, 270, 0, 0, 0, 0, 0, 0, 0, 300,
         "its object has no SpriteRenderer"},
        {"no atlas", "{ layer = 0, scroll = 4 }", "sky", true, false, true, false, 880, 270, 0, 0, 0, 0, 0, 0, 0, 300,
         "its object has no TextureAtlas"},
        {"no game camera", "{ layer = 0, scroll = 4 }", "sky", true, true, false, false, 880, 270, 0, 0, 1, 1, 960, 540,
         0, 300, "no camera is registered as \"GameCamera\""},
        {"an atlas of no size", "{ layer = 1, scroll = 4 }", "gone", true, true, true, false, 880, 270, 0, 0, 0, 0, 0, 0,
         0, 300, "its atlas is 0 x 0"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each camera starts at the screen centre and is moved only after Start. In row two it
        // goes from 480 to 880, 400 to the right; at scroll 4 that is 100 texels, 100 / 960 = 400
        // / 3840 as u0. The layer's x follows to 880, while y stays 300 because layer 0 moves only
        // sideways.
        Camera2D* camera = c.camera ? MakeCamera(480, 270) : nullptr;
        GameObj* parent = c.parent ? Object("parent", 100, 50) : nullptr;
        // With a parent at (100, 50), local (-100, 250) puts the layer at the same world (0, 300)
        // as without one, so one set of expected positions covers both; the depth is 90 in every
        // row.
        GameObj* obj = Object("bg", c.parent ? -100.0f : 0.0f, c.parent ? 250.0f : 300.0f, 90.0f, parent);
        SpriteRenderer* sprite =
            c.sprite ? static_cast<SpriteRenderer*>(Add(obj, "SpriteRenderer", "{ addressU = 1 }")) : nullptr;
        if (c.atlas)
            Add(obj, "TextureAtlas", std::string("{ atlasInfo = { texture = '") + c.texture + "' } }");
        // Added after the sprite and atlas, so both are already on the object when StartAll
        // reaches the layer.
        auto* layer = static_cast<BackgroundLayer*>(Add(obj, "BackgroundLayer", c.layer));
        ::testing::internal::CaptureStdout();
        // stdout is captured around Start and both late passes, so every error the layer logs
        // lands in log.
        StartAll(obj);
        if (camera)
            MoveTo(camera, c.camX, c.camY);
        // Two late passes: a result that drifts on repeat, or an error logged on every pass, would
        // show against the single-pass expectations.
        layer->LateUpdate();
        layer->LateUpdate();
        const std::string log = ::testing::internal::GetCapturedStdout();
        if (sprite) {
            float uv[4];
            sprite->GetUVRect(uv);
            // Sideways, u0 is the camera's move divided by texture width times scroll: for scroll
            // -2 that is -400 / (960 x 2).
            EXPECT_FLOAT_EQ(uv[0], c.u0);
            // On the 1080-high backdrop the screen shows half the height, so dv is 0.5. v0 falls
            // from 0.5 with the view's top edge at 0 to 0 at 2000; camY 1270 puts the top edge at
            // 1000, halfway, so v0 is 0.25.
            EXPECT_FLOAT_EQ(uv[1], c.v0);
            EXPECT_FLOAT_EQ(uv[2], c.du);
            EXPECT_FLOAT_EQ(uv[3], c.dv);
            // Spelled out for the rows whose atlas or sprite size is 0, where the offset must
            // still come out a number.
            EXPECT_FALSE(std::isnan(uv[0]) || std::isnan(uv[1]));
            EXPECT_EQ(sprite->GetWidth(), c.width);
            EXPECT_EQ(sprite->GetHeight(), c.height);
        }
        const Vec3 world = obj->GetTransform()->WorldPosition();
        EXPECT_FLOAT_EQ(world.x, c.x);
        EXPECT_FLOAT_EQ(world.y, c.y);
        EXPECT_FLOAT_EQ(world.z, 90.0f) << "the depth is the layer's own";
        // Each of the layer's errors contains "BackgroundLayer of", so counting that text counts
        // errors; the search resumes one past each hit.
        size_t errors = 0;
        for (size_t at = log.find("BackgroundLayer of"); at != std::string::npos;
             at = log.find("BackgroundLayer of", at + 1))
            ++errors;
        if (c.error) {
            EXPECT_NE(log.find(c.error), std::string::npos) << log;
            EXPECT_NE(log.find("\"bg\""), std::string::npos) << "names the object: " << log;
            // Both late passes add nothing to the error logged at Start.
            EXPECT_EQ(errors, 1u) << "one error, at Start: " << log;
        } else {
            // The "no scroll" row still expects its error; only rows with a null error must log no
            // ERROR at all.
            EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
        }
        // Per-case cleanup: roots are deleted and the registry cleared, so the next row's camera,
        // or its absence, is all its layer can find.
        for (GameObj* root : m_Roots)
            delete root;
        m_Roots.clear();
        g_CameraRegistry.Clear();
    }
}

// The placed objects under the owner, as "<prototype> x y z" in world units, sorted.
std::vector<std::string> Placed(const GameObj* owner)
{
    // Walks the owner's direct children through their sibling links. x and y print with %g, so
    // whole numbers carry no decimals, and z with four places, so the 0.0001 steps between spread
    // copies show; sorting makes the result independent of creation order.
    std::vector<std::string> out;
    for (const GameObj* child = owner->GetFirstChild(); child; child = child->GetNextSibling()) {
        const Vec3 w = child->GetTransform()->WorldPosition();
        char line[128];
        std::snprintf(line, sizeof line, "%s %g %g %.4f", child->GetPrototypeName().c_str(), w.x, w.y, w.z);
        out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// What one factory on an area at (1536, 256) places, and what it logs. Lua positions are
// y-down from the area's top-left corner (1024, 512).
TEST_F(LandscapeTest, LandscapePlacements)
{
    // placed lists the lines Placed should return, already sorted.
    struct Case {
        const char* name;
        const char* table;
        std::vector<std::string> placed;
        const char* error; // a part of the error, or null
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"rate 100 always places",
         "{ manual = { { name = 'prop_A', position = { x = 612, y = 156, z = 3 }, rate = 100 } } }",
         {"prop_A 1636 356 3.0000"}, nullptr},
        {"rate 0 never places", "{ manual = { { name = 'prop_A', rate = 0 } } }", {}, nullptr},
        // A rate reads as written: past 100 every draw is below it, below 0 none is.
        {"rate 150 always places", "{ manual = { { name = 'prop_A', rate = 150 } } }", {"prop_A 1536 256 7.0000"},
         nullptr},
        {"rate -5 never places", "{ manual = { { name = 'prop_A', rate = -5 } } }", {}, nullptr},
        {"a spread without a position: at the origin",
         "{ procedural = { { name = 'prop_A', count = { min = 1, max = 1 } } } }", {"prop_A 1536 256 7.0000"}, nullptr},
        {"without a rate, never placed", "{ manual = { { name = 'prop_A', position = { x = 512, y = 256 } } } }", {},
         nullptr},
        {"z 0 keeps the prototype's depth",
         "{ manual = { { name = 'prop_A', position = { x = 512, y = 256, z = 0 }, rate = 100 } } }",
         {"prop_A 1536 256 7.0000"}, nullptr},
        {"without a position: at the origin", "{ manual = { { name = 'prop_A', rate = 100 } } }",
         {"prop_A 1536 256 7.0000"}, nullptr},
        {"an unknown name is left out, the next entry placed",
         "{ manual = { { name = 'prop_Gone', rate = 100 }, { name = 'prop_B', position = { x = 512, y = 256 }, rate = 100 } } }",
         {"prop_B 1536 256 0.0000"}, "\"area_L\": no prototype \"prop_Gone\""},
        {"an entry naming what holds the factory is left out",
         "{ manual = { { name = 'area_L', rate = 100 } } }", {}, "\"area_L\" holds this factory"},
        {"count {3, 3}: three, each a hair nearer",
         "{ procedural = { { name = 'prop_A', position = { x = { min = 612, max = 612 }, y = 56 }, count = { min = 3, max = 3 } } } }",
         {"prop_A 1636 456 7.0000", "prop_A 1636 456 7.0001", "prop_A 1636 456 7.0002"}, nullptr},
        {"count {0, 0} places nothing",
         "{ procedural = { { name = 'prop_A', count = { min = 0, max = 0 } } } }", {}, nullptr},
        {"a spread of an unknown name: one error",
         "{ procedural = { { name = 'prop_Gone', count = { min = 4, max = 4 } } } }", {}, "no prototype \"prop_Gone\""},
        {"no condition: the consequent",
         "{ conditional = { { consequent = { name = 'prop_A', rate = 100 }, alternative = { name = 'prop_B', rate = 100 } } } }",
         {"prop_A 1536 256 7.0000"}, nullptr},
        {"no condition, the consequent without a rate: nothing",
         "{ conditional = { { consequent = { name = 'prop_A' }, alternative = { name = 'prop_B', rate = 100 } } } }", {},
         nullptr},
        {"a condition that is no table: the consequent, as without one",
         "{ conditional = { { condition = 3, consequent = { name = 'prop_A', rate = 100 },\n"
         "  alternative = { name = 'prop_B', rate = 100 } } } }",
         {"prop_A 1536 256 7.0000"}, nullptr},
        {"a condition that fails: the alternative",
         "{ conditional = { { condition = { { { compare = 0 } } }, consequent = { name = 'prop_A', rate = 100 },\n"
         "  alternative = { name = 'prop_B', position = { x = 0, y = 0 }, rate = 100 } } } }",
         {"prop_B 1024 512 0.0000"}, nullptr},
        {"an empty condition set: the alternative",
         "{ conditional = { { condition = {}, consequent = { name = 'prop_A', rate = 100 },\n"
         "  alternative = { name = 'prop_B', rate = 100 } } } }",
         {"prop_B 1536 256 0.0000"}, nullptr},
        {"the second group holds: the consequent",
         "{ conditional = { { condition = { { { compare = 0 } }, { { compare = 5, target = 1, value = 2 } } },\n"
         "  consequent = { name = 'prop_A', rate = 100 }, alternative = { name = 'prop_B', rate = 100 } } } }",
         {"prop_A 1536 256 7.0000"}, nullptr},
        {"no alternative: nothing",
         "{ conditional = { { condition = { { { compare = 0 } } }, consequent = { name = 'prop_A', rate = 100 } } } }", {},
         nullptr},
    };
    // clang-format on
    g_PlayStatistics.Reset();
    // The statistics are reset before and after the loop, so no other value reaches the conditions
    // or outlives this test.
    g_PlayStatistics.m_fPlayTime = 3.0f; // value kind 1
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lua x adds to the area's left edge 1024, and Lua y subtracts from its top 512: x 612, y
        // 156 gives (1636, 356). A missing position, or one at the centre (512, 256), gives the
        // area's own (1536, 256).
        GameObj* area = Object("area_L", 1536, 256);
        auto* factory = static_cast<LandscapeFactory*>(Add(area, "LandscapeFactory", c.table));
        ASSERT_NE(factory, nullptr);
        // The factory's object is built from its prototype in the game; here by hand.
        SfmtInit(7);
        ::testing::internal::CaptureStdout();
        // Only the factory's Start runs; nothing else on the area is started.
        factory->Start();
        const std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(Placed(area), c.placed);
        if (c.error) {
            EXPECT_NE(log.find(c.error), std::string::npos) << log;
            // Each logged error contains "LandscapeFactory of", so this counts them: a spread of
            // four under an unknown name still logs once.
            size_t errors = 0;
            for (size_t at = log.find("LandscapeFactory of"); at != std::string::npos;
                 at = log.find("LandscapeFactory of", at + 1))
                ++errors;
            EXPECT_EQ(errors, 1u) << log;
        } else {
            // Rows without an expected error must log no ERROR at all, including rows that place
            // nothing.
            EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
        }
        // The area is deleted before the next row builds its own area_L at the same place.
        for (GameObj* root : m_Roots)
            delete root;
        m_Roots.clear();
    }
    g_PlayStatistics.Reset();
}

// Every chance, count and position comes from the shared pool in list order: one draw per manual
// entry, one per spread count, one per spread position, one per conditional entry.
TEST_F(LandscapeTest, LandscapeDrawsInListOrder)
{
    // Five manual entries at rate 50, then one spread whose count and x are both given
    // high-to-low, then a conditional with no condition whose consequent also has rate 50.
    const char* const table =
        "{ manual = { { name = 'prop_B', position = { x = 100, y = 256 }, rate = 50 },\n"
        "             { name = 'prop_B', position = { x = 200, y = 256 }, rate = 50 },\n"
        "             { name = 'prop_B', position = { x = 300, y = 256 }, rate = 50 },\n"
        "             { name = 'prop_B', position = { x = 400, y = 256 }, rate = 50 },\n"
        "             { name = 'prop_B', position = { x = 500, y = 256 }, rate = 50 } },\n"
        "  procedural = { { name = 'prop_A', position = { x = { min = 1000, max = 0 }, y = 256 }, count = { min = 4, "
        "max = 1 } } },\n"
        "  conditional = { { consequent = { name = 'prop_B', position = { x = 900, y = 256 }, rate = 50 } } } }";
    // Several seeds, so a single lucky sequence cannot pass.
    for (uint32_t seed : {1u, 2u, 3u, 20240611u}) {
        SCOPED_TRACE(seed);
        // The placements worked out from the pool's words.
        SfmtInit(seed);
        std::vector<std::string> expected;
        char line[128];
        for (int i = 1; i <= 5; ++i)
            if (RandomNext() % 100u < 50u) {
                // Entry i sits at x 100 i, so it lands at 1024 + 100 i; y 256 lands at 512 - 256 =
                // 256.
                std::snprintf(line, sizeof line, "prop_B %d 256 0.0000", 1024 + 100 * i);
                expected.push_back(line);
            }
        // The expected count is 1 plus a truncated share of 3, so the reversed range yields 1, 2
        // or 3 copies.
        const int count = 1 + static_cast<int>(3.0 * static_cast<double>(RandomNext()) * 2.3283064370807974e-10);
        for (int i = 0; i < count; ++i) {
            // From the area's centre line: the range is -512 to 488, made whole toward zero.
            const float x = std::trunc(-512.0f + 1000.0f * static_cast<float>(RandomNext()) / 4294967295.0f + 0.5f);
            // Copy i sits at 7 + 0.0001 i: the prototype's depth, with each later copy a hair
            // nearer.
            std::snprintf(line, sizeof line, "prop_A %g 256 %.4f", 1536.0f + x, 7.0f + static_cast<float>(i) * 0.0001f);
            expected.push_back(line);
        }
        if (RandomNext() % 100u < 50u)
            expected.push_back("prop_B 1924 256 0.0000");
        std::sort(expected.begin(), expected.end());

        GameObj* area = Object("area_L", 1536, 256);
        auto* factory = static_cast<LandscapeFactory*>(Add(area, "LandscapeFactory", table));
        // The same seed again, so the factory meets exactly the words the expectation used.
        SfmtInit(seed);
        factory->Start();
        EXPECT_EQ(Placed(area), expected);
        // The word after Start must equal the one after replaying 5 + 1 + count + 1 draws from the
        // seed, which pins how many draws Start made, not only where things were placed.
        const uint32_t next = RandomNext();
        SfmtInit(seed);
        for (size_t i = 0; i < 5 + 1 + static_cast<size_t>(count) + 1; ++i)
            RandomNext();
        EXPECT_EQ(next, RandomNext()) << "no draw more or less";
    }
}

// A source that records what the sound manager asks of it.
struct SourceLog {
    // One line per request, "<source id> <what>", in call order.
    std::vector<std::string> lines;
};

// Play, stop, rewind, fades and deletion are noted against the source's id. IsPlaying always
// answers true, so no source looks finished on its own, and the decoder handed to Create is
// deleted with the source.
class RecordingSource : public IAudioSource {
public:
    RecordingSource(IAudioDevice* device, int id, int group, NameId key, SourceLog& log)
        : IAudioSource(device, id, group, key), m_Log(log)
    {
    }
    ~RecordingSource() override
    {
        // The "deleted" line is how the steps see the manager drop a source.
        delete m_pDecoder;
        Note("deleted");
    }
    bool Create(IDecoder* decoder) override
    {
        m_pDecoder = decoder;
        return true;
    }
    void Release() override {}
    void Play(int loopCount) override { Note("play " + std::to_string(loopCount)); }
    void Stop() override { Note("stop"); }
    void Rewind() override { Note("rewind"); }
    void SetVolume(float) override {}
    float GetVolume() override { return 1.0f; }
    bool IsPlaying() override { return true; }
    void UpdateFade(float) override {}
    void FadeTo(float target, float seconds) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "fade to %g over %g", target, seconds);
        Note(text);
    }
    int GetFadeMode() override { return eFadeMode_None; }

private:
    void Note(const std::string& what) { m_Log.lines.push_back(std::to_string(GetId()) + " " + what); }

    SourceLog& m_Log;
    IDecoder* m_pDecoder = nullptr;
};

// Every source it creates is a RecordingSource writing into the one shared log.
class RecordingDevice : public NullAudioDevice {
public:
    explicit RecordingDevice(SourceLog& log) : m_Log(log) {}
    IAudioSource* CreateSource(int id, int group, NameId key) override
    {
        return new RecordingSource(this, id, group, key, m_Log);
    }

private:
    SourceLog& m_Log;
};

// Music players starting one after another, as stages do.
TEST_F(LandscapeTest, MusicPlayerSwitchesTheTrack)
{
    SourceLog log;
    // The manager runs on the recording device, and the global points at it while this test runs.
    SoundManager sounds(new RecordingDevice(log));
    const ScopedGlobal soundManager(g_pSoundManager, &sounds);
    // Resetting the counter makes source ids start at 0, matching the ids in the expected lines.
    SoundManager::SetSourceCounter(0);
    // The keys are hashes of the path without its extension, the same text the players are given.
    const NameId home = HashName("assets.v1/sounds/bgm/home");
    const NameId cave = HashName("assets.v1/sounds/bgm/cave");
    struct Step {
        const char* name;
        const char* table;
        std::vector<std::string> log; // what the sources were asked
        NameId current;               // 0: no music
        bool sameSource;              // the current source is the one before
        NameId fading;
    };
    // Each step builds on the one before. Home starts as source 0 with loop count 255, and a
    // repeat changes nothing. Cave fades 0 to 0 over 0.5 s and starts 1. Home again while 0 still
    // fades deletes 0, fades 1 and starts 2. An empty table deletes both at once.
    const std::vector<Step> steps = {
        {"the first track starts, looping", "{ name = 'assets.v1/sounds/bgm/home' }", {"0 play 255"}, home, false, 0},
        {"the same track goes on", "{ name = 'assets.v1/sounds/bgm/home' }", {}, home, true, 0},
        {"another track: the old one fades over 0.5 s",
         "{ name = 'assets.v1/sounds/bgm/cave' }",
         {"0 fade to 0 over 0.5", "1 play 255"},
         cave,
         false,
         home},
        {"back again while it fades",
         "{ name = 'assets.v1/sounds/bgm/home' }",
         {"0 deleted", "1 fade to 0 over 0.5", "2 play 255"},
         home,
         false,
         cave},
        {"no name stops the music at once", "{}", {"1 deleted", "2 deleted"}, 0, false, 0},
        {"an empty name likewise, with nothing playing", "{ name = '' }", {}, 0, true, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Read before this step's Start, so sameSource compares against the previous step's track.
        IAudioSource* before = sounds.GetCurrentBgm();
        log.lines.clear();
        // A new stage object per step, each with its own player; all stay alive until TearDown.
        GameObj* root = Object("stage", 0, 0);
        auto* player = static_cast<MusicPlayer*>(Add(root, "MusicPlayer", s.table));
        player->Start();
        EXPECT_EQ(log.lines, s.log);
        IAudioSource* current = sounds.GetCurrentBgm();
        // 0 stands for no current source.
        EXPECT_EQ(current ? current->GetKey() : 0u, s.current);
        if (current) {
            EXPECT_EQ(current->GetGroup(), eSoundGroup_Bgm);
        }
        // Holds in the last step too, where before and after are both null.
        EXPECT_EQ(current == before, s.sameSource);
        IAudioSource* fading = sounds.GetFadingBgm();
        EXPECT_EQ(fading ? fading->GetKey() : 0u, s.fading);
    }
    // Released while the global still points at sounds.
    sounds.Release();
}

} // namespace

namespace {

// Counts direct children only, through the sibling links.
size_t ChildCount(const GameObj* owner)
{
    size_t n = 0;
    for (const GameObj* child = owner->GetFirstChild(); child; child = child->GetNextSibling())
        ++n;
    return n;
}

// Counts possibly overlapping hits, resuming one character after each.
size_t Occurrences(const std::string& log, const std::string& text)
{
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++n;
    return n;
}

} // namespace

// Counts in the billions, or factories whose objects hold factories, would stall the stage's
// start and exhaust memory: one spread places at most its limit, one stage at most its own.
TEST_F(LandscapeTest, RunawayCountsAreCapped)
{
    // The four areas are children of this one object, so their factories share one placement
    // budget.
    GameObj* stage = Object("stage", 0, 0);
    const char* const huge = "{ procedural = { { name = 'prop_B', count = { min = 2000000000, max = 2000000000 } } } }";
    std::vector<GameObj*> areas;
    std::vector<std::string> logs;
    for (int i = 0; i < 4; ++i) {
        // Areas one width apart: 512, 1536, 2560 and 3584.
        GameObj* area = Object("area_L", 512.0f + 1024.0f * float(i), 256, 0, stage);
        auto* factory = static_cast<LandscapeFactory*>(Add(area, "LandscapeFactory", huge));
        ::testing::internal::CaptureStdout();
        factory->Start();
        logs.push_back(::testing::internal::GetCapturedStdout());
        areas.push_back(area);
    }
    // The first area is held to the spread limit, the second gets what is left of the stage
    // budget, and the third and fourth get nothing.
    EXPECT_EQ(ChildCount(areas[0]), size_t(LandscapeFactory::kMaxSpreadCount));
    EXPECT_EQ(ChildCount(areas[1]), size_t(LandscapeFactory::kMaxStagePlacements - LandscapeFactory::kMaxSpreadCount));
    EXPECT_EQ(ChildCount(areas[2]), 0u);
    EXPECT_EQ(ChildCount(areas[3]), 0u);
    // Every factory reports its own spread cap once, even those that end up placing nothing.
    for (const std::string& log : logs)
        EXPECT_EQ(Occurrences(log, "only 10000 are placed"), 1u) << log;
    EXPECT_EQ(Occurrences(logs[0], "ERROR"), 1u) << logs[0];
    // Filling the budget exactly is no error of its own, so the second log holds only its cap
    // message.
    EXPECT_EQ(Occurrences(logs[1], "ERROR"), 1u) << "the budget is just full: " << logs[1];
    EXPECT_EQ(Occurrences(logs[2], "the stage already has 20000 landscape objects"), 1u) << logs[2];
    // The full-budget error is logged with the third factory only.
    EXPECT_EQ(Occurrences(logs[3], "the stage already has"), 0u) << "reported once per stage: " << logs[3];
    // The next frame has a budget of its own.
    SetStandInFrameCount(GetAppFrameCount() + 1);
    // With the frame count one ahead, area 3's factory starts again and places a full spread.
    auto* later = areas[3]->GetComponent<LandscapeFactory>();
    ::testing::internal::CaptureStdout();
    later->Start();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(ChildCount(areas[3]), size_t(LandscapeFactory::kMaxSpreadCount));
    // Back to frame 0 for the last check and for other tests.
    SetStandInFrameCount(0);
    // Another stage starts with a budget of its own.
    GameObj* next = Object("area_L", 512, 256);
    // A root area outside "stage" still places its one rate-100 entry at frame 0, where "stage"
    // has used up its budget.
    auto* factory = static_cast<LandscapeFactory*>(
        Add(next, "LandscapeFactory", "{ manual = { { name = 'prop_A', rate = 100 } } }"));
    factory->Start();
    EXPECT_EQ(ChildCount(next), 1u);
}
