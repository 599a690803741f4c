/*
 * Tests for the sprite, sliced sprite, slide bar and texture atlas components, each case following
 * one path: build an object from a transform table, add the component from its own table, run
 * StartAll, then draw. ExpectQueued then checks the records the draw queued against the expected
 * SpriteCall list. Most tests also check the batch's render-state word after drawing, because a
 * renderer may change only its own bits of that word. The atlas tests read the sprite's fields and
 * the texture table's use counts instead of queued records.
 */
#include <functional>

#include "Components/Core/Camera2D.h"
#include "Components/Core/SpriteRenderer.h"
#include "RendererFixture.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Random.h"
#include "World/IMessage.h"

namespace {

// Thirty degrees in radians. The transform's rotation = 30 comes out as +kThirtyDegrees on a plain
// sprite but as -kThirtyDegrees on a sliced one.
constexpr float kThirtyDegrees = 0.52359878f;

// One table-driven draw of a plain sprite.
struct SpriteCase {
    // Names the object and labels every failure message of the case.
    const char* what;
    const char* transform;
    const char* sprite;
    // Runs after StartAll and before Draw, so its setters override whatever Start derived from the
    // sprite table.
    std::function<void(SpriteRenderer*)> tweak; // may be null
    // Empty means the draw must queue no record at all.
    std::vector<SpriteCall> expect;
};

} // namespace

// The game camera sits at (480, 270) with a 960 x 540 view: world (x, y) lands on screen
// (x + 0.5, 540 - y + 0.5), each truncated toward zero.
using SpriteRendererTest = RendererTest;

// Each case's world position goes through the camera mapping described above. For example, (-10.7,
// 200.4) gives x = -10.2 and y = 340.1, both truncated toward zero to (-10, 340). Likewise (100.5,
// 199.5) gives 101.0 and 341.0, so a half pixel lands on the next whole pixel.
TEST_F(SpriteRendererTest, SpriteRendererQueuesOneRecordPerDraw)
{
    // Textured expectations are compared against this loaded texture.
    ITexture* sheet = Load("sheet");
    ASSERT_NE(sheet, nullptr);
    // Tweaks set the texture by this hashed name rather than through the sprite table.
    const NameId sheetId = HashName("sheet");
    // clang-format off
    const std::vector<SpriteCase> cases = {
        {"plain", "{ position = { x = 100, y = 200, z = 5 } }", "{ size = { width = 32, height = 16 } }", nullptr,
         {{.depth = 5, .x = 100, .y = 340, .width = 32, .height = 16}}},
        {"half pixel up, then toward zero", "{ position = { x = -10.7, y = 200.4, z = 5 } }",
         "{ size = { width = 8, height = 8 } }", nullptr, {{.depth = 5, .x = -10, .y = 340, .width = 8, .height = 8}}},
        {"a half pixel rounds up", "{ position = { x = 100.5, y = 199.5, z = 5 } }",
         "{ size = { width = 8, height = 8 } }", nullptr, {{.depth = 5, .x = 101, .y = 341, .width = 8, .height = 8}}},
        {"pivot 2 and 1", "{ position = { x = 100, y = 200, z = 5 } }",
         "{ size = { width = 40, height = 20 }, offset = { x = 3, y = 4 }, pivot = 3 }", nullptr,
         {{.depth = 5, .x = 100, .y = 340, .width = 40, .height = 20, .centerX = 23, .centerY = 14}}},
        {"pivot 4 and 8", "{ position = { x = 100, y = 200, z = 5 } }",
         "{ size = { width = 40, height = 20 }, offset = { x = 3, y = 4 }, pivot = 12 }", nullptr,
         {{.depth = 5, .x = 100, .y = 340, .width = 40, .height = 20, .centerX = -17, .centerY = -6}}},
        {"pivot 2 and 4 cancel", "{ position = { x = 100, y = 200, z = 5 } }",
         "{ size = { width = 40, height = 20 }, offset = { x = 3, y = 4 }, pivot = 6 }", nullptr,
         {{.depth = 5, .x = 100, .y = 340, .width = 40, .height = 20, .centerX = 3, .centerY = 4}}},
        {"pivot shifts by the base size, not the size", "{ position = { x = 100, y = 200, z = 5 } }",
         "{ size = { width = 40, height = 20 }, pivot = 2 }", [](SpriteRenderer* s) { s->SetSize(10, 10); },
         {{.depth = 5, .x = 100, .y = 340, .width = 10, .height = 10, .centerX = 20}}},
        {"flipH mirrors offset and U", "{ position = { x = 100, y = 200, z = 5 } }",
         "{ size = { width = 40, height = 20 }, offset = { x = 3, y = 4 }, flipH = true }",
         [sheetId](SpriteRenderer* s) {
             // flipH reflects the offset (3 becomes -3). It also moves the U origin to u0 + du =
             // 0.25 + 0.25 = 0.5 and negates du to -0.25, so the same texels are sampled mirrored.
             s->SetTextureId(sheetId);
             s->SetUVRect(0.25f, 0.5f, 0.25f, 0.5f);
         },
         {{.depth = 5, .textured = true, .x = 100, .y = 340, .width = 40, .height = 20, .centerX = -3, .centerY = 4,
           .u0 = 0.5f, .v0 = 0.5f, .du = -0.25f, .dv = 0.5f}}},
        {"flipV mirrors offset and V before the pivot flags", "{ position = { x = 100, y = 200, z = 5 } }",
         "{ size = { width = 40, height = 20 }, offset = { x = 3, y = 4 }, flipV = true, pivot = 2 }",
         [sheetId](SpriteRenderer* s) {
             // flipV is applied before the pivot flags. Offset y 4 becomes -4, V starts at 0.5 +
             // 0.5 = 1.0 with dv = -0.5, and then pivot flag 2 adds half the width: 3 + 20 = 23.
             // In the pivot cases above, flag 1 adds half the height to centerY (4 + 10 = 14) and
             // flag 2 adds half the width to centerX. Flag 4 subtracts half the width (3 - 20 =
             // -17) and flag 8 subtracts half the height (4 - 10 = -6), so pivot 6 leaves the
             // offset as it was.
             s->SetTextureId(sheetId);
             s->SetUVRect(0.25f, 0.5f, 0.25f, 0.5f);
         },
         {{.depth = 5, .textured = true, .x = 100, .y = 340, .width = 40, .height = 20, .centerX = 23, .centerY = -4,
           .u0 = 0.25f, .v0 = 1.0f, .du = 0.25f, .dv = -0.5f}}},
        {"colour times brightness, alpha times the factor", "{ position = { x = 100, y = 200, z = 5 } }",
         "{ size = { width = 8, height = 8 }, color = { r = 255, g = 102, b = 0, a = 204 }, brightness = 0.5 }",
         [](SpriteRenderer* s) { s->SetAlphaFactor(0.5f); },
         {{.depth = 5, .x = 100, .y = 340, .width = 8, .height = 8, .r = 0.5f, .g = 0.2f, .b = 0.0f, .a = 0.4f}}},
        {"alpha byte 0 draws nothing", "{ position = { x = 100, y = 200, z = 5 } }",
         "{ size = { width = 8, height = 8 }, color = { r = 255, g = 255, b = 255, a = 0 } }", nullptr, {}},
        {"a texture the table lacks draws untextured", "{ position = { x = 100, y = 200, z = 5 } }",
         "{ size = { width = 8, height = 8 } }",
         [](SpriteRenderer* s) {
             // The id is set, but the texture table has no such entry. The record therefore goes
             // out untextured, while the UV rectangle still passes through unchanged.
             s->SetTextureId(HashName("no_such_texture"));
             s->SetUVRect(0.25f, 0.5f, 0.25f, 0.5f);
         },
         {{.depth = 5, .x = 100, .y = 340, .width = 8, .height = 8, .u0 = 0.25f, .v0 = 0.5f, .du = 0.25f,
           .dv = 0.5f}}},
        {"no camera draws nothing", "{ position = { x = 100, y = 200, z = 5 } }",
         "{ size = { width = 8, height = 8 }, renderingCamera = 'NoSuchCamera' }", nullptr, {}},
        {"the world angle is passed negated", "{ position = { x = 100, y = 200, z = 5 }, rotation = 30 }",
         "{ size = { width = 8, height = 8 } }", nullptr,
         {{.depth = 5, .x = 100, .y = 340, .width = 8, .height = 8, .angle = kThirtyDegrees}}},
        {"world scale", "{ position = { x = 100, y = 200, z = 5 }, scaling = { x = 2, y = 3 } }",
         "{ size = { width = 8, height = 8 } }", nullptr,
         {{.depth = 5, .x = 100, .y = 340, .width = 8, .height = 8, .scaleX = 2, .scaleY = 3}}},
        {"blend mode and wrap bits", "{ position = { x = 100, y = 200, z = 5 } }",
         "{ size = { width = 8, height = 8 }, blendMode = 2, addressU = 1, addressV = 1 }", nullptr,
         {{.depth = 5, .x = 100, .y = 340, .width = 8, .height = 8, .state = 0x32}}},
    };
    // clang-format on
    for (const SpriteCase& c : cases) {
        // Each case gets a fresh object, so no state carries from one case to the next.
        GameObj* obj = Object(c.what, c.transform);
        auto* sprite = static_cast<SpriteRenderer*>(Add(obj, "SpriteRenderer", c.sprite));
        ASSERT_NE(sprite, nullptr) << c.what;
        // Start has to run before the tweak and the draw, because the camera and texture lookups
        // happen there.
        StartAll(obj);
        // In the colour case the tweak sets the alpha factor to 0.5. Brightness 0.5 scales r, g
        // and b, and the factor scales a: (255, 102, 0, 204) / 255 gives (1, 0.4, 0, 0.8), which
        // becomes (0.5, 0.2, 0, 0.4).
        if (c.tweak)
            c.tweak(sprite);
        // The word is reset before every draw so that the check after it shows this draw put it
        // back. The expected states imply a layout: blend mode in the low four bits, addressU as
        // 0x10 and addressV as 0x20. So blend 2 with both wrap bits set gives 0x32.
        g_pSpriteBatch->SetRenderState(eBlendMode_Alpha);
        sprite->Draw();
        ExpectQueued(c.expect, sheet, c.what);
        // Every case, including those that queue nothing, must leave the word as it found it.
        EXPECT_EQ(g_pSpriteBatch->GetRenderState(), uint32_t(eBlendMode_Alpha)) << c.what;
    }
}

// Only the blend and wrap bits are the sprite's; any other bit in the word is carried into its
// record.
TEST_F(SpriteRendererTest, SpriteRendererRestoresOnlyItsOwnRenderStateBits)
{
    GameObj* obj = Object("sprite", "{ position = { x = 100, y = 200, z = 5 } }");
    auto* sprite = static_cast<SpriteRenderer*>(
        Add(obj, "SpriteRenderer", "{ size = { width = 8, height = 8 }, blendMode = 4, addressU = 1, addressV = 0 }"));
    StartAll(obj);
    // Bit 6 is no renderer's: it is carried into the sprite's word and left as it was.
    g_pSpriteBatch->SetRenderState(0x61);
    // The word before the draw is 0x61: bit 6, addressV and blend 1.
    sprite->Draw();
    EXPECT_EQ(g_pSpriteBatch->GetRenderState(), 0x61u);
    // The sprite puts blend 4 and addressU (0x10) in place of the old blend and wrap bits and
    // keeps bit 6 (0x40), which gives 0x54.
    ExpectQueued({{.depth = 5, .x = 100, .y = 340, .width = 8, .height = 8, .state = 0x54}}, nullptr, "state");
}

// A sprite bound to a camera other than the game camera is mapped through that camera and its
// shake.
TEST_F(SpriteRendererTest, CameraMappingFollowsTheOtherCameraAndTheShake)
{
    // With this camera at (0, 0), the world origin maps to the centre of the 960 x 540 view, which
    // is (480, 270).
    Camera2D* ui = MakeCamera("UICamera", 0.0f, 0.0f);
    GameObj* obj = Object("sprite", "{ position = { x = 0, y = 0, z = 5 } }");
    auto* sprite = static_cast<SpriteRenderer*>(
        Add(obj, "SpriteRenderer", "{ size = { width = 8, height = 8 }, renderingCamera = 'UICamera' }"));
    StartAll(obj);
    // The renderingCamera name from the table was resolved to this camera during StartAll.
    EXPECT_EQ(sprite->GetCamera(), ui);
    sprite->Draw();
    ExpectQueued({{.depth = 5, .x = 480, .y = 270, .width = 8, .height = 8}}, nullptr, "UICamera");

    // A shake moves the view's edges: the sprite moves with them on screen.
    SfmtInit(5);
    ui->Shake(40.0f, 40.0f, 1.0f, 2.0f);
    // One LateUpdate with a nonzero delta time produces a shake offset. The delta is reset
    // afterwards so no later call advances the shake any further.
    SetAppDeltaTime(0.1f);
    ui->LateUpdate();
    SetAppDeltaTime(0.0f);
    const float shakeX = ui->GetShakeX(), shakeY = ui->GetShakeY();
    // A zero offset would make the shaken check below identical to the unshaken one.
    ASSERT_NE(shakeX, 0.0f);
    ASSERT_NE(shakeY, 0.0f);
    sprite->Draw();
    // Screen y runs opposite to world y, so the sprite moves against shakeX on x but with shakeY
    // on y. For example, shakeX = 3 gives x = trunc(477.5) = 477.
    ExpectQueued({{.depth = 5,
                   .x = std::trunc(480.0f - shakeX + 0.5f),
                   .y = std::trunc(270.0f + shakeY + 0.5f),
                   .width = 8,
                   .height = 8}},
                 nullptr, "shaken");

    // "MsgSetCamera" binds another camera by tag.
    MsgSetCamera message(obj, int32_t(GameCameraTag()));
    // The message selects the game camera by its tag instead of by name.
    sprite->OnMessage(&message);
    // This is the fixture's game camera.
    EXPECT_EQ(sprite->GetCamera(), camera);
}

// A box is culled only when it is strictly further out than half the view plus half its size; a
// box exactly on that limit is still in view.
TEST_F(SpriteRendererTest, CullTestUsesTheViewAndTheSize)
{
    // Each row gives a world centre, a size and whether the sprite is expected to be culled.
    struct Case {
        float x, y, width, height;
        bool culled;
    };
    // The view spans 0..960 x 0..540; a box is out when its centre is further from the camera
    // than half the view plus half its size.
    const Case cases[] = {
        {480, 270, 10, 10, false}, {-4, 270, 10, 10, false}, {-6, 270, 10, 10, true},  {966, 270, 10, 10, true},
        {480, 545, 10, 10, false}, {480, 546, 10, 10, true}, {480, -5, 10, 10, false}, {-100, 270, 200, 10, false},
    };
    // For example, x = -4 is 484 from the camera's 480, which is within 480 + 5 = 485, so it is
    // kept. x = -6 is 486 away and is culled. y = 545 is exactly 270 + 5 from 270, so it is kept.
    // The 200-wide box at -100 is exactly 480 + 100 away, so it is kept too.
    for (const Case& c : cases) {
        GameObj* obj = Object("sprite", Position(c.x, c.y));
        auto* sprite = static_cast<SpriteRenderer*>(Add(obj, "SpriteRenderer", "{}"));
        // The size is set before StartAll, so the cull test sees it.
        sprite->SetSize(c.width, c.height);
        StartAll(obj);
        EXPECT_EQ(sprite->IsCulled(), c.culled) << c.x << ", " << c.y;
    }
    // Without a camera there is nothing to be in view of.
    GameObj* lost = Object("lost", "{}");
    // No camera with this name exists, so the sprite has no camera to be in view of.
    auto* sprite = static_cast<SpriteRenderer*>(Add(lost, "SpriteRenderer", "{ renderingCamera = 'Nowhere' }"));
    StartAll(lost);
    EXPECT_TRUE(sprite->IsCulled());
}

// Nine cells are queued, each with its own screen rectangle and its own UV rectangle.
TEST_F(SpriteRendererTest, SlicedSpriteDrawsNineCells)
{
    ITexture* sheet = Load("sheet");
    const NameId sheetId = HashName("sheet");
    // drawWidth and drawHeight are applied after Start. textured false leaves the texture id
    // unset.
    struct Case {
        const char* what;
        const char* transform;
        const char* sliced;
        float drawWidth, drawHeight;
        bool textured;
        std::vector<SpriteCall> expect;
    };
    // 64 x 64 texels, whole texture as the source. Cells tile the draw rectangle from its top
    // left, row by row.
    auto cell = [](float x, float y, float w, float h, float u0, float v0, float du, float dv) {
        // In the first case, the 128 x 96 box centred on (480, 270) has its left edge at 416 and
        // its top at 222. Cell positions are centres: 416 + 16 / 2 = 424, and 222 + 8 / 2 = 226.
        // The middle column is 128 - 32 = 96 wide and its row 96 - 32 = 64 high. Its UVs span the
        // 32 texels the borders leave, 32 / 64 = 0.5, not the stretched size.
        return SpriteCall{.depth = 5,
                          .textured = true,
                          .x = x,
                          .y = y,
                          .width = w,
                          .height = h,
                          .u0 = u0,
                          .v0 = v0,
                          .du = du,
                          .dv = dv};
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"borders keep their size, the middle stretches", "{ position = { x = 480, y = 270, z = 5 } }",
         "{ size = { width = 64, height = 64 }, border = { left = 16, right = 16, top = 8, bottom = 24 } }", 128, 96,
         true,
         {cell(424, 226, 16, 8, 0, 0, 0.25f, 0.125f), cell(480, 226, 96, 8, 0.25f, 0, 0.5f, 0.125f),
          cell(536, 226, 16, 8, 0.75f, 0, 0.25f, 0.125f), cell(424, 262, 16, 64, 0, 0.125f, 0.25f, 0.5f),
          cell(480, 262, 96, 64, 0.25f, 0.125f, 0.5f, 0.5f), cell(536, 262, 16, 64, 0.75f, 0.125f, 0.25f, 0.5f),
          cell(424, 306, 16, 24, 0, 0.625f, 0.25f, 0.375f), cell(480, 306, 96, 24, 0.25f, 0.625f, 0.5f, 0.375f),
          cell(536, 306, 16, 24, 0.75f, 0.625f, 0.25f, 0.375f)}},
        // 20 < 16 + 16: both shrink by 20 / 32 to 10; the middle column is 0 wide on screen and
        // its texels are what the shrunk borders leave.
        {"borders wider than the draw size shrink, the middle is 0", "{ position = { x = 480, y = 270, z = 5 } }",
         "{ size = { width = 64, height = 64 }, border = { left = 16, right = 16, top = 0, bottom = 0 } }", 20, 64,
         true,
         {cell(475, 238, 10, 0, 0, 0, 10 / 64.0f, 0), cell(480, 238, 0, 0, 10 / 64.0f, 0, 44 / 64.0f, 0),
          cell(485, 238, 10, 0, 54 / 64.0f, 0, 10 / 64.0f, 0), cell(475, 270, 10, 64, 0, 0, 10 / 64.0f, 1),
          cell(480, 270, 0, 64, 10 / 64.0f, 0, 44 / 64.0f, 1), cell(485, 270, 10, 64, 54 / 64.0f, 0, 10 / 64.0f, 1),
          cell(475, 302, 10, 0, 0, 1, 10 / 64.0f, 0), cell(480, 302, 0, 0, 10 / 64.0f, 1, 44 / 64.0f, 0),
          cell(485, 302, 10, 0, 54 / 64.0f, 1, 10 / 64.0f, 0)}},
        {"no texture draws nothing", "{ position = { x = 480, y = 270, z = 5 } }",
         "{ size = { width = 64, height = 64 }, border = { left = 16, right = 16, top = 8, bottom = 8 } }", 128, 96,
         false, {}},
        {"without border every cell but the middle is empty", "{ position = { x = 480, y = 270, z = 5 } }",
         "{ size = { width = 64, height = 64 } }", 32, 32, true,
         {cell(464, 254, 0, 0, 0, 0, 0, 0), cell(480, 254, 32, 0, 0, 0, 1, 0), cell(496, 254, 0, 0, 1, 0, 0, 0),
          cell(464, 270, 0, 32, 0, 0, 0, 1), cell(480, 270, 32, 32, 0, 0, 1, 1), cell(496, 270, 0, 32, 1, 0, 0, 1),
          cell(464, 286, 0, 0, 0, 1, 0, 0), cell(480, 286, 32, 0, 0, 1, 1, 0), cell(496, 286, 0, 0, 1, 1, 0, 0)}},
    };
    // clang-format on
    for (const Case& c : cases) {
        GameObj* obj = Object(c.what, c.transform);
        auto* sliced = static_cast<SlicedSpriteRenderer*>(Add(obj, "SlicedSpriteRenderer", c.sliced));
        ASSERT_NE(sliced, nullptr) << c.what;
        StartAll(obj);
        // Until SetDrawSize is called, the draw width is the size from the table.
        EXPECT_EQ(sliced->GetDrawWidth(), 64.0f) << c.what; // the size, until changed
        sliced->SetDrawSize(c.drawWidth, c.drawHeight);
        if (c.textured)
            sliced->SetTextureId(sheetId);
        // Every case samples the whole texture, so border UVs are texel counts over 64.
        sliced->SetUVRect(0, 0, 1, 1);
        sliced->Draw();
        ExpectQueued(c.expect, sheet, c.what);
        // Drawing nine cells leaves the batch's word reading alpha blend.
        EXPECT_EQ(g_pSpriteBatch->GetRenderState(), uint32_t(eBlendMode_Alpha)) << c.what;
    }
}

// As the sliced sprite has them: its angle goes out as it is, and a flip moves only the offset
// and the UV origin, the cells keep their order and positive UV sizes.
TEST_F(SpriteRendererTest, SlicedSpriteAngleAndFlipsAsTheyStand)
{
    // Textured expectations below are compared against this texture.
    ITexture* sheet = Load("sheet");
    // The 30-degree rotation comes out as -kThirtyDegrees on every cell, the reverse of the plain
    // sprite's sign.
    GameObj* obj = Object("sliced", "{ position = { x = 480, y = 270, z = 5 }, rotation = 30 }");
    auto* sliced = static_cast<SlicedSpriteRenderer*>(
        Add(obj, "SlicedSpriteRenderer",
            "{ size = { width = 64, height = 64 }, offset = { x = 5, y = 0 }, flipH = true, pivot = 2,"
            " border = { left = 16, right = 16, top = 16, bottom = 16 } }"));
    StartAll(obj);
    // A 32 x 32 draw size equals the two 16 borders, so the middle row and column are 0 on screen.
    sliced->SetDrawSize(32, 32);
    sliced->SetTextureId(HashName("sheet"));
    // With flipH, the U origin moves from 0 to u0 + du = 0.5. The cells then step right from it by
    // 16/64, 32/64 and 16/64, which gives 0.5, 0.75 and 1.25.
    sliced->SetUVRect(0, 0, 0.5f, 1);
    sliced->Draw();
    std::vector<SpriteCall> expect;
    // Pivot flag 2 shifts by half the draw width: -5 + 16.
    const float xs[3] = {472, 480, 488}, ys[3] = {262, 270, 278};
    const float ws[3] = {16, 0, 16}, hs[3] = {16, 0, 16};
    const float us[3] = {0.5f, 0.75f, 1.25f}, dus[3] = {0.25f, 0.5f, 0.25f};
    const float vs[3] = {0, 0.25f, 0.75f}, dvs[3] = {0.25f, 0.5f, 0.25f};
    // Cells are expected row by row, left to right, matching the order in which they were queued.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            expect.push_back({.depth = 5,
                              .textured = true,
                              .x = xs[col],
                              .y = ys[row],
                              .width = ws[col],
                              .height = hs[row],
                              .centerX = 11,
                              .angle = -kThirtyDegrees,
                              .u0 = us[col],
                              .v0 = vs[row],
                              .du = dus[col],
                              .dv = dvs[row]});
    ExpectQueued(expect, sheet, "sliced, turned and flipped");
}

// The bar queues its undercoat just behind its fill and squeezes the fill toward the left.
TEST_F(SpriteRendererTest, SlideBarDrawsUndercoatAndLeftAlignedFill)
{
    // ratio is passed to SetFillRatio before the draw.
    struct Case {
        const char* what;
        const char* bar;
        float ratio;
        std::vector<SpriteCall> expect;
    };
    // Parent at (300, 200); the bar's own place (10, 20, 3) is added: screen (310, 320).
    const float under = 3.0f - 9.999999974752427e-7f;
    // clang-format off
    const std::vector<Case> cases = {
        {"quarter full", "{ size = { width = 100, height = 10 }, color = { r = 255, g = 0, b = 0, a = 255 },"
                         " undercoatCol = { r = 0, g = 0, b = 255, a = 128 } }",
         0.25f,
         {{.depth = under, .x = 310, .y = 320, .width = 100, .height = 10, .r = 0, .g = 0, .b = 1, .a = 128 / 255.0f},
          {.depth = 3, .x = 310, .y = 320, .width = 25, .height = 10, .centerX = -37.5f, .r = 1, .g = 0, .b = 0}}},
        {"ratio 0 draws only the undercoat", "{ size = { width = 100, height = 10 } }", 0.0f,
         {{.depth = under, .x = 310, .y = 320, .width = 100, .height = 10}}},
        {"an invisible undercoat is skipped",
         "{ size = { width = 100, height = 10 }, undercoatCol = { r = 0, g = 0, b = 0, a = 0 } }", 1.0f,
         {{.depth = 3, .x = 310, .y = 320, .width = 100, .height = 10}}},
        {"brightness and alpha factor do not apply",
         "{ size = { width = 100, height = 10 }, brightness = 0.5, undercoatCol = { r = 0, g = 0, b = 0, a = 0 } }",
         1.0f, {{.depth = 3, .x = 310, .y = 320, .width = 100, .height = 10}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The bar is placed against its parent, so every case builds a parent as well.
        GameObj* parent = Object("gauge", "{ position = { x = 300, y = 200 } }");
        // Parent (300, 200) plus local (10, 20) gives world (310, 220), which maps to screen y =
        // 540 - 220 = 320.
        GameObj* obj = Object("bar", "{ position = { x = 10, y = 20, z = 3 } }", parent);
        auto* bar = static_cast<SlideBarRenderer*>(Add(obj, "SlideBarRenderer", c.bar));
        ASSERT_NE(bar, nullptr) << c.what;
        StartAll(obj);
        // The expected colours show this factor having no effect on the bar.
        bar->SetAlphaFactor(0.5f);
        // With ratio 0.25, the fill is 25 wide. centerX = -(100 - 25) / 2 = -37.5 shifts it so its
        // left edge meets the undercoat's.
        bar->SetFillRatio(c.ratio);
        // The bar must neither change this word nor restore it to something else.
        g_pSpriteBatch->SetRenderState(0x12);
        bar->Draw();
        EXPECT_EQ(g_pSpriteBatch->GetRenderState(), 0x12u) << c.what;
        std::vector<SpriteCall> expect = c.expect;
        for (SpriteCall& call : expect)
            call.state = 0x12; // the bar leaves the word as it is
        // Untextured, so no texture is compared.
        ExpectQueued(expect, nullptr, c.what);
    }
}

// The bar uses the local place it had at start, added to the parent's current world position.
TEST_F(SpriteRendererTest, SlideBarKeepsItsStartPlaceAndFollowsItsParent)
{
    GameObj* parent = Object("gauge", "{ position = { x = 300, y = 200 } }");
    GameObj* obj = Object("bar", "{ position = { x = 10, y = 20, z = 3 } }", parent);
    auto* bar = static_cast<SlideBarRenderer*>(
        Add(obj, "SlideBarRenderer", "{ size = { width = 100, height = 10 }, undercoatCol = { a = 0 } }"));
    StartAll(obj);
    // This later move of the bar itself changes nothing it draws.
    obj->GetTransform()->SetLocalPosition(50, 50, 3);
    obj->GetTransform()->UpdateWorldMatrices();
    // Parent (400, 100) plus start place (10, 20) gives (410, 120), which maps to screen y = 420.
    parent->GetTransform()->SetLocalPosition(400, 100, 0);
    parent->GetTransform()->UpdateWorldMatrices();
    bar->Draw();
    ExpectQueued({{.depth = 3, .x = 410, .y = 420, .width = 100, .height = 10}}, nullptr, "moved");

    // A bar on a root object has no parent to be placed against: it draws nothing.
    GameObj* orphan = Object("orphan", "{ position = { x = 10, y = 20, z = 3 } }");
    // No size is given, so the width stays 0.
    auto* lone = static_cast<SlideBarRenderer*>(Add(orphan, "SlideBarRenderer", "{}"));
    StartAll(orphan);
    EXPECT_EQ(lone->GetWidth(), 0.0f);
    lone->Draw();
    ExpectQueued({}, nullptr, "no parent");
}

// The TextureAtlas component, started next to a sprite renderer, writes the image's texture, UVs,
// sizes and offsets into that sprite.
TEST_F(SpriteRendererTest, TextureAtlasFillsTheSprite)
{
    // uv holds u0, v0, du and dv. baseWidth and baseHeight are the image's original size, which
    // can differ from the drawn source size.
    struct Case {
        const char* what;
        const char* atlasTable;
        NameId texture;
        float uv[4];
        int width, height, baseWidth, baseHeight;
        float offsetX, offsetY;
    };
    // clang-format off
    const std::vector<Case> cases = {
        // The atlas entry: source 28 x 24 at (2, 4) inside 32 x 32; offset = source centre minus
        // original centre, y up.
        {"by name", "{ atlasName = 'left' }", HashName("sheet"), {0, 0, 28 / 64.0f, 24 / 64.0f}, 28, 24, 32, 32, 0, 0},
        {"by info with a rectangle",
         "{ atlasInfo = { texture = 'sheet', uvRect = { x = 16, y = 32, width = 8, height = 16 },"
         " offset = { x = 1, y = -2 } } }",
         HashName("sheet"), {0.25f, 0.5f, 0.125f, 0.25f}, 8, 16, 8, 16, 1, -2},
        {"by info, the whole texture", "{ atlasInfo = { texture = 'other' } }", HashName("other"), {0, 0, 1, 1}, 16,
         16, 0, 0, 0, 0},
        {"a name the atlas lacks keeps the defaults", "{ atlasName = 'missing' }", 0, {0, 0, 0, 0}, 0, 0, 0, 0, 0, 0},
        {"info naming a texture the table lacks leaves the image empty", "{ atlasInfo = { texture = 'missing' } }",
         HashName("missing"), {0, 0, 0, 0}, 0, 0, 0, 0, 0, 0},
    };
    // clang-format on
    const AtlasEntry* left = atlas.Find(HashName("left"));
    // The offsets of the by-name case are taken from this entry instead of being written into the
    // table.
    ASSERT_NE(left, nullptr);
    for (const Case& c : cases) {
        GameObj* obj = Object(c.what, "{}");
        auto* sprite = static_cast<SpriteRenderer*>(Add(obj, "SpriteRenderer", "{}"));
        // The atlas is added after the sprite renderer, and during StartAll it fills the sprite.
        auto* tex = static_cast<TextureAtlas*>(Add(obj, "TextureAtlas", c.atlasTable));
        ASSERT_NE(tex, nullptr) << c.what;
        StartAll(obj);
        EXPECT_EQ(sprite->GetTextureId(), c.texture) << c.what;
        float uv[4];
        // In the rectangle case, the 16, 32, 8 and 16 texel values over the 64-texel sheet give
        // 0.25, 0.5, 0.125 and 0.25.
        sprite->GetUVRect(uv);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(uv[k], c.uv[k]) << c.what << " uv " << k;
        EXPECT_EQ(sprite->GetWidth(), float(c.width)) << c.what;
        EXPECT_EQ(sprite->GetHeight(), float(c.height)) << c.what;
        EXPECT_EQ(sprite->GetBaseWidth(), float(c.baseWidth)) << c.what;
        EXPECT_EQ(sprite->GetBaseHeight(), float(c.baseHeight)) << c.what;
        // Only the by-name case, on the sheet texture and 28 wide, expects the atlas entry's
        // offsets.
        const float wantOffsetX = c.texture == HashName("sheet") && c.width == 28 ? left->offsetX : c.offsetX;
        const float wantOffsetY = c.texture == HashName("sheet") && c.width == 28 ? left->offsetY : c.offsetY;
        EXPECT_EQ(sprite->GetOffsetX(), wantOffsetX) << c.what;
        EXPECT_EQ(sprite->GetOffsetY(), wantOffsetY) << c.what;
    }
    // Without a sprite renderer the apply step finds nothing.
    GameObj* bare = Object("bare", "{}");
    auto* tex = static_cast<TextureAtlas*>(Add(bare, "TextureAtlas", "{ atlasName = 'right' }"));
    // With no sprite renderer on the object there is nothing to fill, and a null result is
    // returned.
    EXPECT_EQ(tex->SetAtlasEntry(HashName("left")), nullptr);
    // The atlas still reports a width of 28 even though it has no sprite to fill.
    EXPECT_EQ(tex->GetWidth(), 28);
}

// The atlas holds one use of the texture its current image lives on; the texture table counts
// those uses.
TEST_F(SpriteRendererTest, TextureAtlasHoldsAUseOfItsTexture)
{
    TextureEntry* sheet = Entry("sheet");
    TextureEntry* other = Entry("other");
    TextureEntry* resident = Entry("resident");
    ASSERT_TRUE(sheet && other && resident);
    // The resident texture's count need not start at zero, so only its change is checked.
    const uint32_t residentUses = resident->useCount;

    GameObj* obj = Object("atlas", "{}");
    Add(obj, "SpriteRenderer", "{}");
    auto* tex = static_cast<TextureAtlas*>(Add(obj, "TextureAtlas", "{ atlasName = 'left' }"));
    StartAll(obj);
    // The start of the atlas on 'left' takes one use of the sheet.
    EXPECT_EQ(sheet->useCount, 1u);

    // Switching to an image on another texture moves the use with it, so the new texture loads
    // and the old one may go.
    SpriteRenderer* sprite = tex->SetAtlasEntry(HashName("small"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetTextureId(), HashName("other"));
    EXPECT_EQ(sheet->useCount, 0u);
    EXPECT_EQ(other->useCount, 1u);
    // Update acts on the counts: it loads the texture that now has a use and unloads the one left
    // with none.
    textures.Update();
    EXPECT_NE(other->texture, nullptr);
    EXPECT_EQ(sheet->texture, nullptr);
    // An image on the same texture moves nothing.
    tex->SetAtlasEntry(HashName("small"));
    EXPECT_EQ(other->useCount, 1u);

    delete obj; // detaches
    // Removed from the fixture's roots so the fixture does not delete the object a second time.
    std::erase(roots, obj);
    EXPECT_EQ(other->useCount, 0u);
    EXPECT_EQ(sheet->useCount, 0u);

    // A resident texture's count is never touched; a detached atlas moves no count.
    GameObj* held = Object("held", "{}");
    auto* onResident =
        static_cast<TextureAtlas*>(Add(held, "TextureAtlas", "{ atlasInfo = { texture = 'resident' } }"));
    EXPECT_EQ(resident->useCount, residentUses);
    // Once detached, the atlas moves no use count, even when its entry changes.
    onResident->Detach();
    EXPECT_EQ(resident->useCount, residentUses);
    onResident->SetAtlasEntry(HashName("left"));
    EXPECT_EQ(sheet->useCount, 0u);
    EXPECT_EQ(resident->useCount, residentUses);
    // Reattached so that the fixture's own teardown detach is balanced.
    onResident->Attach(); // the fixture's delete detaches it once more
}
