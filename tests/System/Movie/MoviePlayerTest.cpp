// The movie player on a real device: opening by name id, the quad and texture, the clock and
// due frames, stopping and looping, repeated frames, drawing at the position, the demo movies.
#include "System/Movie/MoviePlayer.h"

#include "MovieTestUtil.h"
#include "Platform/Backend/Video.h"
#include "Support/GraphicsFixture.h"
#include "Support/TempDir.h"
#include "System/Archive/ArchiveSystem.h"
#include "System/Archive/FileSystemArchive.h"
#include "System/Archive/ZEVArchive.h"
#include "System/Graphics/D3D9RenderSystem.h"
#include "System/Graphics/D3D9Texture.h"
#include "System/Graphics/D3D9VertexBuffer.h"
#include "System/Graphics/IWindowProc.h"
#include "System/Graphics/RenderWindow.h"
#include "System/Movie/MovieDecoder.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Hands every message to DefWindowProcA, so the test window behaves as a plain window with no
// handling of its own.
class NullProc : public IWindowProc {
public:
    LRESULT WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return DefWindowProcA(hWnd, message, wParam, lParam);
    }
};

// Colours as R, G, B; the texels and back-buffer pixels they are checked against come in other
// orders, so each check picks the channels out itself.
const MovieRgb kRed{220, 30, 30}, kGreen{30, 200, 60}, kBlue{40, 60, 210}, kWhite{240, 240, 240};

// One vertex of the player's quad as read back: position, packed colour, texture coordinates; 24
// bytes, so the six vertices of two triangles make the 144 bytes the quad is expected to hold.
struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Each test gets a 960 x 540 window and a D3D9 render system on it, with the archive root in a
// fresh temporary folder holding an empty movies folder; TearDown deletes the archive system, then
// the render system before the window it was initialised on, and shuts the video backend last.
class MoviePlayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BackendInitVideo());
        m_pWindow = new RenderWindow;
        ASSERT_NE(m_pWindow->Create(&m_Proc, "movie test", 960, 540, false), nullptr);
        m_pRender = new D3D9RenderSystem;
        ASSERT_TRUE(m_pRender->Init(m_pWindow));
        ArchiveSystem* archives = ArchiveSystem::GetInstance();
        // The root ends in a slash so that the relative folder Mount adds ("assets.v1/movies") is
        // found under the temporary folder.
        archives->SetRoot(m_Dir.Path() + "/");
        std::filesystem::create_directories(m_Dir.File("assets.v1/movies"));
    }
    void TearDown() override
    {
        delete g_pArchiveSystem;
        delete m_pRender;
        delete m_pWindow;
        BackendShutdownVideo();
    }

    // Writes movies as loose files (name -> bytes) and mounts their folder.
    void Mount(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& movies)
    {
        // Files are written as <name>.ogv, while Id hashes the folder and name without the
        // extension, so the player is expected to find a movie by that id.
        for (const auto& [name, bytes] : movies)
            m_Dir.WriteFile("assets.v1/movies/" + name + ".ogv", std::string(bytes.begin(), bytes.end()));
        ASSERT_NE(nullptr, g_pArchiveSystem->Mount(new FileSystemArchive("assets.v1/movies")));
    }

    // The same path appears in quotes in the log when a movie is missing, as the failed-open test
    // checks.
    static NameId Id(const std::string& name) { return HashName("assets.v1/movies/" + name); }

    // The texture's texel (x, y) as B, G, R, A.
    static std::array<uint8_t, 4> Texel(ITexture* texture, int x, int y)
    {
        uint8_t p[4] = {};
        // Byte offset of texel (x, y) at 4 bytes a texel, row by row: (16, 16) in a 32-wide
        // texture is (16 * 32 + 16) * 4 = 2112.
        texture->ReadPixels((uint32_t(y) * texture->GetWidth() + uint32_t(x)) * 4, 4, p);
        return {p[0], p[1], p[2], p[3]};
    }

    // Texel bytes come as B, G, R, A; unlike the decoder's checks, alpha is not compared here, and
    // each channel may be off by 12.
    static void ExpectColour(MovieRgb want, std::array<uint8_t, 4> bgra)
    {
        EXPECT_NEAR(want.b, bgra[0], 12);
        EXPECT_NEAR(want.g, bgra[1], 12);
        EXPECT_NEAR(want.r, bgra[2], 12);
    }

    // Quality 63 keeps the solid colours close enough for the 12-step tolerance.
    static MovieSpec Spec(int width, int height, int frames)
    {
        MovieSpec spec;
        spec.width = width;
        spec.height = height;
        spec.frameCount = frames;
        spec.quality = 63;
        return spec;
    }

    TempDir m_Dir;
    NullProc m_Proc;
    RenderWindow* m_pWindow = nullptr;
    D3D9RenderSystem* m_pRender = nullptr;
};

TEST_F(MoviePlayerTest, QuadAndTextureTakeTheFrameSize)
{
    Mount({{"wide", SolidMovie(Spec(640, 352, 2), {kRed})}});
    MoviePlayer player;
    // The depth has its default before any movie is open, and Open leaves the player stopped and
    // not looping.
    EXPECT_EQ(MoviePlayer::kDefaultDepth, player.m_fDepth);
    ASSERT_TRUE(player.Open(Id("wide"), 3, 0));
    EXPECT_TRUE(player.IsOpen());
    EXPECT_FALSE(player.m_bPlaying);
    EXPECT_FALSE(player.m_bLoop);
    ASSERT_NE(nullptr, player.GetTexture());
    EXPECT_EQ(640u, player.GetTexture()->GetWidth());
    EXPECT_EQ(352u, player.GetTexture()->GetHeight());
    EXPECT_EQ(int32_t(eTextureUsage_RenderTarget), player.GetTexture()->GetUsage());
    EXPECT_EQ(int32_t(eTextureFormat_A8R8G8B8), player.GetTexture()->GetFormat());
    ASSERT_NE(nullptr, player.GetQuad());
    ASSERT_EQ(144u, player.GetQuad()->GetSize());
    Vertex v[6];
    player.GetQuad()->Read(0, sizeof v, v);
    // Texture coordinates are shifted by half a texel: 0.5 / 640 is about 0.00078 at the left, 1 +
    // 0.5 / 640 at the right, and likewise over 352 rows.
    const float u0 = 0.5f / 640, v0 = 0.5f / 352, u1 = 1 + 0.5f / 640, v1 = 1 + 0.5f / 352;
    const Vertex expected[6] = {{0, 0, 0, 0xFFFFFFFF, u0, v0},   {640, 0, 0, 0xFFFFFFFF, u1, v0},
                                {0, 352, 0, 0xFFFFFFFF, u0, v1}, {0, 352, 0, 0xFFFFFFFF, u0, v1},
                                {640, 0, 0, 0xFFFFFFFF, u1, v0}, {640, 352, 0, 0xFFFFFFFF, u1, v1}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].x, v[i].x);
        EXPECT_EQ(expected[i].y, v[i].y);
        EXPECT_EQ(expected[i].z, v[i].z);
        EXPECT_EQ(expected[i].colour, v[i].colour);
        EXPECT_FLOAT_EQ(expected[i].u, v[i].u);
        EXPECT_FLOAT_EQ(expected[i].v, v[i].v);
    }
    player.Close();
    EXPECT_FALSE(player.IsOpen());
    EXPECT_EQ(nullptr, player.GetTexture());
    EXPECT_EQ(nullptr, player.GetQuad());
    EXPECT_EQ(nullptr, player.GetDecoder());
}

// A missing file keeps no decoder, while a file that is read but fails to decode keeps its decoder
// and nothing else until Close.
TEST_F(MoviePlayerTest, FailedOpensKeepNothingButTheDecoder)
{
    Mount({{"broken", std::vector<uint8_t>(3000, 'q')}});
    MoviePlayer player;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(player.Open(Id("missing"), 3, 0));
    const std::string log = testing::internal::GetCapturedStdout();
    // Named as the data writes it, not by its id alone.
    EXPECT_NE(log.find("\"assets.v1/movies/missing\""), std::string::npos) << log;
    EXPECT_EQ(nullptr, player.GetDecoder());
    EXPECT_FALSE(player.Open(Id("broken"), 3, 0));
    EXPECT_NE(nullptr, player.GetDecoder());
    EXPECT_EQ(nullptr, player.GetTexture());
    EXPECT_EQ(nullptr, player.GetQuad());
    EXPECT_FALSE(player.IsOpen());
    // Set by hand so that Draw is reached on a player with no texture or quad.
    player.m_bPlaying = true;
    player.Draw(); // nothing to draw, and no crash
    player.Close();
    EXPECT_EQ(nullptr, player.GetDecoder());
}

// Frame n is due at (n + 1) / 30 s; the player shows the frame whose due time the clock has not
// yet passed.
TEST_F(MoviePlayerTest, TheClockTakesEveryDueFrameAndShowsTheLast)
{
    const std::vector<MovieRgb> colours = {kRed, kGreen, kBlue, kWhite, kRed, kGreen};
    Mount({{"steps", SolidMovie(Spec(32, 32, 6), colours)}});
    MoviePlayer player;
    ASSERT_TRUE(player.Open(Id("steps"), 3, 0));
    player.Advance(0.5f); // not playing yet: nothing moves
    EXPECT_EQ(0.0f, player.GetClock());
    player.m_bPlaying = true;
    // 0.09 s at 30 frames per second: the frames due at 1/30, 2/30 and 3/30 s, showing the third.
    player.Advance(0.09f);
    EXPECT_EQ(2, player.GetFrameNumber());
    EXPECT_FLOAT_EQ(3.0f / 30.0f, player.GetDueTime());
    ExpectColour(kBlue, Texel(player.GetTexture(), 16, 16));
    // Less than the rest of a frame: nothing new.
    player.Advance(0.005f);
    EXPECT_EQ(2, player.GetFrameNumber());
    // The clock is now 0.105 s, past frame 2's due time of 0.1 s, so frame 3, due at 4/30 s, is
    // taken.
    player.Advance(0.01f);
    EXPECT_EQ(3, player.GetFrameNumber());
    ExpectColour(kWhite, Texel(player.GetTexture(), 16, 16));
    // Without the loop flag the movie stops after its last frame and keeps showing it.
    for (int i = 0; i < 20 && player.m_bPlaying; ++i)
        player.Advance(1.0f / 30.0f);
    // Once the last frame's due time is passed, the decoder reports the end; playing stops, the
    // last result keeps that report and the texture keeps frame 5.
    EXPECT_FALSE(player.m_bPlaying);
    EXPECT_EQ(5, player.GetFrameNumber());
    EXPECT_EQ(int(MovieDecoder::eGetFrame_Ended), player.GetLastResult());
    ExpectColour(kGreen, Texel(player.GetTexture(), 16, 16));
    // A stopped player ignores the clock, so no frame is taken.
    player.Advance(1.0f);
    EXPECT_EQ(5, player.GetFrameNumber());
}

// Steps of 0.02 s against frames of about 0.033 s: 40 steps are 0.8 s, about six passes of the
// four frames.
TEST_F(MoviePlayerTest, LoopingRestartsFromFrameZero)
{
    const std::vector<MovieRgb> colours = {kRed, kGreen, kBlue, kWhite};
    Mount({{"loop", SolidMovie(Spec(32, 32, 4), colours)}});
    MoviePlayer player;
    ASSERT_TRUE(player.Open(Id("loop"), 2, 0));
    player.m_bLoop = true;
    player.m_bPlaying = true;
    std::vector<int32_t> shown;
    int restarts = 0;
    for (int i = 0; i < 40; ++i) {
        const float clockBefore = player.GetClock();
        player.Advance(0.02f);
        // A restart shows as the clock falling below its value before the step.
        if (player.GetClock() < clockBefore)
            ++restarts;
        if (shown.empty() || shown.back() != player.GetFrameNumber())
            shown.push_back(player.GetFrameNumber());
        ExpectColour(colours[size_t(player.GetFrameNumber())], Texel(player.GetTexture(), 5, 5));
    }
    EXPECT_TRUE(player.m_bPlaying);
    EXPECT_GE(restarts, 4);
    // 0, 1, 2, 3 over and over.
    ASSERT_GE(shown.size(), 12u);
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(int32_t(i % 4), shown[i]) << "at " << i;
}

// The movie has its headers and no frames, so each looping restart finds the end at once; ten
// steps must still return quickly and leave the player playing.
TEST_F(MoviePlayerTest, ALoopingMovieWithoutFramesDoesNotHoldUpTheFrame)
{
    const auto pages = SplitPages(SolidMovie(Spec(32, 32, 3), {kRed}));
    // The first two pages hold only the headers.
    Mount({{"empty", JoinPages({pages[0], pages[1]})}});
    MoviePlayer player;
    ASSERT_TRUE(player.Open(Id("empty"), 2, 0));
    player.m_bLoop = true;
    player.m_bPlaying = true;
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i)
        player.Advance(0.1f);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    EXPECT_TRUE(player.m_bPlaying);
}

TEST_F(MoviePlayerTest, ARepeatedFrameLeavesTheTextureAsItIs)
{
    MovieSpec spec = Spec(32, 32, 4);
    spec.markRepeats = true;
    Mount({{"still", SolidMovie(spec, {kRed, kGreen, kGreen, kBlue}, [](int f) { return f == 2; })}});
    MoviePlayer player;
    ASSERT_TRUE(player.Open(Id("still"), 3, 0));
    player.m_bPlaying = true;
    player.Advance(1.0f / 30.0f); // frames 0 and 1 (due at 1/30 s exactly)
    ASSERT_EQ(1, player.GetFrameNumber());
    // Mark the texture, then take the repeat of frame 1.
    const uint32_t mark[1] = {0xFF102030};
    player.GetTexture()->WritePixels(0, 4, mark);
    player.Advance(1.0f / 30.0f);
    ASSERT_EQ(2, player.GetFrameNumber());
    // The repeat of frame 1 leaves the mark in place and the rest of the texture on frame 1's
    // green.
    EXPECT_EQ((std::array<uint8_t, 4>{0x30, 0x20, 0x10, 0xFF}), Texel(player.GetTexture(), 0, 0));
    ExpectColour(kGreen, Texel(player.GetTexture(), 10, 10));
    // Frame 3 is a new picture, so it overwrites the mark with blue.
    player.Advance(1.0f / 30.0f);
    EXPECT_EQ(3, player.GetFrameNumber());
    ExpectColour(kBlue, Texel(player.GetTexture(), 0, 0));
}

// A movie is open with its first frames decoded, so that the frames due right after the
// opening frame do not each wait for a decode; a short movie or a small ring holds fewer.
TEST_F(MoviePlayerTest, OpensWithItsFirstFramesDecoded)
{
    // The ready count is a lower bound; a ring of two slots holds one decoded frame and a
    // one-frame movie has only one.
    struct Case {
        const char* name;
        int frames, slots;
        int ready;
    } cases[] = {
        {"a long movie", 8, 4, MoviePlayer::kLeadFrames},
        {"a big ring", 8, 16, MoviePlayer::kLeadFrames},
        {"the smallest ring", 8, 2, 1},
        {"a one-frame movie", 1, 4, 1},
    };
    Mount({{"lead8", SolidMovie(Spec(32, 32, 8), {kRed, kGreen})}, {"lead1", SolidMovie(Spec(32, 32, 1), {kRed})}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "lead" + std::to_string(c.frames);
        MoviePlayer player;
        ASSERT_TRUE(player.Open(Id(name), c.slots, 0));
        // Checked straight after Open, with no wait here, so the lead must already be decoded when
        // Open returns.
        EXPECT_GE(player.GetDecoder()->GetReadyFrameCount(), c.ready);
    }
}

// The texture keeps each frame it was given after the frame's ring slot is freed and the
// decoder has written later frames into it.
TEST_F(MoviePlayerTest, TheTextureKeepsItsFrameAfterTheRingMovesOn)
{
    const std::vector<MovieRgb> colours = {kRed, kGreen, kBlue, kWhite, kRed, kGreen, kBlue, kWhite};
    Mount({{"steps", SolidMovie(Spec(32, 32, 8), colours)}});
    for (int slots : {2, 4}) {
        SCOPED_TRACE(slots);
        MoviePlayer player;
        ASSERT_TRUE(player.Open(Id("steps"), slots, 0));
        player.m_bPlaying = true;
        MovieDecoder* decoder = player.GetDecoder();
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            // The first step of 0.001 s takes only frame 0 (due at 1/30 s); each later step of
            // 1/30 s takes one more frame.
            player.Advance(i == 0 ? 0.001f : 1.0f / 30.0f);
            ASSERT_EQ(i, player.GetFrameNumber());
            // The ring refills over the slot the frame came from (all that is left, near the end).
            EXPECT_TRUE(WaitUntil([&] { return decoder->GetReadyFrameCount() >= std::min(slots - 1, 7 - i); },
                                  std::chrono::seconds(5)));
            // The colour is read only after the ring has refilled, so the decoder has had the
            // chance to write later frames into the slot this frame came from.
            ExpectColour(colours[size_t(i)], Texel(player.GetTexture(), 16, 16));
        }
    }
}

TEST_F(MoviePlayerTest, DrawsThePictureWithItsCornerAtThePosition)
{
    // A 40 x 24 red picture inside a 48 x 32 frame, 6 pixels in and 4 down.
    MovieSpec spec = Spec(40, 24, 2);
    spec.offsetX = 6;
    spec.offsetY = 4;
    Mount({{"boxed", SolidMovie(spec, {kRed})}});
    MoviePlayer player;
    ASSERT_TRUE(player.Open(Id("boxed"), 2, 0));
    EXPECT_EQ(6u, player.GetDecoder()->GetVideoInfo().pic_x);
    EXPECT_EQ(4u, player.GetDecoder()->GetVideoInfo().pic_y);
    // The picture starts 6 pixels into its frame and 4 down, so the whole 48 x 32 frame spans x
    // 194 to 241 and y 96 to 127 when the picture's corner is at (200, 100).
    player.m_fPositionX = 200.0f;
    player.m_fPositionY = 100.0f;
    player.m_fDepth = 5.0f;
    player.m_bPlaying = true;
    m_pRender->Clear(0, 0, 1, 1, 1.0f, 0);
    m_pRender->BeginScene();
    player.Advance(0.04f);
    player.Draw();
    m_pRender->EndScene();
    std::vector<uint32_t> pixels = ReadBackBuffer(m_pRender->GetDevice());
    // Back-buffer pixels are packed 32-bit values in rows of 960.
    auto at = [&](int x, int y) { return pixels[size_t(y) * 960 + x]; };
    // Packed as A, R, G, B from the top byte down, with alpha set.
    const uint32_t red = 0xFF000000u | uint32_t(kRed.r) << 16 | uint32_t(kRed.g) << 8 | kRed.b;
    // Just inside the picture's top-left and bottom-right corners, which run from (200, 100) to
    // (239, 123).
    EXPECT_TRUE(NearColor(at(201, 101), red, 16)) << HexColor(at(201, 101));
    EXPECT_TRUE(NearColor(at(238, 122), red, 16)) << HexColor(at(238, 122));
    // The whole 48 x 32 frame is drawn, from 6 left of and 4 above the position (what the
    // encoder put in the padding is its own business); the clear colour lies beyond it.
    const uint32_t clear = 0xFF0000FFu;
    const struct {
        int x, y;
        bool drawn;
    } edges[] = {{195, 110, true}, {192, 110, false}, {240, 110, true}, {243, 110, false},
                 {210, 97, true},  {210, 94, false},  {210, 126, true}, {210, 129, false}};
    for (const auto& e : edges)
        EXPECT_EQ(e.drawn, !NearColor(at(e.x, e.y), clear, 4)) << e.x << ", " << e.y << ": " << HexColor(at(e.x, e.y));
    // Far from the movie the clear colour, blue, remains.
    EXPECT_TRUE(NearColor(at(300, 200), 0xFF0000FFu, 4)) << HexColor(at(300, 200));
}

// The picture is opaque, so the player draws it without the blending and alpha test that would
// not change it; states that would change it stay, and every state is as it was afterwards.
TEST_F(MoviePlayerTest, AnOpaquePictureDrawsAsTheStatesSetItWhicheverTheyAre)
{
    // A 32 x 32 red picture drawn under four blend and alpha-test settings.
    Mount({{"solid", SolidMovie(Spec(32, 32, 2), {kRed})}});
    MoviePlayer player;
    ASSERT_TRUE(player.Open(Id("solid"), 2, 0));
    player.m_bPlaying = true;
    // The clear colour the non-picture cases compare against, packed as A, R, G, B.
    const uint32_t blue = 0xFF0000FFu;
    struct Case {
        const char* what;
        DWORD blend, source, dest, test, function, reference;
        bool picture;   // the picture's own colour, else see `pixel`
        uint32_t pixel; // RGB over the blue clear when not the picture
    } cases[] = {
        {"neither", FALSE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, FALSE, D3DCMP_ALWAYS, 0, true, 0},
        {"the scene's: blended by alpha, alpha of 3 or more", TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE,
         D3DCMP_GREATEREQUAL, 3, true, 0},
        {"added", TRUE, D3DBLEND_SRCALPHA, D3DBLEND_ONE, FALSE, D3DCMP_ALWAYS, 0, false, 0xFFDC1EFFu},
        {"an alpha test that 255 fails", FALSE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE, D3DCMP_LESS, 128, false,
         blue},
    };
    IDirect3DDevice9* device = m_pRender->GetDevice();
    uint32_t plain = 0;
    for (const Case& c : cases) {
        m_pRender->Clear(0, 0, 1, 1, 1.0f, 0);
        m_pRender->BeginScene();
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend);
        device->SetRenderState(D3DRS_SRCBLEND, c.source);
        device->SetRenderState(D3DRS_DESTBLEND, c.dest);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, c.test);
        device->SetRenderState(D3DRS_ALPHAFUNC, c.function);
        device->SetRenderState(D3DRS_ALPHAREF, c.reference);
        player.Draw();
        // Starting at 2, neither TRUE nor FALSE, so a state that was not read back cannot match.
        DWORD blend = 2, test = 2;
        device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
        device->GetRenderState(D3DRS_ALPHATESTENABLE, &test);
        // Whatever Draw sets for itself, the scene's blend and alpha-test flags must read back as
        // they were set.
        EXPECT_EQ(c.blend, blend) << c.what;
        EXPECT_EQ(c.test, test) << c.what;
        m_pRender->EndScene();
        const uint32_t pixel = ReadBackBuffer(device)[size_t(16) * 960 + 16];
        // The first case that shows the picture sets the colour every later picture case must
        // match exactly.
        if (c.picture && plain == 0)
            plain = pixel;
        if (c.picture)
            EXPECT_EQ(HexColor(plain), HexColor(pixel)) << c.what; // to the bit
        else
            EXPECT_TRUE(NearColor(pixel, c.pixel, 16)) << c.what << ": " << HexColor(pixel);
    }
    const uint32_t red = 0xFF000000u | uint32_t(kRed.r) << 16 | uint32_t(kRed.g) << 8 | kRed.b;
    EXPECT_TRUE(NearColor(plain, red, 16)) << HexColor(plain);
}

TEST_F(MoviePlayerTest, TheDemoMoviesPlayFromTheGamePak)
{
    // The root and pak come from the game folder, so these cases read the shipped movies, not the
    // temporary ones.
    g_pArchiveSystem->SetRoot(std::string(QM_GAME_DIR) + "/");
    ASSERT_NE(nullptr, g_pArchiveSystem->Mount(new ZEVArchive(std::string(QM_GAME_DIR) + "/data/movie.pak")));
    struct Case {
        const char* name;
        uint32_t width, height;
        int frames;
        bool sound;
    } cases[] = {{"logo", 960, 544, 60, false}, {"opening", 960, 544, 90, true}, {"title", 960, 544, 60, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoviePlayer player;
        // Sixteen sound blocks, so the movie that has sound decodes it.
        ASSERT_TRUE(player.Open(Id(c.name), 4, 16));
        EXPECT_EQ(c.width, player.GetTexture()->GetWidth());
        EXPECT_EQ(c.height, player.GetTexture()->GetHeight());
        EXPECT_EQ(c.sound, player.GetDecoder()->IsDecodingSound());
        player.m_bPlaying = true;
        int frames = 0;
        int32_t last = -1;
        // Capped at 1000 steps so that a movie that never ends cannot hold up the test.
        while (player.m_bPlaying && frames < 1000) {
            player.Advance(1.0f / 30.0f);
            // Only changes of frame number are counted, and the last number plus one must equal
            // the movie's frame count.
            if (player.GetFrameNumber() != last) {
                last = player.GetFrameNumber();
                ++frames;
            }
        }
        EXPECT_EQ(c.frames, last + 1);
    }
}

} // namespace
