/*
 * Tests how animation clips are read from Lua tables and how a player turns them into an image and
 * a pose over time. The fixture's Load writes a small game folder of header-only textures, a
 * texture table and a three-sprite atlas, mounts it, installs the texture and atlas tables as
 * globals, then reads the animation files with stdout captured into log. Each test then resets an
 * AnimationPlayer on a clip, advances it by time steps and compares track time, pose time, image
 * rectangle and pose channels against hand-worked values. WrapTrackTime and EvaluatePoseCurve are
 * also tested on their own, outside any game folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Components/Core/AnimationPlayer.h"
#include "Support/ScopedGlobal.h"
#include "System/Common/NameHash.h"
#include "System/Graphics/AtlasTable.h"
#include "System/Graphics/GameFolderFixture.h"
#include "System/Graphics/TextureTable.h"
#include "World/AnimationTable.h"

namespace {

// Packs v into four characters, lowest byte first; for example 256 becomes the bytes 0, 1, 0, 0.
std::string U32(uint32_t v)
{
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}
// Builds a texture file that holds a header and no pixels, enough for the texture table to learn a
// size; the height is packed before the width.
std::string DdsHeader(uint32_t w, uint32_t h)
{
    // The 108 zero bytes pad the header out after the size fields.
    return "DDS " + U32(124) + U32(0x100F) + U32(h) + U32(w) + std::string(108, '\0');
}

// Textures: "grid" 256 x 128 (4 x 2 cells of 64), "tall" 64 x 512, "wide" 8128 x 64 (127 cells of 64), "wider" 8192 x
// 64, "blank" an image whose size cannot be read. Atlas sprites "a", "b", "c" on "grid".
class AnimationTest : public GameFolderTest {
protected:
    // Writes every support file before Mount, so the mounted folder already holds them, then loads
    // the animation files last, after the texture and atlas tables are in place as globals,
    // because clips keep atlas sprites and texture sizes that the tests compare.
    void Load(const std::vector<std::pair<std::string, std::string>>& files)
    {
        Write("assets.v1/2d/sprites/grid.dds", DdsHeader(256, 128));
        Write("assets.v1/2d/sprites/tall.dds", DdsHeader(64, 512));
        // 127 cells of 64 wide: with 64-pixel cells this is the widest texture the column checks
        // in the error test still accept.
        Write("assets.v1/2d/sprites/wide.dds", DdsHeader(127 * 64, 64));
        Write("assets.v1/2d/sprites/wider.dds", DdsHeader(128 * 64, 64));
        // Two bytes that hold no header, so this texture's size cannot be read.
        Write("assets.v1/2d/sprites/blank.dds", "??");
        Write("assets.v1/scripts/textures/texture_t.lua",
              "texture_table = { grid = { texture_name = 'assets.v1/2d/sprites/grid' },"
              " tall = { texture_name = 'assets.v1/2d/sprites/tall' },"
              " wide = { texture_name = 'assets.v1/2d/sprites/wide' },"
              " wider = { texture_name = 'assets.v1/2d/sprites/wider' },"
              " blank = { texture_name = 'assets.v1/2d/sprites/blank' } }");
        // Sprite a covers u 0 to 0.25 with a trimmed source rect, b is 32 wide at u 0.25, and c
        // sits at u 0.5, v 0.5, so each sprite is told apart by its u0 or v0.
        Write("assets.v1/scripts/atlases/atlas_grid.lua",
              "spriteSheet = { texture = 'grid.dds', textureSize = { width = 256, height = 128 }, sprites = {"
              " { name = 'a.png', sourceRect = { x = 2, y = 4, width = 60, height = 56 }, originalSize = { width = 64, "
              "height = 64 },"
              "   uvRect = { x = 0, y = 0, width = 64, height = 64 } },"
              " { name = 'b.png', sourceRect = { x = 0, y = 0, width = 32, height = 64 }, originalSize = { width = 64, "
              "height = 64 },"
              "   uvRect = { x = 64, y = 0, width = 32, height = 64 } },"
              " { name = 'c.png', sourceRect = { x = 0, y = 0, width = 64, height = 64 }, originalSize = { width = 64, "
              "height = 64 },"
              "   uvRect = { x = 128, y = 64, width = 64, height = 64 } } } }");
        for (const auto& [name, text] : files)
            Write("assets.v1/scripts/animations/" + name, text);
        Mount();
        textures.LoadFolder("assets.v1/scripts/textures/");
        atlas.LoadFolder("assets.v1/scripts/atlases/");
        m_TextureScope.Set(&textures);
        m_AtlasScope.Set(&atlas);
        ::testing::internal::CaptureStdout();
        table.LoadFolder("assets.v1/scripts/animations/");
        log = ::testing::internal::GetCapturedStdout();
    }

    // Clips are looked up by the hash of their name; a name that is not loaded gives null.
    const AnimationClip* Clip(const char* name) const { return table.Find(HashName(name)); }

    TextureTable textures;
    AtlasTable atlas;
    // Declared after the atlas and texture tables it draws its sprites and sizes from.
    AnimationTable table;
    std::string log;
    ScopedGlobal<TextureTable*> m_TextureScope{g_pTextureTable};
    ScopedGlobal<AtlasTable*> m_AtlasScope{g_pAtlasTable};
};

// Each sprite's u0 is its uvRect x over the texture width 256: a at 0, b at 64, c at 128.
const float kU_a = 0.0f, kU_b = 0.25f, kU_c = 0.5f;

TEST_F(AnimationTest, PlaybackEdgeCases)
{
    // loop_sheet and once_sheet have rows of 5 frames at 10 per second, so each row lasts 0.5 s
    // and the clip 1.0 s; the pose keys are read as channel, curve, value, start, end, hold.
    Load({{"anim_a.lua", R"(animation_table = {
        loop_sheet = { wrapMode = 1, animationSheet = { frame_per_sec = 10, animation = { { 'a', 5 }, { 'b', 5 } } } },
        once_sheet = { wrapMode = 0, animationSheet = { frame_per_sec = 10, animation = { { 'a', 5 }, { 'b', 5 } } } },
        clamp_sheet = { wrapMode = 2.7, animationSheet = { frame_per_sec = 10, animation = { { 'a', 5 }, { 'b', 5 } } } },
        default_rate = { animationSheet = { frame_per_sec = 0, animation = { { 'a', 3 }, { 'b', 3 } } } },
        no_rate = { animationSheet = { animation = { { 'a', 3 }, { 'c', 3 } } } },
        once_grid = { sprite_anim = { frame_per_sec = 10, spriteSize = { x = 64, y = 64 }, animation = { { 'grid', 0, 5, 2 } } } },
        loop_grid = { wrapMode = 1, sprite_anim = { frame_per_sec = 10, spriteSize = { x = 64, y = 64 }, animation = { { 'grid', 0, 4, 2 } } } },
        unknown_row = { animationSheet = { frame_per_sec = 10, animation = { { 'c', 1 }, { 'nosuch', 1 } } } },
        repeat_key = { wrapMode = 2, pose_anim = { { 0, 1, 10, 1, 2, 0 }, { 1, 0, 1, 0, 5, 0 } } },
        hold_key = { wrapMode = 2, pose_anim = { { 0, 1, 10, 1, 2, 1 }, { 1, 0, 1, 0, 5, 0 } } },
        tiny_loop = { wrapMode = 1, animationSheet = { frame_per_sec = 1e30, animation = { { 'a', 1 }, { 'b', 1 } } } },
        shared = { animationSheet = { animation = { { 'a', 1 } } } },
    })"},
          {"anim_b.lua", "animation_table = { shared = { animationSheet = { animation = { { 'b', 1 } } } } }"}});

    struct Case {
        const char* what;
        const char* clip;
        std::vector<float> steps;
        // The clamp case adds 0.4 and 5.0 to 5.4, which the once mode stops at the length 1.0, on
        // row b.
        float time;                    // track time, or pose time for a pose-only clip
        std::optional<float> u0, v0;   // image shown
        std::optional<float> channel0; // pose
    } cases[] = {
        {"a loop of 1.0 advanced by 2.5 at once ends at 0.5", "loop_sheet", {2.5f}, 0.5f, kU_a, {}, {}},
        {"a loop wraps a step that crosses its end", "loop_sheet", {0.75f, 0.5f}, 0.25f, kU_a, {}, {}},
        {"a once-only clip past its end stays at its length on its last row",
         "once_sheet",
         {0.4f, 5.0f},
         1.0f,
         kU_b,
         {},
         {}},
        {"another wrap mode clamps like once", "clamp_sheet", {3.0f}, 1.0f, kU_b, {}, {}},
        {"time 0 shows the first row", "once_sheet", {}, 0.0f, kU_a, {}, {}},
        {"a row is shown up to its end", "once_sheet", {0.5f}, 0.5f, kU_a, {}, {}},
        {"just past a row's end the next row shows", "once_sheet", {0.51f}, 0.51f, kU_b, {}, {}},
        {"frame_per_sec 0 plays at 30", "default_rate", {0.15f}, 0.15f, kU_b, {}, {}},
        {"no frame_per_sec plays at 30", "no_rate", {0.15f}, 0.15f, kU_c, {}, {}},
        {"time 0 shows the first cell", "once_grid", {}, 0.0f, 0.0f, 0.0f, {}},
        {"a once-only grid past its end shows its last cell", "once_grid", {9.0f}, 1.2f, 0.25f, 0.5f, {}},
        {"a looping grid wraps to its first cell", "loop_grid", {1.05f}, 0.05f, 0.0f, 0.0f, {}},
        {"a row naming no sprite keeps the image before it", "unknown_row", {0.15f}, 0.15f, kU_c, 0.5f, {}},
        {"a key before its start adds nothing", "repeat_key", {0.5f}, 0.5f, {}, {}, 0.0f},
        {"a key inside its span follows its curve", "repeat_key", {1.5f}, 1.5f, {}, {}, 5.0f},
        {"a key past its end repeats with period end - start", "repeat_key", {2.25f}, 2.25f, {}, {}, 2.5f},
        {"a key past its end repeats again", "repeat_key", {3.75f}, 3.75f, {}, {}, 7.5f},
        {"a holding key past its end keeps its full value", "hold_key", {3.75f}, 3.75f, {}, {}, 10.0f},
        {"the first file read keeps a clip name", "shared", {}, 0.0f, kU_a, {}, {}},
    };
    // In default_rate no rate means 30 per second, so rows of 3 frames last 0.1 s and 0.15 falls
    // in the second row; once_grid is six cells 0 to 5 of 0.2 s, so 1.2 s, whose last cell 5 sits
    // at column 1, row 1 of the 4-column grid: u 0.25, v 0.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AnimationClip* clip = Clip(c.clip);
        ASSERT_NE(clip, nullptr);
        AnimationPlayer player;
        player.Reset(clip);
        for (float dt : c.steps)
            player.Advance(dt);
        // A clip with neither a sheet nor a grid has no track time to check, so its pose time is
        // compared instead.
        const bool poseOnly = !clip->HasSheet() && !clip->HasSprite();
        EXPECT_NEAR(poseOnly ? player.GetPoseTime() : player.GetTrackTime(), c.time, 1e-6f);
        if (c.u0) {
            EXPECT_FLOAT_EQ(player.GetImage().u0, *c.u0);
        }
        if (c.v0) {
            EXPECT_FLOAT_EQ(player.GetImage().v0, *c.v0);
        }
        // In repeat_key the linear key for 10 spans 1 to 2 s, and the step key on channel 1
        // running to 5 s makes the clip last 5 s; at 3.75 s the linear key repeats with period 1,
        // so it stands at 0.75 of the way, giving 7.5.
        if (c.channel0) {
            EXPECT_FLOAT_EQ(player.GetPose(0), *c.channel0);
        }
    }

    // A loop whose length is lost in the time's rounding still ends its step.
    AnimationPlayer tiny;
    // At 1e30 frames a second the clip lasts about 2e-30 s, below a float's step near 1/60, so
    // only a wrap that leaves time under the length passes.
    tiny.Reset(Clip("tiny_loop"));
    tiny.Advance(1.0f / 60.0f);
    EXPECT_LT(tiny.GetTrackTime(), Clip("tiny_loop")->m_fSheetLength);
}

// Loops take off whole lengths; a loop with a length of 0 or less keeps the time as it is; every
// other mode, unknown ones included, clamps to the length, which can be negative.
TEST(AnimationWrapTrackTimeTest, LoopsTakeOffWholeLengthsAndOtherModesClamp)
{
    struct Case {
        float t, length;
        int32_t mode;
        float expected;
    } cases[] = {
        {2.5f, 1.0f, eWrapMode_Loop, 0.5f},
        {1.0f, 1.0f, eWrapMode_Loop, 0.0f},
        {0.99f, 1.0f, eWrapMode_Loop, 0.99f},
        {5.0f, 0.0f, eWrapMode_Loop, 5.0f},
        {5.0f, -1.0f, eWrapMode_Loop, 5.0f},
        {5.0f, 1.0f, eWrapMode_Once, 1.0f},
        {1.0f, 1.0f, eWrapMode_Once, 1.0f},
        {0.5f, 1.0f, eWrapMode_Once, 0.5f},
        {5.0f, 1.0f, 7, 1.0f},
        {5.0f, -1.0f, eWrapMode_Once, -1.0f},
        {1000.25f, 0.5f, eWrapMode_Loop, 0.25f},
    };
    // For example 1000.25 over 0.5 takes off 2000 lengths and leaves 0.25.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(WrapTrackTime(c.t, c.length, c.mode), c.expected)
            << c.t << " over " << c.length << " mode " << c.mode;
    // Far more lengths than a frame ever crosses, or a length below the time's precision.
    for (float length : {1e-30f, 1e-3f}) {
        // 1e9 s holds 1e12 lengths of 1e-3 and far more of 1e-30; the result must still land in
        // [0, length).
        const float t = WrapTrackTime(1e9f, length, eWrapMode_Loop);
        EXPECT_GE(t, 0.0f);
        EXPECT_LT(t, length);
    }
}

// The values fit t squared for ease-in, 1 - (1 - t) squared for ease-out and 3t squared - 2t cubed
// for smoothstep; step is 1 at every point and a curve outside 0 to 5 gives 0 at every point.
TEST(AnimationPoseCurveTest, EachCurveFromStartToEnd)
{
    struct Case {
        int curve;
        float at0, atQuarter, atHalf, at1;
    } cases[] = {
        {ePoseCurve_Step, 1, 1, 1, 1},
        {ePoseCurve_Linear, 0, 0.25f, 0.5f, 1},
        {ePoseCurve_EaseIn, 0, 0.0625f, 0.25f, 1},
        {ePoseCurve_EaseOut, 0, 0.4375f, 0.75f, 1},
        {ePoseCurve_SmoothStep, 0, 0.15625f, 0.5f, 1},
        {ePoseCurve_SlowMiddle, 0, 0.34375f, 0.5f, 1},
        {6, 0, 0, 0, 0},
        {-1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(EvaluatePoseCurve(c.curve, 0.0f), c.at0) << c.curve;
        EXPECT_FLOAT_EQ(EvaluatePoseCurve(c.curve, 0.25f), c.atQuarter) << c.curve;
        EXPECT_FLOAT_EQ(EvaluatePoseCurve(c.curve, 0.5f), c.atHalf) << c.curve;
        EXPECT_FLOAT_EQ(EvaluatePoseCurve(c.curve, 1.0f), c.at1) << c.curve;
    }
}

TEST_F(AnimationTest, PoseKeysSumPerChannelAndReportTheirChange)
{
    // Eleven of the twelve channels are keyed; channel 6's key runs 2.5 to 3 s with no hold, and
    // channel 11's unknown curve keeps it at 0.
    Load({{"anim_pose.lua", R"(animation_table = {
        pose = { wrapMode = 0, pose_anim = {
            { 0, 1, 8, 0, 2, 1 },     -- x moves 8 over two seconds, then holds
            { 0, 0, 1, 1, 1.5, 1 },   -- and jumps 1 more at 1 s
            { 2, 0, 90, 0, 4, 0 },    -- rotation in degrees
            { 3, 4, 2, 0, 1, 1 },     -- scale x, smoothstep
            { 5, 2, 1, 0, 2, 1 },     -- alpha, ease-in
            { 9, 3, -4, 0, 2, 1 },    -- offset y, ease-out
            { 10, 5, 6, 0, 2, 1 },
            { 11, 77, 6, 0, 2, 1 },   -- unknown curve
            { 6, 0, 3, 2.5, 3, 0 },
        } },
    })"}});
    const AnimationClip* clip = Clip("pose");
    ASSERT_NE(clip, nullptr);
    // The longest key, the rotation to 4 s, sets the pose length and with it the clip length.
    EXPECT_FLOAT_EQ(clip->m_fPoseLength, 4.0f);
    EXPECT_FLOAT_EQ(clip->m_fLength, 4.0f);
    // Rotation values are stored in radians, converted from the degrees in the file.
    EXPECT_FLOAT_EQ(clip->m_PoseKeys[2].value, 90.0f * kDegreesToRadians);

    AnimationPlayer player;
    player.Reset(clip);
    // Each step lists every channel's expected value after the advance and the change of channel 0
    // over that advance.
    struct Step {
        float dt;
        float pose[kPoseChannelCount];
        float change0;
    } steps[] = {
        {0.5f, {2, 0, 90 * kDegreesToRadians, 1, 0, 0.0625f, 0, 0, 0, -4 * 0.4375f, 6 * 0.34375f, 0}, 2},
        {0.5f, {5, 0, 90 * kDegreesToRadians, 2, 0, 0.25f, 0, 0, 0, -3, 3, 0}, 3},
        {1.0f, {9, 0, 90 * kDegreesToRadians, 2, 0, 1, 0, 0, 0, -4, 6, 0}, 4},
        {0.75f, {9, 0, 90 * kDegreesToRadians, 2, 0, 1, 3, 0, 0, -4, 6, 0}, 0},
        {5.0f, {9, 0, 90 * kDegreesToRadians, 2, 0, 1, 3, 0, 0, -4, 6, 0}, 0},
    };
    float elapsed = 0;
    for (const Step& s : steps) {
        player.Advance(s.dt);
        elapsed += s.dt;
        for (int ch = 0; ch < kPoseChannelCount; ++ch)
            EXPECT_NEAR(player.GetPose(ch), s.pose[ch], 1e-5f) << "channel " << ch << " at " << elapsed;
        EXPECT_FLOAT_EQ(player.GetPoseChange(0), s.change0) << elapsed;
    }
    // The once mode keeps the pose time at the length 4.
    EXPECT_FLOAT_EQ(player.GetPoseTime(), 4.0f);

    // A reset rewinds and starts the change from 0.
    player.Reset(clip);
    EXPECT_FLOAT_EQ(player.GetPoseTime(), 0.0f);
    EXPECT_FLOAT_EQ(player.GetPose(2), 90 * kDegreesToRadians);
    // The rotation key is a step starting at 0, so it shows at once, and the change after a reset
    // counts from 0: it equals the value.
    EXPECT_FLOAT_EQ(player.GetPoseChange(2), 90 * kDegreesToRadians);
    EXPECT_FLOAT_EQ(player.GetPose(0), 0.0f);
}

TEST_F(AnimationTest, GridCellsGiveTheirRectangles)
{
    // walk's runs are cells 2 to 5 at 2 frames each, 7 down to 5 at 1 frame, and cell 3 of the 64
    // x 512 texture tall, which has 1 column.
    Load({{"anim_grid.lua", R"(animation_table = {
        walk = { sprite_anim = { frame_per_sec = 10, spriteSize = { x = 64, y = 64 },
                 animation = { { 'grid', 2, 5, 2 }, { 'grid', 7, 5, 1 }, { 'tall', 3, 3, 1 } } } },
        half = { sprite_anim = { frame_per_sec = 10, spriteSize = { x = 32, y = 16.9 }, animation = { { 'grid', 9, 9, 1 } } } },
    })"}});
    const AnimationClip* walk = Clip("walk");
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->m_SpriteFrames.size(), 3u);
    // The second run counts down from 7 to 5, yet its cell count is 3.
    const SpriteFrame& down = walk->m_SpriteFrames[1];
    EXPECT_EQ(down.textureId, HashName("grid"));
    EXPECT_FLOAT_EQ(down.invTextureWidth, 1.0f / 256.0f);
    EXPECT_FLOAT_EQ(down.invTextureHeight, 1.0f / 128.0f);
    EXPECT_FLOAT_EQ(down.cellDuration, 0.1f);
    EXPECT_EQ(down.cellWidth, 64);
    EXPECT_EQ(down.firstCell, 7);
    EXPECT_EQ(down.lastCell, 5);
    EXPECT_EQ(down.cellCount, 3);
    // 256 / 64 gives 4 columns on grid, while tall's 64 / 64 gives 1.
    EXPECT_EQ(down.columns, 4);
    EXPECT_EQ(walk->m_SpriteFrames[2].columns, 1);
    // 4 cells of 0.2 s, 3 of 0.1 s, 1 of 0.1 s.
    EXPECT_NEAR(walk->m_fSpriteLength, 1.2f, 1e-6f);
    EXPECT_NEAR(walk->m_fLength, 1.2f, 1e-6f);

    struct Case {
        float time;
        NameId texture;
        float u0, v0;
    } cases[] = {
        {0.0f, HashName("grid"), 0.5f, 0.0f},   // cell 2
        {0.2f, HashName("grid"), 0.5f, 0.0f},   // a cell lasts up to its end
        {0.25f, HashName("grid"), 0.75f, 0.0f}, // cell 3
        {0.5f, HashName("grid"), 0.0f, 0.5f},   // cell 4: next row
        {0.75f, HashName("grid"), 0.25f, 0.5f}, // cell 5
        {0.85f, HashName("grid"), 0.75f, 0.5f}, // counting down: 7
        {0.95f, HashName("grid"), 0.5f, 0.5f},  // 6
        {1.05f, HashName("grid"), 0.25f, 0.5f}, // 5
        {1.15f, HashName("tall"), 0.0f, 0.375f},
    };
    for (const Case& c : cases) {
        AnimationPlayer player;
        player.Reset(walk);
        player.Advance(c.time);
        const AnimationImage& image = player.GetImage();
        EXPECT_EQ(image.textureId, c.texture) << c.time;
        EXPECT_FLOAT_EQ(image.u0, c.u0) << c.time;
        EXPECT_FLOAT_EQ(image.v0, c.v0) << c.time;
        EXPECT_EQ(image.width, 64) << c.time;
        EXPECT_EQ(image.height, 64) << c.time;
        EXPECT_FLOAT_EQ(image.du, c.texture == HashName("grid") ? 0.25f : 1.0f) << c.time;
        EXPECT_FLOAT_EQ(image.dv, c.texture == HashName("grid") ? 0.5f : 0.125f) << c.time;
    }

    // 8 columns of 32 x 16: cell 9 is the second of row 1.
    AnimationPlayer player;
    // The cell height 16.9 is cut to 16, and 256 / 32 gives 8 columns, so cell 9 is at column 1,
    // row 1: u 32 / 256, v 16 / 128.
    player.Reset(Clip("half"));
    EXPECT_FLOAT_EQ(player.GetImage().u0, 0.125f);
    EXPECT_FLOAT_EQ(player.GetImage().v0, 0.125f);
    EXPECT_EQ(player.GetImage().height, 16);
}

TEST_F(AnimationTest, TracksClipsAndTheirOrder)
{
    // flags and wrapMode are given as fractions to show they are cut to whole numbers; rect's x of
    // 65535 and width of 64.9 check how the rectangle's pixels are read.
    Load({{"anim_c.lua", R"(animation_table = {
        sheet = { flags = 6.9, wrapMode = 1.9, animationSheet = { frame_per_sec = 10, animation = { { 'b', 2 }, { 'a.png', 2 } } },
                  sprite_anim = { spriteSize = { x = 64, y = 64 }, animation = { { 'grid', 0, 1, 1 } } },
                  texcoord = { 'grid', 16, 32, 64, 32 } },
        grid = { sprite_anim = { spriteSize = { x = 64, y = 64 }, animation = { { 'grid', 0, 1, 1 } } },
                 texcoord = { 'grid', 16, 32, 64, 32 } },
        rect = { texcoord = { 'grid', 65535, 32, 64.9, 32 }, pose_anim = { { 8, 0, 3, 0, 0.5, 1 } } },
        lostrect = { texcoord = { 'nosuch', 0, 0, 8, 8 } },
        longpose = { animationSheet = { frame_per_sec = 10, animation = { { 'a', 2 } } }, pose_anim = { { 0, 1, 1, 0.25, 0.75, 0 } } },
        negative = { pose_anim = { { 0, 1, 1, -3, -2, 0 }, { 1, 1, 1, -5, -1, 0 } } },
        emptypose = { pose_anim = {} },
        sparse = { animationSheet = { frame_per_sec = 10, animation = { { 'a', 1 }, { 'b', 1 }, [4] = { 'c', 1 } } } },
        bare = {},
    })"}});
    // Nine clips are declared, including bare and emptypose, which hold no image and no pose keys;
    // they are kept all the same.
    EXPECT_EQ(table.GetCount(), 9u);

    const AnimationClip* sheet = Clip("sheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->m_Name, "sheet");
    EXPECT_EQ(sheet->m_nFlags, 6u);
    EXPECT_EQ(sheet->m_nWrapMode, 1);
    ASSERT_EQ(sheet->m_SheetFrames.size(), 2u);
    EXPECT_EQ(sheet->m_SheetFrames[0].sprite, atlas.Find(HashName("b")));
    EXPECT_EQ(sheet->m_SheetFrames[1].sprite, nullptr); // sprites are found by their name without extension
    EXPECT_FALSE(sheet->HasSprite());                   // a sheet leaves the grid unread
    EXPECT_TRUE(sheet->m_bHasTexcoord);                 // but not the rectangle
    EXPECT_FALSE(sheet->m_bHasPose);
    // Two rows of 2 frames at 10 per second; the second row counts towards the length though its
    // sprite was not found.
    EXPECT_FLOAT_EQ(sheet->m_fLength, 0.4f);

    const AnimationClip* grid = Clip("grid");
    EXPECT_TRUE(grid->HasSprite());
    EXPECT_FALSE(grid->m_bHasTexcoord);
    // Without a rate a grid plays at 30 per second: cells 0 and 1 last 2 / 30 s.
    EXPECT_FLOAT_EQ(grid->m_fLength, 2.0f / 30.0f);

    // A sheet row with a sprite shows the sprite's size, rectangle and offset.
    AnimationPlayer player;
    player.Reset(sheet);
    EXPECT_EQ(player.GetImage().textureId, HashName("grid"));
    EXPECT_EQ(player.GetImage().width, 32);
    EXPECT_EQ(player.GetImage().height, 64);
    // Sprite b is 32 wide in a 256-wide texture: du 32 / 256 = 0.125.
    EXPECT_FLOAT_EQ(player.GetImage().du, 0.125f);
    EXPECT_FLOAT_EQ(player.GetImage().offsetX, -16.0f);

    // The rectangle: signed 16-bit pixels over the texture's size, at no offset.
    const AnimationClip* rect = Clip("rect");
    ASSERT_TRUE(rect->m_bHasTexcoord);
    EXPECT_EQ(rect->m_Texcoord.textureWidth, 256);
    // 65535 read as a signed 16-bit value is -1, so u0 is -1 / 256; y 32 over the height 128 gives
    // 0.25, and 64.9 is cut to 64 for du 0.25.
    EXPECT_FLOAT_EQ(rect->m_Texcoord.u0, -1.0f / 256.0f);
    EXPECT_FLOAT_EQ(rect->m_Texcoord.v0, 0.25f);
    EXPECT_FLOAT_EQ(rect->m_Texcoord.du, 0.25f);
    EXPECT_FLOAT_EQ(rect->m_Texcoord.dv, 0.25f);
    EXPECT_FLOAT_EQ(rect->m_fLength, 0.5f);
    // Resetting to the sheet first checks that the rectangle's reset replaces the sheet's image,
    // size and offset.
    player.Reset(sheet);
    player.Reset(rect);
    EXPECT_EQ(player.GetImage().textureId, HashName("grid"));
    // A rectangle's image reports the texture's full size, 256 x 128, not the rectangle's.
    EXPECT_EQ(player.GetImage().width, 256);
    EXPECT_EQ(player.GetImage().height, 128);
    EXPECT_FLOAT_EQ(player.GetImage().offsetX, 0.0f);
    EXPECT_FLOAT_EQ(player.GetImage().offsetY, 0.0f);
    EXPECT_FLOAT_EQ(player.GetPose(8), 3.0f);
    player.Advance(1.0f); // a rectangle has no track time
    EXPECT_FLOAT_EQ(player.GetTrackTime(), 0.0f);
    EXPECT_FLOAT_EQ(player.GetPoseTime(), 0.5f);

    EXPECT_FALSE(Clip("lostrect")->m_bHasTexcoord);
    EXPECT_FLOAT_EQ(Clip("longpose")->m_fLength, 0.75f);
    // With keys ending at -2 and -1 the pose length is the later end, -1.
    EXPECT_FLOAT_EQ(Clip("negative")->m_fPoseLength, -1.0f);
    EXPECT_TRUE(Clip("emptypose")->m_bHasPose);
    EXPECT_FLOAT_EQ(Clip("emptypose")->m_fPoseLength, 0.0f);
    // Lua's [4] entry after the missing third row is not read.
    EXPECT_EQ(Clip("sparse")->m_SheetFrames.size(), 2u); // items up to the first gap
    EXPECT_FLOAT_EQ(Clip("bare")->m_fLength, 0.0f);

    // Tracks of different lengths run their own times.
    player.Reset(Clip("longpose"));
    player.Advance(0.5f);
    // The sheet lasts 0.2 s and stops there, while the pose key runs to 0.75 s and the pose time
    // goes on to 0.5.
    EXPECT_FLOAT_EQ(player.GetTrackTime(), 0.2f);
    EXPECT_FLOAT_EQ(player.GetPoseTime(), 0.5f);

    // Destroy empties the table, so lookups by name give null afterwards.
    table.Destroy();
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(Clip("sheet"), nullptr);
}

TEST_F(AnimationTest, PlayersWithoutClipOrStoppedStayStill)
{
    Load({{"anim_d.lua", "animation_table = { c = { animationSheet = { animation = { { 'a', 3 }, { 'b', 3 } } } } }"}});
    AnimationPlayer fresh;
    // A player not yet reset reports stopped, and advancing it leaves it without a clip.
    EXPECT_TRUE(fresh.IsStopped());
    fresh.Advance(1.0f);
    EXPECT_EQ(fresh.GetClip(), nullptr);

    AnimationPlayer player;
    player.Reset(nullptr);
    // Reset clears the stopped state even for a null clip, and advancing a null clip keeps time 0
    // and no texture.
    EXPECT_FALSE(player.IsStopped());
    player.Advance(1.0f);
    EXPECT_FLOAT_EQ(player.GetTrackTime(), 0.0f);
    EXPECT_EQ(player.GetImage().textureId, 0u);

    player.Reset(Clip("c"));
    // Stopped after a reset, an advance of 0.15 s, which would otherwise reach row b at 0.1 s,
    // leaves the time at 0 on row a.
    player.SetStopped(true);
    player.Advance(0.15f);
    EXPECT_FLOAT_EQ(player.GetTrackTime(), 0.0f);
    EXPECT_FLOAT_EQ(player.GetImage().u0, kU_a);
}

TEST_F(AnimationTest, DataEvaluationCannotShowIsDroppedWithAnError)
{
    // Every named clip here stays in the table even when all its tracks are dropped; only the [5]
    // entry and not_a_table are left out, which is why the count below is 24.
    Load({{"anim_bad.lua", R"(animation_table = {
        empty_sheet = { animationSheet = { animation = {} } },
        no_rows = { animationSheet = { frame_per_sec = 5 } },
        empty_grid = { sprite_anim = { spriteSize = { x = 64, y = 64 }, animation = {} } },
        sheet_falls_to_grid = { animationSheet = { animation = { 7 } },
                                sprite_anim = { spriteSize = { x = 64, y = 64 }, animation = { { 'grid', 1, 1, 1 } } } },
        lost_texture = { sprite_anim = { spriteSize = { x = 64, y = 64 }, animation = { { 'nosuch', 0, 1, 1 }, { 'grid', 3, 3, 1 } } } },
        no_size = { sprite_anim = { animation = { { 'grid', 0, 1, 1 } } }, texcoord = { 'grid', 0, 0, 8, 8 } },
        too_wide_cell = { sprite_anim = { spriteSize = { x = 300, y = 64 }, animation = { { 'grid', 0, 1, 1 } } } },
        negative_cell = { sprite_anim = { spriteSize = { x = -64, y = 64 }, animation = { { 'grid', 0, 1, 1 } } } },
        many_columns = { sprite_anim = { spriteSize = { x = 32, y = 32 }, animation = { { 'wide', 0, 1, 1 } } } },
        columns_128 = { sprite_anim = { spriteSize = { x = 64, y = 64 }, animation = { { 'wider', 0, 1, 1 } } } },
        columns_127 = { sprite_anim = { spriteSize = { x = 64.9, y = 64 }, animation = { { 'wide', 0, 1, 1 } } } },
        blank_texture = { sprite_anim = { spriteSize = { x = 64, y = 64 }, animation = { { 'blank', 0, 1, 1 } } } },
        bad_channels = { pose_anim = { { 12, 0, 1, 0, 1, 0 }, { -1, 0, 1, 0, 1, 0 }, { 65541, 0, 1, 0, 1, 0 }, { 11, 0, 2, 0, 1, 0 }, 'x' } },
        endless = { pose_anim = { { 1, 1, 1/0, 0, 1, 0 }, { 1, 1, 1, 0, 0/0, 0 }, { 1, 1, 1, -1e39, 1, 0 }, { 1, 1, 4, 0, 1, 0 } } },
        instant = { pose_anim = { { 0, 1, 5, 1, 1, 0 }, { 1, 4, 7, 1, 1, 1 }, { 3, 9, 7, 1, 1, 0 } } },
        high_cells = { sprite_anim = { spriteSize = { x = 64, y = 2 }, animation = { { 'tall', 120, 140, 1 }, { 'tall', 0, 3, 1 } } } },
        long_run = { sprite_anim = { spriteSize = { x = 64, y = 2 }, animation = { { 'tall', 0, 127, 1 }, { 'tall', 0, 3, 1 } } } },
        cells_127 = { sprite_anim = { spriteSize = { x = 64, y = 2 }, animation = { { 'tall', 127, 1, 1 } } } },
        below_zero = { sprite_anim = { spriteSize = { x = 64, y = 64 }, animation = { { 'grid', -1, 2, 1 }, { 'grid', 0, 1, 1 } } } },
        negative_rate = { sprite_anim = { frame_per_sec = -10, spriteSize = { x = 64, y = 64 }, animation = { { 'grid', 0, 3, 1 } } } },
        negative_sheet_rate = { animationSheet = { frame_per_sec = -5, animation = { { 'a', 3 } } } },
        lost_sprite = { animationSheet = { animation = { { 'a', 2 }, { 'nosuch', 2 } } } },
        negative_sheet_frames = { animationSheet = { animation = { { 'a', -15 }, { 'b', 3 } } } },
        negative_grid_frames = { sprite_anim = { spriteSize = { x = 64, y = 64 }, animation = { { 'grid', 0, 1, -12 }, { 'grid', 2, 3, 2 } } } },
        [5] = { animationSheet = { animation = { { 'a', 1 } } } },
        not_a_table = 12,
    })"}});

    struct Case {
        const char* clip;
        const char* reason; // in the ERROR line naming file and clip; null: none expected
        bool sheet, sprite;
        // Counted from the sheet when one is expected, else the grid, else the pose keys.
        size_t units; // rows, runs or keys kept
    } cases[] = {
        {"empty_sheet", "has no \"animation\" rows", false, false, 0},
        {"no_rows", "has no \"animation\" rows", false, false, 0},
        {"empty_grid", "has no \"animation\" rows", false, false, 0},
        {"sheet_falls_to_grid", "\"animation[1]\" 7 is no table", false, true, 1},
        {"lost_texture", "names the texture \"nosuch\", which is not in the texture table", false, true, 1},
        {"no_size", "cells 0 wide make 0 columns", false, false, 0},
        {"too_wide_cell", "cells 300 wide make 0 columns", false, false, 0},
        {"negative_cell", "cells -64 wide make 0 columns", false, false, 0},
        {"many_columns", "cells 32 wide make 254 columns", false, false, 0},
        {"columns_128", "cells 64 wide make 128 columns", false, false, 0},
        {"columns_127", nullptr, false, true, 1},
        {"blank_texture", "the texture \"blank\" has no size", false, false, 0},
        {"bad_channels", "keys channel 12, not 0 to 11", false, false, 2},
        {"endless", "is no finite number; 0 is used", false, false, 4},
        {"instant", nullptr, false, false, 3},
        {"high_cells", "run 1 covers cells 120 to 140", false, true, 1},
        {"long_run", "run 1 covers cells 0 to 127", false, true, 1},
        {"cells_127", nullptr, false, true, 1},
        {"below_zero", "run 1 covers cells -1 to 2", false, true, 1},
        {"negative_rate", "\"frame_per_sec\" -10 is not 0 or above 0; 30 is used", false, true, 1},
        {"negative_sheet_rate", "\"frame_per_sec\" -5 is not 0 or above 0; 30 is used", true, false, 1},
        {"lost_sprite", "row 2 names the sprite \"nosuch\", which no atlas holds", true, false, 2},
        {"negative_sheet_frames", "\"animationSheet\" row 1 lasts -15 frames", true, false, 1},
        {"negative_grid_frames", "\"sprite_anim\" run 1 lasts -12 frames", false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        const AnimationClip* clip = Clip(c.clip);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->HasSheet(), c.sheet);
        EXPECT_EQ(clip->HasSprite(), c.sprite);
        const size_t units = c.sheet    ? clip->m_SheetFrames.size()
                             : c.sprite ? clip->m_SpriteFrames.size()
                                        : clip->m_PoseKeys.size();
        EXPECT_EQ(units, c.units);
        // Every row kept plays forward for a while.
        for (const SpriteFrame& run : clip->m_SpriteFrames) {
            EXPECT_GT(run.cellCount, 0);
            EXPECT_GT(run.cellDuration, 0.0f);
        }
        EXPECT_GE(clip->m_fLength, 0.0f);
        // The error lines naming the file and the clip: the loader's own ("clip "x": ") and the
        // declared keys' ("of "x": ").
        std::string quoted = "\"";
        quoted += c.clip;
        quoted += "\": ";
        bool named = false, reasoned = false;
        // Splits the log into lines; the last line needs no newline, since a missing one leaves
        // end at log.size().
        for (size_t at = 0, end; at < log.size(); at = end + 1) {
            end = std::min(log.find('\n', at), log.size());
            const std::string line = log.substr(at, end - at);
            if (line.find("assets.v1/scripts/animations/anim_bad") == std::string::npos ||
                line.find(quoted) == std::string::npos)
                continue;
            named = true;
            reasoned = reasoned || (c.reason && line.find(c.reason) != std::string::npos);
        }
        // A clip with no reason must have no line naming both the file and the clip, not just no
        // matching reason.
        EXPECT_EQ(named, c.reason != nullptr) << log;
        EXPECT_EQ(reasoned, c.reason != nullptr) << log;
        // Whatever is left plays without a fault or an undefined number.
        AnimationPlayer player;
        player.Reset(clip);
        // The first step of 0 checks the image and pose right after the reset.
        for (float dt : {0.0f, 0.3f, 0.7f, 1.0f, 2.5f}) {
            player.Advance(dt);
            for (int ch = 0; ch < kPoseChannelCount; ++ch)
                EXPECT_TRUE(std::isfinite(player.GetPose(ch))) << ch;
            EXPECT_TRUE(std::isfinite(player.GetImage().u0) && std::isfinite(player.GetImage().v0));
        }
    }
    EXPECT_NE(log.find("bad_channels\": \"pose_anim\" key 2 keys channel -1"), std::string::npos) << log;
    EXPECT_NE(log.find("of \"bad_channels\": \"pose_anim[5]\" \"x\" is no table"), std::string::npos) << log;
    EXPECT_NE(log.find("clip \"not_a_table\": the clip is a number, not a table"), std::string::npos) << log;
    EXPECT_NE(log.find("a clip is keyed by a number, not a name"), std::string::npos) << log;
    // 24 named clips are kept; the numeric key and the number clip add none.
    EXPECT_EQ(table.GetCount(), 24u);
    // A rate of 0 or less plays at 30 frames a second.
    EXPECT_FLOAT_EQ(Clip("negative_rate")->m_fLength, 4.0f / 30.0f);
    EXPECT_FLOAT_EQ(Clip("negative_sheet_rate")->m_fLength, 3.0f / 30.0f);
    // A row of fewer than no frames is dropped; the rest of its track keeps its length.
    EXPECT_FLOAT_EQ(Clip("negative_sheet_frames")->m_fLength, 3.0f / 30.0f);
    // The dropped run leaves cells 2 and 3 at 2 frames each: 4 frames at 30 per second.
    EXPECT_FLOAT_EQ(Clip("negative_grid_frames")->m_fLength, 4.0f / 30.0f);
    EXPECT_EQ(Clip("cells_127")->m_SpriteFrames.at(0).cellCount, 127);

    // Channel 65541 is 5 as a signed 16-bit index, and stays.
    EXPECT_EQ(Clip("bad_channels")->m_PoseKeys[0].channel, 5);
    // A dropped sheet lets the grid be read; a grid that has no runs lets the rectangle be read.
    EXPECT_TRUE(Clip("no_size")->m_bHasTexcoord);

    // A key without a span is a step at its start, whatever its curve; past its end it stays.
    const AnimationClip* instant = Clip("instant");
    AnimationPlayer player;
    player.Reset(instant);
    EXPECT_FLOAT_EQ(player.GetPose(0), 0.0f);
    player.Advance(1.0f);
    EXPECT_FLOAT_EQ(player.GetPose(0), 5.0f);
    EXPECT_FLOAT_EQ(player.GetPose(1), 7.0f);
    EXPECT_FLOAT_EQ(player.GetPose(3), 0.0f); // an unknown curve still adds nothing
    player.Reset(instant);
    player.Advance(0.5f);
    // 0.5 + 0.75 = 1.25 s is clamped to 1, where channel 0 steps from 0 to 5, so this advance
    // changes it by 5.
    player.Advance(0.75f); // clamped at the length 1
    EXPECT_FLOAT_EQ(player.GetPose(0), 5.0f);
    EXPECT_FLOAT_EQ(player.GetPoseChange(0), 5.0f);
}

} // namespace
