// The data checker on a small game folder of its own: clean, it finds nothing; each broken
// snippet dropped into it gives exactly the findings listed, each naming its file.
#include "DataCheck.h"

#include "PakWriter.h"
#include "Support/Deadline.h"
#include "Support/GameFolder.h"
#include "Support/TempDir.h"
#include "System/Archive/ArchiveSystem.h"
#include "System/Archive/ZEVArchive.h"
#include "System/Common/NameHash.h"
#include "System/Common/StreamIO.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A 64 x 32 TGA image of 32-bit pixels, header and pixels (the checker decodes it).
std::string Tga()
{
    // Starts from an 18-byte TGA header of zeros and sets only the fields the image needs: the
    // image type at offset 2, the width 64 at offset 12 and the height 32 at offset 14, 32 bits
    // per pixel at offset 16, and 8 at offset 17. Width and height are little-endian 16-bit
    // values, and since both are under 256 only their low bytes are set.
    std::string image(18, '\0');
    image[2] = 2;
    image[12] = 64;
    image[14] = 32;
    image[16] = 32;
    image[17] = 8;
    // The pixels follow the header directly: 64 x 32 pixels of 4 bytes each is 8192 bytes, all
    // 0x7f. The whole file is 18 + 8192 = 8210 bytes, and the pixel data is exactly as long as the
    // header's size calls for.
    return image + std::string(64 * 32 * 4, '\x7f');
}

// A bitmap font of one glyph on one page, in the binary form the game reads.
std::string Font(const std::string& page)
{
    // Builds one block of the binary font: a type byte, then the body's length as four
    // little-endian bytes, then the body itself. A 2-byte body gives a 7-byte block: the type,
    // then 02 00 00 00, then the body.
    auto block = [](char type, const std::string& body) {
        const uint32_t size = static_cast<uint32_t>(body.size());
        // The length is split low byte first. A body of 300 bytes gives the bytes 44, 1, 0, 0,
        // because 300 = 1 x 256 + 44.
        return std::string(1, type) + std::string{char(size), char(size >> 8), char(size >> 16), char(size >> 24)} +
               body;
    };
    const std::string info = {20, 0};
    const std::string common = {20, 0, 16, 0, 64, 0, 32, 0, 1, 0, 0, 0, 0, 0, 0};
    std::string glyph(20, '\0');
    glyph[0] = 'A';
    glyph[8] = glyph[10] = glyph[16] = 8; // 8 x 8, advancing 8
    glyph[19] = 15;
    // The file opens with the four bytes 'B', 'M', 'F' and 3, followed by blocks 1 to 4 in order.
    // The page block holds the page image's name and then a zero byte. That is why each font in
    // the clean folder has a matching _0.tga beside it. The built-game test shows that a page
    // image with no file is reported as in no archive.
    return std::string("BMF\3") + block(1, info) + block(2, common) + block(3, page + std::string(1, '\0')) +
           block(4, glyph);
}

// Reads a file of the source tree under QM_SOURCE_DIR, byte for byte. The clean folder copies the
// project's two sprite shaders through it, so the shader check runs on the real sources. A file
// that cannot be opened yields an empty string, and the first loop of WriteFolder still writes
// that as an empty file.
std::string SourceFile(const std::string& name)
{
    std::ifstream file(std::string(QM_SOURCE_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The shipped home stage compiled with luac when the tests are built.
std::string PrecompiledStage()
{
    // QM_PRECOMPILED_FIXTURE is the path of the compiled chunk. It is read whole and in binary
    // mode, because the case that uses it expects the checker to see a binary chunk and refuse it.
    std::ifstream file(QM_PRECOMPILED_FIXTURE, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The baseline game folder, mapping each path to its contents. ACleanFolderHasNoFinding requires
// it to give no finding, and every broken case is laid over it. Its files name one another, and
// the clean test needs each name to resolve. The prerequisite sets LAYER_BASE for the title stage.
// The texture table's 'sheet' points at sheet.tga without its extension. The clips use the atlas
// sprite dot_0 and the texture sheet. quest501 rewards accessory_Base by Script.hash, and its boss
// obj_Foe carries an EnemyController. Since case finding counts are exact, removing any of these
// files changes other cases' results.
const std::map<std::string, std::string> kCleanFolder = {
    {"assets.v1/2d/sprites/sheet.tga", Tga()},
    {"assets.v1/2d/fonts/nachin_20.fnt", Font("nachin_20_0.tga")},
    {"assets.v1/2d/fonts/nachin_20_0.tga", Tga()},
    {"assets.v1/2d/fonts/nachin_30.fnt", Font("nachin_30_0.tga")},
    {"assets.v1/2d/fonts/nachin_30_0.tga", Tga()},
    {"assets.v1/shaders/instancing_vs.vsh", SourceFile("content/paks/shader/instancing_vs.vsh")},
    {"assets.v1/shaders/instancing_ps.psh", SourceFile("content/paks/shader/instancing_ps.psh")},
    {"assets.v1/scripts/prerequisites/prereq_base.lua", "LAYER_BASE = 1 -- bit 0\n"},
    {"assets.v1/scripts/textures/tex_base.lua",
     "texture_table = { sheet = { texture_name = 'assets.v1/2d/sprites/sheet', load_type = 0 } }\n"},
    {"assets.v1/scripts/text/text_base.lua", "text_base = { hello = { 'a', 'b' } }\n"},
    {"assets.v1/scripts/atlases/atlas_base.lua",
     "spriteSheet = { texture = 'sheet.tga', textureSize = { width = 64, height = 32 }, sprites = {\n"
     "  { name = 'dot_0.png', sourceRect = { x = 0, y = 0, width = 32, height = 32 },\n"
     "    originalSize = { width = 32, height = 32 }, uvRect = { x = 0, y = 0, width = 32, height = 32 } } } }\n"},
    {"assets.v1/scripts/animations/anim_base.lua",
     "animation_table = {\n"
     "  dot_blink = { wrapMode = 1, animationSheet = { frame_per_sec = 10, animation = { { 'dot_0', 2 } } } },\n"
     "  dot_grid = { sprite_anim = { spriteSize = { x = 32, y = 32 }, animation = { { 'sheet', 0, 1, 4 } } } },\n"
     "  dot_still = { texcoord = { 'sheet', 0, 0, 32, 32 },\n"
     "    pose_anim = { { 2, 1, 90, 0, 1, 0 }, { 3, 0, 1, 0, 1, 1 }, { 4, 0, 1, 0, 1, 1 }, { 5, 0, 1, 0, 1, 1 } } },\n"
     "}\n"},
    {"assets.v1/scripts/accessory/accessory_Base.lua",
     "accessory_Base = { accessoryId = 1, name = 'n', explain = 'e', ability = { { target = 18, point = 1 } } }\n"},
    {"assets.v1/scripts/quest/vididezare.lua",
     "vididezare = { questId = 0, questName = 'home', stage = { name = 'stage_Home' } }\n"},
    {"assets.v1/scripts/quest/quest501.lua",
     "quest501 = { questId = 1, questName = 'cave', stage = { name = 'stage_TitleScene' },\n"
     "  enemyList = { boss = { name = 'obj_Foe', nextStage = 'stage_Home' } },\n"
     "  rewards = { { rewardType = 3, rewardValue = Script.hash('accessory_Base'),\n"
     "    condition = { { { compare = 5, target = 31, type = Script.hash('quest501'), value = 1 } } },\n"
     "    rewardInfo = { { name = 'n', suggestion = 's' }, { name = 'n', suggestion = 'held' } } } } }\n"},
    {"assets.v1/scripts/stage/stage_TitleScene.lua",
     "stage_TitleScene = { object_activity = 1, object_layer = LAYER_BASE, components = { Transform = {} },\n"
     "  children = { { base_script = 'ui_camera', object_activity = 0 }, { base_script = 'camera',\n"
     "    components = { Transform = { position = { x = 1 } } }, children = { { base_script = 'ui_camera' } } } } }\n"},
    {"assets.v1/scripts/stage/stage_Home.lua", "stage_Home = { object_activity = 1, object_layer = 0 }\n"},
    {"assets.v1/scripts/game_objects/camera.lua",
     "camera = { object_tag = 'GameCamera', object_activity = 1, object_layer = 4 }\n"},
    {"assets.v1/scripts/game_objects/ui_camera.lua",
     "ui_camera = { object_tag = 'UICamera', object_activity = 1, object_layer = 4 }\n"},
    {"assets.v1/scripts/game_objects/obj_Foe.lua",
     "obj_Foe = { object_activity = 1, object_layer = 1,\n"
     "  components = { EnemyController = { initState = 'idle', stateMachine = { idle = {} } } } }\n"},
};

// One finding a case expects. `file` is the name the checker gives the finding: a script or asset
// path without its extension, a folder with its trailing slash when the folder lacks a needed
// name, or a pak path as written.
struct Expected {
    std::string file;
    std::string reason; // a part of the reason
    // Compared with the finding's own flag. A case that expects an error fails when the checker
    // only warns, and the reverse also fails.
    bool warning = false;
};

// The findings are the expected ones (file, a part of the reason, warning or error) and no others.
void ExpectFindings(const char* what, const std::vector<DataFinding>& findings, const std::vector<Expected>& expected)
{
    // Every finding is formatted on a line of its own, so each failure message below shows
    // everything the checker did report.
    std::string all;
    for (const DataFinding& f : findings)
        all += "\n  " + FormatFinding(f);
    // The counts must agree. The matching below only asks that each expected entry meets some
    // finding, so this count is what keeps extra findings from passing unnoticed. EXPECT lets the
    // per-entry checks still run and name the expected findings that are absent.
    EXPECT_EQ(findings.size(), expected.size()) << what << ":" << all;
    for (const Expected& e : expected) {
        bool found = false;
        // A finding matches when its file is equal, its reason contains the expected text
        // anywhere, and its warning flag is the same. Matches are not paired off, so two expected
        // entries may both be met by the same finding.
        for (const DataFinding& f : findings)
            found =
                found || (f.file == e.file && f.reason.find(e.reason) != std::string::npos && f.warning == e.warning);
        // The message quotes the expected file and reason fragment, followed by the full list
        // gathered above.
        EXPECT_TRUE(found) << what << ": no \"" << e.file << ": ..." << e.reason << "...\" among" << all;
    }
}

// A broken case: files laid over kCleanFolder, and the exact findings they must give. The order of
// the findings does not matter to ExpectFindings.
struct BrokenCase {
    // Begins every failure message of the case, so a failing snippet can be found in kCases by its
    // description.
    const char* what;
    std::map<std::string, std::string> files; // added or replaced; empty text removes the file
    // Every finding the case gives, neither more nor fewer. An empty list asks that the change
    // give no finding at all, as in the director case whose odd values are all accepted.
    std::vector<Expected> findings;
};

// Writes a prototype table with the two keys every object needs, so a case reports only its own
// fault and not a missing object_activity or object_layer. For example, Proto("obj_X", "a = 2")
// gives "obj_X = { object_activity = 1, object_layer = 1, a = 2 }" and a newline. With no extra
// text, no comma is added and the table ends after object_layer = 1.
std::string Proto(const std::string& name, const std::string& extra = "")
{
    return name + " = { object_activity = 1, object_layer = 1" + (extra.empty() ? "" : ", " + extra) + " }\n";
}

// Wraps one clip as the only entry of an animation table, under the key 'bad'. Findings on it
// therefore name paths that start with "bad.", such as "bad.texcoord[1]". Cases write it to kAnim,
// a file of its own, so anim_base and its clips stay in place.
std::string Anim(const std::string& clip) { return "animation_table = { bad = " + clip + " }\n"; }

// The prototype folder with its trailing slash, so kObj + "obj_A.lua" is a full path under the
// data root.
const std::string kObj = "assets.v1/scripts/game_objects/";

// A terrain record of a vertical wall of `points` points, as an area writes it.
std::string LongWall(int points)
{
    // Builds the text that replaces a two-point wall of the shipped yard area in
    // EachSingleFaultInTheBuiltGameIsFound. LongWall(2) gives "polyline = { { x = 48, y = 400 }, {
    // x = 48, y = 401 }, } },". Lua accepts the trailing comma after the last point. The closing
    // "} }," ends both the polyline and its terrain record, as the replaced text did.
    std::string line = "polyline = { ";
    // Every point has x 48. y climbs from 400 and starts again every 140 points (i % 140), so it
    // stays from 400 to 539. Point 140 is back at y 400, and a wall of 1,025 points runs over the
    // same stretch several times.
    for (int i = 0; i < points; ++i)
        line += "{ x = 48, y = " + std::to_string(400 + i % 140) + " }, ";
    return line + "} },";
}
// The extra animation file that cases write. It sits beside anim_base, so the clean clips still
// load and only the new clip adds findings.
const std::string kAnim = "assets.v1/scripts/animations/anim_more.lua";
// The same file as findings name it: the path without ".lua".
const std::string kAnimEntry = "assets.v1/scripts/animations/anim_more";

// Each case runs alone in a fresh folder built from kCleanFolder plus its own files. A file whose
// text is empty is left out of the folder rather than written empty; this is how "no title stage"
// and "no quest501" remove a clean file. When a case writes several files, the findings from all
// of them are counted together against one list.
const BrokenCase kCases[] = {
    {"a script that does not load",
     {{kObj + "obj_Bad.lua", "obj_Bad = {"}},
     {{"assets.v1/scripts/game_objects/obj_Bad", "does not load"}}},
    {"a precompiled chunk, which the game refuses",
     {{kObj + "obj_Compiled.lua", PrecompiledStage()}},
     {{"assets.v1/scripts/game_objects/obj_Compiled", "does not load: attempt to load a binary chunk"}}},
    {"a script that fails",
     {{kObj + "obj_Bad.lua", "error('boom')"}},
     {{"assets.v1/scripts/game_objects/obj_Bad", "fails to run"}}},
    {"a script that waits",
     {{kObj + "obj_Wait.lua", "Script.awakeAt(1)\n" + Proto("obj_Wait")}},
     {{"assets.v1/scripts/game_objects/obj_Wait", "waits"}}},
    // "ソ" is 0x83 0x5C in Shift-JIS: before an "n" it silently makes a line break; in a comment it
    // does no harm.
    {"a string whose character ends in a backslash byte",
     {{kObj + "obj_So.lua", "-- \x83\x5C\n" + Proto("obj_So", "object_name = '\x83\x5Cn'")}},
     {{"assets.v1/scripts/game_objects/obj_So", "line 2: a Shift-JIS character in a string ends in the byte"}}},
    {"a file that defines no global",
     {{kObj + "obj_None.lua", "local obj_None = {}\n"}},
     {{"assets.v1/scripts/game_objects/obj_None", "defines no global obj_None"}}},
    {"a table named unlike its file",
     {{kObj + "obj_Mine.lua", Proto("obj_Yours")}},
     {{"assets.v1/scripts/game_objects/obj_Mine", "defines no global obj_Mine"}}},
    {"a sheet that sets no spriteSheet",
     {{"assets.v1/scripts/atlases/atlas_more.lua", "sheet = {}\n"}},
     {{"assets.v1/scripts/atlases/atlas_more", "defines no global spriteSheet"}}},
    {"one file name in two folders",
     {{kObj + "stage_Home.lua", Proto("stage_Home")}},
     {{"assets.v1/scripts/stage/stage_Home", "same file name as assets.v1/scripts/game_objects/stage_Home"}}},
    {"a file named like a library global",
     {{kObj + "string.lua", Proto("string")}},
     {{"assets.v1/scripts/game_objects/string", "replaces the Lua global string"}}},
    {"a file named like a constant",
     {{kObj + "LAYER_BASE.lua", Proto("LAYER_BASE")}},
     {{"assets.v1/scripts/game_objects/LAYER_BASE", "already set by assets.v1/scripts/prerequisites/prereq_base"}}},
    {"a file outside the data folders",
     {{"assets.v1/scripts/misc/extra.lua", "extra = {}"}},
     {{"assets.v1/scripts/misc/extra", "lies in no folder the game reads"}}},
    {"a text keyed by number",
     {{"assets.v1/scripts/text/text_base.lua", "text_base = { [1] = { 'a' } }"}},
     {{"assets.v1/scripts/text/text_base", "text \"1\" is a key that is no name"}}},
    // The text and texture tables are judged by the rows their loaders read: what the game
    // refuses (and says so) is what the checker reports.
    {"texts whose lines hold a zero byte or are no text, or that are no list",
     {{"assets.v1/scripts/text/text_more.lua",
       "text_more = { zero = { 'a\\0b' }, flag = { 'a', true }, flat = 'x', fine = { 7 } }"}},
     {{"assets.v1/scripts/text/text_more", "text \"zero[1]\" \"a\\0b\" holds a zero byte (\"\" is used)"},
      {"assets.v1/scripts/text/text_more", "text \"flag[2]\" a boolean is no name (\"\" is used)"},
      {"assets.v1/scripts/text/text_more", "text \"flat\" \"x\" is no table (nothing is used)"}}},
    {"texture entries keyed by number, of no table, of a load type past 32 bits or of no kind",
     {{"assets.v1/scripts/textures/tex_more.lua",
       "texture_table = { [3] = { texture_name = 'assets.v1/2d/sprites/sheet', load_type = 1 }, flat = 5,\n"
       "  big = { texture_name = 'assets.v1/2d/sprites/sheet', load_type = 1e10 },\n"
       "  word = { texture_name = 'assets.v1/2d/sprites/sheet', load_type = 'one' } }"}},
     {{"assets.v1/scripts/textures/tex_more", "texture_table \"3\" is a key that is no name (nothing is used)"},
      {"assets.v1/scripts/textures/tex_more", "texture_table \"flat\" 5 is no table (nothing is used)"},
      {"assets.v1/scripts/textures/tex_more",
       "texture_table \"big.load_type\" 10000000000 is past what a 32-bit integer holds (0 is used)"},
      {"assets.v1/scripts/textures/tex_more", "texture_table \"word.load_type\" \"one\" is no number (0 is used)"}}},
    {"components keyed by number",
     {{kObj + "obj_Keys.lua", Proto("obj_Keys", "components = { {} }")}},
     {{"assets.v1/scripts/game_objects/obj_Keys", "keys the game walks must be strings"}}},
    {"a texture without its image",
     {{"assets.v1/scripts/textures/tex_more.lua",
       "texture_table = { ghost = { texture_name = 'assets.v1/2d/sprites/ghost', load_type = 0 } }"}},
     {{"assets.v1/scripts/textures/tex_more", "its image assets.v1/2d/sprites/ghost is in no archive"}}},
    {"a sheet on an unknown texture",
     {{"assets.v1/scripts/atlases/atlas_more.lua",
       "spriteSheet = { texture = 'ghost.tga', textureSize = { width = 8, height = 8 }, sprites = {} }"}},
     {{"assets.v1/scripts/atlases/atlas_more", "the sheet's texture ghost is not in the texture table"}}},
    {"an unknown atlas sprite",
     {{kAnim, Anim("{ animationSheet = { animation = { { 'dot_9', 1 } } } }")}},
     {{kAnimEntry, "\"bad.animationSheet.animation[1][1]\" names the atlas sprite \"dot_9\", which the data lacks"}}},
    {"an empty sheet",
     {{kAnim, Anim("{ animationSheet = { animation = {} } }")}},
     {{kAnimEntry, "clip \"bad\": the \"animationSheet\" has no \"animation\" rows; the track is dropped"}}},
    {"a grid on an unknown texture",
     {{kAnim, Anim("{ sprite_anim = { spriteSize = { x = 32, y = 32 }, animation = { { 'ghost', 0, 0, 1 } } } }")}},
     {{kAnimEntry, "run 1 names the texture \"ghost\", which is not in the texture table; the run is dropped"}}},
    {"a grid without a cell size",
     {{kAnim, Anim("{ sprite_anim = { animation = { { 'sheet', 0, 0, 1 } } } }")}},
     {{kAnimEntry, "cells 0 wide make 0 columns on the texture \"sheet\""}}},
    {"a grid of too many columns",
     {{kAnim, Anim("{ sprite_anim = { spriteSize = { x = 0.25, y = 32 }, animation = { { 'sheet', 0, 0, 1 } } } }")}},
     {{kAnimEntry, "cells 0 wide make 0 columns on the texture \"sheet\""}}},
    {"a cell outside the grid",
     {{kAnim, Anim("{ sprite_anim = { spriteSize = { x = 32, y = 32 }, animation = { { 'sheet', 0, 2, 1 } } } }")}},
     {{kAnimEntry, "cell 2 lies outside the 2 x 1 grid of sheet"}}},
    {"grid runs whose cells do not fit a signed byte",
     {{kAnim, Anim("{ sprite_anim = { spriteSize = { x = 1, y = 1 }, animation = { { 'sheet', 120, 140, 1 },"
                   " { 'sheet', 0, 127, 1 }, { 'sheet', -1, 3, 1 }, { 'sheet', 127, 1, 1 } } } }")}},
     {{kAnimEntry, "run 1 covers cells 120 to 140: only cells 0 to 127"},
      {kAnimEntry, "run 2 covers cells 0 to 127: only cells 0 to 127"},
      {kAnimEntry, "run 3 covers cells -1 to 3: only cells 0 to 127"}}},
    {"negative frame rates",
     {{kAnim,
       "animation_table = { bad = { animationSheet = { frame_per_sec = -10, animation = { { 'dot_0', 2 } } } },\n"
       "  worse = { sprite_anim = { frame_per_sec = -1, spriteSize = { x = 32, y = 32 },"
       " animation = { { 'sheet', 0, 1, 1 } } } } }\n"}},
     {{kAnimEntry, "\"bad.animationSheet.frame_per_sec\" -10 is not 0 or above 0 (30 is used)"},
      {kAnimEntry, "\"worse.sprite_anim.frame_per_sec\" -1 is not 0 or above 0 (30 is used)"}}},
    {"negative frame counts",
     {{kAnim,
       "animation_table = { bad = { animationSheet = { animation = { { 'dot_0', -15 }, { 'dot_0', 2 } } } },\n"
       "  worse = { sprite_anim = { spriteSize = { x = 32, y = 32 }, animation = { { 'sheet', 0, 1, -12 } } } } }\n"}},
     {{kAnimEntry, "clip \"bad\": \"animationSheet\" row 1 lasts -15 frames"},
      {kAnimEntry, "clip \"worse\": \"sprite_anim\" run 1 lasts -12 frames"}}},
    {"a rectangle on an unknown texture",
     {{kAnim, Anim("{ texcoord = { 'ghost', 0, 0, 1, 1 } }")}},
     {{kAnimEntry, "\"bad.texcoord[1]\" names the texture \"ghost\", which the data lacks"}}},
    {"a pose channel past the last",
     {{kAnim, Anim("{ pose_anim = { { 12, 1, 1, 0, 1, 0 }, { 3, 0, 1, 0, 1, 1 }, { 4, 0, 1, 0, 1, 1 },"
                   " { 5, 0, 1, 0, 1, 1 } } }")}},
     {{kAnimEntry, "\"pose_anim\" key 1 keys channel 12, not 0 to 11; the key is dropped"}}},
    {"no object_activity",
     {{kObj + "obj_Off.lua", "obj_Off = { object_layer = 1 }"}},
     {{"assets.v1/scripts/game_objects/obj_Off", "has no \"object_activity\" (write 0 when"}}},
    {"a misspelt layer constant",
     {{kObj + "obj_Layer.lua", "obj_Layer = { object_activity = 1, object_layer = LAYER_BASS }"}},
     {{"assets.v1/scripts/game_objects/obj_Layer", "has no \"object_layer\""}}},
    {"an unknown component",
     {{kObj + "obj_Comp.lua", Proto("obj_Comp", "components = { Transfrom = {} }")}},
     {{"assets.v1/scripts/game_objects/obj_Comp", "unknown component Transfrom"}}},
    {"a child naming no prototype",
     {{kObj + "obj_Kid.lua", Proto("obj_Kid", "children = { { base_script = 'obj_Nobody' } }")}},
     {{"assets.v1/scripts/game_objects/obj_Kid", "child 1: its base_script \"obj_Nobody\" names no prototype"}}},
    {"a child that is not a table",
     {{kObj + "obj_Kid.lua", Proto("obj_Kid", "children = { 'camera' }")}},
     {{"assets.v1/scripts/game_objects/obj_Kid", "child 1 is a string, not a table: it is skipped"}}},
    {"a sparse children list",
     {{kObj + "obj_Kid.lua",
       Proto("obj_Kid", "children = { [1] = { base_script = 'camera' }, [9] = { base_script = 'camera' } }")}},
     {{"assets.v1/scripts/game_objects/obj_Kid", "has holes: 2 entries up to position 9"}}},
    {"prototypes that contain themselves",
     {{kObj + "loop_A.lua", Proto("loop_A", "children = { { base_script = 'loop_B' } }")},
      {kObj + "loop_B.lua",
       Proto("loop_B", "children = { { base_script = 'camera', children = { { base_script = 'loop_A' } } } }")}},
     {{"assets.v1/scripts/stage/", "prototypes contain themselves: loop_A -> loop_B -> loop_A"}}},
    {"a stage tab listing a stage that no quest is played on",
     {{kObj + "obj_Tabs.lua",
       Proto("obj_Tabs", "components = { UIStageTab = { stage_names = { 'stage_Home', 'stage_Nowhere' } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Tabs",
       "UIStageTab \"stage_names[2]\" lists the stage \"stage_Nowhere\", which no quest"}}},
    {"a report missing a tagged part, and one whose parts are in a child prototype",
     {{kObj + "obj_Report.lua",
       Proto("obj_Report", "components = { UIFrameReport = { label_report = 'label', bg_quest_title = 'banner' } },\n"
                           "  children = { { base_script = 'obj_Label' } }")},
      {kObj + "obj_Label.lua", Proto("obj_Label", "object_tag = 'label'")},
      {kObj + "obj_Whole.lua",
       Proto("obj_Whole",
             "components = { UIFrameReport = { label_report = 'label', bg_quest_title = 'banner' } },\n"
             "  children = { { base_script = 'obj_Label' }, { base_script = 'obj_Label', object_tag = 'banner' } }")}},
     {{"assets.v1/scripts/game_objects/obj_Report",
       "finds its \"bg_quest_title\" by the tag \"banner\", which no object"}}},
    {"an upgrade screen without its attack row and accessory bar, and a row whose pieces lack a tween or an atlas",
     {{kObj + "obj_Upgrade.lua",
       Proto("obj_Upgrade",
             "components = { UIFrameUpgradeParameter = { select = 'hp', table = 'rows',"
             " accessory = 'acc', label_experience_cost = 'lab', label_experience_total = 'lab',"
             " sprite_rank_badge = 'lab' } },\n"
             "  children = { { base_script = 'obj_Lab', object_tag = 'rows' }, { base_script = 'obj_Lab' },"
             " { base_script = 'obj_Row', object_tag = 'ui_upgrade_hp_max' },"
             " { base_script = 'obj_Row', object_tag = 'ui_upgrade_hp_recharge' },"
             " { base_script = 'obj_Row', object_tag = 'ui_upgrade_defense' },"
             " { base_script = 'obj_Row', object_tag = 'ui_upgrade_special_attack' },"
             " { base_script = 'obj_Row', object_tag = 'ui_upgrade_special_charge' } }")},
      {kObj + "obj_Lab.lua", Proto("obj_Lab", "object_tag = 'lab'")},
      {kObj + "obj_Row.lua",
       Proto("obj_Row", "object_tag = 'hp', components = { UIUpgradeBar = { label_title = 'lab', label_num = 'lab',"
                        " sprite_select = 'lab', sprite_arrow_left = 'lab', sprite_arrow_right = 'lab',"
                        " table_piece = 'pieces' } },\n"
                        "  children = { { base_script = 'obj_Lab' }, { base_script = 'obj_Pieces' } }")},
      {kObj + "obj_Pieces.lua", Proto("obj_Pieces", "object_tag = 'pieces', children = { { base_script = 'obj_Piece' },"
                                                    " { base_script = 'obj_Bare' } }")},
      {kObj + "obj_Piece.lua",
       Proto("obj_Piece", "components = { TextureAtlas = { atlasName = 'dot_0' }, TweenColor = {} }")},
      {kObj + "obj_Bare.lua", Proto("obj_Bare", "components = { TextureAtlas = { atlasName = 'dot_0' } }")}},
     {{"assets.v1/scripts/game_objects/obj_Upgrade", "finds its \"accessory\" by the tag \"acc\", which no object"},
      {"assets.v1/scripts/game_objects/obj_Upgrade", "finds its \"row\" by the tag \"ui_upgrade_attack\", which no"},
      {"assets.v1/scripts/game_objects/obj_Row", "the piece \"obj_Bare\" of its table \"pieces\" has no TweenColor"}}},
    {"a quest stage naming no prototype",
     {{"assets.v1/scripts/quest/vididezare.lua",
       "vididezare = { questId = 0, questName = 'home', stage = { name = 'stage_Hom' } }"}},
     {{"assets.v1/scripts/quest/vididezare",
       "\"stage.name\" names the prototype \"stage_Hom\", which the data lacks"}}},
    {"a quest asking for more areas than a stage takes",
     {{"assets.v1/scripts/quest/quest_More.lua",
       "quest_More = { questId = 2, questName = 'x', stage = { name = 'stage_Home', areaCount = 257 } }"}},
     {{"assets.v1/scripts/quest/quest_More",
       "\"stage.areaCount\" 257 is not from 0 to 256 (the value as written is used)"}}},
    {"a reward counting an unknown quest",
     {{"assets.v1/scripts/quest/quest_More.lua",
       "quest_More = { questId = 2, questName = 'x', stage = { name = 'stage_Home' }, rewards = { { rewardType = 1,\n"
       "  condition = { { { compare = 5, target = 31, type = Script.hash('quest_Cave'), value = 1 } } },\n"
       "  rewardInfo = { { name = 'n', suggestion = 's' }, { name = 'n', suggestion = 'held' } } } } }"}},
     {{"assets.v1/scripts/quest/quest_More", "counts the clears of no known quest"}}},
    {"a reward of an unknown accessory",
     {{"assets.v1/scripts/quest/quest_More.lua",
       "quest_More = { questId = 2, questName = 'x', stage = { name = 'stage_Home' },\n"
       "  rewards = { { rewardType = 3, rewardValue = Script.hash('accessory_Gone'),\n"
       "    rewardInfo = { { name = 'n', suggestion = 's' }, { name = 'n', suggestion = 'held' } } } } }"}},
     {{"assets.v1/scripts/quest/quest_More", "gives an accessory the accessory table lacks"}}},
    // The quest select shows a listed reward's name and hint from "rewardInfo" (the first entry
    // until the reward is held, then the second); experience is not listed.
    {"listed rewards without both reward texts",
     {{"assets.v1/scripts/quest/quest_More.lua",
       "quest_More = { questId = 2, questName = 'x', stage = { name = 'stage_Home' }, rewards = {\n"
       "  { rewardType = 1, rewardValue = 1 }, { rewardType = 4, rewardValue = 10 },\n"
       "  { rewardType = 2, rewardValue = 1, rewardInfo = { { name = 'n', suggestion = 's' } } } } }"}},
     {{"assets.v1/scripts/quest/quest_More", "reward 1 has no \"rewardInfo\""},
      {"assets.v1/scripts/quest/quest_More", "reward 3 has 1 \"rewardInfo\" entry"}}},
    // The sprite batch clips depths outside 0.1..100; 0 is its default, and an object without a
    // renderer has no depth to draw at.
    {"renderers set nearer or deeper than the sprite batch draws",
     {{kObj + "obj_Note.lua",
       Proto("obj_Note", "components = { Transform = { position = { z = -2 } }, FontRenderer = { font = 0 } },\n"
                         "  children = { { base_script = 'obj_Deep' }, { base_script = 'obj_Fine' },"
                         " { base_script = 'obj_Bare' } }")},
      {kObj + "obj_Deep.lua",
       Proto("obj_Deep", "components = { Transform = { position = { z = 120 } }, SpriteRenderer = {} }")},
      {kObj + "obj_Fine.lua",
       Proto("obj_Fine", "components = { Transform = { position = { z = 0 } }, SpriteRenderer = {} }")},
      {kObj + "obj_Bare.lua", Proto("obj_Bare", "components = { Transform = { position = { z = -5 } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Note", "draws at the depth -2, outside the sprite batch's 0.1 to 100"},
      {"assets.v1/scripts/game_objects/obj_Deep", "draws at the depth 120, outside"}}},
    // A yes/no dialog writes its question into the label it finds by tag, and moves the window
    // it finds by tag: without them the question is never shown.
    {"a yes/no dialog naming neither its question's label nor its window",
     {{kObj + "obj_Ask.lua",
       Proto("obj_Ask", "components = { UIFrameCommonYesNo = { info_text = 'Quit?' } },\n"
                        "  children = { { base_script = 'obj_Label', object_tag = 'label_info' } }")},
      {kObj + "obj_Label.lua", Proto("obj_Label", "object_tag = 'label'")}},
     {{"assets.v1/scripts/game_objects/obj_Ask", "UIFrameCommonYesNo has no \"label_info\""},
      {"assets.v1/scripts/game_objects/obj_Ask", "UIFrameCommonYesNo has no \"window_root\""}}},
    {"an ability slot past the last",
     {{"assets.v1/scripts/accessory/accessory_Base.lua",
       "accessory_Base = { accessoryId = 1, name = 'n', explain = 'e', ability = { { target = 19 } } }"}},
     {{"assets.v1/scripts/accessory/accessory_Base", "targets the slot 19 (0 to 18 exist)"}}},
    {"no title stage",
     {{"assets.v1/scripts/stage/stage_TitleScene.lua", ""}},
     {{"assets.v1/scripts/stage/", "no prototype stage_TitleScene"},
      {"assets.v1/scripts/quest/quest501", "\"stage.name\" names the prototype \"stage_TitleScene\""}}},
    {"a boss whose next stage names no prototype",
     {{"assets.v1/scripts/quest/quest501.lua",
       "quest501 = { questId = 1, questName = 'cave', stage = { name = 'stage_Home' },\n"
       "  enemyList = { boss = { name = 'obj_Foe', nextStage = 'stage_Gone' } } }"}},
     {{"assets.v1/scripts/quest/quest501", "\"enemyList.boss.nextStage\" names the prototype \"stage_Gone\""}}},
    {"quest fighters that name no prototype",
     {{"assets.v1/scripts/quest/quest_More.lua",
       "quest_More = { questId = 2, questName = 'x', stage = { name = 'stage_Home' }, enemyList = {\n"
       "  mobs = { { name = 'obj_Foe', rate = 1 }, { name = 'obj_NoMob', rate = 1 } },\n"
       "  objectives = { { name = 'obj_NoTarget', count = 1 } }, stranger = { name = 'obj_NoVisitor' },\n"
       "  boss = { name = 'obj_NoBoss', nextStage = 'stage_Home', follower = { { name = 'obj_NoBat' } } } } }"}},
     {{"assets.v1/scripts/quest/quest_More", "\"enemyList.mobs[2].name\" names the prototype \"obj_NoMob\""},
      {"assets.v1/scripts/quest/quest_More", "\"enemyList.objectives[1].name\" names the prototype \"obj_NoTarget\""},
      {"assets.v1/scripts/quest/quest_More", "\"enemyList.stranger.name\" names the prototype \"obj_NoVisitor\""},
      {"assets.v1/scripts/quest/quest_More", "\"enemyList.boss.name\" names the prototype \"obj_NoBoss\""},
      {"assets.v1/scripts/quest/quest_More", "\"enemyList.boss.follower[1].name\" names the prototype \"obj_NoBat\""}}},
    // The director and the battle skip a fighter without an actor; a stranger needs an enemy's.
    {"quest fighters without an actor",
     {{kObj + "obj_Prop.lua", Proto("obj_Prop")},
      {"assets.v1/scripts/quest/quest_More.lua",
       "quest_More = { questId = 2, questName = 'x', stage = { name = 'stage_Home' }, enemyList = {\n"
       "  mobs = { { name = 'obj_Prop', rate = 1 } }, objectives = { { name = 'obj_Prop', count = 1 } },\n"
       "  stranger = { name = 'obj_Prop' },\n"
       "  boss = { name = 'obj_Prop', nextStage = 'stage_Home', follower = { { name = 'obj_Prop' } } } } }"}},
     {{"assets.v1/scripts/quest/quest_More", "mob 1 \"obj_Prop\" has no actor"},
      {"assets.v1/scripts/quest/quest_More", "objective 1 \"obj_Prop\" has no actor"},
      {"assets.v1/scripts/quest/quest_More", "the stranger \"obj_Prop\" has no EnemyController"},
      {"assets.v1/scripts/quest/quest_More", "the boss \"obj_Prop\" has no actor"},
      {"assets.v1/scripts/quest/quest_More", "the boss's follower 1 \"obj_Prop\" has no actor"}}},
    // A rate below 0 reads as written: it narrows the others' share of the pick.
    {"mobs none of which has a positive rate",
     {{"assets.v1/scripts/quest/quest_More.lua",
       "quest_More = { questId = 2, questName = 'x', stage = { name = 'stage_Home' }, enemyList = {\n"
       "  mobs = { { name = 'obj_Foe', rate = 0 }, { name = 'obj_Foe', rate = -5 }, { name = 'obj_Foe' } } } }"}},
     {{"assets.v1/scripts/quest/quest_More", "no mob has a positive \"rate\""}}},
    // A count of 0 or below counts as 1.
    {"an objective asking for more at once than there are spawn points",
     {{"assets.v1/scripts/quest/quest_More.lua",
       "quest_More = { questId = 2, questName = 'x', stage = { name = 'stage_Home' }, enemyList = {\n"
       "  objectives = { { name = 'obj_Foe', count = 20 }, { name = 'obj_Foe', count = 21 },\n"
       "  { name = 'obj_Foe', count = 0 } } } }"}},
     {{"assets.v1/scripts/quest/quest_More", "objective 2 asks for 21 at once; there are 20 spawn points"}}},
    // Times of 0 or below end a state at once, long ones hold it: only no finite number is refused.
    {"director state times of any length, and one that is no finite number",
     {{"assets.v1/scripts/stage/stage_Home.lua",
       Proto("stage_Home", "components = { ObjectiveController = { relaxTimeMin = 0, relaxTimeMax = 1/0,"
                           " sustainPeakTimeMin = 1, sustainPeakTimeMax = 7200 } }")}},
     {{"assets.v1/scripts/stage/stage_Home",
       "ObjectiveController \"relaxTimeMax\" inf is no finite number (45 is used)"}}},
    {"director waves that stop spawning, threats and peaks of any sign",
     {{"assets.v1/scripts/stage/stage_Home.lua",
       Proto("stage_Home", "components = { ObjectiveController = { buildUpSpawnFrequency = 0,"
                           " sustainPeakSpawnFrequency = 0, enemyThreat = -1, intensityMax = 0 } }")}},
     {}},
    {"a director's companion count: any byte, not past 32 bits",
     {{"assets.v1/scripts/stage/stage_Home.lua",
       Proto("stage_Home", "components = { ObjectiveController = { noticeHuntCount = 256 } }")},
      {"assets.v1/scripts/stage/stage_More.lua",
       Proto("stage_More", "components = { ObjectiveController = { noticeHuntCount = 1e10 } }")}},
     {{"assets.v1/scripts/stage/stage_More",
       "\"noticeHuntCount\" 10000000000 is past what a 32-bit integer holds (20 is used)"}}},
    {"a title and an ending whose movies and music are missing",
     {{kObj + "obj_Title.lua",
       Proto("obj_Title",
             "components = { TitleController = { logoMovie = 'assets.v1/2d/sprites/sheet',\n"
             "  openingMovie = 'assets.v1/movies/gone', titleMovie = 'assets.v1/2d/sprites/sheet',\n"
             "  logoBgm = 'assets.v1/2d/sprites/sheet', openingBgm = 'assets.v1/sounds/bgm/gone' },\n"
             "  EndingController = { { bgm = 'assets.v1/sounds/bgm/gone', se = 'assets.v1/2d/sprites/sheet' },\n"
             "    { title = 'assets.v1/2d/sprites/sheet' } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Title",
       "\"openingMovie\" names the movie \"assets.v1/movies/gone\", which the data lacks"},
      {"assets.v1/scripts/game_objects/obj_Title",
       "\"openingBgm\" names the sound \"assets.v1/sounds/bgm/gone\", which the data lacks"},
      {"assets.v1/scripts/game_objects/obj_Title", "\"[1].title\" is missing"},
      {"assets.v1/scripts/game_objects/obj_Title", "\"[1].bgm\" names the sound \"assets.v1/sounds/bgm/gone\""}}},
    {"no quest501",
     {{"assets.v1/scripts/quest/quest501.lua", ""}},
     {{"assets.v1/scripts/quest/", "no quest quest501"}}},
    {"a body of no mass",
     {{kObj + "obj_Body.lua", Proto("obj_Body", "components = { Kinematics = { mass = 0 } }")}},
     {{"assets.v1/scripts/game_objects/obj_Body", "Kinematics \"mass\" 0 is no divisor (1 is used)"}}},
    {"terrain records: a polyline of one point and a record without culling mask read as written",
     {{kObj + "obj_Area.lua", Proto("obj_Area", "components = { TerrainFactory = { terrain = {\n"
                                                "  { cullingMask = 1, polyline = { { x = 0, y = 0 } } },\n"
                                                "  { polyline = { { x = 0, y = 0 }, { x = 9, y = 0 } } } } } }")},
      {kObj + "terrain_template.lua",
       "terrain_template = { object_tag = 'Terrain', object_activity = 1, object_layer = 4 }"}},
     {{"assets.v1/scripts/game_objects/obj_Area", "floor from (0, 0) to (9, 0) has no sprite of the area's children"}}},
    {"terrain points with holes",
     {{kObj + "obj_Area.lua", Proto("obj_Area", "components = { TerrainFactory = { terrain = {\n"
                                                "  { cullingMask = 3, polyline = { [1] = { x = 2, y = 0 },"
                                                " [2] = { x = 1, y = 0 }, [4] = { x = 0, y = 0 } } } } } }")},
      {kObj + "terrain_template.lua",
       "terrain_template = { object_tag = 'Terrain', object_activity = 1, object_layer = 4 }"}},
     {{"assets.v1/scripts/game_objects/obj_Area", "\"terrain[1].polyline\" has holes: 3 entries up to position 4"}}},
    {"stage rules, areas and tab stages with holes",
     {{kObj + "obj_Gen.lua",
       Proto("obj_Gen", "components = { StageGenerator = { rules = { [1] = { 1, 1, 0 }, [5] = { 1, 1, 0 } },"
                        " areas = { [1] = 'camera', [9] = 'camera' } },"
                        " UIStageTab = { stage_names = { [1] = 'stage_Home', [3] = 'stage_Home' } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Gen", "\"rules\" has holes: 2 entries up to position 5"},
      {"assets.v1/scripts/game_objects/obj_Gen", "\"areas\" has holes: 2 entries up to position 9"},
      {"assets.v1/scripts/game_objects/obj_Gen", "\"stage_names\" has holes: 2 entries up to position 3"}}},
    // As the game reads them: a rule of two items has type 0, a digit list without its padding
    // pads by 0, music under the root plays; a renderer's camera is a tag some camera carries.
    {"a two-item stage rule, damage digits without padding, a renderer drawn by no camera",
     {{kObj + "obj_Gen.lua",
       Proto("obj_Gen", "components = { StageGenerator = { rules = { { 1, 1 } }, areas = { 'camera' } },\n"
                        "  UIDamageNumber = { damage_number = { critical = { { 'dot_0', 'dot_0', 'dot_0', 'dot_0',"
                        " 'dot_0', 'dot_0', 'dot_0', 'dot_0', 'dot_0', 'dot_0' } } } },\n"
                        "  FontRenderer = { text = 'a', renderingCamera = 'UICamra' } }")}},
     {{"assets.v1/scripts/game_objects/obj_Gen",
       "\"renderingCamera\" names the camera \"UICamra\", which no prototype with a Camera2D has as its tag: the "
       "renderer never draws"}}},
    {"an object key and a Transform key that no reader reads, a rotation that is no number",
     {{kObj + "obj_Odd.lua", "obj_Odd = { object_activity = 1, object_layer = 1, object_layr = 2,\n"
                             "  components = { Transform = { rotation = 'up', positon = { x = 1 } } } }\n"}},
     {{"assets.v1/scripts/game_objects/obj_Odd", "\"object_layr\" is a key no reader reads"},
      {"assets.v1/scripts/game_objects/obj_Odd",
       "Transform \"rotation\" \"up\" is no number (the value before is used)"},
      {"assets.v1/scripts/game_objects/obj_Odd", "Transform \"positon\" is a key no reader reads"}}},
    // A table placing a prototype is read by the same rows: its misspelt key, a number that is
    // none, and the placed Transform's coordinate past every float.
    {"a placing table's misspelt key and numbers that are no finite numbers",
     {{kObj + "obj_Box.lua", Proto("obj_Box")},
      {kObj + "obj_Shelf.lua",
       Proto("obj_Shelf", "children = { { base_script = 'obj_Box', object_tagg = 'lid', object_layer = 0/0,\n"
                          "  components = { Transform = { position = { x = 1/0, y = 2, z = 0 } } } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Shelf", "\"object_tagg\" is a key no reader reads"},
      {"assets.v1/scripts/game_objects/obj_Shelf", "\"object_layer\" "},
      {"assets.v1/scripts/game_objects/obj_Shelf", "Transform \"position.x\" inf is no finite number (0 is used)"}}},
    // The HUD finds its parts by tag in its own subtree: a misspelt one is never found, and the
    // combo count never appears.
    {"a HUD whose combo tag no object in it carries, and whose other parts are left out",
     {{kObj + "obj_Hud.lua", Proto("obj_Hud", "components = { UIFrameHud = { combo = 'comob' } },\n"
                                              "  children = { { base_script = 'camera', object_tag = 'combo' } }")}},
     {{"assets.v1/scripts/game_objects/obj_Hud", "finds its \"combo\" by the tag \"comob\", which no object in it has"},
      {"assets.v1/scripts/game_objects/obj_Hud", "has no \"object_name\": that part is never found"},
      {"assets.v1/scripts/game_objects/obj_Hud", "has no \"status_bar\": that part is never found"},
      {"assets.v1/scripts/game_objects/obj_Hud", "has no \"quest_target\": that part is never found"}}},
    // Tables a widget reads item by item or event by event: each fault in them is one line,
    // though the widget's reader and the walk both meet it.
    {"a button's event table and a sound list with values of the wrong kind",
     {{kObj + "obj_Btn.lua", Proto("obj_Btn", "components = { UIButtonMessage = { pad = { key = 'x' } },\n"
                                              "  UITriggerSound = { { trigger = 'y', sound = '' } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Btn", "UIButtonMessage \"pad.key\" \"x\" is no number"},
      {"assets.v1/scripts/game_objects/obj_Btn", "UITriggerSound \"[1].trigger\" \"y\" is no number"}}},
    // Parts found by tag in the object's own subtree: a misspelt one is never found. Some may be
    // left out (a slider without a thumb, a counter without arrows); a gimmick without a target
    // would find and hide itself, so the game shows nothing.
    {"a quest select, a quest counter, a slider and a gimmick whose tags no object in them carries",
     {{kObj + "obj_Select.lua",
       Proto("obj_Select", "components = { UIFrameQuestSelect = { tab_table = 'tabs', quest_window = 'quest_windw',\n"
                           "  quest_number_display = 'numbers' } },\n"
                           "  children = { { base_script = 'camera', object_tag = 'tabs' },\n"
                           "    { base_script = 'camera', object_tag = 'quest_window' },\n"
                           "    { base_script = 'camera', object_tag = 'numbers' } }")},
      {kObj + "obj_Count.lua",
       Proto("obj_Count",
             "components = { UIQuestNumberDisplay = { label_now_quest_count = 'now',\n"
             "  label_total_quest_count = 'totl', sprite_arrow_up = 'up' } },\n"
             "  children = { { base_script = 'camera', object_tag = 'now' },\n"
             "    { base_script = 'camera', object_tag = 'total' }, { base_script = 'camera', object_tag = 'up' } }")},
      {kObj + "obj_Slider.lua",
       Proto("obj_Slider", "components = { UISlider = { foreground = 'bar', thumb = 'thmb' } },\n"
                           "  children = { { base_script = 'camera', object_tag = 'bar' },\n"
                           "    { base_script = 'camera', object_tag = 'thumb' } }")},
      {kObj + "obj_Bare.lua", Proto("obj_Bare", "components = { UISlider = { foreground = 'bar' } },\n"
                                                "  children = { { base_script = 'camera', object_tag = 'bar' } }")},
      {kObj + "obj_Gate.lua", Proto("obj_Gate", "components = { GimmickActivateObject = { target = 'dor' } },\n"
                                                "  children = { { base_script = 'camera', object_tag = 'door' } }")},
      {kObj + "obj_Lone.lua", Proto("obj_Lone", "components = { GimmickActivateObject = {} }")}},
     {{"assets.v1/scripts/game_objects/obj_Select", "obj_Select UIFrameQuestSelect finds its \"quest_window\" by the "
                                                    "tag \"quest_windw\", which no object in it has"},
      {"assets.v1/scripts/game_objects/obj_Count",
       "obj_Count UIQuestNumberDisplay finds its \"label_total_quest_count\" by the tag \"totl\", which no object"},
      {"assets.v1/scripts/game_objects/obj_Slider",
       "obj_Slider UISlider finds its \"thumb\" by the tag \"thmb\", which no object in it has"},
      {"assets.v1/scripts/game_objects/obj_Gate",
       "obj_Gate GimmickActivateObject finds its \"target\" by the tag \"dor\", which no object in it has"},
      {"assets.v1/scripts/game_objects/obj_Lone",
       "obj_Lone GimmickActivateObject has no \"target\": looked for by no tag, the gimmick would find and hide "
       "itself, so it shows nothing"}}},
    // The stranger leaves through a state of the enemy machine beside it; one the machine lacks
    // cannot be entered, and the stranger vanishes at once.
    {"a stranger whose exit state its machine lacks, written and left out",
     {{kObj + "obj_Visitor.lua",
       Proto("obj_Visitor",
             "components = { StrangerController = { exitState = 'walk_awya' },\n"
             "  EnemyController = { initState = 'visit', stateMachine = { visit = {}, walk_away = {} } } }")},
      {kObj + "obj_Guest.lua",
       Proto("obj_Guest", "components = { StrangerController = {},\n"
                          "  EnemyController = { initState = 'visit', stateMachine = { visit = {} } } }")},
      {kObj + "obj_Caller.lua",
       Proto("obj_Caller", "components = { StrangerController = {},\n"
                           "  EnemyController = { initState = 'exitState', stateMachine = { exitState = {} } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Visitor",
       "obj_Visitor StrangerController \"exitState\" \"walk_awya\" is no state of its EnemyController's machine: "
       "the stranger leaves at once"},
      {"assets.v1/scripts/game_objects/obj_Guest",
       "obj_Guest StrangerController \"exitState\" (left out: \"exitState\") is no state of its EnemyController's "
       "machine"}}},
    // The asset tables and the condition sets go through their declared keys: a key no reader
    // reads is named with its table, wherever it lies; a named key in a text's list of lines
    // is no line.
    {"a misspelt key in a texture, a sheet, a sprite, an accessory, its ability, a condition and a text",
     {{"assets.v1/scripts/textures/tex_base.lua",
       "texture_table = { sheet = { texture_name = 'assets.v1/2d/sprites/sheet', load_typ = 0 } }\n"},
      {"assets.v1/scripts/atlases/atlas_base.lua",
       "spriteSheet = { texture = 'sheet.tga', textureSize = { width = 64, height = 32 }, sprite = {}, sprites = {\n"
       "  { name = 'dot_0.png', sourceRect = { x = 0, y = 0, width = 32, height = 32 },\n"
       "    originalSize = { width = 32, height = 32 }, uvRect = { x = 0, y = 0, widht = 32, height = 32 } } } }\n"},
      {"assets.v1/scripts/accessory/accessory_Base.lua",
       "accessory_Base = { accessoryId = 1, name = 'n', explian = 'e', ability = { { target = 18, pont = 1 } } }\n"},
      {"assets.v1/scripts/text/text_base.lua", "text_base = { hello = { 'a', next = 'b' } }\n"},
      {kObj + "obj_Foe.lua", "obj_Foe = { object_activity = 1, object_layer = 1,\n"
                             "  components = { EnemyController = { initState = 'idle', stateMachine = { idle = {\n"
                             "    changeState = { { state = 'idle', condition = { { { compare = 5, targt = 3, value = "
                             "1 } } } } } } } } } }\n"}},
     {{"assets.v1/scripts/textures/tex_base", "texture_table \"sheet.load_typ\" is a key no reader reads"},
      {"assets.v1/scripts/textures/tex_base", "texture_table \"sheet.load_type\" is missing (0 is used)"},
      {"assets.v1/scripts/atlases/atlas_base", "spriteSheet \"sprite\" is a key no reader reads"},
      {"assets.v1/scripts/atlases/atlas_base", "spriteSheet \"sprites[1].uvRect.widht\" is a key no reader reads"},
      {"assets.v1/scripts/accessory/accessory_Base", "accessory_Base \"explian\" is a key no reader reads"},
      {"assets.v1/scripts/accessory/accessory_Base", "accessory_Base \"ability[1].pont\" is a key no reader reads"},
      {"assets.v1/scripts/accessory/accessory_Base", "has no \"explain\""},
      {"assets.v1/scripts/text/text_base", "text \"hello\" has the key \"next\", which no reader reads"},
      {"assets.v1/scripts/game_objects/obj_Foe",
       "obj_Foe EnemyController \"stateMachine.idle.changeState[1].condition[1][1].targt\" is a key no reader reads"}}},
    {"a digit list with holes",
     {{kObj + "obj_Num.lua",
       Proto("obj_Num",
             "components = { SpriteNumberRenderer = { sprite_names = { [1] = 'dot_0', [12] = 'dot_0' } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Num", "\"sprite_names\" has holes: 2 entries up to position 12"}}},
    // One fault of each kind the declared keys catch, beside the range above: a value of the
    // wrong kind, a misspelt key, a missing required key, a name that refers to nothing, and one
    // that spans files (a boss quest naming no stage to go on to).
    {"a wrong kind, an unknown key, a missing required key, a dangling name, a boss without a next stage",
     {{kObj + "obj_Body.lua", Proto("obj_Body", "components = { Kinematics = { mass = 'heavy', maxSpeeed = 5 } }")},
      {kObj + "obj_Combo.lua", Proto("obj_Combo", "components = { ComboController = { maxComboCount = 5 } }")},
      {kObj + "obj_Tune.lua",
       Proto("obj_Tune", "components = { MusicPlayer = { name = 'assets.v1/sounds/bgm/gone' } }")},
      {"assets.v1/scripts/quest/quest501.lua",
       "quest501 = { questId = 1, questName = 'cave', stage = { name = 'stage_TitleScene' },\n"
       "  enemyList = { boss = { name = 'obj_Foe' } } }\n"}},
     {{"assets.v1/scripts/game_objects/obj_Body", "Kinematics \"mass\" \"heavy\" is no number (1 is used)"},
      {"assets.v1/scripts/game_objects/obj_Body", "Kinematics \"maxSpeeed\" is a key no reader reads"},
      {"assets.v1/scripts/game_objects/obj_Combo", "ComboController \"comboAcceptableTime\" is missing (2 is used)"},
      {"assets.v1/scripts/game_objects/obj_Tune", "MusicPlayer \"name\" names the sound \"assets.v1/sounds/bgm/gone\""},
      {"assets.v1/scripts/quest/quest501", "\"enemyList.boss.nextStage\" is missing"}}},
    {"a speed limit past the largest float and a wheel whose friction would grow",
     {{kObj + "obj_Body.lua", Proto("obj_Body", "components = { Kinematics = { maxSpeed = 1e39 } }")},
      {kObj + "obj_Wheel.lua", Proto("obj_Wheel", "components = { UIWheel = { friction = 1.5 } }")}},
     {{"assets.v1/scripts/game_objects/obj_Body",
       "Kinematics \"maxSpeed\" 1e+39 is past the largest float (1000 is used)"},
      {"assets.v1/scripts/game_objects/obj_Wheel", "UIWheel \"friction\" 1.5 is not from -1 to 1 (0 is used)"}}},
    // A strip (its sprite from its base prototype) drawn on the flat floor; the wall is no
    // floor; the slope up from the wall's top has nothing drawn along it, nor the ceiling.
    {"a floor of the terrain with nothing drawn along it",
     {{kObj + "obj_Strip.lua",
       Proto("obj_Strip", "components = { SpriteRenderer = {}, TextureAtlas = { atlasName = 'dot_0' } }")},
      {kObj + "obj_Yard.lua",
       Proto("obj_Yard",
             "components = { TerrainFactory = { terrain = {\n"
             "  { cullingMask = 1, polyline = { { x = 0, y = 512 }, { x = 64, y = 512 }, { x = 64, y = 400 },\n"
             "                                  { x = 164, y = 300 } } },\n"
             "  { cullingMask = 1, polyline = { { x = 900, y = 100 }, { x = 800, y = 100 } } } } } },\n"
             "  children = { { base_script = 'obj_Strip', components = { Transform = {\n"
             "    position = { x = -480, y = -248 }, scaling = { x = 2, y = 0.5 } } } } }")},
      {kObj + "terrain_template.lua",
       "terrain_template = { object_tag = 'Terrain', object_activity = 1, object_layer = 4 }"}},
     {{"assets.v1/scripts/game_objects/obj_Yard", "the terrain's floor from (64, 400) to (164, 300) has no sprite of "
                                                  "the area's children along it between x 65 and 163"}}},
    {"terrain without its template",
     {{kObj + "obj_Area.lua", Proto("obj_Area", "components = { TerrainFactory = { terrain = {} } }")}},
     {{"assets.v1/scripts/game_objects/", "no prototype terrain_template"}}},
    {"a terrain template untagged and carrying a collider",
     {{kObj + "terrain_template.lua",
       "terrain_template = { object_activity = 1, object_layer = 4, components = { SegmentCollider = {} } }"}},
     {{"assets.v1/scripts/game_objects/", "terrain_template is not tagged \"Terrain\""},
      {"assets.v1/scripts/game_objects/", "terrain_template carries a SegmentCollider"}}},
    {"a rule-driven generator without rules, and an unknown area",
     {{kObj + "obj_Gen.lua",
       Proto("obj_Gen", "components = { StageGenerator = { areas = { 'camera', 'area_Gone' } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Gen",
       "\"areas[2]\" names the prototype \"area_Gone\", which the data lacks"},
      {"assets.v1/scripts/game_objects/obj_Gen", "draws its areas by rules but has 0 rules and 2 areas"}}},
    {"text in a font past the font set",
     {{kObj + "obj_Text.lua", Proto("obj_Text", "components = { FontRenderer = { font = 2, text = 'a' } }")}},
     {{"assets.v1/scripts/game_objects/obj_Text",
       "FontRenderer \"font\" 2 is not from 0 to 1 (the value as written is used)"}}},
    {"a trail of interval 0 (a snapshot each frame) under an object without a sprite",
     {{kObj + "obj_Star.lua", Proto("obj_Star", "children = { { base_script = 'obj_Tail' } }")},
      {kObj + "obj_Tail.lua", Proto("obj_Tail", "components = { SpriteBlurRenderer = { intervalTime = 0 } }")}},
     {{"assets.v1/scripts/game_objects/obj_Star", "child 1: its SpriteBlurRenderer is not the child of a sprite"}}},
    {"a trail given by the child's own components, under an instance without a sprite",
     {{kObj + "obj_Star.lua", Proto("obj_Star", "children = { { base_script = 'camera', children = {\n"
                                                "  { base_script = 'ui_camera', components = { SpriteBlurRenderer = {\n"
                                                "    intervalTime = 0.05 } } } } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Star", "child 1 child 1: its SpriteBlurRenderer is not the child"}}},
    {"digit sprites: two of the ten (the others undrawn), one unknown",
     {{kObj + "obj_Count.lua",
       Proto("obj_Count", "components = { SpriteNumberRenderer = { sprite_names = { 'dot_0', 'gone' } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Count", "\"sprite_names[2]\" names the atlas sprite \"gone\""}}},
    {"HUD data: a target row that is no prototype, damage digits not ten sprites",
     {{kObj + "obj_Hud.lua",
       Proto("obj_Hud", "components = { UIHudQuestTarget = { quest_target_script_name = 'obj_NoRow' },\n"
                        "  UIDamageNumber = { damage_number = { critical = { { 'dot_0', 'lost' }, 4 } } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Hud", "\"quest_target_script_name\" names the prototype \"obj_NoRow\""},
      {"assets.v1/scripts/game_objects/obj_Hud", "\"damage_number.critical[1][2]\" names the atlas sprite \"lost\""},
      {"assets.v1/scripts/game_objects/obj_Hud", "\"damage_number.critical[1]\" lists 2 items, not from 10 to 10"}}},
    {"a movie that no archive holds",
     {{kObj + "obj_Film.lua",
       Proto("obj_Film", "components = { MovieRenderer = { title = 'assets.v1/movies/none' } }")}},
     {{"assets.v1/scripts/game_objects/obj_Film",
       "\"title\" names the movie \"assets.v1/movies/none\", which the data lacks"}}},
    {"a movie placed at a depth the projection does not keep (z left out is 0)",
     {{kObj + "obj_Page.lua",
       Proto("obj_Page", "components = { MovieRenderer = { position = { x = 240, y = 135 } } }")},
      {kObj + "obj_Far.lua",
       Proto("obj_Far", "components = { MovieRenderer = { position = { x = 0, y = 0, z = 150 } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Page", "\"position\" z 0 lies outside the movie's depth range"},
      {"assets.v1/scripts/game_objects/obj_Far", "\"position\" z 150 lies outside the movie's depth range"}}},
    {"a stage-coloured trail on a stage without a generator",
     {{"assets.v1/scripts/stage/stage_Home.lua",
       "stage_Home = { object_activity = 1, object_layer = 0, children = { { base_script = 'obj_Star' } } }\n"},
      {kObj + "obj_Star.lua",
       Proto("obj_Star", "components = { SpriteRenderer = {} }, children = { { base_script = 'obj_Tail' } }")},
      {kObj + "obj_Tail.lua",
       Proto("obj_Tail", "components = { SpriteBlurRenderer = { intervalTime = 0.05, useStageColor = true } }")}},
     {{"assets.v1/scripts/stage/stage_Home", "warning: obj_Tail takes the stage's blur colour"}}},
    {"a backdrop without scroll, sprite or atlas",
     {{kObj + "obj_Bg.lua", Proto("obj_Bg", "components = { Transform = {}, BackgroundLayer = { layer = 0 } }")}},
     {{"assets.v1/scripts/game_objects/obj_Bg", "BackgroundLayer has no \"scroll\""},
      {"assets.v1/scripts/game_objects/obj_Bg", "has a BackgroundLayer but no SpriteRenderer"},
      {"assets.v1/scripts/game_objects/obj_Bg", "has a BackgroundLayer but no TextureAtlas"}}},
    {"a backdrop from a shared sheet that does not wrap",
     {{kObj + "obj_Bg.lua", Proto("obj_Bg", "components = { BackgroundLayer = { scroll = 4 }, SpriteRenderer = {},\n"
                                            "  TextureAtlas = { atlasName = 'dot_0' } }")}},
     {{"assets.v1/scripts/game_objects/obj_Bg", "its SpriteRenderer has no \"addressU\""},
      {"assets.v1/scripts/game_objects/obj_Bg", "must show a whole texture of its own"}}},
    {"a backdrop added to an instance takes its base's sprite; a rectangle is not a texture of its own",
     {{kObj + "obj_Pic.lua",
       Proto("obj_Pic", "components = { SpriteRenderer = { addressU = 1 },\n"
                        "  TextureAtlas = { atlasInfo = { texture = 'sheet', uvRect = { x = 0 } } } }")},
      {kObj + "obj_Holder.lua",
       Proto("obj_Holder",
             "children = { { base_script = 'obj_Pic', components = { BackgroundLayer = { scroll = 2 } } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Holder",
       "child 1 BackgroundLayer: its TextureAtlas must show a whole texture"}}},
    {"a stage showing a backdrop with no game camera to follow",
     {{kObj + "obj_Bg.lua",
       Proto("obj_Bg", "components = { BackgroundLayer = { scroll = 4 },\n"
                       "  SpriteRenderer = { addressU = 1 }, TextureAtlas = { atlasInfo = { texture = 'sheet' } } }")},
      {"assets.v1/scripts/stage/stage_Home.lua", Proto("stage_Home", "children = { { base_script = 'obj_Bg' } }")}},
     {{"assets.v1/scripts/stage/stage_Home", "shows a BackgroundLayer but holds no camera tagged \"GameCamera\""}}},
    {"landscape naming no prototype, and a manual entry without a chance",
     {{kObj + "obj_Land.lua",
       Proto("obj_Land", "components = { LandscapeFactory = {\n"
                         "  manual = { { name = 'obj_Gone', rate = 100 }, { name = 'camera' } },\n"
                         "  procedural = { { name = 'obj_Nope', count = { min = 1, max = 2 } } },\n"
                         "  conditional = { { consequent = { name = 'camera', rate = 100 },\n"
                         "                    alternative = { name = 'obj_Away', rate = 50 } } } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Land", "\"manual[1].name\" names the prototype \"obj_Gone\""},
      {"assets.v1/scripts/game_objects/obj_Land", "obj_Land LandscapeFactory \"manual[2].rate\" is missing"},
      {"assets.v1/scripts/game_objects/obj_Land", "\"procedural[1].name\" names the prototype \"obj_Nope\""},
      {"assets.v1/scripts/game_objects/obj_Land",
       "\"conditional[1].alternative.name\" names the prototype \"obj_Away\""}}},
    {"music off the stage root plays; a track in no archive",
     {{"assets.v1/scripts/stage/stage_Home.lua",
       Proto("stage_Home", "components = { MusicPlayer = { name = 'assets.v1/sounds/bgm/none' } },\n"
                           "  children = { { base_script = 'camera', components = { MusicPlayer = {} } } }")}},
     {{"assets.v1/scripts/stage/stage_Home",
       "MusicPlayer \"name\" names the sound \"assets.v1/sounds/bgm/none\", which the data lacks"}}},
    {"a stranger without an enemy controller and with a theme in no archive",
     {{kObj + "obj_Visitor.lua",
       Proto("obj_Visitor", "components = { StrangerController = { themeSong = 'assets.v1/sounds/bgm/none' } }")}},
     {{"assets.v1/scripts/game_objects/obj_Visitor", "\"themeSong\" names the sound \"assets.v1/sounds/bgm/none\""},
      {"assets.v1/scripts/game_objects/obj_Visitor", "StrangerController has no EnemyController beside it"}}},
    {"a menu gimmick without a button or a menu",
     {{kObj + "obj_Spot.lua", Proto("obj_Spot", "components = { GimmickOpenMenu = { open_pad = 0 } }")}},
     {{"assets.v1/scripts/game_objects/obj_Spot", "GimmickOpenMenu has no \"open_pad\""},
      {"assets.v1/scripts/game_objects/obj_Spot", "\"open_menu_name\" is missing"}}},
    {"a camera without its tag",
     {{kObj + "camera.lua", "camera = { object_tag = 'Camera', object_activity = 1, object_layer = 4 }"}},
     {{"assets.v1/scripts/game_objects/", "the prototype camera is not tagged \"GameCamera\""}}},
    {"a camera without a screen size",
     {{kObj + "camera.lua", "camera = { object_tag = 'GameCamera', object_activity = 1, object_layer = 4, components = "
                            "{ Camera2D = {} } }"}},
     {{"assets.v1/scripts/game_objects/camera", "Camera2D \"screenSize\" is missing"}}},
    {"animation lists: an unknown clip, a name that is not a list, an unknown collision clip",
     {{kObj + "obj_Anim.lua",
       Proto("obj_Anim",
             "components = { SpriteAnimation = { stand_loop = { 'dot_blink', 'dot_gone' }, hit = 'dot_blink' },"
             " CollisionAnimation = { default = { 'nope' } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Anim", "\"stand_loop[2]\" names the animation clip \"dot_gone\""},
      {"assets.v1/scripts/game_objects/obj_Anim", "SpriteAnimation \"hit\" \"dot_blink\" is no table"},
      {"assets.v1/scripts/game_objects/obj_Anim",
       "CollisionAnimation \"default[1]\" names the animation clip \"nope\""}}},
    {"atlas images: an unknown sprite, an unknown texture, neither",
     {{kObj + "obj_A1.lua", Proto("obj_A1", "components = { TextureAtlas = { atlasName = 'dot_9' } }")},
      {kObj + "obj_A2.lua", Proto("obj_A2", "components = { TextureAtlas = { atlasInfo = { texture = 'ghost' } } }")},
      {kObj + "obj_A3.lua", Proto("obj_A3", "components = { TextureAtlas = {} }")},
      {kObj + "obj_A4.lua", Proto("obj_A4", "components = { TextureAtlas = { atlasName = 'dot_0' } }")},
      {kObj + "obj_A5.lua", Proto("obj_A5", "components = { TextureAtlas = { atlasInfo = { texture = 'sheet' } } }")}},
     {{"assets.v1/scripts/game_objects/obj_A1", "\"atlasName\" names the atlas sprite \"dot_9\""},
      {"assets.v1/scripts/game_objects/obj_A2", "\"atlasInfo.texture\" names the texture \"ghost\""},
      {"assets.v1/scripts/game_objects/obj_A3", "neither \"atlasName\" nor an \"atlasInfo\" table"}}},
    {"a sliced sprite without borders; a bar without size, alpha or parent",
     {{kObj + "obj_Sliced.lua", Proto("obj_Sliced", "components = { SlicedSpriteRenderer = {} }")},
      {"assets.v1/scripts/stage/stage_Home.lua",
       Proto("stage_Home", "components = { SlideBarRenderer = { color = { r = 1, g = 2, b = 3 } } }")},
      {kObj + "obj_Bar.lua", Proto("obj_Bar", "components = { SlideBarRenderer = { size = { width = 9, height = 2 },"
                                              " undercoatCol = { r = 0, g = 0, b = 0, a = 255 } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Sliced", "SlicedSpriteRenderer \"border\" is missing"},
      {"assets.v1/scripts/stage/stage_Home", "SlideBarRenderer \"size\" is missing"},
      {"assets.v1/scripts/stage/stage_Home", "\"color\" has no \"a\""},
      {"assets.v1/scripts/stage/stage_Home", "SlideBarRenderer on a stage's root"}}},
    {"two renderers, two colliders, and a second renderer given to an instance",
     {{kObj + "obj_Two.lua",
       Proto("obj_Two", "components = { SpriteRenderer = {}, SlideBarRenderer = { size = { width = 1, height = 1 } },"
                        " Box2DCollider = {}, CircleCollider = {} }")},
      {kObj + "obj_One.lua", Proto("obj_One", "components = { SpriteRenderer = {}, Box2DCollider = {} }")},
      {kObj + "obj_Holder.lua",
       Proto("obj_Holder", "children = { { base_script = 'obj_One', components = { Box2DCollider = {} } },"
                           " { base_script = 'obj_One', components = { SlicedSpriteRenderer = { border = {} } } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Two", "has two renderers (SpriteRenderer and SlideBarRenderer)"},
      {"assets.v1/scripts/game_objects/obj_Two", "has two colliders (Box2DCollider and CircleCollider)"},
      {"assets.v1/scripts/game_objects/obj_Holder", "child 2 has two renderers"}}},
    {"an instance's position without z over a prototype with a depth (an empty Transform too; a z, or a "
     "prototype at depth 0, is fine)",
     {{kObj + "obj_Deep.lua",
       Proto("obj_Deep", "components = { Transform = { position = { z = 10 } }, SpriteRenderer = {} }")},
      {kObj + "obj_Flat.lua", Proto("obj_Flat", "components = { Transform = {}, SpriteRenderer = {} }")},
      {kObj + "obj_Yard.lua",
       Proto("obj_Yard",
             "children = { { base_script = 'obj_Deep', components = { Transform = { position = { x = 1 } } } },"
             " { base_script = 'obj_Deep', components = { Transform = {} } },"
             " { base_script = 'obj_Deep', components = { Transform = { position = { x = 1, z = 10 } } } },"
             " { base_script = 'obj_Deep' },"
             " { base_script = 'obj_Flat', components = { Transform = { position = { x = 1 } } } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Yard", "child 1 Transform has no position \"z\": it replaces the whole "
                                                  "Transform of obj_Deep, whose depth 10 becomes 0"},
      {"assets.v1/scripts/game_objects/obj_Yard", "child 2 Transform has no position \"z\""}}},
    {"a fighter missing its parts, with a blink and a regeneration that never tick",
     {{kObj + "obj_Fighter.lua",
       Proto("obj_Fighter", "components = { KnockbackController = {}, InvincibleController = { blinkInterval = 0 },"
                            " HealthController = { regen = { interval = 0 } }, PlayerController = {"
                            " powerCosts = { slash = 4, turnedSlash = 2, homing = 5, vardeki = 1 } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Fighter", "PlayerController but no StatusParameter"},
      {"assets.v1/scripts/game_objects/obj_Fighter", "KnockbackController but no Kinematics"},
      {"assets.v1/scripts/game_objects/obj_Fighter", "InvincibleController but no collider"},
      {"assets.v1/scripts/game_objects/obj_Fighter",
       "\"blinkInterval\" is not a positive number: the object never blinks"},
      {"assets.v1/scripts/game_objects/obj_Fighter", "\"regen\" \"interval\" is not a positive number"}}},
    {"player tuning: a cost missing or 0, a run that is not a table, a negative jump; stat curves with a broken "
     "pair",
     {{kObj + "obj_Player.lua",
       Proto("obj_Player", "components = { StatusParameter = { health = { init = 1, table = { { 2, 3 }, { 4 } } },"
                           " attack = { step = 5 }, defense = 7 }, PlayerController = { run = 3, jumpHeight = -1,"
                           " powerCosts = { slash = 4, turnedSlash = 0, homing = 5 } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Player", "StatusParameter \"health.table[2]\" has 1 items, not 2"},
      {"assets.v1/scripts/game_objects/obj_Player", "StatusParameter \"attack.step\" 5 is no table"},
      {"assets.v1/scripts/game_objects/obj_Player", "StatusParameter \"defense\" 7 is no table"},
      {"assets.v1/scripts/game_objects/obj_Player", "\"run\" 3 is no table"},
      {"assets.v1/scripts/game_objects/obj_Player", "\"jumpHeight\" -1 is not at least 0"},
      {"assets.v1/scripts/game_objects/obj_Player", "\"powerCosts.turnedSlash\" 0 is not above 0"},
      {"assets.v1/scripts/game_objects/obj_Player", "\"powerCosts\" \"vardeki\" is not a positive divisor"}}},
    {"the player's stat curves selling levels for nothing or paying for them (other curves carry no price)",
     {{kObj + "obj_Buyer.lua",
       Proto("obj_Buyer", "components = { StatusParameter = { usePlayerData = true,"
                          " health = { init = 100, table = { { 110, 60 }, { 120, -100 } }, step = { 10, 0 } },"
                          " attack = { init = 10, step = { 2, 75 } }, experience = { init = 5, step = { 1, 0 } } } }")},
      {kObj + "obj_Grunt.lua",
       Proto("obj_Grunt", "components = { StatusParameter = { health = { init = 10, step = { 10, 0 } } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Buyer", "StatusParameter \"health\" table entry 2 costs -100"},
      {"assets.v1/scripts/game_objects/obj_Buyer", "StatusParameter \"health\" \"step\" costs 0"}}},
    {"a stage whose quest controller has no player to place, and a start position that is not a table",
     {{"assets.v1/scripts/stage/stage_Home.lua",
       Proto("stage_Home", "components = { QuestController = { initPlayerPos = 5 } }")}},
     {{"assets.v1/scripts/stage/stage_Home", "places the player, but there is no prototype gameobj_player_pemba"},
      {"assets.v1/scripts/stage/stage_Home", "\"initPlayerPos\" 5 is no table"}}},
    {"an enemy machine with a missing initial state and target, and missing attendant, drop and effect prototypes",
     {{kObj + "obj_Enemy.lua",
       Proto("obj_Enemy", "components = { Inventory = { items = { { name = 'obj_NoHeart', rate = 1 } } },"
                          " AttemptDamageController = { hitEffects = { { name = 'obj_NoSpark' } } },"
                          " EffectEmitter = { particle_name = 'obj_NoMote' },"
                          " EnemyController = { initState = 'sleep', stateMachine = {"
                          "   walk = { enterState = { attendantObject = { name = 'obj_NoBite' } },"
                          "            changeState = { { state = 'walk' }, { state = 'fly' } } } } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Enemy", "\"initState\" \"sleep\" is no state of its machine"},
      {"assets.v1/scripts/game_objects/obj_Enemy", "transition 2 goes to \"fly\", no state of its machine"},
      {"assets.v1/scripts/game_objects/obj_Enemy",
       "\"stateMachine.walk.enterState.attendantObject.name\" names the prototype \"obj_NoBite\""},
      {"assets.v1/scripts/game_objects/obj_Enemy", "\"items[1].name\" names the prototype \"obj_NoHeart\""},
      {"assets.v1/scripts/game_objects/obj_Enemy", "\"hitEffects[1].name\" names the prototype \"obj_NoSpark\""},
      {"assets.v1/scripts/game_objects/obj_Enemy", "\"particle_name\" names the prototype \"obj_NoMote\""}}},
    // Item 4 of an entry is a clip name for one type and a number or range for others: both kinds
    // pass, anything else is refused.
    {"a bullet pattern whose items are of the wrong kind",
     {{kObj + "obj_Pattern.lua",
       Proto("obj_Pattern", "components = { BulletHellController = {"
                            " createShots = { { 0, 'obj_Pattern', 'soon', 0, 0, 0 }, { 2, 'obj_Pattern' }, 7 },"
                            " timeline = { { 3, 0, 0, 'spin' }, { 5, 0, 1, { 0, 1 } }, { 1, 0, 0, true } } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Pattern", "\"createShots[1][3]\" \"soon\" is no number or range"},
      {"assets.v1/scripts/game_objects/obj_Pattern", "\"createShots[2]\" has 2 items, not 6 to 11"},
      {"assets.v1/scripts/game_objects/obj_Pattern", "\"createShots[3]\" 7 is no table"},
      {"assets.v1/scripts/game_objects/obj_Pattern", "\"timeline[3][4]\" a boolean is no number or range"}}},
    {"a bullet pattern with a missing bullet and timeline entries naming shots it lacks",
     {{kObj + "obj_Pattern.lua",
       Proto("obj_Pattern",
             "components = { BulletHellController = {"
             " createShots = { { 0, 'obj_Pattern', 0, 0, 0, 0 }, { 0, 'obj_NoBullet', 0, 0, 0, 0 } },"
             " timeline = { { 4, 0, 0 }, { 4, 2, 0 }, { 5, 0, 1, 1 }, { 5, 1, 1, { 0, 2 } }, { 2, -1, 0 } } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Pattern", "\"createShots[2][2]\" names the prototype \"obj_NoBullet\""},
      {"assets.v1/scripts/game_objects/obj_Pattern", "timeline entry 2 acts on no shot of \"createShots\" (2 shots)"},
      {"assets.v1/scripts/game_objects/obj_Pattern", "timeline entry 4 fires no shot"},
      {"assets.v1/scripts/game_objects/obj_Pattern", "timeline entry 5 acts on no shot"}}},
    {"a bullet pattern with shots no timeline entry fires",
     {{kObj + "obj_Pattern.lua",
       Proto("obj_Pattern", "components = { BulletHellController = {"
                            " createShots = { { 0, 'obj_Pattern', 0, 0, 0, 0 }, { 0, 'obj_Pattern', 0, 0, 0, 0 },"
                            " { 0, 'obj_Pattern', 0, 0, 0, 0 }, { 0, 'obj_Pattern', 0, 0, 0, 0 } },"
                            " timeline = { { 4, 0, 0 }, { 1, 1, 0 }, { 5, 0, 1, { 2, 2 } } } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Pattern", "shot 1 (\"createShots[2]\") is fired by no timeline entry"},
      {"assets.v1/scripts/game_objects/obj_Pattern", "shot 3 (\"createShots[4]\") is fired by no timeline entry"}}},
    {"a UI root naming a camera nobody is tagged with, two panels with one tag, an opened-by-tag panel active",
     {{kObj + "obj_UIRoot.lua",
       Proto("obj_UIRoot", "components = { UIRoot = { camera = 'NoSuchCamera' } },"
                           " children = { { base_script = 'obj_Panel' }, { base_script = 'obj_Panel' },"
                           " { base_script = 'obj_Panel', object_tag = 'ui_hud' },"
                           " { base_script = 'obj_Panel', object_tag = 'ui_report', object_activity = 0 },"
                           " { base_script = 'obj_Panel', object_tag = 'ui_exit_yes_no' } }")},
      {kObj + "obj_Panel.lua", Proto("obj_Panel", "object_tag = 'ui_quest_select', components = { UIFrame = {} }")}},
     {{"assets.v1/scripts/game_objects/obj_UIRoot", "names the camera \"NoSuchCamera\""},
      {"assets.v1/scripts/game_objects/obj_UIRoot", "child 2 has the panel tag \"ui_quest_select\" of child 1"},
      {"assets.v1/scripts/game_objects/obj_UIRoot",
       "child 1 is the panel \"ui_quest_select\", opened by tag, and active"},
      {"assets.v1/scripts/game_objects/obj_UIRoot",
       "child 2 is the panel \"ui_quest_select\", opened by tag, and active"},
      {"assets.v1/scripts/game_objects/obj_UIRoot",
       "child 5 is the panel \"ui_exit_yes_no\", opened by tag, and active"}}},
    {"a gauge with the key the game does not read, a table that lays nothing out",
     {{kObj + "obj_Gauge.lua",
       Proto("obj_Gauge", "components = { UISlider = { direction = 1 }, UITable = { alignment = 1 } },"
                          " children = { { base_script = 'obj_Table' } }")},
      {kObj + "obj_Table.lua",
       Proto("obj_Table",
             "components = { UISlider = { direction = 1, direciton = 1 }, UITable = { direction = 2 } }")}},
     {{"assets.v1/scripts/game_objects/obj_Gauge", "UISlider \"direction\" is a key no reader reads"},
      {"assets.v1/scripts/game_objects/obj_Table", "UISlider \"direction\" is a key no reader reads"},
      {"assets.v1/scripts/game_objects/obj_Gauge", "UITable has direction 0"}}},
    {"a menu and a button whose sounds have no file",
     {{kObj + "obj_Menu.lua",
       Proto("obj_Menu",
             "components = { UIFrameTitleSelect = { sound_effect = { select = 'assets.v1/sounds/se/nothing' } },"
             " UITriggerSound = { { trigger = 0, sound = 'assets.v1/sounds/se/none' }, 'odd', { trigger = 1 } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Menu",
       "\"sound_effect.select\" names the sound \"assets.v1/sounds/se/nothing\", which the data lacks"},
      {"assets.v1/scripts/game_objects/obj_Menu",
       "\"[1].sound\" names the sound \"assets.v1/sounds/se/none\", which the data lacks"},
      {"assets.v1/scripts/game_objects/obj_Menu", "UITriggerSound \"[2]\" \"odd\" is no table"}}},
    {"a dialog whose sound table names a sound with no file",
     {{kObj + "obj_Dialog.lua",
       Proto("obj_Dialog",
             "components = { UIFrameCommonYesNo = { window_root = 'obj_Dialog', label_info = 'obj_Dialog',"
             " sound_effect = { open = 'assets.v1/sounds/se/gone', select = '' } } },"
             " object_tag = 'obj_Dialog'")}},
     {{"assets.v1/scripts/game_objects/obj_Dialog",
       "\"sound_effect.open\" names the sound \"assets.v1/sounds/se/gone\", which the data lacks"}}},
    {"a table read at opening that is laid out only on its first update",
     {{kObj + "obj_Select.lua",
       Proto("obj_Select",
             "components = { UIFrameQuestSelect = { tab_table = 'tabs' } },"
             " children = { { base_script = 'obj_Tabs' }, { base_script = 'obj_Tabs', object_tag = 'spare' } }")},
      {kObj + "obj_Tabs.lua", Proto("obj_Tabs", "object_tag = 'tabs', components = { UITable = { direction = 1 } }")},
      {kObj + "obj_Select2.lua",
       Proto("obj_Select2", "components = { UIFrameQuestSelect = { tab_table = 'tabs' } },"
                            " children = { { base_script = 'obj_Tabs', components = { UITable = { direction = 1,"
                            " on_start = true } } } }")}},
     {{"assets.v1/scripts/game_objects/obj_Select", "reads its \"tab_table\" table \"tabs\" at opening, but that "
                                                    "UITable has no \"on_start\""}}},
    {"a screen whose table read at opening is no object of it",
     {{kObj + "obj_Lost.lua", Proto("obj_Lost", "components = { UIFrameQuestSelect = { tab_table = 'tabs' } },"
                                                " children = { { base_script = 'obj_Rack' } }")},
      {kObj + "obj_Rack.lua", Proto("obj_Rack", "object_tag = 'rack', components = { UITable = { direction = 1 } }")}},
     {{"assets.v1/scripts/game_objects/obj_Lost", "UIFrameQuestSelect finds its \"tab_table\" by the tag \"tabs\", "
                                                  "which no object in it has"}}},
    {"a table read at opening with cells built inactive, by their prototype or their entry",
     {{kObj + "obj_Shelf.lua",
       Proto("obj_Shelf", "components = { UIFrameQuestSelect = { tab_table = 'rack' } },"
                          " children = { { base_script = 'obj_Rack', children = { { base_script = 'obj_Off' } } },"
                          " { base_script = 'obj_Spare' } }")},
      {kObj + "obj_Rack.lua",
       Proto("obj_Rack",
             "object_tag = 'rack', components = { UITable = { direction = 1, on_start = true } },"
             " children = { { base_script = 'obj_Cell' }, { base_script = 'obj_Cell', object_activity = 0 },"
             " { base_script = 'obj_Lit', object_activity = 1 } }")},
      {kObj + "obj_Spare.lua", Proto("obj_Spare", "object_tag = 'spare', components = { UITable = { direction = 1 } },"
                                                  " children = { { base_script = 'obj_Off' } }")},
      {kObj + "obj_Cell.lua", Proto("obj_Cell")},
      {kObj + "obj_Lit.lua", "obj_Lit = { object_activity = 0, object_layer = 1 }\n"},
      {kObj + "obj_Off.lua", "obj_Off = { object_activity = 0, object_layer = 1 }\n"}},
     {{"assets.v1/scripts/game_objects/obj_Shelf", "reads its \"tab_table\" table \"rack\" at opening, but its cell "
                                                   "\"obj_Cell\" is inactive in the data"},
      {"assets.v1/scripts/game_objects/obj_Shelf", "its cell \"obj_Off\" is inactive in the data"}}},
    {"widgets under a panel naming neighbours and targets that no object of the panel has",
     {{kObj + "obj_Root.lua",
       Proto("obj_Root", "components = { UIRoot = {} }, children = { { base_script = 'obj_Pane' } }")},
      {kObj + "obj_Pane.lua",
       Proto("obj_Pane", "components = { UIFrame = {} }, children = { { base_script = 'obj_Btn' },"
                         " { base_script = 'obj_Btn', object_tag = 'btn_2', components = {"
                         " UIButtonMessage = { target = 'PresetTarget_UIRoot' }, UIForwardEvents = { target = 'btn' },"
                         " UITriggerTween = { target = 'lamp' } } } }")},
      {kObj + "obj_Btn.lua",
       Proto("obj_Btn", "object_tag = 'btn', components = { UIButtonKeys = { down = 'btn_2', up = 'btn_0' } }")}},
     {{"assets.v1/scripts/game_objects/obj_Btn", "UIButtonKeys \"up\" names the tag \"btn_0\", which no object of the "
                                                 "panel \"obj_Pane\" has"},
      {"assets.v1/scripts/game_objects/obj_Pane", "UITriggerTween \"target\" names the tag \"lamp\""}}},
    {"a pose track that leaves scale y and alpha unkeyed",
     {{kAnim, Anim("{ texcoord = { 'sheet', 0, 0, 32, 32 }, pose_anim = { { 3, 0, 1, 0, 1, 1 } } }")}},
     {{kAnimEntry, "leaves channel 4 (scale y) unkeyed", true},
      {kAnimEntry, "leaves channel 5 (alpha) unkeyed", true}}},
    // The game builds a prototype from the table its file left behind, whether or not the file
    // ran to its end.
    {"a stage that raises after defining its table",
     {{"assets.v1/scripts/stage/stage_Home.lua",
       "stage_Home = { object_activity = 1, object_layer = 0 }\nerror('late')\n"}},
     {{"assets.v1/scripts/stage/stage_Home", "fails to run"}}},
    {"a fixed-layout stage generator without areas, and one with an empty list",
     {{kObj + "obj_Row.lua", Proto("obj_Row", "components = { StageGenerator = { generateType = 1 } }")},
      {kObj + "obj_Bare.lua", Proto("obj_Bare", "components = { StageGenerator = { generateType = 2, areas = {} } }")}},
     {{"assets.v1/scripts/game_objects/obj_Row", "StageGenerator lays out a fixed row but has no areas: it places "
                                                 "nothing"},
      {"assets.v1/scripts/game_objects/obj_Bare", "StageGenerator lays out a fixed row but has no areas"}}},
    {"rewards of an unknown type and of none",
     {{"assets.v1/scripts/quest/quest501.lua",
       "quest501 = { questId = 1, questName = 'cave', stage = { name = 'stage_TitleScene' },\n"
       "  enemyList = { boss = { name = 'obj_Foe', nextStage = 'stage_Home' } },\n"
       "  rewards = { { rewardType = 7, rewardInfo = { { name = 'n', suggestion = 's' }, { name = 'n', suggestion = "
       "'h' } } },\n"
       "    { rewardInfo = { { name = 'n', suggestion = 's' }, { name = 'n', suggestion = 'h' } } } } }\n"}},
     {{"assets.v1/scripts/quest/quest501", "\"rewards[1].rewardType\" 7 is not from 1 to 4 (the value as written is "
                                           "used)"},
      {"assets.v1/scripts/quest/quest501", "\"rewards[2].rewardType\" is missing (0 is used)"}}},
};

// Lays the clean folder, with a case's changes, into `game`. A clean file is written only when the
// changes do not name it, so a replaced file is written once, with the case's text.
void WriteFolder(const TempDir& game, const std::map<std::string, std::string>& changes)
{
    for (const auto& [name, text] : kCleanFolder)
        if (!changes.count(name))
            game.WriteFile(name, text);
    // Then every change that has text, replacements and new files alike. A change with empty text
    // writes nothing. Since the loop above skipped that name too, the file is absent from the
    // folder.
    for (const auto& [name, text] : changes)
        if (!text.empty())
            game.WriteFile(name, text);
}

} // namespace

// The baseline: any finding at all is a failure. Each finding is reported on its own in formatted
// form, so the message shows which file and why.
TEST(DataCheckTest, ACleanFolderHasNoFinding)
{
    TempDir game;
    // With no changes, WriteFolder writes exactly the files of kCleanFolder.
    WriteFolder(game, {});
    const std::vector<DataFinding> findings = CheckGameData(game.Path());
    for (const DataFinding& f : findings)
        ADD_FAILURE() << FormatFinding(f);
}

TEST(DataCheckTest, EachBrokenSnippetIsFoundInItsFile)
{
    // The cases run one after another within this single test. A failing case does not stop the
    // others, because ExpectFindings uses only EXPECT checks, and each of its messages begins with
    // the case's `what`.
    for (const BrokenCase& c : kCases) {
        // A new folder for each case, so no file from an earlier case is left behind to add
        // findings.
        TempDir game;
        WriteFolder(game, c.files);
        // The checker is given the folder's root and returns every finding. ExpectFindings then
        // holds them against the case's list.
        ExpectFindings(c.what, CheckGameData(game.Path()), c.findings);
    }
}

TEST(DataCheckTest, AFolderWithoutDataLacksTheNamesTheGameNeeds)
{
    // Nothing is written, so the checker runs on a folder with no scripts, no fonts and no
    // shaders.
    TempDir game;
    const std::vector<DataFinding> findings = CheckGameData(game.Path());
    std::vector<std::string> lines;
    for (const DataFinding& f : findings)
        lines.push_back(FormatFinding(f));
    // Only the names the game needs are reported: the title stage, the two cameras, the two
    // quests, both fonts and both sprite shaders. These are exactly what kCleanFolder provides.
    // Each line is the full formatted finding: file, colon, then reason.
    const std::vector<std::string> expected = {
        "assets.v1/scripts/stage/: no prototype stage_TitleScene: the game starts with that stage",
        "assets.v1/scripts/game_objects/: no prototype camera",
        "assets.v1/scripts/game_objects/: no prototype ui_camera",
        "assets.v1/scripts/quest/: no quest vididezare",
        "assets.v1/scripts/quest/: no quest quest501",
        "assets.v1/2d/fonts/nachin_20: the font is in no archive: its text is not drawn",
        "assets.v1/2d/fonts/nachin_30: the font is in no archive: its text is not drawn",
        "assets.v1/shaders/instancing_vs: the sprite shader is in no archive: sprites cannot be drawn",
        "assets.v1/shaders/instancing_ps: the sprite shader is in no archive: sprites cannot be drawn",
    };
    // A whole-vector comparison, unlike ExpectFindings. An extra, absent or reordered line fails,
    // and the message shows both lists.
    EXPECT_EQ(lines, expected);
}

namespace {

// Reads a file of the built game under QM_GAME_DIR, in binary. The damage cases start from these
// bytes, so a change to a shipped file can shift what a case writes.
std::string GameFile(const std::string& name)
{
    std::ifstream file(std::string(QM_GAME_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The built movie pak written again with the first page of its first movie overwritten: the pak
// itself stays sound, the movie's headers do not. `damaged` names that movie.
std::string PakWithDamagedMovie(std::string& damaged)
{
    // Opens the shipped movie pak through the game's own archive system, with the root set to the
    // built game folder and the pak mounted as a ZEVArchive. The items are therefore read the way
    // the game reads them.
    ArchiveSystem* archives = ArchiveSystem::GetInstance();
    archives->SetRoot(std::string(QM_GAME_DIR) + "/");
    archives->Mount(new ZEVArchive(std::string(QM_GAME_DIR) + "/data/movie.pak"));
    std::vector<std::string> names;
    // Lists every name the mounted archive holds; the pattern "*" matches all of them.
    archives->FindNames(names, "*");
    // Sorting settles which movie comes first, so `damaged` names the same movie on every run,
    // whatever order the archive lists its names in.
    std::sort(names.begin(), names.end());
    std::vector<PakItem> items;
    for (const std::string& name : names) {
        // Each item is opened by the hash of its name. An item that cannot be opened is kept with
        // empty bytes, so every listed name is written into the new pak.
        std::unique_ptr<StreamIO> stream(archives->Open(HashName(name)));
        items.push_back({name, stream ? ReadStreamToString(*stream) : std::string()});
    }
    // The archive system is deleted once every item has been read into `items`; nothing below uses
    // it.
    delete archives;
    std::string pak, error;
    // With no items there is no movie to damage. The empty pak is returned, and `damaged` keeps
    // the value it came in with.
    if (items.empty())
        return pak;
    // The first item in sorted order is the one damaged, and the caller learns its name through
    // `damaged`.
    damaged = items[0].name;
    // Overwrites the start with 64 'U' bytes. The replaced length is capped at the item's size,
    // but 64 bytes always go in. A 10-byte item therefore becomes 64 bytes long, while a
    // 1,000-byte item stays 1,000 bytes with only its first 64 changed.
    items[0].bytes.replace(0, std::min<size_t>(64, items[0].bytes.size()), 64, 'U');
    // Written back in the plain layout, so the pak itself is whole and only the movie's headers
    // are broken. The error text BuildPak may fill is not read here; the pak as built is returned.
    BuildPak(items, PakLayout::Plain, pak, error);
    return pak;
}

} // namespace

// The built game folder with one damaged file that the game decodes and refuses with an ERROR:
// the checker decodes it the same way and names it.
TEST(DataCheckTest, EachDamagedAssetOfTheBuiltGameIsFound)
{
    // Each case damages its own PrivateGameFolder through `damage` and lists the findings that
    // damage must give, neither more nor fewer.
    struct Case {
        const char* what;
        // Writes or removes files in the case's folder before the check runs.
        std::function<void(const PrivateGameFolder&)> damage;
        std::vector<Expected> findings;
    };
    // The two shipped images that some cases damage. The DDS case reads its file twice, once for
    // the bytes and once for their count, and keeps the first half.
    const std::string dds = "assets.v1/2d/sprites/bg_sky.dds";
    const std::string tga = "assets.v1/2d/sprites/props.tga";
    // Filled in by PakWithDamagedMovie when the movie case's damage runs, through the lambda's
    // capture by reference. It stays empty until then.
    std::string movie;
    // The DDS, TGA and movie lambdas capture by reference, for the two paths and for `movie`. The
    // other lambdas capture nothing.
    const Case cases[] = {
        {"a truncated DDS",
         [&](const PrivateGameFolder& game) { game.WriteFile(dds, GameFile(dds).substr(0, GameFile(dds).size() / 2)); },
         {{"assets.v1/2d/sprites/bg_sky", "cannot be decoded (texture bg_sky of assets.v1/scripts/textures/"}}},
        {"a TGA whose header is random bytes that still give a size",
         [&](const PrivateGameFolder& game) {
             // Replaces the 18-byte header of the shipped TGA with other bytes and keeps its
             // pixels. The bytes are passed with their count because they contain a zero byte,
             // which would end a plain C string early.
             game.WriteFile(tga, GameFile(tga).replace(0, 18,
                                                       "\x5d\x91\x0e\xa7\x33\xc8\x19\x62\xf4\x0b\x7e\x2a\x40"
                                                       "\x01\x20\x00\xd3\x58",
                                                       18));
         },
         {{"assets.v1/2d/sprites/props", "cannot be decoded"}}},
        {"a JPEG whose header gives a size but whose data cannot be decoded",
         [](const PrivateGameFolder& game) {
             // The shipped title image is removed and a JPEG with the same base name is written in
             // its place. The finding therefore names the same entry, assets.v1/2d/sprites/title,
             // without its extension.
             game.RemoveFile("assets.v1/2d/sprites/title.tga");
             // The 31 header bytes are given with their count because they contain zero bytes.
             // Then come 200 filler bytes and the end-of-image marker FF D9.
             game.WriteFile("assets.v1/2d/sprites/title.jpg",
                            std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x20\x00\x40\x03\x01\x22\x00\x02\x11"
                                        "\x01\x03\x11\x01\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00",
                                        31) +
                                std::string(200, '\x5a') + "\xFF\xD9");
         },
         {{"assets.v1/2d/sprites/title", "cannot be decoded"}}},
        {"a WAVE whose RIFF size is not its file size - 8",
         [](const PrivateGameFolder& game) {
             // In a RIFF file, the four bytes at offset 4 hold the size of what follows, which is
             // the file size less 8, little-endian.
             std::string wave = GameFile("assets.v1/sounds/se/cursor.wav");
             // Adding 1 to the low byte makes the stated size one larger, or wraps 0xFF to 0.
             // Either way the stated size no longer matches the file.
             wave[4] = static_cast<char>(wave[4] + 1);
             game.WriteFile("assets.v1/sounds/se/cursor.wav", wave);
         },
         {{"assets.v1/sounds/se/cursor", "Not a RIFF WAVE file"}}},
        {"a font cut inside its last block",
         [](const PrivateGameFolder& game) {
             // Dropping the last 7 bytes cuts into the final block, so the length that block
             // claims runs past the end of the file.
             const std::string font = GameFile("assets.v1/2d/fonts/nachin_20.fnt");
             game.WriteFile("assets.v1/2d/fonts/nachin_20.fnt", font.substr(0, font.size() - 7));
         },
         {{"assets.v1/2d/fonts/nachin_20", "is damaged: block 4 claims"}}},
        {"a font cut after its first block, which loads without a word and draws nothing",
         [](const PrivateGameFolder& game) {
             const std::string font = GameFile("assets.v1/2d/fonts/nachin_20.fnt");
             // The first block's body starts at offset 9: 4 bytes of signature, the type byte at
             // offset 4, and the 4-byte length at offsets 5 to 8. Only the two low bytes of the
             // length are read. For the helper's 2-byte info block this would be 9 + 2 = 11.
             const size_t info = 9 + (uint8_t(font[5]) | uint8_t(font[6]) << 8);
             // Keeping only the signature and the first block leaves no glyph block for the font
             // to read.
             game.WriteFile("assets.v1/2d/fonts/nachin_20.fnt", font.substr(0, info));
         },
         {{"assets.v1/2d/fonts/nachin_20", "has no glyphs: its text is not drawn"}}},
        {"a font whose second page is missing",
         [](const PrivateGameFolder& game) { game.RemoveFile("assets.v1/2d/fonts/nachin_30_1.png"); },
         {{"assets.v1/2d/fonts/nachin_30", "its page image assets.v1/2d/fonts/nachin_30_1 is in no archive"}}},
        {"a loose pixel shader that does not assemble",
         [](const PrivateGameFolder& game) {
             // Replaces the loose shader with two lines of assembly: the version line, then an
             // instruction the assembler refuses. The error quoted in the finding is therefore on
             // the second line of this text.
             game.WriteFile("assets.v1/shaders/instancing_ps.psh", "ps_2_0\nmov oC0, r99x\n");
         },
         {{"assets.v1/shaders/instancing_ps", "does not assemble: sprites cannot be drawn: line 2"}}},
        {"a movie pak whose first movie has damaged headers",
         [&](const PrivateGameFolder& game) { game.WriteFile("data/movie.pak", PakWithDamagedMovie(movie)); },
         {{"", "the game cannot play it: Movie"}}},
        {"a shader pak cut short, which the game does not mount",
         [](const PrivateGameFolder& game) {
             // Keeps only the first 40 bytes of the shader pak. The game refuses to mount it, so
             // both sprite shaders it held are also reported as in no archive: three findings from
             // one change.
             game.WriteFile("data/shader.pak", GameFile("data/shader.pak").substr(0, 40));
         },
         {{"data/shader.pak", "the game refuses it: Pak "},
          {"assets.v1/shaders/instancing_vs", "the sprite shader is in no archive"},
          {"assets.v1/shaders/instancing_ps", "the sprite shader is in no archive"}}},
        {"no shader pak",
         [](const PrivateGameFolder& game) { game.RemoveFile("data/shader.pak"); },
         {{"assets.v1/shaders/instancing_vs", "the sprite shader is in no archive"},
          {"assets.v1/shaders/instancing_ps", "the sprite shader is in no archive"}}},
    };
    // Each case builds its own folder and its own expected list. `movie` is read only after the
    // case's damage has run.
    for (const Case& c : cases) {
        // A new PrivateGameFolder for each case, damaged by that case alone.
        PrivateGameFolder game;
        // The damage runs first. For the movie case it sets `movie`, which the expected list below
        // depends on.
        c.damage(game);
        // An empty file stands for the movie's entry.
        std::vector<Expected> expected = c.findings;
        // Only the movie case leaves `file` empty. Its entry is known only after
        // PakWithDamagedMovie has run, which is why the copy is patched here and not written into
        // the table.
        for (Expected& e : expected)
            if (e.file.empty())
                e.file = movie;
        // The same exact comparison as for the broken snippets: each damage must give only its
        // listed findings.
        ExpectFindings(c.what, CheckGameData(game.Path()), expected);
    }
}

// Single faults in the shipped data, each of which the game loaded without a word before its
// components stated their keys (then hung, drew wrongly or got stuck): each gives an error naming
// the damaged file and key, so the checker exits non-zero.
TEST(DataCheckTest, EachSingleFaultInTheBuiltGameIsFound)
{
    // The shipped scripts live under this prefix, and each case names its file relative to it.
    const std::string scripts = "assets.v1/scripts/";
    // A case swaps one piece of text in one shipped script for another and names a part of the
    // error that must follow.
    struct Case {
        const char* what;
        std::string file;   // under the scripts folder, with its extension
        std::string before; // text of the shipped file, replaced by `after`
        std::string after;
        std::string reason; // a part of the error
    };
    // Each `before` must appear in the shipped file exactly as written, spacing and quotes
    // included. An empty `after` removes the text outright, as in the boss quest and combo cases.
    const Case cases[] = {
        {"a polyline of 1,025 points", "game_objects/area_Home_Yard.lua",
         "polyline = { { x = 48, y = 400 }, { x = 48, y = 540 } } },", LongWall(1025),
         "lists 1025 items, not from 0 to 1024"},
        {"a speed limit past the largest float", "game_objects/enemy_Bat.lua", "maxSpeed = 160", "maxSpeed = 1e39",
         "enemy_Bat Kinematics \"maxSpeed\" 1e+39 is past the largest float"},
        {"a wheel friction that makes the spin grow", "game_objects/ui_title_wheel.lua", "friction = 0.98",
         "friction = 1.5", "UIWheel \"friction\" 1.5 is not from -1 to 1"},
        {"a negative upgrade cost, a level the screen never sells", "game_objects/gameobj_player_pemba.lua",
         "{ 120, 100 }", "{ 120, -100 }", "StatusParameter \"health\" table entry 1 costs -100"},
        {"a spawn interval that is no finite number", "stage/stage_Meadow.lua", "buildUpSpawnFrequency = 0.8",
         "buildUpSpawnFrequency = 1/0", "ObjectiveController \"buildUpSpawnFrequency\" inf is no finite number"},
        {"a boss quest without a next stage", "quest/quest501.lua", "nextStage = \"stage_Ending\",", "",
         "\"enemyList.boss.nextStage\" is missing"},
        {"an animation with a negative rate", "animations/anim_player.lua", "frame_per_sec = 4,", "frame_per_sec = -4,",
         "\"player_idle.animationSheet.frame_per_sec\" -4 is not 0 or above 0"},
        {"an animation with cells past 127", "animations/anim_player.lua", "animation_table = {",
         "animation_table = {\n  cells_past = { wrapMode = 1, sprite_anim = { frame_per_sec = 6, spriteSize = { x = "
         "64, "
         "y = 64 }, animation = { { \"chara_enemies\", 0, 200, 2 } } } },",
         "clip \"cells_past\": \"sprite_anim\" run 1 covers cells 0 to 200"},
        {"a huge area count", "quest/quest501.lua", "areaCount = 2", "areaCount = 2000000000",
         "\"stage.areaCount\" 2000000000 is not from 0 to 256"},
        {"a combo without its acceptance time", "game_objects/gameobj_player_pemba.lua", "comboAcceptableTime = 2, ",
         "", "ComboController \"comboAcceptableTime\" is missing"},
    };
    for (const Case& c : cases) {
        // Every failure in this iteration carries the case's `what`.
        SCOPED_TRACE(c.what);
        // The full script path is used both to read the shipped file and to write the changed one
        // in the same place.
        const std::string name = scripts + c.file;
        std::string text = GameFile(name);
        // Only the first occurrence is used; if `before` appears twice, only its first place
        // changes.
        const size_t at = text.find(c.before);
        // ASSERT ends the whole test, not just this case. If the shipped text changes so that
        // `before` is gone, the remaining cases do not run.
        ASSERT_NE(at, std::string::npos) << c.before << " is not in " << name;
        // The text around the match is kept, so only `before` changes; an empty `after` simply
        // removes it.
        text.replace(at, c.before.size(), c.after);
        PrivateGameFolder game;
        game.WriteFile(name, text);
        // Findings name scripts without ".lua", so "assets.v1/scripts/quest/quest501.lua" becomes
        // "assets.v1/scripts/quest/quest501".
        const std::string entry = name.substr(0, name.size() - 4);
        std::string all;
        // `found` turns true at the first matching finding and stays true. The loop still goes on,
        // to collect every finding for the message.
        bool found = false;
        for (const DataFinding& f : CheckGameData(game.Path())) {
            all += "\n  " + FormatFinding(f);
            // Unlike ExpectFindings, this asks only for one error (not a warning) in the changed
            // file with the given reason. Other findings in the built data may appear alongside
            // it.
            found = found || (!f.warning && f.file == entry && f.reason.find(c.reason) != std::string::npos);
        }
        // On failure the message lists every finding of the run, so a reason worded differently
        // can be spotted.
        EXPECT_TRUE(found) << "no error \"" << entry << ": ..." << c.reason << "...\" among" << all;
    }
}

// Files that never end, that grow the heap without end, or whose prototypes nest or fan out past
// the game's build bounds: each is reported, and the check ends in good time (run in a child
// under a deadline, so that a hang fails).
TEST(DataCheckTest, EndlessGreedyDeepAndWideDataIsReportedInGoodTime)
{
    // Each case is a set of files laid over kCleanFolder plus the findings expected from it,
    // counted exactly below.
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        std::vector<Expected> findings;
    };
    // obj_C0 holds obj_C1 as its child, obj_C1 holds obj_C2, and so on down to obj_C9999, which
    // holds nothing. Building obj_C0 therefore nests 10,000 prototypes.
    Case chain{"a chain of prototypes 10,000 deep", {}, {}};
    for (int i = 0; i < 10000; ++i)
        chain.files[kObj + "obj_C" + std::to_string(i) + ".lua"] =
            Proto("obj_C" + std::to_string(i),
                  i + 1 < 10000 ? "children = { { base_script = 'obj_C" + std::to_string(i + 1) + "' } }" : "");
    // With a bound of 256, obj_C0 to obj_C255 are built and obj_C256 is the first level left out.
    // A single finding is expected, in the file at the top of the chain.
    chain.findings = {{"assets.v1/scripts/game_objects/obj_C0",
                       "nests prototypes 10000 deep, past the game's bound of " + std::to_string(256) +
                           ": obj_C256 and what lies below it are not built"}};
    // Each area stays under a build's bound; the stage they make together does not.
    Case areas{"ten listed areas of 11,001 objects each", {}, {}};
    // The counts, worked through: obj_L is one object; obj_M with 99 leaves is 100 objects; obj_A
    // with 110 of those is 1 + 110 x 100 = 11,001, which is under the bound of 100,000. The stage
    // lists obj_A ten times, giving 110,010 objects, which is over it.
    std::string listed, mids, leaves;
    for (int i = 0; i < 10; ++i)
        listed += "'obj_A', ";
    for (int i = 0; i < 110; ++i)
        mids += "{ base_script = 'obj_M' }, ";
    for (int i = 0; i < 99; ++i)
        leaves += "{ base_script = 'obj_L' }, ";
    // With generateType = 1 the listed areas are laid out in a fixed row, as the fixed-layout case
    // in kCases shows, so all ten are built into one stage.
    areas.files["assets.v1/scripts/stage/stage_Big.lua"] =
        Proto("stage_Big",
              "components = { Transform = {}, StageGenerator = { generateType = 1, areas = { " + listed + "} } }");
    // Lua's table constructor accepts the trailing comma that each built list ends with.
    areas.files[kObj + "obj_A.lua"] = Proto("obj_A", "children = { " + mids + "}");
    areas.files[kObj + "obj_M.lua"] = Proto("obj_M", "children = { " + leaves + "}");
    areas.files[kObj + "obj_L.lua"] = Proto("obj_L");
    areas.findings = {{"assets.v1/scripts/stage/stage_Big",
                       "builds more than 100000 objects with its areas and terrain, past the game's bound for one "
                       "stage"}};
    // 1,000 boxes on one spot: 499,500 touching pairs.
    Case pile{"a stage of 1,000 boxes on one spot", {}, {}};
    // 1,000 boxes, none with a Transform of its own, so all of them sit at (0, 0). Every pair
    // touches: 1000 x 999 / 2 = 499,500 pairs, more than the 262144 the finding quotes.
    std::string boxes;
    for (int i = 0; i < 1000; ++i)
        boxes += "{ base_script = 'obj_Box' }, ";
    pile.files["assets.v1/scripts/stage/stage_Pile.lua"] = Proto("stage_Pile", "children = { " + boxes + "}");
    // Each box is 10 by 10, so boxes placed on one spot overlap.
    pile.files[kObj + "obj_Box.lua"] =
        Proto("obj_Box", "components = { Box2DCollider = { size = { width = 10, height = 10 } } }");
    pile.findings = {{"assets.v1/scripts/stage/stage_Pile", "places 1000 colliders on one spot (0, 0), 499500 touching "
                                                            "pairs in all: past the 262144 a collision step tests"}};
    // obj_F0 holds ten obj_F1, each of those holds ten obj_F2, and so on down to obj_F7, which
    // holds nothing. One build of obj_F0 makes 1 + 10 + 100 + ... + 10,000,000 = 11,111,111
    // objects, far past 100,000.
    Case fan{"ten children a level over seven levels", {}, {}};
    for (int level = 0; level < 7; ++level) {
        std::string children;
        for (int i = 0; i < 10; ++i)
            children += "{ base_script = 'obj_F" + std::to_string(level + 1) + "' }, ";
        fan.files[kObj + "obj_F" + std::to_string(level) + ".lua"] =
            Proto("obj_F" + std::to_string(level), "children = { " + children + "}");
    }
    // The last level is a plain prototype with no children, so the fan stops at obj_F7.
    fan.files[kObj + "obj_F7.lua"] = Proto("obj_F7");
    fan.findings = {{"assets.v1/scripts/game_objects/obj_F0",
                     "makes more than 100000 objects in one build, the game's bound: the rest are not built"}};
    // Three cases are written out here, followed by the four built above. The three test the
    // script runner's limits: a top level that loops forever, a loop that catches its own inner
    // loop through pcall, and a string that doubles until memory runs out.
    const Case cases[] = {
        {"a prerequisite whose top level never ends",
         {{"assets.v1/scripts/prerequisites/prereq_loop.lua", "while true do end"}},
         {{"assets.v1/scripts/prerequisites/prereq_loop", "fails to run: runs past its budget"}}},
        // The table is defined before the endless loop: the game builds the stage from it.
        {"a stage whose top level never ends",
         {{"assets.v1/scripts/stage/stage_Home.lua", "stage_Home = { object_activity = 1, object_layer = 0 }\n"
                                                     "while true do pcall(function() while true do end end) end"}},
         {{"assets.v1/scripts/stage/stage_Home", "runs past its budget"}}},
        {"a file doubling a string",
         {{kObj + "obj_Big.lua", "local s = 'x' while true do s = s .. s end"}},
         {{"assets.v1/scripts/game_objects/obj_Big", "fails to run: not enough memory"}}},
        chain,
        fan,
        areas,
        pile,
    };
    for (const Case& c : cases) {
        // A new folder per case, so the 10,000 chain files or the fan's levels do not reach later
        // cases.
        TempDir game;
        WriteFolder(game, c.files);
        // The check runs in a child process under a 60-second deadline, so a crash or a hang
        // appears as an unfinished result. The child prints each finding behind a "FINDING "
        // marker, and the parent reads them back from the captured output.
        const DeadlineResult result = RunWithDeadline(
            [&] {
                for (const DataFinding& f : CheckGameData(game.Path()))
                    std::printf("FINDING %s\n", FormatFinding(f).c_str());
                return true;
            },
            60.0);
        // `finished` is false when the child crashed or outlived the deadline. The checks below
        // still run on whatever output it left.
        EXPECT_TRUE(result.finished) << c.what << ": crashed or still running at the deadline";
        // Counts the markers in the output. Each search starts one character past the last match,
        // so every marker is counted once.
        size_t count = 0;
        for (size_t at = result.output.find("FINDING "); at != std::string::npos;
             at = result.output.find("FINDING ", at + 1))
            ++count;
        // The count must match exactly, as in ExpectFindings. Only the first 4,000 characters of
        // output go into each message, to keep the large cases' messages short.
        EXPECT_EQ(count, c.findings.size()) << c.what << "\n" << result.output.substr(0, 4000);
        // The file prefix is checked together with the colon and, for a warning, the "warning: "
        // that follows it. This matches the finding's file and kind at the start of its printed
        // line.
        for (const Expected& e : c.findings)
            EXPECT_NE(result.output.find("FINDING " + e.file + ": " + (e.warning ? "warning: " : "")),
                      std::string::npos)
                << c.what << "\n"
                << result.output.substr(0, 4000);
        // The reason is searched for on its own, anywhere in the output, not on the same line as
        // the file checked above.
        for (const Expected& e : c.findings)
            EXPECT_NE(result.output.find(e.reason), std::string::npos) << c.what << "\n"
                                                                       << result.output.substr(0, 4000);
    }
}

// Data the game survives crashed or hung the checker: globals given a metatable, a children
// list holding a table it lies in, instance tables nested far past the game's build depth, a
// finaliser, metatables whose __index raises. Each is reported in its file, in good time (run in
// a child under a deadline, so that a crash or a hang fails).
TEST(DataCheckTest, MetatablesCyclesDeepNestingAndFinalisersAreReportedWithoutACrash)
{
    // Same shape as the previous test's cases, but here only the listed findings are required,
    // with no count, so other findings may appear with them.
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        std::vector<Expected> findings;
    };
    // A prerequisite file added beside prereq_base. Findings about the metatables it sets name
    // this entry.
    const std::string prereq = "assets.v1/scripts/prerequisites/prereq_meta";
    // Made by a loop: Lua's parser refuses constructors nested that deep.
    const std::string nested = "local t = { base_script = 'obj_Leaf' }\n"
                               "for i = 1, 1000 do t = { base_script = 'obj_Leaf', children = { t } } end\n";
    // In the cycle case, t is its own child: t.children holds t, so a walk over children that does
    // not track where it has been would not end. The nesting case wraps t a thousand times, giving
    // 1,001 tables in all, each naming obj_Leaf, far deeper than the bound of 256.
    const Case cases[] = {
        {"the globals given a metatable in a prerequisite",
         {{prereq + ".lua", "setmetatable(_G, { __index = function(t, k) error('no global ' .. k) end })"}},
         {{prereq, "gives the global table a metatable"}}},
        {"the shared globals given a metatable",
         {{prereq + ".lua", "setmetatable(getmetatable(_G).__index, { __index = function() error('no') end })"}},
         {{prereq, "gives the global table a metatable"}}},
        {"a children list holding its own table",
         {{kObj + "obj_Self.lua",
           "local t = { base_script = 'obj_Leaf' } t.children = { t }\n" + Proto("obj_Self", "children = { t }")},
          {kObj + "obj_Leaf.lua", Proto("obj_Leaf")}},
         {{"assets.v1/scripts/game_objects/obj_Self", "is its own ancestor"}}},
        {"instance children nested 1,000 deep",
         {{kObj + "obj_Deep.lua", nested + Proto("obj_Deep", "children = { t }")},
          {kObj + "obj_Leaf.lua", Proto("obj_Leaf")}},
         {{"assets.v1/scripts/game_objects/obj_Deep", "past the game's bound of 256"}}},
        {"a finaliser that raises",
         {{kObj + "obj_Gc.lua", Proto("obj_Gc") + "setmetatable({}, { __gc = function() error('gc') end })"}},
         {{"assets.v1/scripts/game_objects/obj_Gc", "__gc is refused"}}},
        {"a component table whose __index raises",
         {{kObj + "obj_Meta.lua", Proto("obj_Meta", "components = { Transform = setmetatable({}, { __index = "
                                                    "function(t, k) error('no key ' .. k) end }) }")}},
         {{"assets.v1/scripts/game_objects/obj_Meta", "obj_Meta.components.Transform has a metatable"}}},
        {"a prototype whose __index never returns",
         {{kObj + "obj_Loop.lua",
           "obj_Loop = setmetatable({ object_activity = 1, object_layer = 1 }, { __index = function() while true do "
           "end end })"}},
         {{"assets.v1/scripts/game_objects/obj_Loop", "obj_Loop has a metatable"}}},
    };
    // A new folder per case, laid over kCleanFolder.
    for (const Case& c : cases) {
        TempDir game;
        WriteFolder(game, c.files);
        // The same child-under-deadline run as in the previous test, printing each finding behind
        // "FINDING ".
        const DeadlineResult result = RunWithDeadline(
            [&] {
                for (const DataFinding& f : CheckGameData(game.Path()))
                    std::printf("FINDING %s\n", FormatFinding(f).c_str());
                return true;
            },
            60.0);
        // The message carries the child's output, so a crash shows what was printed before it.
        EXPECT_TRUE(result.finished) << c.what << ": crashed or still running at the deadline\n"
                                     << result.output.substr(0, 4000);
        // Unlike the previous test, the number of findings is not checked; each listed one only
        // has to appear.
        for (const Expected& e : c.findings) {
            // Each finding must name its file right after the marker. `at` is used only for this
            // check.
            const size_t at = result.output.find("FINDING " + e.file + ": ");
            EXPECT_NE(at, std::string::npos) << c.what << "\n" << result.output.substr(0, 4000);
            // The reason may appear anywhere in the output, not necessarily on the line found
            // above.
            EXPECT_NE(result.output.find(e.reason), std::string::npos) << c.what << "\n"
                                                                       << result.output.substr(0, 4000);
        }
    }
}
