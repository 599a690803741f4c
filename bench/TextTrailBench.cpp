// Text, number and trail renderers in a built scene against plain loops doing the same drawing
// work: 100 three-line tagged texts drawn by the draw pass against the same runs handed to
// BitmapFont::DrawText; 200 six-digit numbers against a loop splitting the digits, looking up
// the atlas, mapping to the screen and calling DrawSprite; 50 trails of ten snapshots aged and
// drawn against a flat array of the same snapshots; and laying out a tagged text against
// measuring its lines. Every case queues into a sprite batch that is emptied, not rendered.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/System/Graphics/FontFileBuilder.h"
#include "Components/Core/Camera2D.h"
#include "Components/Core/FontRenderer.h"
#include "Components/Core/SpriteBlurRenderer.h"
#include "Components/Core/SpriteNumberRenderer.h"
#include "Components/Core/SpriteRenderer.h"
#include "Platform/Backend/Video.h"
#include "System/Archive/ArchiveSystem.h"
#include "System/Archive/FileSystemArchive.h"
#include "System/Common/FrameCounter.h"
#include "System/Graphics/AtlasTable.h"
#include "System/Graphics/D3D9RenderSystem.h"
#include "System/Graphics/FontSet.h"
#include "System/Graphics/IWindowProc.h"
#include "System/Graphics/RenderWindow.h"
#include "System/Graphics/SpriteBatch.h"
#include "System/Graphics/TextureTable.h"
#include "System/Lua/ScriptSystem.h"
#include "World/ComponentFactory.h"
#include "World/GameObj.h"
#include "World/SceneManager.h"
#include "World/Transform.h"

namespace {

constexpr uint32_t kTextLayer = 2, kNumberLayer = 4, kTrailLayer = 8, kSpriteLayer = 16;
constexpr int kTexts = 100, kNumbers = 200, kTrails = 50;
constexpr float kFrame = 1.0f / 60.0f;
// Holds the same string as the text in the bench_text prototype, where the Lua source writes each
// newline as \n, so the layout cases lay out the text the scene's renderers hold.
const char* const kText = "AB<FF0000>CA B\nBBA<00FF00>C\nC<0000FF>AB<>CA";

// Appends every part: GCC 12 at -O3 misreads a literal plus a temporary string as an
// overlapping copy.
template <class... Parts>
std::string Cat(const Parts&... parts)
{
    // Each part is appended in turn by the fold expression, so the result is the parts joined in
    // argument order with no separator.
    std::string out;
    ((out += parts), ...);
    return out;
}

// Builds an 18-byte header followed by width * height * 4 bytes of 0xFF, so every pixel is filled
// with the same value; for example, Tga(32, 16) gives 18 + 2048 = 2066 bytes.
std::string Tga(uint32_t width, uint32_t height)
{
    std::string file(18, '\0');
    file[2] = 2;
    // Width and height are stored low byte first, so only values up to 65535 fit.
    file[12] = char(width & 0xFF), file[13] = char(width >> 8);
    file[14] = char(height & 0xFF), file[15] = char(height >> 8);
    file[16] = 32;
    file[17] = 0x28;
    file += std::string(size_t(width) * height * 4, '\xFF');
    return file;
}

// Each prototype's file name and text.
std::vector<std::pair<std::string, std::string>> Prototypes()
{
    // Produces "'d0', 'd1', … 'd9', " with a trailing comma, which Lua accepts inside the
    // sprite_names table.
    std::string digits;
    for (int d = 0; d < 10; ++d)
        digits += Cat("'d", std::to_string(d), "', ");
    // The stage has one camera child, then 100 texts at (i*9, i*5), 200 numbers at (i*4, i*2) and
    // 50 stars at (i*18, 270), each with z 3, the depth the baselines draw at. Each star carries
    // one trail child, and the layer values 2, 4, 8 and 16 are distinct bits that the draw mask
    // selects.
    return {
        {"stage/bench_stage",
         Cat("bench_stage = { object_activity = 1, object_layer = 1, components = { Transform = {} }, children = {\n"
             "  { base_script = 'bench_camera' } } }\n",
             "for i = 1, ", std::to_string(kTexts),
             " do table.insert(bench_stage.children, { base_script = 'bench_text',\n"
             "  components = { Transform = { position = { x = i * 9, y = i * 5, z = 3 } } } }) end\n",
             "for i = 1, ", std::to_string(kNumbers),
             " do table.insert(bench_stage.children, { base_script = 'bench_number',\n"
             "  components = { Transform = { position = { x = i * 4, y = i * 2, z = 3 } } } }) end\n",
             "for i = 1, ", std::to_string(kTrails),
             " do table.insert(bench_stage.children, { base_script = 'bench_star',\n"
             "  components = { Transform = { position = { x = i * 18, y = 270, z = 3 } } } }) end\n")},
        {"game_objects/bench_camera",
         "bench_camera = { object_tag = 'GameCamera', object_activity = 1, object_layer = 1, components = {\n"
         "  Transform = { position = { x = 480, y = 270 } }, Camera2D = { screenSize = { width = 960, height = 540 } } "
         "} }\n"},
        {"game_objects/bench_text",
         Cat("bench_text = { object_activity = 1, object_layer = ", std::to_string(kTextLayer),
             ", components = {\n"
             "  Transform = {}, FontRenderer = { encoding = true, alignment = 1, size = { width = 200, height = 90 },\n"
             "  text = 'AB<FF0000>CA B\\nBBA<00FF00>C\\nC<0000FF>AB<>CA' } } }\n")},
        {"game_objects/bench_number",
         Cat("bench_number = { object_activity = 1, object_layer = ", std::to_string(kNumberLayer),
             ", components = {\n"
             "  Transform = {}, SpriteNumberRenderer = { max_digit = 6, number = 123456, padding = { x = 10, y = 0 },\n"
             "  scale = { left = 1, right = 1.5 }, sprite_names = { ",
             digits, "} } } }\n")},
        {"game_objects/bench_star",
         Cat("bench_star = { object_activity = 1, object_layer = ", std::to_string(kSpriteLayer),
             ", components = {\n"
             "  Transform = {}, SpriteRenderer = { size = { width = 16, height = 16 } },\n"
             "  TextureAtlas = { atlasName = 'd1' } }, children = { { base_script = 'bench_trail' } } }\n")},
        {"game_objects/bench_trail",
         Cat("bench_trail = { object_activity = 1, object_layer = ", std::to_string(kTrailLayer),
             ", components = {\n"
             "  Transform = {}, SpriteBlurRenderer = { maxBlurs = 10, baseAlpha = 200, intervalTime = ",
             std::to_string(kFrame), ", blendMode = 2 } } }\n")},
    };
}

// Passes every message to DefWindowProcA, so the bench window behaves as a default window.
class HiddenProc : public IWindowProc {
public:
    LRESULT WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return DefWindowProcA(hWnd, message, wParam, lParam);
    }
};

// A render system on a hidden window (for the trail's texture), the game's tables over a small
// font and sheet, and the stage built and started.
struct RendererWorld {
    // Window procedure object whose address is handed to window.Create.
    HiddenProc proc;
    RenderWindow window;
    // Created only once the window exists and deleted in the destructor.
    D3D9RenderSystem* render = nullptr;
    // Temporary folder holding every asset file; it is removed in the destructor.
    std::filesystem::path root;
    SpriteBatch batch;
    FontSet fonts;
    TextureTable textures;
    AtlasTable atlas;
    SceneManager* scene = nullptr;
    // Stays false unless every setup step succeeds and the stage has a root; Ready skips the
    // benchmark otherwise.
    bool ok = false;

    RendererWorld()
    {
        // Any early return here or below leaves ok false, so the benchmark is skipped rather than
        // run against a partial world.
        if (!BackendInitVideo() || window.Create(&proc, "renderer bench", 960, 540, false) == nullptr)
            return;
        render = new D3D9RenderSystem;
        if (!render->Init(&window))
            return;
        // The process id is part of the folder name, so two bench processes never write into the
        // same folder.
        root = std::filesystem::temp_directory_path() / Cat("qm-text-bench-", std::to_string(getpid()));
        // Creates the parent folders first, then writes the bytes in binary mode so the image data
        // is not altered.
        auto write = [&](const std::string& rel, const std::string& bytes) {
            const std::filesystem::path path = root / rel;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << bytes;
        };
        std::vector<FontCharRecord> glyphs;
        // Three glyph records for 'A' to 'C', keyed by character code; the second field steps by
        // 10 (0, 10, 20) and the eighth grows by one (9, 10, 11) per letter.
        for (char c = 'A'; c <= 'C'; ++c)
            glyphs.push_back({uint32_t(c), uint16_t((c - 'A') * 10), 0, 9, 12, 0, 2, int16_t(9 + c - 'A'), 0});
        write("assets.v1/2d/fonts/bench.fnt",
              FontFileBuilder().Magic().Info(16).Common(20, 1).Pages({"bench_0.tga"}).Chars(glyphs).Bytes());
        // The font page and the digit sheet are written under the names the font file and the
        // texture table refer to.
        write("assets.v1/2d/fonts/bench_0.tga", Tga(32, 16));
        write("assets.v1/2d/sprites/digits.tga", Tga(128, 16));
        // Maps the name digits to the sheet's path without its extension; the digits entry is the
        // one marked in use below.
        write("assets.v1/scripts/textures/texture_bench.lua",
              "texture_table = { digits = { texture_name = 'assets.v1/2d/sprites/digits', load_type = 1 } }");
        std::string sprites;
        // Ten cells 12 pixels wide, cut side by side: cell d starts at x = d*12, so d9 spans 108
        // to 120 inside the 128-pixel-wide sheet.
        for (int d = 0; d < 10; ++d)
            sprites += Cat("{ name = 'd", std::to_string(d),
                           ".png', sourceRect = { x = 0, y = 0, width = 12, height = 16 },"
                           " originalSize = { width = 12, height = 16 }, uvRect = { x = ",
                           std::to_string(d * 12), ", y = 0, width = 12, height = 16 } },");
        write("assets.v1/scripts/atlases/atlas_digits.lua",
              Cat("spriteSheet = { texture = 'digits.tga', textureSize = { width = 128, height = 16 }, sprites = { ",
                  sprites, " } }"));
        // Each prototype's text becomes a Lua file named after it under the scripts folder, where
        // LoadPrototypes reads it later.
        for (const auto& [name, text] : Prototypes())
            write(Cat("assets.v1/scripts/", name, ".lua"), text);

        // Deletes the global archive system before one is obtained from GetInstance, rooted at the
        // temp folder, and given the 2d and scripts folders as archives.
        delete g_pArchiveSystem;
        ArchiveSystem::GetInstance()->SetRoot(root.string() + "/");
        g_pArchiveSystem->Mount(new FileSystemArchive("assets.v1/2d"));
        g_pArchiveSystem->Mount(new FileSystemArchive("assets.v1/scripts"));
        g_pScriptSystem = new ScriptSystem;
        // The font is keyed by the hash of its path without an extension; a failure leaves ok
        // false.
        if (!fonts.CreateFont(HashName("assets.v1/2d/fonts/bench"), "assets.v1/2d/fonts/"))
            return;
        g_pFontSet = &fonts;
        g_pSpriteBatch = &batch;
        textures.LoadFolder("assets.v1/scripts/textures/");
        atlas.LoadFolder("assets.v1/scripts/atlases/");
        g_pTextureTable = &textures;
        g_pAtlasTable = &atlas;
        // The digits entry is marked in use and the table updated before the scene is built, so
        // the number sprites and the stars' atlas entry find their texture.
        TextureTable::AddUse(textures.Find(HashName("digits")));
        textures.Update();
        // Clearing the registry before the scene starts leaves the bench camera as the one found
        // by GameCameraTag in the baselines.
        g_CameraRegistry.Clear();
        scene = new SceneManager;
        scene->Init();
        scene->LoadPrototypes("assets.v1/scripts/stage/");
        scene->LoadPrototypes("assets.v1/scripts/game_objects/");
        // The stage is requested and then built by a single Update, on frame 1 with a 1/60 s step.
        scene->RequestStage("bench_stage");
        SetStandInFrameCount(1);
        SetAppDeltaTime(kFrame);
        scene->Update();
        // Drops whatever that first update queued, so each benchmark starts from an empty batch.
        batch.ResetFrame();
        ok = scene->GetRoot() != nullptr;
    }
    // Teardown runs roughly in reverse order of setup: scene first, then the globals that point at
    // this object's members, then the systems, window and video backend.
    ~RendererWorld()
    {
        delete scene;
        g_pSceneManager = nullptr;
        g_CameraRegistry.Clear();
        g_pTextureTable = nullptr;
        g_pAtlasTable = nullptr;
        g_pFontSet = nullptr;
        g_pSpriteBatch = nullptr;
        fonts.Clear();
        textures.Clear();
        delete g_pScriptSystem;
        g_pScriptSystem = nullptr;
        delete g_pArchiveSystem;
        delete render;
        window.Destroy();
        BackendShutdownVideo();
        std::error_code ec;
        // The error_code overload is used so a failed removal does not throw from the destructor.
        std::filesystem::remove_all(root, ec);
    }

    // Follows GetNext from the scene root and keeps each object's component whose key matches T's
    // class; objects without one are skipped.
    template <class T>
    std::vector<T*> All() const
    {
        std::vector<T*> out;
        for (GameObj* obj = scene->GetRoot(); obj; obj = obj->GetNext())
            if (Component* c = obj->GetComponent(T::s_Class.Key))
                out.push_back(static_cast<T*>(c));
        return out;
    }
};

// Returns world.ok and, on failure, marks the benchmark skipped with the reason, so callers just
// return.
bool Ready(RendererWorld& world, benchmark::State& state)
{
    if (!world.ok)
        state.SkipWithError("no device or scene (SDL_VIDEODRIVER=offscreen needs Mesa)");
    return world.ok;
}

void BM_TextDrawPass(benchmark::State& state)
{
    RendererWorld world;
    if (!Ready(world, state))
        return;
    // Only the text layer's bit is set, so Draw queues the 100 text objects and nothing else.
    world.scene->m_nDrawMask = kTextLayer;
    for (auto _ : state) {
        world.scene->Draw();
        world.batch.ResetFrame();
    }
    // One more draw after the loop, because the loop ends with an empty batch; this gives the
    // sprite counter one frame's worth.
    world.scene->Draw();
    state.counters["sprites"] = world.batch.GetQueuedSpriteCount();
    world.batch.ResetFrame();
    // Items are text objects, not sprites, so the rate compares directly with the baseline.
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_TextDrawPass)->Unit(benchmark::kMicrosecond);

// The same runs at the same places, colours and depth, straight to the font.
void BM_TextDrawPass_Baseline(benchmark::State& state)
{
    RendererWorld world;
    if (!Ready(world, state))
        return;
    struct Run {
        std::string text;
        float x, y;
        Color color;
    };
    std::vector<Run> runs;
    // Screen positions and lines are gathered once, outside the timed loop, so only the DrawText
    // calls are timed.
    for (FontRenderer* text : world.All<FontRenderer>()) {
        const Vec3 w = text->GetOwner()->GetTransform()->WorldPosition();
        float sx, sy;
        MapToScreen(*text->GetCamera(), w.x, w.y, sx, sy);
        for (const TextLine& line : text->GetLines())
            runs.push_back({line.text, sx + line.x, sy + line.y, line.color});
    }
    BitmapFont* font = world.fonts.GetFont(0);
    for (auto _ : state) {
        // Depth 3 matches the texts' z, and kFontDepth is restored after each frame so the font's
        // usual depth holds for other callers.
        font->SetDepth(3.0f);
        for (const Run& run : runs)
            font->DrawText(run.text.c_str(), run.x, run.y, run.color, 0.0f, 0.0f, 1.0f, 0.0f);
        font->SetDepth(kFontDepth);
        state.counters["sprites"] = world.batch.GetQueuedSpriteCount();
        world.batch.ResetFrame();
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_TextDrawPass_Baseline)->Unit(benchmark::kMicrosecond);

void BM_NumberDrawPass(benchmark::State& state)
{
    RendererWorld world;
    if (!Ready(world, state))
        return;
    // Only the number layer's bit is set, so Draw reaches only the 200 number objects.
    world.scene->m_nDrawMask = kNumberLayer;
    for (auto _ : state) {
        world.scene->Draw();
        world.batch.ResetFrame();
    }
    world.scene->Draw();
    state.counters["sprites"] = world.batch.GetQueuedSpriteCount();
    world.batch.ResetFrame();
    state.SetItemsProcessed(state.iterations() * kNumbers);
}
BENCHMARK(BM_NumberDrawPass)->Unit(benchmark::kMicrosecond);

// Per digit: split the number, look the sprite up, map to the screen, DrawSprite.
void BM_NumberDrawPass_Baseline(benchmark::State& state)
{
    RendererWorld world;
    if (!Ready(world, state))
        return;
    struct Number {
        int32_t value;
        float x, y;
    };
    std::vector<Number> numbers;
    // Only each number's value and world position are copied; everything else is recomputed per
    // frame below.
    for (SpriteNumberRenderer* n : world.All<SpriteNumberRenderer>()) {
        const Vec3 w = n->GetOwner()->GetTransform()->WorldPosition();
        numbers.push_back({n->GetNumber(), w.x, w.y});
    }
    // Hashes for the names d0 to d9, indexed by digit.
    NameId sprites[10];
    for (int d = 0; d < 10; ++d)
        sprites[d] = HashName(Cat("d", std::to_string(d)).c_str());
    // The same camera the scene's renderers map through, found by the game-camera tag.
    const Camera2D* camera = g_CameraRegistry.Find(GameCameraTag());
    for (auto _ : state) {
        for (const Number& n : numbers) {
            uint8_t digits[6];
            int32_t v = n.value;
            // Splits right to left into six digits with leading zeros; 123456 gives digits 1, 2,
            // 3, 4, 5, 6.
            for (int i = 5; i >= 0; --i, v /= 10)
                digits[i] = uint8_t(v % 10);
            float sx, sy;
            MapToScreen(*camera, n.x, n.y, sx, sy);
            // Moves left by 2.5 spacings of 10 pixels, so the six digits sit at offsets -25, -15,
            // -5, 5, 15 and 25 around the mapped point.
            sx -= 10.0f * 2.5f;
            for (int k = 0; k < 6; ++k) {
                // The atlas entry gives the texture id, source size, offset and UV rectangle; the
                // texture table turns the id into the texture handle.
                const AtlasEntry* e = world.atlas.Find(sprites[digits[k]]);
                const TextureEntry* t = world.textures.Find(e->textureId);
                // Scale rises with position: 1.0 for the first digit, about 1.083 for the second
                // and about 1.417 for the sixth.
                const float scale = 1.0f + float(k) * 0.5f / 6.0f;
                world.batch.DrawSprite({.depth = 3.0f,
                                        .texture = t->texture,
                                        .x = sx + 10.0f * float(k),
                                        .y = sy,
                                        .width = float(e->sourceWidth),
                                        .height = float(e->sourceHeight),
                                        .centerX = e->offsetX,
                                        .centerY = e->offsetY,
                                        .scaleX = scale,
                                        .scaleY = scale,
                                        .u0 = e->u0,
                                        .v0 = e->v0,
                                        .du = e->du,
                                        .dv = e->dv});
            }
        }
        state.counters["sprites"] = world.batch.GetQueuedSpriteCount();
        world.batch.ResetFrame();
    }
    state.SetItemsProcessed(state.iterations() * kNumbers);
}
BENCHMARK(BM_NumberDrawPass_Baseline)->Unit(benchmark::kMicrosecond);

// Each trail takes a snapshot a frame and keeps ten; its late update and its draw.
void BM_TrailLateUpdateDraw(benchmark::State& state)
{
    RendererWorld world;
    if (!Ready(world, state))
        return;
    // The trail renderers are the stars' children, which All must reach for this list to hold the
    // 50 trails.
    std::vector<SpriteBlurRenderer*> trails = world.All<SpriteBlurRenderer>();
    // Spawning is switched on so each LateUpdate takes a snapshot.
    for (SpriteBlurRenderer* t : trails)
        t->SetSpawning(true);
    // Twelve untimed frames, more than the ten kept, so every trail is full and replacing its
    // oldest snapshot before timing starts.
    for (int frame = 0; frame < 12; ++frame)
        for (SpriteBlurRenderer* t : trails)
            t->LateUpdate();
    // Only the trail layer's bit is set; the stars themselves sit on kSpriteLayer and are not
    // drawn.
    world.scene->m_nDrawMask = kTrailLayer;
    for (auto _ : state) {
        for (SpriteBlurRenderer* t : trails)
            t->LateUpdate();
        world.scene->Draw();
        world.batch.ResetFrame();
    }
    world.scene->Draw();
    state.counters["sprites"] = world.batch.GetQueuedSpriteCount();
    world.batch.ResetFrame();
    state.SetItemsProcessed(state.iterations() * kTrails);
}
BENCHMARK(BM_TrailLateUpdateDraw)->Unit(benchmark::kMicrosecond);

// The same 500 snapshots in one array: aged, the oldest of each trail replaced, drawn with
// the same alpha and camera arithmetic and the same look-up of each snapshot's texture.
void BM_TrailLateUpdateDraw_Baseline(benchmark::State& state)
{
    RendererWorld world;
    if (!Ready(world, state))
        return;
    // Ten copies of one snapshot per trail, aged 0 to 9 frames: 50 trails × 10 gives 500 entries,
    // each trail's ten consecutive.
    std::vector<BlurSnapshot> snapshots;
    for (SpriteBlurRenderer* t : world.All<SpriteBlurRenderer>()) {
        BlurSnapshot s;
        t->TakeSnapshot(s);
        for (int k = 0; k < 10; ++k) {
            s.age = float(k) * kFrame;
            snapshots.push_back(s);
        }
    }
    const Camera2D* camera = g_CameraRegistry.Find(GameCameraTag());
    for (auto _ : state) {
        for (BlurSnapshot& s : snapshots) {
            // Advancing and wrapping to zero at the lifetime stands in for dropping the oldest
            // snapshot and taking a new one.
            s.age += kFrame;
            if (s.age >= s.lifetime)
                s.age = 0.0f;
        }
        const uint32_t saved = world.batch.GetRenderState();
        // Only the blend bits are replaced, with mode 2 as in the prototype's blendMode; the saved
        // state is put back after the loop.
        world.batch.SetRenderState((saved & ~kRenderStateBlendMask) | 2u);
        for (size_t i = 0; i < snapshots.size(); ++i) {
            const BlurSnapshot& s = snapshots[i];
            // Fades linearly with age to the base alpha of 200: age 0 gives 200/255 ≈ 0.784, and
            // half the lifetime gives ≈ 0.392.
            const float alpha = (1.0f - s.age / s.lifetime) * 200.0f / 255.0f;
            // Written as !(alpha > 0) so a NaN alpha is skipped as well as a zero or negative one.
            if (!(alpha > 0.0f))
                continue;
            const TextureEntry* t = world.textures.Find(s.textureId);
            // Snapshots whose texture is not found or has no texture handle are skipped rather
            // than drawn.
            if (!t || !t->texture)
                continue;
            float sx, sy;
            MapToScreen(*camera, s.x, s.y, sx, sy);
            // i % 10 is the snapshot's place within its trail, so the ten copies get depths 3.010
            // to 3.019, just behind the stars at 3.
            world.batch.DrawSprite({.depth = 3.01f + 0.001f * float(i % 10),
                                    .texture = t->texture,
                                    .x = sx,
                                    .y = sy,
                                    .width = s.width,
                                    .height = s.height,
                                    .centerX = s.offsetX,
                                    .centerY = s.offsetY,
                                    .scaleX = s.scaleX,
                                    .scaleY = s.scaleY,
                                    .angle = s.angle,
                                    .u0 = s.u0,
                                    .v0 = s.v0,
                                    .du = s.du,
                                    .dv = s.dv,
                                    .alphaFactor = alpha});
        }
        world.batch.SetRenderState(saved);
        state.counters["sprites"] = world.batch.GetQueuedSpriteCount();
        world.batch.ResetFrame();
    }
    state.SetItemsProcessed(state.iterations() * kTrails);
}
BENCHMARK(BM_TrailLateUpdateDraw_Baseline)->Unit(benchmark::kMicrosecond);

void BM_TextLayout(benchmark::State& state)
{
    RendererWorld world;
    if (!Ready(world, state))
        return;
    // The first text renderer found; its text is replaced with the same string on every iteration.
    FontRenderer* text = world.All<FontRenderer>().front();
    const std::string source = kText;
    for (auto _ : state) {
        float w, h;
        // SetText reports the laid-out width and height through w and h; keeping w alive stops the
        // call being optimised away.
        text->SetText(source, w, h);
        benchmark::DoNotOptimize(w);
    }
}
BENCHMARK(BM_TextLayout);

// Measuring the three lines as they stand.
void BM_TextLayout_Baseline(benchmark::State& state)
{
    RendererWorld world;
    if (!Ready(world, state))
        return;
    const BitmapFont* font = world.fonts.GetFont(0);
    // The three lines of kText split at the newlines, with the colour tags left in, so the tags
    // are measured as ordinary characters.
    const std::string lines[3] = {"AB<FF0000>CA B", "BBA<00FF00>C", "C<0000FF>AB<>CA"};
    for (auto _ : state) {
        float w = 0.0f;
        for (const std::string& line : lines)
            w = std::max(w, font->MeasureText(line.c_str(), 0.0f));
        benchmark::DoNotOptimize(w);
    }
}
BENCHMARK(BM_TextLayout_Baseline);

} // namespace
