/*
 * Draws through the global sprite batch on the fixture's 960 x 540 device and checks the pixels
 * read back. Each test queues sprites inside Frame, which clears, runs the lambda, renders the
 * batch and ends the scene. The test then inspects m_Pixels through LitBox, At or Pixel and
 * compares colours with NearRgb. Cases cover quad placement, depth order, blend modes, texture
 * source rectangles and addressing, the sprites per draw call and batch lifetime. They also cover
 * textures without an image, the screen fader, a fade colour read from quest Lua data, and a batch
 * whose shaders fail to load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "SpriteDeviceFixture.h"
#include "Support/TempDir.h"
#include "System/Archive/ArchiveSystem.h"
#include "System/Archive/FileSystemArchive.h"
#include "System/Common/StreamIO.h"
#include "System/Graphics/Color.h"
#include "System/Graphics/D3D9RenderSystem.h"
#include "System/Graphics/D3D9Texture.h"
#include "System/Graphics/ScreenFader.h"
#include "System/Graphics/SpriteBatch.h"
#include "World/QuestTable.h"

#include <lua.hpp>

namespace {

// These are opaque 0xAARRGGBB words, the same form ReadBackBuffer returns, so they compare
// directly through NearRgb.
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

// The colour of a pixel word 0xAARRGGBB, for the quads whose pixels the test reads back.
constexpr Color ColorOf(uint32_t argb)
{
    // Unpacks to red, green, blue and alpha in that order: 0x800000FF gives {0, 0, 255, 128}.
    return Color{uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)};
}

// An untextured rectangle: position, size, pivot, scale, angle.
void Rect(float x, float y, float w, float h, float cx, float cy, uint32_t color, float depth = 1.0f, float sx = 1.0f,
          float sy = 1.0f, float angle = 0.0f)
{
    // Fields that are not named keep their defaults, and no texture is set.
    g_pSpriteBatch->DrawRect({.x = x,
                              .y = y,
                              .width = w,
                              .height = h,
                              .centerX = cx,
                              .centerY = cy,
                              .scaleX = sx,
                              .scaleY = sy,
                              .angle = angle,
                              .color = ColorOf(color),
                              .depth = depth});
}

// The smallest box holding every pixel that is not the background.
struct Box {
    // The box starts empty with x0 > x1, so a frame with nothing lit returns 960, 540, -1, -1.
    int x0 = 960, y0 = 540, x1 = -1, y1 = -1;
};
Box LitBox(const std::vector<uint32_t>& pixels, uint32_t background)
{
    Box box;
    for (int y = 0; y < 540; ++y)
        for (int x = 0; x < 960; ++x)
            if (!NearRgb(pixels[size_t(y) * 960 + size_t(x)], background, 8)) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
    return box;
}

class SpriteDrawTest : public SpriteDeviceTest {};

TEST_F(SpriteDrawTest, PlacesSizesPivotsScalesAndTurnsQuads)
{
    const float quarter = 1.5707964f;
    // In these cases the left edge is x + (cx - w/2) x sx and the box is w x sx wide. With the
    // pivot at the centre the top-left lands on (200, 100); with the pivot at the origin it moves
    // to 200 - 50 = 150; scaling by 2 x 0.5 keeps that corner and grows the box to 200 x 25.
    // Unturned, the last case covers 500..599 x 200..219. A clockwise quarter turn about (500,
    // 200) sends its length down to row 299 and its 20-pixel height left to column 480.
    struct Case {
        const char* what;
        float x, y, w, h, cx, cy, sx, sy, angle;
        Box expected; // inclusive pixel bounds
    } cases[] = {
        {"pivot at the centre", 200, 100, 100, 50, 50, 25, 1, 1, 0, {200, 100, 299, 149}},
        {"pivot at the origin", 200, 100, 100, 50, 0, 0, 1, 1, 0, {150, 75, 249, 124}},
        {"scaled about the position", 200, 100, 100, 50, 50, 25, 2, 0.5f, 0, {200, 100, 399, 124}},
        {"negative pivot", 400, 300, 40, 20, -20, -10, 1, 1, 0, {360, 280, 399, 299}},
        {"a quarter turn is clockwise on screen", 500, 200, 100, 20, 50, 10, 1, 1, quarter, {480, 200, 499, 299}},
    };
    for (const Case& c : cases) {
        // Each case is a fresh frame on black, so the box holds only this quad.
        Frame(kBlack, [&] { Rect(c.x, c.y, c.w, c.h, c.cx, c.cy, kWhite, 1.0f, c.sx, c.sy, c.angle); });
        const Box box = LitBox(ReadBackBuffer(), kBlack);
        EXPECT_EQ(box.x0, c.expected.x0) << c.what;
        EXPECT_EQ(box.y0, c.expected.y0) << c.what;
        EXPECT_EQ(box.x1, c.expected.x1) << c.what;
        EXPECT_EQ(box.y1, c.expected.y1) << c.what;
        // The fill is checked as well as the bounds: the box centre must be white.
        EXPECT_TRUE(NearRgb(At((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2), kWhite)) << c.what;
    }
}

TEST_F(SpriteDrawTest, FartherDepthBandsDrawFirst)
{
    // A half-transparent near quad shows the far one through it only when the far one was drawn
    // first; queue order must not matter.
    for (bool nearFirst : {false, true}) {
        Frame(kBlack, [&] {
            if (nearFirst)
                Rect(100, 100, 50, 50, 25, 25, 0x8000FF00, 5.0f);
            Rect(100, 100, 50, 50, 25, 25, kRed, 90.0f);
            if (!nearFirst)
                Rect(100, 100, 50, 50, 25, 25, 0x8000FF00, 5.0f);
        });
        // Green at alpha 0x80 over red gives red 255 x (1 - 128/255) = 127 = 0x7F and green 255 x
        // 128/255 = 128 = 0x80, in both queue orders.
        EXPECT_TRUE(NearRgb(Pixel(125, 125), 0xFF7F8000, 4)) << nearFirst << " " << Hex(At(125, 125));
    }
    // Keys sort ascending, with the far ones first. The top 16 bits are 0xFFFF minus the depth
    // band, so depth 0.1 (band 0) keeps 0xFFFF and depth 100 gets a smaller value.
    EXPECT_LT(MakeSpriteBatchKey(100.0f, 1, 0), MakeSpriteBatchKey(0.1f, 1, 0));
    EXPECT_EQ(MakeSpriteBatchKey(0.1f, 1, 0) >> 48, 0xFFFFu);
    EXPECT_EQ(MakeSpriteBatchKey(100.0f, 1, 0) >> 48, 0xFFFFu - SpriteDepthBand(100.0f));
}

TEST_F(SpriteDrawTest, BlendModesAndColours)
{
    // In the "add weighs by alpha" case, 0xFF x 128/255 = 0x80 is added to the red 0x40, giving
    // 0xC0, which is within 3 of 0xBF; green and blue stay 0x40. Multiply scales each channel of
    // under by over's: 0x80 x 0xFF/255 = 0x80, 0xFF x 0x80/255 = 0x80, and 0x40 x 0 = 0.
    struct Case {
        const char* what;
        uint32_t mode;
        uint32_t under, over;
        uint32_t expected;
    } cases[] = {
        {"alpha", eBlendMode_Alpha, kRed, 0x800000FF, 0xFF7F0080},
        {"add", eBlendMode_Add, kRed, 0xFF00FF00, 0xFFFFFF00},
        {"add weighs by alpha", eBlendMode_Add, 0xFF404040, 0x80FF0000, 0xFFBF4040},
        {"multiply", eBlendMode_Multiply, 0xFF80FF40, 0xFFFF8000, 0xFF808000},
        {"opaque colour", eBlendMode_Alpha, kBlack, 0xFF336699, 0xFF336699},
    };
    for (const Case& c : cases) {
        Frame(kBlack, [&] {
            g_pSpriteBatch->SetRenderState(eBlendMode_Alpha);
            // Under is farther (depth 50) than over (depth 10), so it is drawn first. Each quad
            // takes the render state set just before it is queued, so only over's mode varies
            // between cases.
            Rect(300, 200, 60, 60, 30, 30, c.under, 50.0f);
            g_pSpriteBatch->SetRenderState(c.mode);
            Rect(300, 200, 60, 60, 30, 30, c.over, 10.0f);
            g_pSpriteBatch->SetRenderState(eBlendMode_Alpha);
        });
        // This samples the centre of the 60 x 60 quad, which covers 300..359 x 200..259.
        EXPECT_TRUE(NearRgb(Pixel(330, 230), c.expected, 3)) << c.what << ": " << Hex(At(330, 230));
    }
}

TEST_F(SpriteDrawTest, TexturesTakeTheirSourceRectangleAndColour)
{
    // Four 2 x 2 quadrants: red, green / blue, white.
    std::vector<uint32_t> texels(16);
    // The texel index is y x 4 + x, top row first, the same order TgaFile writes.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texels[size_t(y * 4 + x)] = y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kWhite);
    ITexture* texture = MakeTexture(4, 4, texels, HashName("quadrants"));
    ASSERT_EQ(texture->GetWidth(), 4u);
    // srcX and srcY pick a 2 x 2 quadrant in texels, and the sprite colour multiplies the texel.
    // Grey 0x80 on green gives green 0x80 x 0xFF/255 = 0x80 and zero red and blue.
    struct Case {
        float sx, sy;
        uint32_t color;
        uint32_t expected;
    } cases[] = {
        {0, 0, kWhite, kRed},           {2, 0, kWhite, kGreen},         {0, 2, kWhite, kBlue},
        {2, 2, kWhite, kWhite},         {2, 2, 0xFF00FF80, 0xFF00FF80}, // white texels take the sprite's colour
        {2, 0, 0xFF808080, 0xFF008000},
    };
    for (const Case& c : cases) {
        Frame(kBlack, [&] {
            g_pSpriteBatch->DrawRect({.texture = texture,
                                      .x = 100,
                                      .y = 100,
                                      .width = 64,
                                      .height = 64,
                                      .centerX = 32,
                                      .centerY = 32,
                                      .srcX = c.sx,
                                      .srcY = c.sy,
                                      .srcWidth = 2,
                                      .srcHeight = 2,
                                      .color = ColorOf(c.color),
                                      .depth = 1.0f});
        });
        ReadBackBuffer();
        // The quad covers 100..163 on both axes. These points lie at its top-left, inside it and
        // at its centre, so the whole quad must show one quadrant.
        for (auto [x, y] : {std::pair{100, 100}, std::pair{116, 120}, std::pair{132, 132}})
            EXPECT_TRUE(NearRgb(At(x, y), c.expected, 3))
                << c.sx << "," << c.sy << " at " << x << "," << y << ": " << Hex(At(x, y));
    }
    // A rectangle of the whole texture shows each texel over a quarter of the quad, edge to edge.
    Frame(kBlack, [&] {
        g_pSpriteBatch->DrawRect({.texture = texture,
                                  .x = 200,
                                  .y = 200,
                                  .width = 64,
                                  .height = 64,
                                  .centerX = 32,
                                  .centerY = 32,
                                  .srcWidth = 4,
                                  .srcHeight = 4,
                                  .color = ColorOf(kWhite),
                                  .depth = 1.0f});
    });
    ReadBackBuffer();
    // The quad covers 200..263, so 64 / 4 = 16 pixels per texel. The corner pixels must show the
    // corner texels without blending into their neighbours.
    EXPECT_TRUE(NearRgb(At(200, 200), kRed));
    EXPECT_TRUE(NearRgb(At(263, 200), kGreen));
    EXPECT_TRUE(NearRgb(At(200, 263), kBlue));
    EXPECT_TRUE(NearRgb(At(263, 263), kWhite));
    delete texture;
}

TEST_F(SpriteDrawTest, WrapAndClampAddressing)
{
    // Left texel red, right texel blue; the sprite shows the texture twice over (u 0..2).
    ITexture* texture = MakeTexture(2, 1, {kRed, kBlue}, HashName("stripes"));
    // The state word ORs the blend mode with addressing flags. Only WrapU changes the middle
    // pixel; with WrapV alone the result matches the clamped case.
    struct Case {
        uint32_t state;
        uint32_t atMiddle; // u = 1.25 at x = 200: wraps to the red texel's centre, clamps to blue
    } cases[] = {
        {eBlendMode_Alpha, kBlue},
        {eBlendMode_Alpha | kRenderStateWrapU, kRed},
        {eBlendMode_Alpha | kRenderStateWrapU | kRenderStateWrapV, kRed}, // the first batch of a frame wraps too
        {eBlendMode_Alpha | kRenderStateWrapV, kBlue},
    };
    for (const Case& c : cases) {
        Frame(kBlack, [&] {
            g_pSpriteBatch->SetRenderState(c.state);
            g_pSpriteBatch->DrawSprite({.depth = 1.0f,
                                        .texture = texture,
                                        .x = 100,
                                        .y = 100,
                                        .width = 200,
                                        .height = 20,
                                        .centerX = 100,
                                        .centerY = 10,
                                        .du = 2});
            // The state goes back to plain alpha after the sprite is queued.
            g_pSpriteBatch->SetRenderState(eBlendMode_Alpha);
        });
        EXPECT_TRUE(NearRgb(Pixel(200, 110), c.atMiddle, 8)) << std::hex << c.state << ": " << Hex(At(200, 110));
        // The left edge is red under every state, wrapped or clamped.
        EXPECT_TRUE(NearRgb(At(100, 110), kRed, 8)) << std::hex << c.state;
    }
    delete texture;
}

TEST_F(SpriteDrawTest, FortyTwoSpritesPerDrawCall)
{
    // Quads at one depth share a batch and go 42 to a draw call, so 43 or 84 sprites take two
    // calls and 85 take three. Two depths make two batches, which are not merged, so 43 x 2 takes
    // 2 + 2 = 4 calls.
    struct Case {
        int sprites;
        int batches;
        uint32_t drawCalls;
    } cases[] = {{1, 1, 1}, {42, 1, 1}, {43, 1, 2}, {84, 1, 2}, {85, 1, 3}, {43, 2, 4}};
    for (const Case& c : cases) {
        Frame(kBlack, [&] {
            // Sprites go 40 to a row, 20 pixels apart. Each batch sits 200 pixels below the one
            // before it and one unit farther away.
            for (int b = 0; b < c.batches; ++b)
                for (int i = 0; i < c.sprites; ++i)
                    Rect(float(10 + (i % 40) * 20), float(10 + (i / 40) * 20 + b * 200), 10, 10, 5, 5, kWhite,
                         1.0f + float(b));
        });
        EXPECT_EQ(g_pSpriteBatch->GetLastDrawCalls(), c.drawCalls) << c.sprites << " x " << c.batches;
        // The last sprite of the last batch made it to the screen.
        const int i = c.sprites - 1;
        // With 85 sprites the last one, i = 84, sits in column 84 % 40 = 4 and row 84 / 40 = 2,
        // which puts it at (90, 50).
        EXPECT_TRUE(NearRgb(Pixel(10 + (i % 40) * 20, 10 + (i / 40) * 20 + (c.batches - 1) * 200), kWhite))
            << c.sprites;
    }
}

TEST_F(SpriteDrawTest, BatchesLiveWhileUsedAndTakeTheFrameTexture)
{
    Frame(kBlack, [&] {
        Rect(10, 10, 4, 4, 2, 2, kWhite, 1.0f);
        Rect(10, 10, 4, 4, 2, 2, kWhite, 2.0f);
    });
    // Two depths give two batches. The next frames show that a batch not used in a frame is gone
    // after it.
    EXPECT_EQ(g_pSpriteBatch->GetBatchCount(), 2u);
    Frame(kBlack, [&] { Rect(10, 10, 4, 4, 2, 2, kWhite, 1.0f); });
    EXPECT_EQ(g_pSpriteBatch->GetBatchCount(), 1u);
    Frame(kBlack, [] {});
    EXPECT_EQ(g_pSpriteBatch->GetBatchCount(), 0u);

    // Two texture objects of one image share a key. The batch made for the first must not draw
    // with it once it is gone.
    const NameId key = HashName("assets.v1/2d/sprites/shared");
    // Both textures carry the same name id, so they map to the same batch key.
    ITexture* first = MakeTexture(1, 1, {kRed}, key);
    Frame(kBlack, [&] {
        g_pSpriteBatch->DrawRect({.texture = first,
                                  .x = 50,
                                  .y = 50,
                                  .width = 20,
                                  .height = 20,
                                  .centerX = 10,
                                  .centerY = 10,
                                  .srcWidth = 1,
                                  .srcHeight = 1,
                                  .color = ColorOf(kWhite),
                                  .depth = 1.0f});
    });
    EXPECT_TRUE(NearRgb(Pixel(50, 50), kRed));
    delete first;
    ITexture* second = MakeTexture(1, 1, {kGreen}, key);
    Frame(kBlack, [&] {
        g_pSpriteBatch->DrawRect({.texture = second,
                                  .x = 50,
                                  .y = 50,
                                  .width = 20,
                                  .height = 20,
                                  .centerX = 10,
                                  .centerY = 10,
                                  .srcWidth = 1,
                                  .srcHeight = 1,
                                  .color = ColorOf(kWhite),
                                  .depth = 1.0f});
    });
    // Green shows that the batch for this key draws with the texture queued this frame, not with
    // the deleted one.
    EXPECT_TRUE(NearRgb(Pixel(50, 50), kGreen));
    delete second;
}

TEST_F(SpriteDrawTest, ATextureThatFailedToDecodeDrawsUntextured)
{
    const std::string garbage = "not an image at all";
    void* copy = std::malloc(garbage.size());
    std::memcpy(copy, garbage.data(), garbage.size());
    auto* stream = new MemoryStreamIO;
    stream->Init(copy, uint32_t(garbage.size()), true, true);
    // The stream is built as in MakeTexture but without a name id, over bytes that are not an
    // image.
    ITexture* broken = renderSystem->CreateTexture();
    broken->LoadFromMemory(stream, 0, 0, 0, 2);
    ITexture* empty = renderSystem->CreateTexture(); // never given an image: no size at all
    ASSERT_EQ(empty->GetWidth(), 0u);
    // Each sprite is 20 x 20 and centred at its sample point, x + 10. The DrawRect calls pass
    // source rectangles even though there are no texels to take them from.
    Frame(kBlack, [&] {
        g_pSpriteBatch->DrawRect({.texture = broken,
                                  .x = 300,
                                  .y = 300,
                                  .width = 20,
                                  .height = 20,
                                  .centerX = 10,
                                  .centerY = 10,
                                  .srcX = 4,
                                  .srcY = 4,
                                  .srcWidth = 8,
                                  .srcHeight = 8,
                                  .color = ColorOf(0xFF00FFFF),
                                  .depth = 1.0f});
        g_pSpriteBatch->DrawSprite({.depth = 1.0f,
                                    .texture = broken,
                                    .x = 400,
                                    .y = 300,
                                    .width = 20,
                                    .height = 20,
                                    .centerX = 10,
                                    .centerY = 10,
                                    .color = {255, 0, 0, 255}});
        g_pSpriteBatch->DrawRect({.texture = empty,
                                  .x = 500,
                                  .y = 300,
                                  .width = 20,
                                  .height = 20,
                                  .centerX = 10,
                                  .centerY = 10,
                                  .srcX = 4,
                                  .srcY = 4,
                                  .srcWidth = 8,
                                  .srcHeight = 8,
                                  .color = ColorOf(0xFFFFFF00),
                                  .depth = 1.0f});
        g_pSpriteBatch->DrawSprite({.depth = 1.0f,
                                    .texture = empty,
                                    .x = 600,
                                    .y = 300,
                                    .width = 20,
                                    .height = 20,
                                    .centerX = 10,
                                    .centerY = 10,
                                    .color = {0, 0, 255, 255}});
    });
    // Each sprite fills with its own colour, as an untextured one would, whether its texture
    // failed to decode or never had an image.
    EXPECT_TRUE(NearRgb(Pixel(310, 310), 0xFF00FFFF));
    EXPECT_TRUE(NearRgb(At(410, 310), kRed));
    EXPECT_TRUE(NearRgb(At(510, 310), 0xFFFFFF00));
    EXPECT_TRUE(NearRgb(At(610, 310), kBlue));
    delete broken;
    delete empty;
}

TEST_F(SpriteDrawTest, FadesOutHoldsAndFadesIn)
{
    ScreenFader fader;
    const ScopedGlobal installFader(g_pScreenFader, &fader);
    // Every fade here lasts 1.0. Alpha is 255 x progress with the fraction dropped: 0.5 gives
    // 127.5, kept as 127, and blue at 127 over white leaves red and green at 255 - 127 = 128 =
    // 0x80. Fading in 0.25 gives 191. On the smooth curve, 0.15625 x 255 = 39.8 is kept as 39, and
    // 255 - 39 = 0xD8.
    struct Step {
        uint16_t startMode; // 0: keep going
        uint16_t curve;
        float dt;
        uint16_t mode;
        uint32_t alpha;
        uint32_t pixel;     // fade colour blue over a white screen
        uint32_t drawCalls; // a fade that changes no pixel costs no draw
    } steps[] = {
        {eScreenFade_FadeOut, 0, 0.5f, eScreenFade_FadeOut, 127, 0xFF8080FF, 1},
        {0, 0, 0.6f, eScreenFade_Held, 255, kBlue, 1},
        {0, 0, 5.0f, eScreenFade_Held, 255, kBlue, 1},
        {eScreenFade_FadeIn, 0, 0.25f, eScreenFade_FadeIn, 191, 0xFF4040FF, 1},
        {eScreenFade_FadeIn, 0, 1.0f, eScreenFade_FadeIn, 0, kWhite, 0}, // at its very end
        {0, 0, 0.8f, eScreenFade_Idle, 0, kWhite, 0},
        {eScreenFade_FadeOut, kFadeCurve_Smooth, 0.25f, eScreenFade_FadeOut, 39, 0xFFD8D8FF, 1}, // 0.15625 of the way
        {eScreenFade_FadeOut, 0, 0.0f, eScreenFade_FadeOut, 0, kWhite, 0},
        {0, 0, 0.5f, eScreenFade_FadeOut, 127, 0xFF8080FF, 1}, // rising from nothing, it shows again
    };
    for (const Step& s : steps) {
        // A startMode of 0 continues the running fade. Any other value restarts it in blue, which
        // resets its progress: the fade-out started with dt 0 is back at alpha 0.
        if (s.startMode)
            g_pScreenFader->Start(s.startMode, s.curve, ColorOf(kBlue), 1.0f);
        g_pScreenFader->Update(s.dt);
        EXPECT_EQ(g_pScreenFader->m_nMode, s.mode) << s.dt;
        EXPECT_EQ(g_pScreenFader->m_color.a, s.alpha) << s.dt;
        Frame(kWhite, [] { g_pScreenFader->Draw(); });
        // Alpha 0 costs no draw call, even while the mode is still FadeIn.
        EXPECT_EQ(g_pSpriteBatch->GetLastDrawCalls(), s.drawCalls) << s.dt;
        ReadBackBuffer();
        // Both corners and the centre are checked, so the fade must cover the whole screen.
        for (auto [x, y] : {std::pair{0, 0}, std::pair{480, 270}, std::pair{959, 539}})
            EXPECT_TRUE(NearRgb(At(x, y), s.pixel, 3)) << s.dt << " at " << x << "," << y << ": " << Hex(At(x, y));
    }
}

TEST_F(SpriteDrawTest, BossFadeColourFromQuestDataDrawsAsWritten)
{
    ScreenFader fader;
    const ScopedGlobal installFader(g_pScreenFader, &fader);
    struct Case {
        const char* fadeColor;
        uint32_t pixel; // held fade over a white screen
    } cases[] = {
        {"{ r = 0, g = 0, b = 0, a = 255 }", kBlack},
        {"{ r = 255, g = 0, b = 0, a = 255 }", kRed},
        {"{ r = 0, g = 255, b = 0, a = 0 }", kGreen}, // the fader drives the alpha
        {"{ r = 0, g = 0, b = 255, a = 255 }", kBlue},
    };
    for (const Case& c : cases) {
        lua_State* L = luaL_newstate();
        // The chunk returns { boss = { fadeColor = ... } }, and LoadEnemyList reads it into
        // m_BossFadeColor.
        const std::string chunk = std::string("return { boss = { fadeColor = ") + c.fadeColor + " } }";
        ASSERT_EQ(luaL_dostring(L, chunk.c_str()), 0);
        QuestEnemyList list;
        QuestTable::LoadEnemyList(L, list);
        lua_close(L);
        // A duration of 0 followed by Update(0) ends a fade-out at once and holds it at alpha 255.
        // The pixel is therefore the colour's RGB laid fully over white, whatever alpha the table
        // wrote.
        g_pScreenFader->Start(eScreenFade_FadeOut, 0, list.m_BossFadeColor, 0.0f);
        g_pScreenFader->Update(0.0f);
        Frame(kWhite, [] { g_pScreenFader->Draw(); });
        ReadBackBuffer();
        EXPECT_TRUE(NearRgb(At(480, 270), c.pixel, 3)) << c.fadeColor << ": " << Hex(At(480, 270));
    }
}

TEST(SpriteDrawScreenFaderTest, ZeroDurationsEndTheFadeAtOnce)
{
    // A duration of 0 or below ends the fade in the first update: a fade-out goes to Held at 255
    // and a fade-in to Idle at 0. With time left and dt 0, a fade-out starts from 0 and a fade-in
    // from 255, while Held and Idle keep the colour's own alpha of 0x12.
    struct Case {
        uint16_t mode;
        float duration, dt;
        uint16_t endMode;
        uint32_t alpha;
    } cases[] = {
        {eScreenFade_FadeOut, 0.0f, 0.0f, eScreenFade_Held, 255},
        {eScreenFade_FadeIn, 0.0f, 0.0f, eScreenFade_Idle, 0},
        {eScreenFade_FadeOut, -1.0f, 0.0f, eScreenFade_Held, 255},
        {eScreenFade_FadeOut, 1.0f, 0.0f, eScreenFade_FadeOut, 0},
        {eScreenFade_FadeIn, 1.0f, 0.0f, eScreenFade_FadeIn, 255},
        {eScreenFade_Held, 1.0f, 0.5f, eScreenFade_Held, 0x12},
        {eScreenFade_Idle, 1.0f, 0.5f, eScreenFade_Idle, 0x12},
    };
    for (const Case& c : cases) {
        ScreenFader fader;
        fader.Start(c.mode, kFadeCurve_Smooth, ColorOf(0x12345678), c.duration);
        fader.Update(c.dt);
        EXPECT_EQ(fader.m_nMode, c.endMode) << c.mode << " " << c.duration;
        EXPECT_EQ(fader.m_color.a, c.alpha) << c.mode << " " << c.duration;
        // Red, green and blue stay exactly as given: 0x12345678 unpacks to a 0x12, r 0x34, g 0x56,
        // b 0x78.
        EXPECT_EQ(fader.m_color, (Color{0x34, 0x56, 0x78, uint8_t(c.alpha)}));
    }
}

} // namespace

namespace {

class SpriteDrawShaderTest : public SpriteDrawTest {};

TEST_F(SpriteDrawShaderTest, WithoutItsShadersTheBatchDrawsNothing)
{
    struct Case {
        const char* what;
        const char* vertexShader; // null: no such file
    } cases[] = {
        {"missing vertex shader", nullptr},
        {"vertex shader that does not assemble", "vs_2_0\nbogus r0, v0\n"},
    };
    for (const Case& c : cases) {
        // Each case builds its own folder holding a working pixel shader and either no vertex
        // shader or one that does not assemble.
        TempDir other;
        ::mkdir(other.File("assets.v1").c_str(), 0755);
        ::mkdir(other.File("assets.v1/shaders").c_str(), 0755);
        if (c.vertexShader)
            other.WriteFile("assets.v1/shaders/instancing_vs.vsh", c.vertexShader);
        other.WriteFile("assets.v1/shaders/instancing_ps.psh",
                        "ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nmov oC0, r0\n");
        // g_pArchiveSystem is deleted before GetInstance is asked to root the archive system at
        // the temporary folder, with only that folder's shader directory mounted.
        delete g_pArchiveSystem;
        ArchiveSystem::GetInstance()->SetRoot(other.Path());
        ArchiveSystem::GetInstance()->Mount(new FileSystemArchive("assets.v1/shaders"));

        // This is a separate batch, so the fixture's global batch keeps its working shaders and
        // still renders in EndFrame.
        SpriteBatch broken;
        EXPECT_FALSE(broken.Initialize()) << c.what;
        BeginFrame(kBlack);
        broken.DrawRect({.x = 100,
                         .y = 100,
                         .width = 50,
                         .height = 50,
                         .centerX = 25,
                         .centerY = 25,
                         .color = ColorOf(kWhite),
                         .depth = 1.0f});
        // Rendering a batch that failed to initialise issues no draw call and leaves the pixels
        // black.
        broken.Render();
        EndFrame();
        EXPECT_EQ(broken.GetLastDrawCalls(), 0u) << c.what;
        EXPECT_EQ(broken.GetBatchCount(), 1u) << c.what; // emptied, kept for the next frame
        EXPECT_TRUE(NearRgb(Pixel(125, 125), kBlack)) << c.what;
    }
}

} // namespace
