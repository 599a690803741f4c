/*
 * Checks how the texture table reads image sizes from file headers, loads texture scripts into
 * entries, counts uses and keeps idle textures within a byte budget. Small helpers build just
 * enough of each image header in memory, and the `Stream` helper wraps those bytes as a stream for
 * `ProbeImageSize`. The fixture tests write Lua scripts and images into a game folder, mount it,
 * then call `LoadFolder` before any lookup. Log capture or captured stdout checks that each faulty
 * entry or script gives one error line naming its file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "GameFolderFixture.h"
#include "Support/NullRenderSystem.h"
#include "Support/ScopedGlobal.h"
#include "System/Common/Log.h"
#include "System/Common/NameHash.h"
#include "System/Common/StreamIO.h"
#include "System/Graphics/D3D9Texture.h"
#include "System/Graphics/RenderSystem.h"
#include "System/Graphics/TextureTable.h"

namespace {

// Little-endian: `U16(0x1234)` gives the bytes 34 12.
std::string U16(uint32_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
// Big-endian, as PNG and JPEG store sizes: `B16(0x1234)` gives 12 34.
std::string B16(uint32_t v) { return std::string{char((v >> 8) & 0xFF), char(v & 0xFF)}; }
std::string B32(uint32_t v) { return B16(v >> 16) + B16(v & 0xFFFF); }

std::string DdsHeader(uint32_t w, uint32_t h)
{
    // Magic, a header size of 124, a flags word, then height before width, padded with 108 zeros
    // to 128 bytes in all.
    return "DDS " + U32(124) + U32(0x100F) + U32(h) + U32(w) + std::string(108, '\0');
}
std::string BmpHeader(int32_t w, int32_t h)
{
    // Width and height go in as signed 32-bit values, so a negative height is written in two's
    // complement.
    return "BM" + U32(54) + U32(0) + U32(54) + U32(40) + U32(uint32_t(w)) + U32(uint32_t(h)) + U16(1) + U16(32);
}
// The width and height sit as little-endian 16-bit values at offset 12.
std::string TgaHeader(uint32_t w, uint32_t h) { return std::string(12, '\0') + U16(w) + U16(h) + "\x20\x28"; }
std::string PngHeader(uint32_t w, uint32_t h)
{
    // `U32(0x0D000000)` writes 00 00 00 0D, which read big-endian is the IHDR chunk length 13; the
    // width and height follow the chunk name.
    return std::string("\x89PNG\r\n\x1a\n", 8) + U32(0x0D000000) + "IHDR" + B32(w) + B32(h) + "\x08\x06";
}

StreamIO* Stream(const std::string& bytes)
{
    // One spare byte keeps the allocation nonzero when `bytes` is empty.
    void* copy = std::malloc(bytes.size() + 1);
    std::memcpy(copy, bytes.data(), bytes.size());
    auto* stream = new MemoryStreamIO;
    stream->Init(copy, uint32_t(bytes.size()), true, true);
    return stream;
}

TEST(TextureTableImageSizeTest, ReadsEachFormatsOwnHeader)
{
    // SOI, then an APP0 segment whose length 6 counts its own two length bytes plus "JFIF", then a
    // SOF0 frame giving precision 8, height 90, width 160.
    const std::string jpeg = std::string("\xFF\xD8", 2) + "\xFF\xE0" + B16(6) + "JFIF" + "\xFF\xC0" + B16(11) + "\x08" +
                             B16(90) + B16(160) + "\x01\x01\x11\x00";
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t width, height;
    } cases[] = {
        {"DDS", DdsHeader(512, 256), 512, 256},
        {"BMP", BmpHeader(640, 480), 640, 480},
        {"top-down BMP", BmpHeader(640, -480), 640, 480},
        {"BMP core header", "BM" + U32(26) + U32(0) + U32(26) + U32(12) + U16(33) + U16(17) + U16(1) + U16(24), 33, 17},
        {"PNG", PngHeader(300, 200), 300, 200},
        {"JPEG", jpeg, 160, 90},
        {"TGA", TgaHeader(640, 480), 640, 480},
        {"TGA bytes at offset 12", std::string(12, '\0') + "\x80\x02\xE0\x01", 640, 480},
        {"cut DDS", "DDS " + U32(124), 0, 0},
        {"cut PNG", std::string("\x89PNG\r\n\x1a\n", 8) + "abc", 0, 0},
        {"JPEG without a frame", std::string("\xFF\xD8\xFF\xE0", 4) + B16(60) + "JF", 0, 0},
        {"short", "abc", 0, 0},
        {"empty", "", 0, 0},
    };
    for (const Case& c : cases) {
        TextureEntry entry;
        // Starting at 7 shows that a header the probe cannot read sets the size to zero rather
        // than leaving it as it was.
        entry.width = entry.height = 7;
        ProbeImageSize(Stream(c.bytes), &entry);
        EXPECT_EQ(entry.width, c.width) << c.what;
        EXPECT_EQ(entry.height, c.height) << c.what;
    }
    TextureEntry entry;
    entry.width = 7;
    // A null stream is accepted and still zeroes the entry.
    ProbeImageSize(nullptr, &entry);
    EXPECT_EQ(entry.width, 0u);
}

class TextureTableTest : public GameFolderTest {
protected:
    void WriteTable(const std::string& file, const std::string& entries)
    {
        // Each script assigns a global `texture_table` whose fields are the entries.
        Write("assets.v1/scripts/textures/" + file, "texture_table = {" + entries + "}\n");
    }
    TextureTable table;
};

TEST_F(TextureTableTest, ReadsEntriesWithSizesAndLoadTypes)
{
    Write("assets.v1/2d/sprites/sheet.dds", DdsHeader(512, 256));
    Write("assets.v1/2d/sprites/hills.tga", TgaHeader(64, 32));
    Write("assets.v1/2d/sprites/other.png", PngHeader(8, 4));
    WriteTable("texture_a.lua", "sheet = { texture_name = \"assets.v1/2d/sprites/sheet\", load_type = 1 },"
                                "hills = { texture_name = \"assets.v1/2d/sprites/hills\", load_type = 2.9 },"
                                "gone = { texture_name = \"assets.v1/2d/sprites/missing\", load_type = 0 },"
                                "noname = { load_type = 1 }, notatable = 5,");
    // The key "sheet" is also in this file; the expectation at `sheet->fileId` relies on
    // texture_a.lua being read before texture_b.lua. "other" has no load_type.
    WriteTable("texture_b.lua", "sheet = { texture_name = \"assets.v1/2d/sprites/other\", load_type = 0 },"
                                "other = { texture_name = \"assets.v1/2d/sprites/other\" },");
    Mount();
    table.LoadFolder("assets.v1/scripts/textures/");
    // Only sheet, hills and other survive: "gone" names an image that is not on disk, "noname" has
    // no texture_name and "notatable" is a number.
    ASSERT_EQ(table.GetCount(), 3u);

    const TextureEntry* sheet = table.Find(HashName("sheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->fileId, HashName("assets.v1/2d/sprites/sheet")); // the first file keeps the key
    EXPECT_EQ(sheet->width, 512u);
    EXPECT_EQ(sheet->height, 256u);
    EXPECT_EQ(sheet->loadType, 1);
    // An entry of load type 1 starts with one use, while hills, of load type 2, starts at none.
    EXPECT_EQ(sheet->useCount, 1u);
    EXPECT_EQ(sheet->texture, nullptr);

    const TextureEntry* hills = table.Find(HashName("hills"));
    ASSERT_NE(hills, nullptr);
    // The script gave 2.9; the entry keeps the integer part.
    EXPECT_EQ(hills->loadType, 2);
    EXPECT_EQ(hills->useCount, 0u);
    EXPECT_EQ(hills->width, 64u);

    EXPECT_EQ(table.Find(HashName("gone")), nullptr);
    EXPECT_EQ(table.Find(HashName("noname")), nullptr);
    ASSERT_NE(table.Find(HashName("other")), nullptr);
    EXPECT_EQ(table.Find(HashName("other"))->width, 8u);
}

TEST_F(TextureTableTest, UseCountsStopAtZeroAndLeaveResidentEntriesAlone)
{
    TextureEntry resident;
    resident.loadType = kTextureLoadType_Resident;
    resident.useCount = 1;
    TextureEntry onDemand;
    onDemand.loadType = 2;
    struct Step {
        bool add;
        uint32_t resident, onDemand;
    } steps[] = {{true, 1, 1}, {true, 1, 2}, {false, 1, 1}, {false, 1, 0}, {false, 1, 0}, {true, 1, 1}};
    for (const Step& s : steps) {
        for (TextureEntry* e : {&resident, &onDemand})
            s.add ? TextureTable::AddUse(e) : TextureTable::RemoveUse(e);
        EXPECT_EQ(resident.useCount, s.resident);
        EXPECT_EQ(onDemand.useCount, s.onDemand);
    }
    // Null entries are accepted by both calls.
    TextureTable::AddUse(nullptr);
    TextureTable::RemoveUse(nullptr);
}

// A texture whose use ends stays loaded and is not loaded again when its use comes back (a
// stage left and entered again), though Update reports it as it would a load; idle textures beyond the idle budget go,
// the longest idle first, and those in use never do.
TEST_F(TextureTableTest, IdleTexturesStayWithinTheBudgetLongestIdleFirst)
{
    std::string entries;
    for (const char* name : {"a", "b", "c", "d"}) {
        // 64 × 64 pixels at 4 bytes each is 16384 bytes.
        Write(std::string("assets.v1/2d/sprites/") + name + ".dds", DdsHeader(64, 64)); // 16 KiB decoded
        entries += std::string(name) + " = { texture_name = \"assets.v1/2d/sprites/" + name + "\" },";
    }
    WriteTable("texture_a.lua", entries);
    Mount();
    table.LoadFolder("assets.v1/scripts/textures/");
    ASSERT_EQ(table.GetCount(), 4u);
    // 40 KiB is 40960 bytes: two idle textures take 32768 and fit, three take 49152 and do not.
    table.SetIdleBudget(40 << 10); // two idle textures fit, three do not
    NullRenderSystem render;
    // The table loads through the global render system, so the null one counts loads and live
    // textures for the scope of this test.
    const ScopedGlobal renderSystem(g_pRenderSystem, &render);
    TextureEntry* e[4] = {table.Find(HashName("a")), table.Find(HashName("b")), table.Find(HashName("c")),
                          table.Find(HashName("d"))};

    struct Step {
        const char* what;
        std::vector<int> add, remove;
        bool loaded;
        int loads;
        std::vector<bool> held; // whether each of a, b, c, d has a texture afterwards
    } steps[] = {
        {"a in use", {0}, {}, true, 1, {true, false, false, false}},
        {"a idle: kept", {}, {0}, false, 1, {true, false, false, false}},
        {"a back in use: not loaded again, but reported", {0}, {}, true, 1, {true, false, false, false}},
        {"b, c, d in use, a idle", {1, 2, 3}, {0}, true, 4, {true, true, true, true}},
        {"b idle: two idle fit", {}, {1}, false, 4, {true, true, true, true}},
        {"c idle: a, idle longest, goes", {}, {2}, false, 4, {false, true, true, true}},
        {"a in use again: loaded", {0}, {}, true, 5, {true, true, true, true}},
        {"a and d idle: b and c go", {}, {0, 3}, false, 5, {true, false, false, true}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        for (int i : s.add)
            TextureTable::AddUse(e[i]);
        for (int i : s.remove)
            TextureTable::RemoveUse(e[i]);
        EXPECT_EQ(table.Update(), s.loaded);
        EXPECT_EQ(render.counts.loads, s.loads);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(e[i]->texture != nullptr, s.held[size_t(i)]) << "texture " << i;
    }
    table.Clear();
    // Clearing the table releases every texture it still holds, idle or in use.
    EXPECT_EQ(render.counts.alive, 0);
}

// What a texture script gives that the table cannot use is reported with one error naming the
// script and the key: an entry left out, or a key of it read as its default. The other entries
// still load.
TEST_F(TextureTableTest, EntryFaultsAreReportedNamingTheScriptAndTheKey)
{
    Write("assets.v1/2d/sprites/sheet.dds", DdsHeader(16, 8));
    const std::string image = "texture_name = 'assets.v1/2d/sprites/sheet'";
    struct Case {
        const char* what;
        std::string entry; // in the script's table
        const char* key;   // of the entry the table keeps, or null
        const char* error; // a part of the one error line
    } cases[] = {
        {"a load type that is no number", "worded = { " + image + ", load_type = 'one' }", "worded",
         "texture of \"worded\": \"load_type\" \"one\" is no number; 0 is used"},
        {"a load type past 32 bits", "huge = { " + image + ", load_type = 1e10 }", "huge",
         "texture of \"huge\": \"load_type\" 10000000000 is past what a 32-bit integer holds; 0 is used"},
        {"no load type", "bare = { " + image + " }", "bare",
         "texture of \"bare\": \"load_type\" is missing; 0 is used"},
        {"no image", "blank = { load_type = 1 }", nullptr, "texture of \"blank\": \"texture_name\" is missing"},
        {"an entry that is no table", "flat = 5", nullptr, "\"flat\" 5 is no table; nothing is used"},
        {"an entry keyed by a number", "[7] = { " + image + ", load_type = 1 }", nullptr,
         "\"7\" is a key that is no name; nothing is used"},
    };
    // One script per case lets each error line be matched to its case by file name.
    for (size_t i = 0; i < std::size(cases); ++i)
        WriteTable("texture_" + std::to_string(i) + ".lua", cases[i].entry);
    Mount();
    LogCapture capture;
    table.LoadFolder("assets.v1/scripts/textures/");
    const std::vector<std::string> lines = capture.Take();
    size_t kept = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        std::vector<std::string> reported;
        for (const std::string& line : lines)
            if (line.find("data file assets.v1/scripts/textures/texture_" + std::to_string(i)) != std::string::npos)
                reported.push_back(line);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_NE(reported[0].find(c.error), std::string::npos) << reported[0];
        if (!c.key)
            continue;
        ++kept;
        const TextureEntry* entry = table.Find(HashName(c.key));
        ASSERT_NE(entry, nullptr);
        // Every kept entry has had its load type fall back to 0, and each reads the 16-pixel-wide
        // image.
        EXPECT_EQ(entry->loadType, 0);
        EXPECT_EQ(entry->width, 16u);
    }
    // Nothing is kept under a name no key gives.
    EXPECT_EQ(table.Find(HashName("")), nullptr);
    // Three cases give a key, so three entries are kept.
    EXPECT_EQ(table.GetCount(), kept);
}

// Data can give its tables metatables, which run while the table is read. One that raises an
// error costs the script it is in, with an error line naming the script and Lua's message;
// the other scripts still load.
TEST_F(TextureTableTest, ALuaErrorWhileReadingSkipsItsScriptWithAnError)
{
    Write("assets.v1/2d/sprites/sheet.dds", DdsHeader(16, 8));
    struct Case {
        const char* file;
        const char* text;
        const char* message;
    } cases[] = {
        {"texture_a", // the entry fails after its image is found
         "texture_table = { bad = setmetatable({ texture_name = 'assets.v1/2d/sprites/sheet' },"
         " { __index = function(t, k) error('no ' .. k) end }) }",
         "no load_type"},
        {"texture_b", // the globals fail when the table is looked up
         "setmetatable(_G, { __index = function(t, k) error('no global ' .. k) end })", "no global texture_table"},
    };
    for (const Case& c : cases)
        Write(std::string("assets.v1/scripts/textures/") + c.file + ".lua", c.text);
    WriteTable("texture_c.lua", "good = { texture_name = 'assets.v1/2d/sprites/sheet', load_type = 1 },");
    Mount();
    // The error is matched in stdout, where each log line starts at a '[' and contains ":ERROR:".
    testing::internal::CaptureStdout();
    table.LoadFolder("assets.v1/scripts/textures/");
    const std::string log = testing::internal::GetCapturedStdout();
    for (const Case& c : cases) {
        const size_t at = log.find(std::string("assets.v1/scripts/textures/") + c.file + ":");
        ASSERT_NE(at, std::string::npos) << c.file << "\n" << log;
        // From the last '[' before the script's path up to the end of that line.
        const std::string line = log.substr(log.rfind('[', at), log.find('\n', at) - log.rfind('[', at));
        EXPECT_NE(line.find(":ERROR:"), std::string::npos) << line;
        EXPECT_NE(line.find(c.message), std::string::npos) << line;
    }
    EXPECT_EQ(table.Find(HashName("bad")), nullptr);
    // Only texture_c's entry survives; texture_a's "bad" goes with its script.
    ASSERT_EQ(table.GetCount(), 1u);
    EXPECT_EQ(table.Find(HashName("good"))->width, 16u);
}

} // namespace
