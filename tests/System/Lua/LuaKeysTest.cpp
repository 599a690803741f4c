#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "System/Common/Log.h"
#include "System/Common/NameHash.h"
#include "System/Lua/LuaKeys.h"
#include "System/Lua/LuaTableReader.h"
#include "System/Lua/ScriptSystem.h"

namespace {

const LuaKeys kSpring{
    "spring",
    {
        LuaKey::Number("length").AtLeast(0),
        LuaKey::Number("springConst"),
    },
};
const LuaKeys kCost{
    "level",
    {
        LuaKey::Number("value"),
        LuaKey::Number("cost").Above(0),
    },
    LuaTuple{},
};
// Only the first item must be there; the others are read as their defaults when left out.
const LuaKeys kStep{
    "step",
    {
        LuaKey::Integer("kind"),
        LuaKey::Number("a", 7),
        LuaKey::String("b"),
    },
    LuaTuple{1},
};

const LuaKeys kProbe{
    "Probe",
    {
        LuaKey::Number("speed", 1000).Range(0, 1e6),
        LuaKey::Number("interval", 0.5).Above(0),
        LuaKey::Integer("count", 3).Range(1, 256),
        LuaKey::Integer("flags"),
        LuaKey::Number("scale", 1),
        LuaKey::Byte("level"),
        LuaKey::Byte("cell").Range(0, 127),
        LuaKey::Boolean("gravity", true),
        LuaKey::Boolean("loop"),
        LuaKey::String("title", "none"),
        LuaKey::Name("clip", LuaRef::Clip),
        LuaKey::Point("velocity"),
        LuaKey::Colour("color"),
        LuaKey::Number("accept", 1).AtLeast(0).Required(),
        LuaKey::Table("spring", kSpring),
        LuaKey::List("areas", LuaKind::Name, LuaRef::Prototype).Items(1, 4),
        LuaKey::ListOf("table", kCost),
        LuaKey::ListOf("steps", kStep),
        LuaKey::Number("shared").ReadBy("the object"),
    },
};

// A script host with the table `t` (from the chunk) on top of a context's stack, read as the
// data file "game_objects/probe" for the object "probe".
class LuaKeysTest : public ::testing::Test {
protected:
    void Load(const char* chunk)
    {
        ASSERT_EQ(luaL_dostring(L, chunk), LUA_OK) << lua_tostring(L, -1);
        lua_settop(L, 0);
        lua_getglobal(L, "t");
    }

    ScriptSystem host;
    lua_State* L = host.CreateContext()->m_pThread;
    LuaReadingFile file{"game_objects/probe"};
    LuaKeyReader in{L, kProbe, "probe"};
};

} // namespace

// Each kind reads as its plain table reader reads it (truncation, Lua truth, numeral strings),
// a key left out reads its declared default, and a value out of its range or of the wrong kind
// reads the default with one ERROR naming the file, the object and the key.
TEST_F(LuaKeysTest, EachKindReadsByTheTableReadersRulesAndRefusesFaultsKeepingTheDefault)
{
    struct Case {
        const char* chunk;
        const char* key;
        double expected;           // numbers and booleans
        const char* errorFragment; // "" when no error is expected
    };
    const Case cases[] = {
        {"t = { speed = 160.7, accept = 1 }", "speed", 160.7f, ""},
        {"t = { accept = 1 }", "speed", 1000, ""},
        {"t = { speed = -160, accept = 1 }", "speed", 1000, "\"speed\" -160 is not from 0 to 1000000; 1000 is used"},
        {"t = { speed = 0/0, accept = 1 }", "speed", 1000, "nan is no finite number; 1000 is used"},
        {"t = { speed = {}, accept = 1 }", "speed", 1000, "\"speed\" a table is no number; 1000 is used"},
        {"t = { speed = \"12\", accept = 1 }", "speed", 12, ""},
        {"t = { interval = 0, accept = 1 }", "interval", 0.5, "\"interval\" 0 is not above 0; 0.5 is used"},
        {"t = { interval = 1e-12, accept = 1 }", "interval", 1e-12f, ""},
        {"t = { count = 2.9, accept = 1 }", "count", 2, ""},
        {"t = { count = 2000000000, accept = 1 }", "count", 3, "\"count\" 2000000000 is not from 1 to 256; 3 is used"},
        {"t = { flags = -2.9, accept = 1 }", "flags", -2, ""},
        // What no member holds is refused by every row, with a range or without.
        {"t = { scale = 0/0, accept = 1 }", "scale", 1, "\"scale\" "},
        {"t = { scale = 1/0, accept = 1 }", "scale", 1, "\"scale\" inf is no finite number; 1 is used"},
        {"t = { scale = -1e39, accept = 1 }", "scale", 1, "\"scale\" -1e+39 is past the largest float; 1 is used"},
        {"t = { scale = 3.4e38, accept = 1 }", "scale", 3.4e38f, ""},
        {"t = { flags = 0/0, accept = 1 }", "flags", 0, "is no finite number; 0 is used"},
        {"t = { flags = 1e308, accept = 1 }", "flags", 0, "\"flags\" 1e+308 is past what a 32-bit integer holds"},
        {"t = { flags = 2147483648, accept = 1 }", "flags", 0, "is past what a 32-bit signed integer holds; 0 is used"},
        {"t = { flags = 2147483647, accept = 1 }", "flags", 2147483647, ""},
        {"t = { flags = -2147483648, accept = 1 }", "flags", -2147483648.0, ""},
        {"t = { count = 1e308, accept = 1 }", "count", 3, "\"count\" 1e+308 is past what a 32-bit integer holds; 3"},
        {"t = { level = -1/0, accept = 1 }", "level", 0, "\"level\" -inf is no finite number; 0 is used"},
        {"t = { level = 300, accept = 1 }", "level", 44, ""},
        {"t = { cell = 200, accept = 1 }", "cell", 0, "\"cell\" 200 is not from 0 to 127; 0 is used"},
        {"t = { gravity = 0, accept = 1 }", "gravity", 1, ""},
        {"t = { gravity = false, accept = 1 }", "gravity", 0, ""},
        {"t = { accept = 1 }", "gravity", 1, ""},
        {"t = { loop = \"no\", accept = 1 }", "loop", 1, ""},
        {"t = { }", "accept", 1, "\"accept\" is missing; 1 is used"},
        {"t = { accept = -1 }", "accept", 1, "\"accept\" -1 is not at least 0; 1 is used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        Load(c.chunk);
        LogCapture capture;
        const LuaKey* row = kProbe.Find(c.key);
        ASSERT_NE(row, nullptr);
        double value = 0;
        switch (row->kind) {
        case LuaKind::Number: value = in.Number(c.key); break;
        case LuaKind::Integer: value = in.Integer(c.key); break;
        case LuaKind::Byte: value = in.Byte(c.key); break;
        default: value = in.Boolean(c.key); break;
        }
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(value));
        else
            EXPECT_EQ(value, c.expected);
        const std::vector<std::string> lines = capture.Take();
        if (*c.errorFragment) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("game_objects/probe"), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find("Probe of \"probe\""), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(c.errorFragment), std::string::npos) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty()) << lines[0];
        }
        EXPECT_EQ(lua_gettop(L), 1);
    }
}

// A value given by the caller instead of the row's (the member's value before) is what a refused
// key reads, and what its error line names as used, written as the row's default would be.
TEST_F(LuaKeysTest, ARefusedKeyReadsAndNamesTheCallersOwnDefault)
{
    struct Case {
        const char* chunk;
        std::function<std::string(const LuaKeyReader&)> read;
        std::string expected;
        const char* used; // the end of the error line
    };
    const Case cases[] = {
        {"t = { speed = -160, accept = 1 }",
         [](const LuaKeyReader& r) { return std::to_string(r.Number("speed", 2.5f)); }, "2.500000",
         "\"speed\" -160 is not from 0 to 1000000; 2.5 is used."},
        {"t = { speed = 'x', accept = 1 }",
         [](const LuaKeyReader& r) { return std::to_string(r.Number("speed", 0.1f)); }, "0.100000",
         "\"speed\" \"x\" is no number; 0.10000000149012 is used."},
        {"t = { count = 0, accept = 1 }", [](const LuaKeyReader& r) { return std::to_string(r.Integer("count", -7)); },
         "-7", "\"count\" 0 is not from 1 to 256; -7 is used."},
        {"t = { flags = 2^31, accept = 1 }",
         [](const LuaKeyReader& r) { return std::to_string(r.Integer("flags", 5)); }, "5",
         "past what a 32-bit signed integer holds; 5 is used."},
        {"t = { flags = 'x', accept = 1 }",
         [](const LuaKeyReader& r) { return std::to_string(r.UInteger("flags", 4000000000u)); }, "4000000000",
         "; 4000000000 is used."},
        {"t = { level = 1/0, accept = 1 }",
         [](const LuaKeyReader& r) { return std::to_string(r.Byte("level", uint8_t{9})); }, "9", "; 9 is used."},
        {"t = { title = {}, accept = 1 }", [](const LuaKeyReader& r) { return r.String("title", "old \"one\""); },
         "old \"one\"", "\"title\" a table is no name; \"old \"one\"\" is used."},
        {"t = { title = {}, accept = 1 }", [](const LuaKeyReader& r) { return r.String("title"); }, "none",
         "; \"none\" is used."},
        {"t = { clip = true, accept = 1 }",
         [](const LuaKeyReader& r) { return std::to_string(r.Name("clip", HashName("walk"))); },
         std::to_string(HashName("walk")), "\"clip\" a boolean is no name; the name before is used."},
        {"t = { }", [](const LuaKeyReader& r) { return std::to_string(r.Number("accept", 4)); }, "4.000000",
         "\"accept\" is missing; 4 is used."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        Load(c.chunk);
        LogCapture capture;
        EXPECT_EQ(c.read(in), c.expected);
        const std::vector<std::string> lines = capture.Take();
        ASSERT_EQ(lines.size(), 1u);
        const std::string end = c.used;
        EXPECT_TRUE(lines[0].size() >= end.size() &&
                    lines[0].compare(lines[0].size() - end.size(), end.size(), end) == 0)
            << lines[0];
        EXPECT_EQ(lua_gettop(L), 1);
    }
}

TEST_F(LuaKeysTest, NamesPointsColoursTablesAndListsReadAsWritten)
{
    Load(R"(t = { title = 12, clip = "run", velocity = { x = 3.5, y = -2 }, color = { r = 1, g = 2, b = 3, a = 300 },
                 spring = { length = 40, springConst = 2 }, areas = { "a", "b" },
                 table = { { 12, 100 }, { 15, 200 } }, steps = { { 1 }, { 2, 3, 'x' } }, accept = 1 })");
    LogCapture capture;
    EXPECT_EQ(in.String("title"), "12");
    EXPECT_EQ(in.Name("clip"), HashName("run"));
    float x = 0, y = 0;
    EXPECT_TRUE(in.Point("velocity", x, y));
    EXPECT_EQ(x, 3.5f);
    EXPECT_EQ(y, -2.0f);
    Color colour;
    EXPECT_TRUE(in.Colour("color", colour));
    EXPECT_EQ(colour, (Color{1, 2, 3, 44})); // a byte, as the byte reader reads it
    float length = 0;
    EXPECT_TRUE(in.Table("spring", [&](const LuaKeyReader& spring) { length = spring.Number("length"); }));
    EXPECT_EQ(length, 40.0f);
    EXPECT_EQ(in.Strings("areas"), (std::vector<std::string>{"a", "b"}));
    std::vector<float> costs;
    EXPECT_EQ(in.ForEach(
                  "table", [&](const LuaKeyReader& level, size_t) { costs.push_back(level.Number("cost")); },
                  LuaOtherItems::AsDefaults),
              2u);
    EXPECT_EQ(costs, (std::vector<float>{100, 200}));
    // A short tuple: the items left out read their defaults, without an error.
    std::vector<std::string> steps;
    in.ForEach(
        "steps",
        [&](const LuaKeyReader& step, size_t) {
            steps.push_back(std::to_string(step.Integer("kind")) + "," + std::to_string(int(step.Number("a"))) + "," +
                            step.String("b"));
        },
        LuaOtherItems::AsDefaults);
    EXPECT_EQ(steps, (std::vector<std::string>{"1,7,", "2,3,x"}));
    EXPECT_TRUE(capture.Take().empty());
    EXPECT_EQ(lua_gettop(L), 1);

    // Left out: the caller's values stay, and the string reads its default.
    Load("t = { accept = 1 }");
    x = 7;
    EXPECT_FALSE(in.Point("velocity", x, y));
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(in.String("title"), "none");
    EXPECT_TRUE(in.Strings("areas").empty());

    // A coordinate that is no finite number reads 0 with an error; the others as written.
    Load("t = { velocity = { x = 0/0, y = 4, z = 1e39 }, accept = 1 }");
    capture.Take();
    float z = 7;
    x = 7;
    EXPECT_TRUE(in.Point("velocity", x, y, &z));
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 4.0f);
    EXPECT_EQ(z, 0.0f);
    const std::vector<std::string> lines = capture.Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\"velocity.x\" "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("is no finite number; 0 is used"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"velocity.z\" 1e+39 is past the largest float; 0 is used"), std::string::npos)
        << lines[1];
}

TEST_F(LuaKeysTest, AListPastItsBoundIsReadUpToItAndAnItemOutOfRangeReadsTheDefault)
{
    Load(R"(t = { areas = { "a", "b", "c", "d", "e", "f" }, table = { { 1, -5 }, 7 }, accept = 1 })");
    LogCapture capture;
    EXPECT_EQ(in.Strings("areas").size(), 4u);
    std::vector<float> costs;
    in.ForEach(
        "table", [&](const LuaKeyReader& level, size_t) { costs.push_back(level.Number("cost")); },
        LuaOtherItems::AsDefaults);
    EXPECT_EQ(costs, (std::vector<float>{0, 0}));
    const std::vector<std::string> lines = capture.Take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\"areas\" lists 6 items, not from 1 to 4; a list of 4 is used"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("\"cost\" -5 is not above 0; 0 is used"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("\"table[2]\" 7 is no table; an item of defaults is used"), std::string::npos) << lines[2];
}

// A pair {a, b} and a list past its bound are judged once: the loader's error and the checker's
// finding name the same fault and the same value used, and items past the bound are never read.
TEST_F(LuaKeysTest, PairsAndListBoundsAreJudgedAlikeByTheLoaderAndTheChecker)
{
    static const LuaKeys kDrawn{
        "Drawn",
        {
            LuaKey::NumberOrRange("spread").Range(-100, 100),
            LuaKey::List("areas", LuaKind::Name).Items(1, 4),
        },
    };
    struct Case {
        const char* chunk;
        std::vector<std::string> faults; // as the log writes them, in the rows' order
    };
    const Case cases[] = {
        {"t = { spread = { 20, -30 } }", {}},
        {"t = { spread = { 20, -300 } }", {"\"spread[2]\" -300 is not from -100 to 100; 0 is used"}},
        {"t = { spread = 500 }", {"\"spread\" 500 is not from -100 to 100; 0 is used"}},
        {"t = { spread = { 1, 2, 3 } }", {"\"spread\" lists 3 items, not 2"}},
        {"t = { areas = { 'a', 'b', 'c', 'd', 'e', {} } }",
         {"\"areas\" lists 6 items, not from 1 to 4; a list of 4 is used"}},
        {"t = { areas = { 'a', {} } }", {"\"areas[2]\" a table is no name; \"\" is used"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        Load(c.chunk);
        LogCapture capture;
        const LuaKeyReader reader(L, kDrawn, "probe");
        double a = 0, b = 0;
        reader.NumberOrRange("spread", a, b);
        reader.Strings("areas");
        const std::vector<std::string> lines = capture.Take();
        ASSERT_EQ(lines.size(), c.faults.size());
        std::vector<LuaKeyFinding> findings;
        std::vector<LuaKeyReference> references;
        LuaKeySink sink{findings, references};
        LuaKeyReader(L, kDrawn, {}, nullptr, &sink).Walk();
        ASSERT_EQ(findings.size(), c.faults.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_NE(lines[i].find(c.faults[i]), std::string::npos) << lines[i];
            // The same words, the value used in brackets.
            std::string finding = "\"" + findings[i].path + "\" " + findings[i].reason;
            if (const size_t open = finding.rfind(" ("); open != std::string::npos && finding.back() == ')')
                finding = finding.substr(0, open) + "; " + finding.substr(open + 2, finding.size() - open - 3);
            EXPECT_EQ(finding, c.faults[i]);
        }
        EXPECT_EQ(lua_gettop(L), 1);
    }
}

// The checker's walk: what is wrong is named by its path, names that must refer to something
// come back to be resolved, and keys no row declares are reported unless another reader's.
TEST_F(LuaKeysTest, TheCheckNamesEachFaultByItsPath)
{
    struct Case {
        const char* chunk;
        const char* path; // "" when the table is sound
        const char* reason;
    };
    const Case cases[] = {
        {"t = { accept = 1, shared = 2, speed = 10 }", "", ""},
        {"t = { accept = 1, sped = 10 }", "sped", "is a key no reader reads"},
        {"t = { accept = 1, [1] = 10 }", "(table)", "has the key 1"},
        {"t = { }", "accept", "is missing (1 is used)"},
        {"t = { accept = 1, speed = -1 }", "speed", "-1 is not from 0 to 1000000 (1000 is used)"},
        {"t = { accept = 1, title = {} }", "title", "a table is no name"},
        {"t = { accept = 1, spring = { length = -1 } }", "spring.length", "-1 is not at least 0"},
        {"t = { accept = 1, spring = { lenght = 1 } }", "spring.lenght", "is a key no reader reads"},
        {"t = { accept = 1, velocity = 3 }", "velocity", "3 is no table"},
        {"t = { accept = 1, velocity = { x = 1, y = \"up\" } }", "velocity.y", "\"up\" is no number"},
        {"t = { accept = 1, color = { r = 1, g = 2, b = 3 } }", "color", "has no \"a\""},
        // A channel is a byte as the reader reads it (256 is 0); what no byte holds is refused.
        {"t = { accept = 1, color = { r = 1, g = 2, b = 3, a = 256 } }", "", ""},
        {"t = { accept = 1, color = { r = 1, g = 2, b = 3, a = 1/0 } }", "color.a",
         "inf is no finite number (0 is used)"},
        {"t = { accept = 1, scale = 1e39 }", "scale", "1e+39 is past the largest float (1 is used)"},
        {"t = { accept = 1, flags = 2^32 }", "flags", "4294967296 is past what a 32-bit integer holds (0 is used)"},
        {"t = { accept = 1, areas = { } }", "areas", "lists 0 items, not from 1 to 4"},
        {"t = { accept = 1, areas = { \"a\", 5, {} } }", "areas[3]", "a table is no name"},
        {"t = { accept = 1, table = { { 1, 0 } } }", "table[1][2]", "0 is not above 0"},
        {"t = { accept = 1, table = { { 1, 2, 3 } } }", "table[1]", "has 3 items, not 2"},
        {"t = { accept = 1, steps = { { 1 }, { 1, 2 }, { 1, 2, 'x' } } }", "", ""},
        {"t = { accept = 1, steps = { { 1 }, {} } }", "steps[2]", "has 0 items, not 1 to 3"},
        {"t = { accept = 1, steps = { { 1, 2, 'x', 4 } } }", "steps[1]", "has 4 items, not 1 to 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        Load(c.chunk);
        std::vector<LuaKeyFinding> findings;
        std::vector<LuaKeyReference> references;
        LuaKeySink sink{findings, references};
        LuaKeyReader(L, kProbe, {}, nullptr, &sink).Walk(&g_ComponentTableKeys);
        EXPECT_EQ(lua_gettop(L), 1);
        if (!*c.path) {
            EXPECT_TRUE(findings.empty()) << findings[0].path << " " << findings[0].reason;
            continue;
        }
        ASSERT_EQ(findings.size(), 1u) << findings[0].path << " " << findings[0].reason;
        EXPECT_EQ(findings[0].path, c.path);
        EXPECT_NE(findings[0].reason.find(c.reason), std::string::npos) << findings[0].reason;
    }

    Load(R"(t = { accept = 1, clip = "run", areas = { "stage_a", "stage_b" }, enabled = false })");
    std::vector<LuaKeyFinding> findings;
    std::vector<LuaKeyReference> references;
    LuaKeySink sink{findings, references};
    LuaKeyReader(L, kProbe, {}, nullptr, &sink).Walk(&g_ComponentTableKeys);
    EXPECT_TRUE(findings.empty());
    ASSERT_EQ(references.size(), 3u);
    EXPECT_EQ(references[0].path, "clip");
    EXPECT_EQ(references[0].ref, LuaRef::Clip);
    EXPECT_EQ(references[2].path, "areas[2]");
    EXPECT_EQ(references[2].ref, LuaRef::Prototype);
    EXPECT_EQ(references[2].name, "stage_b");
}

// Parts found by tag: one the table leaves out is handed back with no name, for the checker to
// report as never found; a widget's target left out is no fault (it has none).
TEST_F(LuaKeysTest, APartFoundByTagThatTheTableLeavesOutIsHandedBackUnnamed)
{
    static const LuaKeys kScreen{
        "Screen",
        {
            LuaKey::Name("label", LuaRef::ObjectTag),
            LuaKey::Name("table", LuaRef::OpeningTable),
            LuaKey::Name("target", LuaRef::PanelTag),
        },
    };
    struct Case {
        const char* chunk;
        std::vector<std::pair<LuaRef, std::string>> expected; // in the rows' order
    };
    const Case cases[] = {
        {"t = { label = 'a', table = 'b', target = 'c' }",
         {{LuaRef::ObjectTag, "a"}, {LuaRef::OpeningTable, "b"}, {LuaRef::PanelTag, "c"}}},
        {"t = { }", {{LuaRef::ObjectTag, ""}, {LuaRef::OpeningTable, ""}}},
        {"t = { table = 'b' }", {{LuaRef::ObjectTag, ""}, {LuaRef::OpeningTable, "b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        Load(c.chunk);
        std::vector<LuaKeyFinding> findings;
        std::vector<LuaKeyReference> references;
        LuaKeySink sink{findings, references};
        LuaKeyReader(L, kScreen, {}, nullptr, &sink).Walk();
        EXPECT_TRUE(findings.empty());
        ASSERT_EQ(references.size(), c.expected.size());
        for (size_t i = 0; i < references.size(); ++i) {
            EXPECT_EQ(references[i].ref, c.expected[i].first) << i;
            EXPECT_EQ(references[i].name, c.expected[i].second) << i;
        }
    }
}

// A table whose keys the data chooses (an object's animation parts): every string key reads by
// the AnyKey row, in the reader as in the check.
TEST_F(LuaKeysTest, KeysTheDataChoosesReadByTheirAnyKeyRow)
{
    static const LuaKeys parts{
        "Parts",
        {
            LuaKey::AnyKey(LuaKey::List("*", LuaKind::Name, LuaRef::Clip)),
        },
    };
    Load("t = { stand = { 'a', 'b' }, run = 'c', [3] = { 'd' } }");
    LogCapture capture;
    const LuaKeyReader reader(L, parts, "probe");
    std::map<std::string, std::vector<std::string>> read;
    reader.ForEachKey([&](const std::string& key) {
        std::vector<std::string> clips;
        if (reader.Strings(key.c_str(), clips))
            read[key] = clips;
    });
    EXPECT_EQ(read, (std::map<std::string, std::vector<std::string>>{{"stand", {"a", "b"}}}));
    const std::vector<std::string> lines = capture.Take();
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines)
        EXPECT_TRUE(line.find("\"run\" \"c\" is no table") != std::string::npos ||
                    line.find("\"3\" is a key that is no name") != std::string::npos)
            << line;

    std::vector<LuaKeyFinding> findings;
    std::vector<LuaKeyReference> references;
    LuaKeySink sink{findings, references};
    LuaKeyReader(L, parts, {}, nullptr, &sink).Walk();
    ASSERT_EQ(findings.size(), 2u);
    ASSERT_EQ(references.size(), 2u);
    EXPECT_EQ(references[0].ref, LuaRef::Clip);
    // The checker names a key that is no name as the loader's walk does.
    bool numbered = false;
    for (const LuaKeyFinding& finding : findings)
        numbered = numbered || (finding.path == "3" && finding.reason == "is a key that is no name (nothing is used)");
    EXPECT_TRUE(numbered);
}

// A name holding a zero byte would be cut there without a word ("prop_House\0evil" read as
// prop_House): each reader refuses it with an error naming the file, and the check finds it. A
// name megabytes long is quoted in the line only up to a bound.
TEST_F(LuaKeysTest, NamesHoldingAZeroByteAreRefusedAndLongNamesAreQuotedUpToABound)
{
    struct Case {
        const char* what;
        std::string chunk;
        const char* fragment; // of the reader's one ERROR line
    };
    const Case cases[] = {
        {"a name", "t = { accept = 1, clip = 'run\\0evil' }", "\"clip\" \"run\\0evil\" holds a zero byte"},
        {"a string", "t = { accept = 1, title = 'a\\0' }", "\"title\" \"a\\0\" holds a zero byte"},
        {"a long name", "t = { accept = 1, clip = string.rep('x', 10 * 1024 * 1024) .. '\\0' }", "(10485761 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(c.chunk.c_str());
        {
            LogCapture capture;
            const std::string title = in.String("title");
            const NameId clip = in.Name("clip");
            EXPECT_EQ(title, "none");
            EXPECT_EQ(clip, 0u);
            const std::vector<std::string> lines = capture.Take();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("game_objects/probe"), std::string::npos) << lines[0].substr(0, 400);
            EXPECT_NE(lines[0].find(c.fragment), std::string::npos) << lines[0].substr(0, 400);
            EXPECT_LT(lines[0].size(), 1000u);
        }
        std::vector<LuaKeyFinding> findings;
        std::vector<LuaKeyReference> references;
        LuaKeySink sink{findings, references};
        LuaKeyReader(L, kProbe, {}, nullptr, &sink).Walk(&g_ComponentTableKeys);
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_NE(findings[0].reason.find("holds a zero byte"), std::string::npos) << findings[0].reason.substr(0, 400);
        EXPECT_LT(findings[0].reason.size(), 1000u);
        EXPECT_TRUE(references.empty() || references[0].name.find('\0') == std::string::npos);
    }

    // The plain readers alike.
    Load("t = { name = 'prop_House\\0evil', [1] = 'a\\0b' }");
    LogCapture capture;
    EXPECT_EQ(LuaGetStringField(L, "name"), "");
    EXPECT_EQ(LuaGetStringItem(L, 0), "");
    const std::vector<std::string> lines = capture.Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("data file game_objects/probe: the text \"prop_House\\0evil\" holds a zero byte"),
              std::string::npos)
        << lines[0];
}

namespace {

// A class whose keys are bound rows of every kind: setters record their calls, so a refused
// value shows as a setter never called.
struct Bound {
    std::string calls;
    std::vector<float> weights{9};
    std::vector<int32_t> counts;
    std::vector<std::string> names;
    std::vector<NameId> clips;
    Color tint{9, 9, 9, 9};
    float lo = 1;
    float hi = 2;

    void Call(const std::string& what) { calls += (calls.empty() ? "" : " ") + what; }
    void SetSpeed(float v) { Call("speed=" + std::to_string(v)); }
    void SetCount(int32_t v) { Call("count=" + std::to_string(v)); }
    void SetLevel(uint8_t v) { Call("level=" + std::to_string(v)); }
    void SetOn(bool v) { Call(v ? "on" : "off"); }
    void SetTitle(const std::string& v) { Call("title=" + v); }
    void SetClip(NameId v) { Call(v == HashName("run") ? "clip=run" : "clip=?"); }
    void SetXY(float x, float y) { Call("at=" + std::to_string(x) + "," + std::to_string(y)); }
    void ReadSpring(const LuaKeyReader& spring) { Call("spring=" + std::to_string(spring.Number("length"))); }
    void ReadStep(const LuaKeyReader& step, size_t index)
    {
        Call("step" + std::to_string(index) + "=" + std::to_string(step.Integer("kind")));
    }

    std::string State() const
    {
        std::string text = calls + " |";
        for (float w : weights)
            text.append(" ").append(std::to_string(w));
        text += " |";
        for (int32_t c : counts)
            text.append(" ").append(std::to_string(c));
        text += " |";
        for (const std::string& n : names)
            text += " " + n;
        text += " | " + std::to_string(clips.size()) + " | " + std::to_string(tint.r) + "," + std::to_string(tint.g) +
                "," + std::to_string(tint.b) + "," + std::to_string(tint.a) + " | " + std::to_string(lo) + "," +
                std::to_string(hi);
        return text;
    }
};

const LuaKeys kBoundSpring{
    "spring",
    {
        LuaKey::Number("length"),
    },
};
const LuaKeys kBoundStep{
    "step",
    {
        LuaKey::Integer("kind"),
    },
};
const LuaKeys kBound{
    "Bound",
    {
        LuaKey::Number<&Bound::SetSpeed>("speed"),
        LuaKey::Integer<&Bound::SetCount>("count"),
        LuaKey::Byte<&Bound::SetLevel>("level"),
        LuaKey::Boolean<&Bound::SetOn>("on"),
        LuaKey::String<&Bound::SetTitle>("title"),
        LuaKey::Name<&Bound::SetClip>("clip", LuaRef::Clip),
        LuaKey::Point<&Bound::SetXY>("at"),
        LuaKey::Table<&Bound::ReadSpring>("spring", kBoundSpring),
        LuaKey::ListOf<&Bound::ReadStep>("steps", kBoundStep),
        LuaKey::List<&Bound::weights>("weights", LuaKind::Number),
        LuaKey::List<&Bound::counts>("counts", LuaKind::Integer),
        LuaKey::List<&Bound::names>("names", LuaKind::String),
        LuaKey::List<&Bound::clips>("clips", LuaKind::Name, LuaRef::Clip),
        LuaKey::Colour<&Bound::tint>("tint"),
        LuaKey::NumberOrRange<&Bound::lo, &Bound::hi>("spread"),
    },
};

// A finding written as the log writes it: the path quoted, the value used after a semicolon.
std::string AsLogged(const LuaKeyFinding& finding)
{
    std::string text = "\"" + finding.path + "\" " + finding.reason;
    if (const size_t open = text.rfind(" ("); open != std::string::npos && text.back() == ')')
        text = text.substr(0, open) + "; " + text.substr(open + 2, text.size() - open - 3);
    return text;
}

} // namespace

// Each kind of bound row, present, left out, refused and not finite: a setter is called only
// with an acceptable value, a member left out or refused keeps its value, and the error names
// the file, the object, the key and what is kept. The checker runs the same rows over the same
// object and finds what the loader logs, leaving the object as the loader leaves it.
TEST_F(LuaKeysTest, BoundRowsOfEachKindReadAlikeInTheLoaderAndTheChecker)
{
    const std::string kept = " | 9.000000 | | | 0 | 9,9,9,9 | 1.000000,2.000000";
    struct Case {
        const char* chunk;
        std::string state;
        std::vector<std::string> faults; // as the log writes them, "" when none
    };
    const Case cases[] = {
        {"t = { }", kept, {}},
        {"t = { speed = 3 }", "speed=3.000000" + kept, {}},
        {"t = { speed = 'x' }", kept, {"\"speed\" \"x\" is no number; the value before is used"}},
        {"t = { speed = 1/0 }", kept, {"\"speed\" inf is no finite number; the value before is used"}},
        {"t = { count = 2.9 }", "count=2" + kept, {}},
        {"t = { count = 2^31 }", kept, {"\"count\" 2147483648 is past what a 32-bit signed integer holds; the value"}},
        {"t = { count = 0/0 }", kept, {"is no finite number; the value before is used"}},
        {"t = { level = 300 }", "level=44" + kept, {}},
        {"t = { level = -1/0 }", kept, {"\"level\" -inf is no finite number; the value before is used"}},
        {"t = { on = false }", "off" + kept, {}},
        {"t = { on = 0 }", "on" + kept, {}},
        {"t = { title = 12 }", "title=12" + kept, {}},
        {"t = { title = {} }", kept, {"\"title\" a table is no name; the value before is used"}},
        {"t = { clip = 'run' }", "clip=run" + kept, {}},
        {"t = { clip = true }", kept, {"\"clip\" a boolean is no name; the value before is used"}},
        {"t = { at = { x = 1, y = 2 } }", "at=1.000000,2.000000" + kept, {}},
        {"t = { at = 3 }", kept, {"\"at\" 3 is no table; the point before is used"}},
        {"t = { at = { x = 1/0, y = 2 } }",
         "at=0.000000,2.000000" + kept,
         {"\"at.x\" inf is no finite number; 0 is used"}},
        {"t = { spring = { length = 4 } }", "spring=4.000000" + kept, {}},
        {"t = { spring = 3 }", kept, {"\"spring\" 3 is no table; nothing is used"}},
        {"t = { spring = { length = 1/0 } }",
         "spring=0.000000" + kept,
         {"\"length\" inf is no finite number; 0 is used"}},
        {"t = { steps = { { kind = 1 }, 5, { kind = 3 } } }",
         "step0=1 step2=3" + kept,
         {"\"steps[2]\" 5 is no table; nothing is used"}},
        {"t = { steps = { { kind = 1/0 } } }", "step0=0" + kept, {"\"kind\" inf is no finite number; 0 is used"}},
        {"t = { weights = { 1, 2.5 } }", " | 1.000000 2.500000 | | | 0 | 9,9,9,9 | 1.000000,2.000000", {}},
        {"t = { weights = 'x' }", kept, {"\"weights\" \"x\" is no table; the list before is used"}},
        {"t = { weights = { 1, 1/0 } }",
         " | 1.000000 0.000000 | | | 0 | 9,9,9,9 | 1.000000,2.000000",
         {"\"weights[2]\" inf is no finite number; 0 is used"}},
        {"t = { counts = { 1.9, -2.5 }, names = { 'a', 3 }, clips = { 'run' } }",
         " | 9.000000 | 1 -2 | a 3 | 1 | 9,9,9,9 | 1.000000,2.000000",
         {}},
        {"t = { names = { 'a', {} } }",
         " | 9.000000 | | a  | 0 | 9,9,9,9 | 1.000000,2.000000",
         {"\"names[2]\" a table is no name; \"\" is used"}},
        {"t = { tint = { r = 1, g = 2, b = 3, a = 300 } }", " | 9.000000 | | | 0 | 1,2,3,44 | 1.000000,2.000000", {}},
        {"t = { tint = 5 }", kept, {"\"tint\" 5 is no table; the colour before is used"}},
        {"t = { tint = { r = 1/0, a = 1 } }",
         " | 9.000000 | | | 0 | 0,0,0,1 | 1.000000,2.000000",
         {"\"tint.r\" inf is no finite number; 0 is used"}},
        {"t = { spread = 4 }", " | 9.000000 | | | 0 | 9,9,9,9 | 4.000000,4.000000", {}},
        {"t = { spread = { 3, -1 } }", " | 9.000000 | | | 0 | 9,9,9,9 | 3.000000,-1.000000", {}},
        {"t = { spread = 'x' }", kept, {"\"spread\" \"x\" is no number or range; {1, 2} is used"}},
        {"t = { spread = 0/0 }", kept, {"is no finite number; {1, 2} is used"}},
        {"t = { spread = { 1, 1/0 } }",
         " | 9.000000 | | | 0 | 9,9,9,9 | 1.000000,0.000000",
         {"\"spread[2]\" inf is no finite number; 0 is used"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        Load(c.chunk);
        Bound loaded;
        LogCapture capture;
        LuaKeyReader(L, kBound, "probe", &loaded).ReadBound();
        const std::vector<std::string> lines = capture.Take();
        EXPECT_EQ(loaded.State(), c.state);
        ASSERT_EQ(lines.size(), c.faults.size()) << (lines.empty() ? "" : lines[0]);
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_NE(lines[i].find("game_objects/probe"), std::string::npos) << lines[i];
            EXPECT_NE(lines[i].find(" of \"probe\""), std::string::npos) << lines[i];
            EXPECT_NE(lines[i].find(c.faults[i]), std::string::npos) << lines[i];
        }
        EXPECT_EQ(lua_gettop(L), 1);

        Bound checked;
        std::vector<LuaKeyFinding> findings;
        std::vector<LuaKeyReference> references;
        LuaKeySink sink{findings, references};
        LuaKeyReader(L, kBound, {}, &checked, &sink).Walk();
        EXPECT_EQ(checked.State(), c.state);
        ASSERT_EQ(findings.size(), c.faults.size()) << (findings.empty() ? "" : AsLogged(findings[0]));
        for (size_t i = 0; i < findings.size(); ++i) {
            // A nested table's key is named by its path in findings, by its own name in the log.
            const std::string logged = AsLogged(findings[i]);
            EXPECT_NE(logged.find(c.faults[i].substr(c.faults[i].find(' '))), std::string::npos) << logged;
        }
        EXPECT_TRUE(capture.Take().empty());
        EXPECT_EQ(lua_gettop(L), 1);
    }

    // The checker names keys the rows do not declare, in nested tables and items too, and hands
    // back names to resolve.
    Load("t = { sped = 1, spring = { lenght = 1 }, steps = { { kinds = 1 } }, clip = 'run', clips = { 'jump' } }");
    Bound checked;
    std::vector<LuaKeyFinding> findings;
    std::vector<LuaKeyReference> references;
    LuaKeySink sink{findings, references};
    LuaKeyReader(L, kBound, {}, &checked, &sink).Walk();
    std::vector<std::string> paths;
    for (const LuaKeyFinding& finding : findings)
        paths.push_back(finding.path);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"sped", "spring.lenght", "steps[1].kinds"}));
    ASSERT_EQ(references.size(), 2u);
    EXPECT_EQ(references[0].name, "run");
    EXPECT_EQ(references[1].path, "clips[1]");
}

namespace {

// Rows bound to the fields of plain structs: one held by value, one per item of a list.
struct Leg {
    int32_t length = 3;
    std::string name;
};
struct Walker {
    Leg body;
    std::vector<Leg> legs;
    int32_t kind = 0;
    uint32_t value = 0;
};
const LuaKeys kLeg{
    "leg",
    {
        LuaKey::Integer<&Leg::length>("length").AtLeast(0),
        LuaKey::String<&Leg::name>("name").Required(),
    },
};
// The value's meaning hangs on the kind read before it.
void ReadValue(const LuaKeyReader& in, const LuaKey& row)
{
    Walker* walker = in.Target<Walker>();
    const uint32_t value = walker && walker->kind == 1 ? HashName(in.String(row.name)) : in.UInteger(row.name);
    if (walker)
        walker->value = value;
}
const LuaKeys kWalker{
    "Walker",
    {
        LuaKey::Table<&Walker::body>("body", kLeg),
        LuaKey::ListOf<&Walker::legs>("legs", kLeg),
        LuaKey::Integer<&Walker::kind>("kind"),
        LuaKey::String("value").Or(LuaKind::Integer).ReadWith(&ReadValue),
    },
};

} // namespace

TEST_F(LuaKeysTest, StructFieldsAreFilledByTheirRowsAndJudgedAtTheirPaths)
{
    struct Case {
        const char* chunk;
        size_t legs;
        int32_t firstLength; // of the first leg, or of the body when there are none
        uint32_t value;
        const char* path; // of the one finding, "" for none
    };
    const Case cases[] = {
        {"t = { body = { name = 'b', length = 9 }, legs = { { name = 'l', length = 4 }, { name = 'r' } } }", 2, 4, 0,
         ""},
        {"t = { body = { name = 'b' }, legs = { 5, { name = 'r' } } }", 1, 3, 0, "legs[1]"},
        {"t = { body = { name = 'b' }, legs = { { name = 'l', lenght = 4 } } }", 1, 3, 0, "legs[1].lenght"},
        {"t = { body = { name = 'b', length = -2 } }", 0, 3, 0, "body.length"},
        {"t = { body = { length = 1 } }", 0, 1, 0, "body.name"},
        {"t = { body = { name = 'b' }, kind = 1, value = 'x' }", 0, 3, HashName("x"), ""},
        {"t = { body = { name = 'b' }, kind = 2, value = 7 }", 0, 3, 7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        Load(c.chunk);
        Walker walker;
        LuaKeyReader(L, kWalker, "walker", &walker).ReadBound();
        EXPECT_EQ(lua_gettop(L), 1);
        ASSERT_EQ(walker.legs.size(), c.legs);
        EXPECT_EQ(c.legs ? walker.legs[0].length : walker.body.length, c.firstLength);
        EXPECT_EQ(walker.value, c.value);
        std::vector<LuaKeyFinding> findings;
        std::vector<LuaKeyReference> references;
        Walker checked;
        LuaKeySink sink{findings, references};
        LuaKeyReader(L, kWalker, {}, &checked, &sink).Walk();
        EXPECT_EQ(lua_gettop(L), 1);
        if (!*c.path) {
            EXPECT_TRUE(findings.empty()) << findings[0].path << " " << findings[0].reason;
            continue;
        }
        ASSERT_EQ(findings.size(), 1u) << findings[0].path << " " << findings[0].reason;
        EXPECT_EQ(findings[0].path, c.path);
    }
}

// Rows bound to one class, shared into the table of another (a set of conditions inside a
// component's table), never read into the other's object: they read into nothing there.
TEST_F(LuaKeysTest, RowsOfAnotherClassSharedIntoATableDoNotWriteIntoItsObject)
{
    struct Host {
        float speed = 7;
    };
    static const LuaKeys kHost{
        "Host",
        {
            LuaKey::Number<&Host::speed>("speed"),
            LuaKey::Table("inner", kBound),
        },
    };
    Load("t = { speed = 3, inner = { weights = { 1, 2, 3 }, tint = { r = 1, g = 2, b = 3, a = 4 }, speed = 5 } }");
    Host host;
    LuaKeyReader(L, kHost, "probe", &host).ReadBound();
    EXPECT_EQ(host.speed, 3.0f);
    std::vector<LuaKeyFinding> findings;
    std::vector<LuaKeyReference> references;
    LuaKeySink sink{findings, references};
    LuaKeyReader(L, kHost, {}, &host, &sink).Walk();
    EXPECT_TRUE(findings.empty());
    EXPECT_EQ(host.speed, 3.0f);
}

namespace {

// Nested tables read by methods of the class, each with its own default: the grip keeps the
// member's value, a lap's time is 60 when refused. A lap's driver is never read by the method.
struct Racer {
    float grip = 5;
    NameId compound = 0;
    std::vector<float> laps;
    void ReadTyre(const LuaKeyReader& tyre)
    {
        grip = tyre.Number("grip", grip);
        compound = tyre.Name("compound", compound);
    }
    void ReadLap(const LuaKeyReader& lap, size_t) { laps.push_back(lap.Number("time", 60)); }
};
const LuaKeys kTyre{
    "tyre",
    {
        LuaKey::Number("grip").AtLeast(0),
        LuaKey::Name("compound", LuaRef::Clip),
    },
};
const LuaKeys kLap{
    "lap",
    {
        LuaKey::Number("time").AtLeast(0),
        LuaKey::Name("driver"),
    },
};
const LuaKeys kRacer{
    "Racer",
    {
        LuaKey::Table<&Racer::ReadTyre>("tyre", kTyre),
        LuaKey::ListOf<&Racer::ReadLap>("laps", kLap),
    },
};

} // namespace

// What a method's reader judged reaches the sink once, as the method read it (the value it
// used); the keys the method leaves unread are judged by the rows all the same.
TEST_F(LuaKeysTest, AFaultInATableAMethodReadsIsFoundOnceAsTheMethodReadsIt)
{
    struct Case {
        const char* chunk;
        std::vector<std::string> findings; // "path: reason"
        size_t references;
    };
    const Case cases[] = {
        {"t = { tyre = { grip = -1 } }", {"tyre.grip: -1 is not at least 0 (5 is used)"}, 0},
        {"t = { tyre = { grip = 1/0, grp = 1 } }",
         {"tyre.grip: inf is no finite number (5 is used)", "tyre.grp: is a key no reader reads (misspelt?)"},
         0},
        {"t = { tyre = 3 }", {"tyre: 3 is no table (nothing is used)"}, 0},
        {"t = { tyre = { compound = 'soft' } }", {}, 1},
        {"t = { laps = { { time = -3 }, 5, { time = 2, driver = {} } } }",
         {"laps[1].time: -3 is not at least 0 (60 is used)", "laps[2]: 5 is no table (nothing is used)",
          "laps[3].driver: a table is no name (\"\" is used)"},
         0},
        {"t = { laps = { { time = 1, driver = 'ann' }, { time = 2, driver = 'bo' } } }", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        Load(c.chunk);
        Racer racer;
        std::vector<LuaKeyFinding> findings;
        std::vector<LuaKeyReference> references;
        LuaKeySink sink{findings, references};
        LuaKeyReader(L, kRacer, {}, &racer, &sink).Walk();
        std::vector<std::string> found;
        for (const LuaKeyFinding& finding : findings)
            found.push_back(finding.path + ": " + finding.reason);
        EXPECT_EQ(found, c.findings);
        EXPECT_EQ(references.size(), c.references);
        EXPECT_EQ(lua_gettop(L), 1);
    }
}
