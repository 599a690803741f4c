/*
 * AtlasTable is tested on sprite-sheet scripts written into a test game folder. Each test writes
 * its Lua files, calls Mount, runs LoadFolder over the atlases folder, then checks GetCount and
 * the entries Find returns for hashed sprite names. WriteSheet and Sprite assemble the script
 * text, so a test supplies only the Lua table literals for sizes and rectangles. The cases cover
 * how UVs, trimmed sizes and centre offsets are derived, which sheet keeps a duplicate name, which
 * malformed sheets add nothing, and a Lua error raised part way through a sheet.
 */
#include <gtest/gtest.h>

#include "GameFolderFixture.h"
#include "System/Common/NameHash.h"
#include "System/Graphics/AtlasTable.h"

namespace {

class AtlasTableTest : public GameFolderTest {
protected:
    // Writes one script that assigns the global spriteSheet. The size is pasted in as a Lua table
    // literal, and sprites goes verbatim inside the sprites braces, so it may join several Sprite
    // entries and raw values that are not tables.
    void WriteSheet(const std::string& file, const std::string& texture, const std::string& size,
                    const std::string& sprites)
    {
        Write("assets.v1/scripts/atlases/" + file, "spriteSheet = { texture = \"" + texture + "\", textureSize = " +
                                                       size + ", sprites = {" + sprites + "} }\n");
    }

    // Returns one entry of the sprites list ending in a comma, so entries can be concatenated; the
    // rectangle arguments are Lua table literals pasted as given.
    static std::string Sprite(const std::string& name, const std::string& source, const std::string& original,
                              const std::string& uv)
    {
        return "{ name = \"" + name + "\", sourceRect = " + source + ", originalSize = " + original +
               ", uvRect = " + uv + " },";
    }

    AtlasTable table;
};

TEST_F(AtlasTableTest, ReadsRectanglesOffsetsAndNames)
{
    // Three real sprites plus a number and a string; the count of three shows the two non-table
    // entries are skipped.
    WriteSheet("atlas_a.lua", "sheet.png", "{ width = 256, height = 128 }",
               Sprite("trimmed.png", "{ x = 2, y = 4, width = 60, height = 56 }", "{ width = 64, height = 64 }",
                      "{ x = 16, y = 32, width = 64, height = 64 }") +
                   Sprite("left_half", "{ x = 0, y = 0, width = 32, height = 64 }", "{ width = 64, height = 64 }",
                          "{ x = 0, y = 0, width = 32, height = 64 }") +
                   Sprite("odd.size.png", "{ x = 1.5, y = 0, width = 9.75, height = 3.25 }",
                          "{ width = 12.9, height = 4 }", "{ x = 128, y = 64, width = 128, height = 64 }") +
                   "42, \"not a table\",");
    Mount();
    table.LoadFolder("assets.v1/scripts/atlases/");
    ASSERT_EQ(table.GetCount(), 3u);

    const AtlasEntry* trimmed = table.Find(HashName("trimmed"));
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->textureId, HashName("sheet"));
    EXPECT_EQ(trimmed->name, "trimmed");
    // UVs are uvRect divided by textureSize: u0 = 16 / 256, v0 = 32 / 128, du = 64 / 256 = 0.25,
    // dv = 64 / 128 = 0.5.
    EXPECT_FLOAT_EQ(trimmed->u0, 16.0f / 256.0f);
    EXPECT_FLOAT_EQ(trimmed->v0, 32.0f / 128.0f);
    EXPECT_FLOAT_EQ(trimmed->du, 0.25f);
    EXPECT_FLOAT_EQ(trimmed->dv, 0.5f);
    EXPECT_EQ(trimmed->sourceWidth, 60);
    EXPECT_EQ(trimmed->sourceHeight, 56);
    EXPECT_EQ(trimmed->originalWidth, 64);
    // The offset is the source rectangle's centre less half the original size: (2 + 60 / 2) - 64 /
    // 2 = 0 across and (4 + 56 / 2) - 64 / 2 = 0 down.
    EXPECT_FLOAT_EQ(trimmed->offsetX, 0.0f);
    EXPECT_FLOAT_EQ(trimmed->offsetY, 0.0f);

    const AtlasEntry* half = table.Find(HashName("left_half"));
    ASSERT_NE(half, nullptr);
    // The same rule for the left half gives (0 + 32 / 2) - 64 / 2 = -16.
    EXPECT_FLOAT_EQ(half->offsetX, -16.0f);
    EXPECT_FLOAT_EQ(half->offsetY, 0.0f);

    // Only the last extension goes; sizes truncate toward zero.
    const AtlasEntry* odd = table.Find(HashName("odd.size"));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->sourceWidth, 9);
    EXPECT_EQ(odd->originalWidth, 12);
    // The offset uses the unrounded values, (1.5 + 4.875) - 6.45 = -0.075, while the stored widths
    // are cut to 9 and 12.
    EXPECT_FLOAT_EQ(odd->offsetX, (1.5f + 9.75f / 2.0f) - 12.9f / 2.0f);
    EXPECT_EQ(table.Find(HashName("odd.size.png")), nullptr);
}

// atlas_b.lua is written first, so the result depends on file-name order rather than on the order
// the files were created.
TEST_F(AtlasTableTest, FirstFileInNameOrderKeepsADuplicateName)
{
    const std::string sprite = "{ x = 0, y = 0, width = 8, height = 8 }";
    WriteSheet("atlas_b.lua", "second.dds", "{ width = 64, height = 64 }",
               Sprite("shared", sprite, "{ width = 8, height = 8 }", sprite));
    WriteSheet("atlas_a.lua", "first.dds", "{ width = 64, height = 64 }",
               Sprite("shared", sprite, "{ width = 8, height = 8 }", sprite) +
                   Sprite("shared.png", sprite, "{ width = 8, height = 8 }", sprite));
    Mount();
    table.LoadFolder("assets.v1/scripts/atlases/");
    // One entry remains: shared.png loses its extension and collides with shared in the same
    // sheet, and shared from atlas_b is dropped.
    ASSERT_EQ(table.GetCount(), 1u);
    // The texture id is the hashed texture name without its extension: first.dds gives
    // HashName("first").
    EXPECT_EQ(table.Find(HashName("shared"))->textureId, HashName("first"));
}

TEST_F(AtlasTableTest, SheetsThatCannotBeReadAddNothing)
{
    const std::string sprite = Sprite("s", "{ x = 0, y = 0, width = 8, height = 8 }", "{ width = 8, height = 8 }",
                                      "{ x = 0, y = 0, width = 8, height = 8 }");
    // Each sheet lacks something different: a texture size, a non-zero width, valid Lua, a
    // spriteSheet global, a table for it, or a sprites list.
    struct Case {
        const char* file;
        std::string text;
    } cases[] = {
        {"atlas_nosize.lua", "spriteSheet = { texture = \"t\", sprites = {" + sprite + "} }"},
        {"atlas_zero.lua",
         "spriteSheet = { texture = \"t\", textureSize = { width = 0, height = 8 }, sprites = {" + sprite + "} }"},
        {"atlas_syntax.lua", "spriteSheet = { texture = "},
        {"atlas_other.lua", "somethingElse = {}"},
        {"atlas_string.lua", "spriteSheet = \"sheet\""},
        {"atlas_nosprites.lua", "spriteSheet = { texture = \"t\", textureSize = { width = 8, height = 8 } }"},
    };
    for (const Case& c : cases)
        Write(std::string("assets.v1/scripts/atlases/") + c.file, c.text);
    // Beside them, a good sheet still loads.
    Write("assets.v1/scripts/atlases/atlas_0good.lua",
          "spriteSheet = { texture = \"good\", textureSize = { width = 8, height = 8 }, sprites = {" + sprite + "} }");
    Mount();
    table.LoadFolder("assets.v1/scripts/atlases/");
    ASSERT_EQ(table.GetCount(), 1u);
    EXPECT_EQ(table.Find(HashName("s"))->textureId, HashName("good"));
    // Destroy empties the table, after which Find returns nullptr for a name it held.
    table.Destroy();
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(table.Find(HashName("s")), nullptr);
}

// A metatable in the data that raises an error while a sprite is read costs that sheet from
// there on, with an error line naming the script and Lua's message; other sheets still load.
TEST_F(AtlasTableTest, ALuaErrorWhileReadingSkipsItsSheetWithAnError)
{
    const std::string good = Sprite("kept", "{ x = 0, y = 0, width = 8, height = 8 }", "{ width = 8, height = 8 }",
                                    "{ x = 0, y = 0, width = 8, height = 8 }");
    // The only sprite is a table whose every field read raises 'no ' followed by the key. The
    // logged message therefore names the first field the loader asks for, which the check below
    // expects to be name.
    WriteSheet("atlas_a.lua", "bad.png", "{ width = 64, height = 64 }",
               "setmetatable({}, { __index = function(t, k) error('no ' .. k) end }),");
    WriteSheet("atlas_b.lua", "good.png", "{ width = 64, height = 64 }", good);
    Mount();
    // Stdout is captured only around LoadFolder, so the log holds just this load's messages.
    testing::internal::CaptureStdout();
    table.LoadFolder("assets.v1/scripts/atlases/");
    const std::string log = testing::internal::GetCapturedStdout();
    const size_t at = log.find("assets.v1/scripts/atlases/atlas_a:");
    ASSERT_NE(at, std::string::npos) << log;
    // The line is cut from the last '[' before the script's path, given without .lua and followed
    // by a colon, up to the next newline. ERROR and Lua's message must therefore sit on that same
    // line.
    const std::string line = log.substr(log.rfind('[', at), log.find('\n', at) - log.rfind('[', at));
    EXPECT_NE(line.find(":ERROR:"), std::string::npos) << line;
    EXPECT_NE(line.find("no name"), std::string::npos) << line;
    ASSERT_EQ(table.GetCount(), 1u);
    EXPECT_EQ(table.Find(HashName("kept"))->textureId, HashName("good"));
}

} // namespace
