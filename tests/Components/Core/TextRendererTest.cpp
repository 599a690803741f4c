/*
 * Tests the text and movie renderers against a tiny bitmap font and a short solid-colour movie
 * that the fixture writes into the game files before each test. SetUp makes a font set, binds it
 * to g_pFontSet and loads the font, whose depth the draw test checks is left unchanged. Each test
 * builds objects through Object, Add and StartAll, then reads the laid-out runs, queued sprites,
 * cull result or movie player state. Draw results are checked by draining the sprite batch and
 * comparing it with sprites queued by calling the font directly. TearDown deletes the created
 * roots before it frees the font set and runs the base teardown.
 */
#include <cmath>
#include <memory>

#include "Components/Core/FontRenderer.h"
#include "Components/Core/MovieRenderer.h"
#include "FontFileBuilder.h"
#include "MovieTestUtil.h"
#include "RendererFixture.h"
#include "System/Graphics/FontSet.h"
#include "System/Movie/MoviePlayer.h"
#include "World/IMessage.h"

namespace {

// Thirty degrees in radians (pi / 6); the draw test passes it negated as the expected angle for
// "rotation = 30".
constexpr float kThirtyDegrees = 0.52359878f;

// Appends every part: GCC 12 at -O3 misreads a literal plus a temporary string as an
// overlapping copy.
template <class... Parts>
std::string Cat(const Parts&... parts)
{
    std::string out;
    ((out += parts), ...);
    return out;
}

// 'A' 10, 'B' 12 and 'C' 7 pixels wide; lines 20 pixels apart.
constexpr float kLineHeight = 20.0f;

// One expected run: its text, its offset from the object's screen position and its colour packed
// as ARGB.
struct ExpectedRun {
    std::string text;
    float x, y;
    uint32_t argb;
};

uint32_t Argb(const TextLine& line)
{
    const Color& c = line.color;
    // Packs the run's colour as 0xAARRGGBB so it can be compared with the hex constants; for
    // example a 128, r 17, g 34, b 51 gives 0x80112233.
    return uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

} // namespace

class TextRendererTest : public RendererTest {
protected:
    void WriteGameFiles() override
    {
        RendererTest::WriteGameFiles();
        // The common line height is kLineHeight, and the advances of 'A', 'B' and 'C' are the 10,
        // 12 and 7 pixels the layout cases add up.
        Write("assets.v1/2d/fonts/tiny.fnt", FontFileBuilder()
                                                 .Magic()
                                                 .Info(16)
                                                 .Common(uint16_t(kLineHeight), 1)
                                                 .Pages({"tiny_0.tga"})
                                                 .Chars({{'A', 0, 0, 8, 10, 1, 2, 10, 0},
                                                         {'B', 8, 0, 10, 10, 0, 2, 12, 0},
                                                         {'C', 18, 0, 6, 10, 0, 2, 7, 0}})
                                                 .Bytes());
        // The one page that Pages names, 32 x 16 pixels, every pixel 0xFFFFFFFF.
        Write("assets.v1/2d/fonts/tiny_0.tga", TgaFile(32, 16, std::vector<uint32_t>(32 * 16, 0xFFFFFFFFu)));
        // A 32 x 32 movie of four frames built from two solid colours; the playback test needs
        // those four frames to end well inside its stepping loop.
        Write("assets.v1/2d/movies/steps.ogv", Bytes(SolidMovie(Spec(32, 32, 4), {{220, 30, 30}, {30, 200, 60}})));
    }
    void SetUp() override
    {
        RendererTest::SetUp();
        // If the base SetUp failed, the fixture stops before it creates a font set.
        if (HasFatalFailure())
            return;
        m_pFontSet = std::make_unique<FontSet>();
        // Binds g_pFontSet to the fixture's font set; CreateFont on the next line is reached
        // through that global.
        m_FontSetScope.Set(m_pFontSet.get());
        font = g_pFontSet->CreateFont(HashName("assets.v1/2d/fonts/tiny"), "assets.v1/2d/fonts/");
        ASSERT_NE(font, nullptr);
        // The draw test expects the font to be back at kFontDepth after each Draw.
        font->SetDepth(kFontDepth);
    }
    void TearDown() override
    {
        // Roots first: a movie renderer holds textures of the device.
        for (GameObj* root : roots)
            delete root;
        roots.clear();
        // The font set is freed only after the objects whose renderers used its font are gone, and
        // before the base teardown.
        m_pFontSet.reset();
        RendererTest::TearDown();
    }
    // Turns a byte vector into the std::string that Write takes.
    static std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
    static MovieSpec Spec(int width, int height, int frames)
    {
        MovieSpec spec;
        spec.width = width;
        spec.height = height;
        spec.frameCount = frames;
        spec.quality = 63;
        return spec;
    }
    // Builds an object, adds a FontRenderer from the given table and starts it. EXPECT rather than
    // ASSERT is used because ASSERT cannot return from a function that returns a value, so callers
    // must check for null themselves.
    FontRenderer* Text(const std::string& transform, const std::string& table)
    {
        GameObj* obj = Object("text", transform);
        auto* text = static_cast<FontRenderer*>(Add(obj, "FontRenderer", table));
        EXPECT_NE(text, nullptr);
        StartAll(obj);
        return text;
    }

    BitmapFont* font = nullptr;
    std::unique_ptr<FontSet> m_pFontSet;
    // Declared after m_pFontSet, so it is destroyed before the font set it points at.
    ScopedGlobal<FontSet*> m_FontSetScope{g_pFontSet};
};

// Runs hold their offsets from the object's screen position and their colour; the returned
// size is the widest line's whole laid-out width and the line pitch times the line count,
// times the world scale.
TEST_F(TextRendererTest, SetTextLaysOutColouredRuns)
{
    struct Case {
        const char* what;
        const char* transform;
        const char* table;
        const char* text;
        std::vector<ExpectedRun> runs;
        float width, height;
    };
    constexpr uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;
    // The renderer's own colour r 17, g 34, b 51, a 128; tags that are not six characters long
    // restore it.
    constexpr uint32_t kOwn = 0x80112233u;
    // clang-format off
    const std::vector<Case> cases = {
        {"a colour tag splits the line", "{}", "{ encoding = true }", "A<FF0000>B",
         {{"A", 0, 0, kWhite}, {"B", 10, 0, kRed}}, 22, 20},
        {"without encoding the tag is text", "{}", "{}", "A<FF0000>B", {{"A<FF0000>B", 0, 0, kWhite}}, 22, 20},
        {"tags of other lengths restore the renderer's colour", "{}",
         "{ encoding = true, color = { r = 17, g = 34, b = 51, a = 128 } }", "<F00>A<FF0000>B<12>C",
         {{"A", 0, 0, kOwn}, {"B", 10, 0, kRed}, {"C", 22, 0, kOwn}}, 29, 20},
        {"the colour carries to the next line", "{}", "{ encoding = true }", "<FF0000>A\nB",
         {{"A", 0, 0, kRed}, {"B", 0, kLineHeight, kRed}}, 12, 40},
        {"centred lines move left by half their own width", "{}", "{ alignment = 1 }", "AB\nC",
         {{"AB", -11, 0, kWhite}, {"C", -3.5f, kLineHeight, kWhite}}, 22, 40},
        {"right alignment moves every run of the line by the whole line", "{}", "{ alignment = 2, encoding = true }",
         "AB<00FF00>C", {{"AB", -29, 0, kWhite}, {"C", -7, 0, kGreen}}, 29, 20},
        {"a final line feed adds no line", "{}", "{}", "A\n", {{"A", 0, 0, kWhite}}, 10, 20},
        {"a lone line feed is one empty line", "{}", "{ lineSpacing = 4 }", "\n", {{"", 0, 0, kWhite}}, 0, 24},
        {"an empty line in the middle is a run of its own", "{}", "{}", "A\n\nB",
         {{"A", 0, 0, kWhite}, {"", 0, 20, kWhite}, {"B", 0, 40, kWhite}}, 12, 60},
        {"letter and line spacing", "{}", "{ letterSpacing = 2, lineSpacing = 5 }", "AB\nA",
         {{"AB", 0, 0, kWhite}, {"A", 0, 25, kWhite}}, 26, 50},
        {"world scale scales the size, not the runs", "{ scaling = { x = 2, y = 3 } }", "{}", "AB",
         {{"AB", 0, 0, kWhite}}, 44, 60},
        {"a six-character tag reads as a base-16 strtol: prefix, then up to the first non-digit", "{}",
         "{ encoding = true }", "<0x00ff>A<12zz34>B<00A0bF>C",
         {{"A", 0, 0, 0xFF0000FFu}, {"B", 10, 0, 0xFF000012u}, {"C", 22, 0, 0xFF00A0BFu}}, 29, 20},
        {"an unclosed tag stays text", "{}", "{ encoding = true }", "A<FF00",
         {{"A", 0, 0, kWhite}, {"<FF00", 10, 0, kWhite}}, 10, 20},
        {"a font index outside the set lays out nothing", "{}", "{ font = 1 }", "AB", {}, 0, 0},
        {"an empty text lays out nothing", "{}", "{}", "", {}, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Worked layout: "AB<00FF00>C" right-aligned is 10 + 12 + 7 = 29 wide, so "AB" starts at
        // -29 and "C" at -29 + 22 = -7. With letterSpacing 2, "AB" is 10 + 2 + 12 + 2 = 26 wide.
        // With lineSpacing 5, two lines give a height of 2 * 25 = 50.
        FontRenderer* text = Text(c.transform, c.table);
        ASSERT_NE(text, nullptr) << c.what;
        // Both sizes start at -1, so a case that lays out nothing must write 0 to them rather than
        // leave them as they were.
        float width = -1, height = -1;
        text->SetText(c.text, width, height);
        EXPECT_EQ(text->GetText(), c.text) << c.what;
        EXPECT_FLOAT_EQ(width, c.width) << c.what;
        EXPECT_FLOAT_EQ(height, c.height) << c.what;
        const std::vector<TextLine>& lines = text->GetLines();
        // ASSERT rather than EXPECT, so that the loop below never indexes past the shorter of the
        // two vectors.
        ASSERT_EQ(lines.size(), c.runs.size()) << c.what;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, c.runs[i].text) << c.what << " #" << i;
            EXPECT_FLOAT_EQ(lines[i].x, c.runs[i].x) << c.what << " #" << i;
            EXPECT_FLOAT_EQ(lines[i].y, c.runs[i].y) << c.what << " #" << i;
            // The actual colour is printed in hex to make a mismatch readable.
            EXPECT_EQ(Argb(lines[i]), c.runs[i].argb) << c.what << " #" << i << " " << Hex(Argb(lines[i]));
        }
    }
}

TEST_F(TextRendererTest, StartLaysOutTheLoadedText)
{
    // The table's text is laid out at Start: right-aligned "AB" is 22 wide and "C" is 7, giving x
    // offsets of -22 and -7.
    FontRenderer* text = Text("{}", "{ text = 'AB\\nC', alignment = 2 }");
    ASSERT_EQ(text->GetLines().size(), 2u);
    EXPECT_FLOAT_EQ(text->GetLines()[0].x, -22);
    EXPECT_FLOAT_EQ(text->GetLines()[1].x, -7);
    // A renderer without renderingCamera binds the fixture's camera.
    EXPECT_EQ(text->GetCamera(), camera);
}

// Each run is one DrawText call at the object's screen position plus its offset times the
// world scale, with the run's colour times brightness and alpha factor, each channel kept
// within a byte, at the object's depth and with its world angle as it is: the block angle,
// which for "rotation = 30" is -30 degrees (a sprite passes it negated).
TEST_F(TextRendererTest, DrawPassesEachRunToTheFont)
{
    struct Case {
        const char* what;
        float brightness, alphaFactor;
        Color first, second;
    };
    // Red, green and blue are scaled by brightness and alpha by alphaFactor, truncated and capped
    // at 255. Halved, 255 becomes 127, 128 becomes 64 and alpha 200 becomes 100. With factors 2
    // and 1.5, 128 * 2 = 256 is capped to 255, 64 becomes 128, and alpha 200 * 1.5 = 300 is capped
    // to 255.
    const Case cases[] = {
        {"as loaded", 1.0f, 1.0f, Color{255, 128, 64, 200}, Color{255, 0, 0, 255}},
        {"halved", 0.5f, 0.5f, Color{127, 64, 32, 100}, Color{127, 0, 0, 127}},
        {"factors above 1 stop at 255", 2.0f, 1.5f, Color{255, 255, 128, 255}, Color{255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        FontRenderer* text =
            Text("{ position = { x = 100, y = 200, z = 5 }, scaling = { x = 2, y = 2 }, rotation = 30 }",
                 "{ encoding = true, letterSpacing = 1, lineSpacing = 3,"
                 " color = { r = 255, g = 128, b = 64, a = 200 }, text = 'A<FF0000>B\\nC' }");
        text->SetBrightness(c.brightness);
        text->SetAlphaFactor(c.alphaFactor);
        text->Draw();
        // Draw sets the object's depth on the shared font and must put kFontDepth back afterwards.
        EXPECT_FLOAT_EQ(font->GetDepth(), kFontDepth) << c.what;
        // Takes the sprites the renderer queued, so that the reference calls below start from an
        // empty batch.
        const std::vector<QueuedSprite> got = Drain(*g_pSpriteBatch);

        // Screen (100, 340); "A" is 11 wide with the spacing, lines 23 apart.
        font->SetDepth(5.0f);
        // The reference calls use the object's depth, 5, and are drained from the same batch so
        // that both lists can be compared record by record.
        font->DrawText("A", 100, 340, c.first, 1, 3, 2, -kThirtyDegrees);
        font->DrawText("B", 100 + 11 * 2, 340, c.second, 1, 3, 2, -kThirtyDegrees);
        font->DrawText("C", 100, 340 + 23 * 2, c.second, 1, 3, 2, -kThirtyDegrees);
        // Puts the fixture's depth back, as the renderer's Draw is expected to do.
        font->SetDepth(kFontDepth);
        const std::vector<QueuedSprite> want = Drain(*g_pSpriteBatch);
        ASSERT_EQ(got.size(), want.size()) << c.what;
        ASSERT_EQ(got.size(), 3u) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            const float* a = &got[i].record.matrix[0][0];
            const float* b = &want[i].record.matrix[0][0];
            // Every float of each record's matrix is compared within 1e-4, so any difference in
            // position, colour or angle shows up.
            for (int k = 0; k < 24; ++k)
                EXPECT_NEAR(a[k], b[k], 1e-4f) << c.what << " #" << i << " float " << k;
        }
    }
}

TEST_F(TextRendererTest, NothingIsDrawnWithoutCameraOrFont)
{
    // A camera name that matches nothing leaves the renderer without a camera.
    FontRenderer* lost = Text("{}", "{ renderingCamera = 'Nowhere', text = 'AB' }");
    EXPECT_EQ(lost->GetCamera(), nullptr);
    lost->Draw();
    // Font index 200 lies outside the font set.
    FontRenderer* outside = Text("{}", "{ font = 200, text = 'AB' }");
    outside->Draw();
    // Neither the renderer without a camera nor the one with an out-of-range font queued a sprite.
    EXPECT_EQ(g_pSpriteBatch->GetQueuedSpriteCount(), 0u);

    // "MsgSetCamera" binds a camera by its tag.
    MsgSetCamera message(nullptr, int32_t(GameCameraTag()));
    // The camera is bound by its tag; the null first argument is the sender.
    lost->OnMessage(&message);
    EXPECT_EQ(lost->GetCamera(), camera);
    lost->Draw();
    // Only the rebound renderer draws now, and the test expects two queued sprites from its "AB".
    EXPECT_EQ(Drain(*g_pSpriteBatch).size(), 2u);
}

// The size counts as a half extent beyond the view's half: a 50 x 20 text stays in view
// until its position is 480 + 50 from the camera's x.
TEST_F(TextRendererTest, CullTestTakesTheSizeUnhalved)
{
    struct Case {
        float x, y;
        bool culled;
    };
    // With the camera centred at (480, 270), a width of 50 keeps the text in view for x from -50
    // to 1010, and a height of 20 for y from -20 to 560. Each case lies one unit inside or outside
    // those bounds.
    const Case cases[] = {{-49, 270, false}, {-51, 270, true}, {1009, 270, false}, {1011, 270, true},
                          {480, -19, false}, {480, -21, true}, {480, 559, false},  {480, 561, true}};
    for (const Case& c : cases) {
        FontRenderer* text =
            Text(Cat("{ position = { x = ", std::to_string(c.x), ", y = ", std::to_string(c.y), " } }"),
                 "{ size = { width = 50, height = 20 } }");
        EXPECT_EQ(text->IsCulled(), c.culled) << c.x << ", " << c.y;
    }
    // A renderer without a camera is always culled.
    EXPECT_TRUE(Text("{}", "{ renderingCamera = 'Nowhere' }")->IsCulled());
}

// A movie's keys as Load reads them: counts truncated, read as written up to the decoder's caps
// (past them, with an error, the decoder opening with its cap); "position" places the player.
TEST_F(TextRendererTest, MovieRendererKeys)
{
    struct Case {
        const char* table;
        int32_t frames, sounds;
        bool error;
        bool placed;
        float x, y, z;
    };
    // clang-format off
    const Case cases[] = {
        {"{ frameBufferCount = 4, soundBufferCount = 8.9 }", 4, 8, false, false, 0, 0, 1.2f},
        {"{ frameBufferCount = -1 }", -1, 0, false, false, 0, 0, 1.2f},
        {"{ frameBufferCount = 100 }", 100, 0, true, false, 0, 0, 1.2f},
        {"{ soundBufferCount = 1e12 }", 0, 0, true, false, 0, 0, 1.2f},
        {"{ position = { x = 3, y = -4, z = 50 } }", 0, 0, false, true, 3, -4, 50},
        {"{ position = { x = 3 } }", 0, 0, false, true, 3, 0, 0},
        {"{ title = 'assets.v1/2d/movies/steps', autoPlay = true, loopPlay = false }", 0, 0, false, false, 0, 0, 1.2f},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        GameObj* obj = Object("movie", "{}");
        // Stdout is captured so that the test can check whether Load logged an "ERROR".
        testing::internal::CaptureStdout();
        // Load reads counts by truncation: 8.9 becomes 8, and -1 is kept as written with no error.
        // The case with 1e12 logs an error and reports a sound count of 0.
        auto* movie = static_cast<MovieRenderer*>(Add(obj, "MovieRenderer", c.table));
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(log.find("ERROR") != std::string::npos, c.error) << log;
        EXPECT_EQ(movie->GetFrameBufferCount(), c.frames);
        EXPECT_EQ(movie->GetSoundBufferCount(), c.sounds);
        MoviePlayer* player = movie->GetPlayer();
        ASSERT_NE(player, nullptr);
        // Position is checked only when the table gives one; a partial position such as x = 3 sets
        // y and z to 0.
        if (c.placed) {
            EXPECT_FLOAT_EQ(player->m_fPositionX, c.x);
            EXPECT_FLOAT_EQ(player->m_fPositionY, c.y);
        }
        // Without a position key the player keeps the depth 1.2 that the cases expect.
        EXPECT_FLOAT_EQ(player->m_fDepth, c.z);
    }
    // Title and autoPlay are read from the table, and loopPlay defaults to false when it is
    // absent.
    GameObj* obj = Object("movie", "{}");
    auto* movie = static_cast<MovieRenderer*>(
        Add(obj, "MovieRenderer", "{ title = 'assets.v1/2d/movies/steps', autoPlay = true }"));
    EXPECT_EQ(movie->GetTitle(), HashName("assets.v1/2d/movies/steps"));
    EXPECT_TRUE(movie->GetAutoPlay());
    EXPECT_FALSE(movie->GetLoopPlay());
}

// The movie plays only once it opened: a title that does not open counts as ended at once.
TEST_F(TextRendererTest, MovieRendererPlaysWhatOpens)
{
    const NameId steps = HashName("assets.v1/2d/movies/steps");
    struct Case {
        const char* what;
        const char* table;
        bool open, playing, loop;
    };
    // clang-format off
    const Case cases[] = {
        {"autoPlay with loop", "{ title = 'assets.v1/2d/movies/steps', autoPlay = true, loopPlay = true,"
                               " frameBufferCount = 2 }",
         true, true, true},
        {"autoPlay without loop", "{ title = 'assets.v1/2d/movies/steps', autoPlay = true, frameBufferCount = 2 }",
         true, true, false},
        {"opened but waiting", "{ title = 'assets.v1/2d/movies/steps', loopPlay = true, frameBufferCount = 2 }", true,
         false, false},
        {"a missing title", "{ title = 'assets.v1/2d/movies/none', autoPlay = true, loopPlay = true }", false, false,
         false},
        {"no title", "{ autoPlay = true }", false, false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        GameObj* obj = Object(c.what, "{}");
        auto* movie = static_cast<MovieRenderer*>(Add(obj, "MovieRenderer", c.table));
        ASSERT_NE(movie, nullptr) << c.what;
        StartAll(obj);
        // Adding a MovieRenderer does not set the object's renderer slot.
        EXPECT_EQ(obj->GetRenderer(), nullptr) << c.what << ": the movie does not take the renderer slot";
        MoviePlayer* player = movie->GetPlayer();
        ASSERT_NE(player, nullptr) << c.what;
        EXPECT_EQ(player->IsOpen(), c.open) << c.what;
        EXPECT_EQ(player->m_bPlaying, c.playing) << c.what;
        EXPECT_EQ(movie->IsPlaying(), c.playing) << c.what;
        EXPECT_EQ(player->m_bLoop, c.loop) << c.what;
        movie->Draw(); // a movie that never opened draws nothing and does not fail
    }

    GameObj* obj = Object("played", "{}");
    auto* movie = static_cast<MovieRenderer*>(Add(obj, "MovieRenderer", "{ frameBufferCount = 2 }"));
    StartAll(obj);
    // Play on a title that does not open returns false and leaves the renderer not playing.
    EXPECT_FALSE(movie->Play(HashName("assets.v1/2d/movies/none"), false));
    EXPECT_FALSE(movie->IsPlaying());
    EXPECT_FALSE(movie->GetPlayer()->m_bPlaying);

    // Four frames at 30 per second: without loop the movie ends, with loop it goes on.
    ASSERT_TRUE(movie->Play(steps, false));
    EXPECT_TRUE(movie->IsPlaying());
    // Sixty steps of 0.05 s cover 3 s, far beyond four frames at 30 per second; the loop stops as
    // soon as playback ends.
    for (int i = 0; i < 60 && movie->IsPlaying(); ++i)
        movie->GetPlayer()->Advance(0.05f);
    EXPECT_FALSE(movie->IsPlaying());
    ASSERT_TRUE(movie->Play(steps, true));
    // With loop set, the same 3 s leaves the movie still playing.
    for (int i = 0; i < 60; ++i)
        movie->GetPlayer()->Advance(0.05f);
    EXPECT_TRUE(movie->IsPlaying());
    EXPECT_EQ(movie->GetTitle(), steps);

    // A failed Play after a good one leaves nothing open or playing.
    EXPECT_FALSE(movie->Play(HashName("assets.v1/2d/movies/none"), true));
    // A failed Play closes the player that the earlier good Play had opened.
    EXPECT_FALSE(movie->GetPlayer()->IsOpen());
    EXPECT_FALSE(movie->IsPlaying());
}

TEST_F(TextRendererTest, MovieRendererPlacesAndClosesItsPlayer)
{
    GameObj* placed = Object("placed", "{}");
    auto* movie = static_cast<MovieRenderer*>(
        Add(placed, "MovieRenderer", "{ title = 'assets.v1/2d/movies/steps', position = { x = 10, y = 20, z = 3 } }"));
    MoviePlayer* player = movie->GetPlayer();
    ASSERT_NE(player, nullptr);
    // The position from the table reaches the player at Add, before Start.
    EXPECT_EQ(player->m_fPositionX, 10.0f);
    EXPECT_EQ(player->m_fPositionY, 20.0f);
    EXPECT_EQ(player->m_fDepth, 3.0f);
    StartAll(placed);
    // The titled movie opens at Start even though autoPlay is not set.
    EXPECT_TRUE(player->IsOpen());
    // Detach leaves the renderer with no player.
    movie->Detach();
    EXPECT_EQ(movie->GetPlayer(), nullptr);

    GameObj* plain = Object("plain", "{}");
    auto* other = static_cast<MovieRenderer*>(Add(plain, "MovieRenderer", "{}"));
    // Without a position key the player keeps MoviePlayer::kDefaultDepth and x 0.
    EXPECT_EQ(other->GetPlayer()->m_fDepth, MoviePlayer::kDefaultDepth);
    EXPECT_EQ(other->GetPlayer()->m_fPositionX, 0.0f);
}
