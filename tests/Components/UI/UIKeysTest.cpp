// The UI components read their tables through their declared keys: a value no member can hold,
// or a divisor of 0, is refused with one ERROR naming the file, the object and the key, and the
// default is kept; any other value reads as written; the keys that take two forms read either.
#include "Components/UI/UIFixture.h"

#include <lua.hpp>

#include <cmath>
#include <functional>

#include "Components/UI/UIDamageNumber.h"
#include "Components/UI/UIEventWidgets.h"
#include "Components/UI/UIHud.h"
#include "Components/UI/UITalkWindow.h"
#include "Components/UI/UITweener.h"
#include "System/Common/Log.h"
#include "System/Lua/LuaKeys.h"
#include "System/Lua/ScriptSystem.h"
#include "World/ComponentFactory.h"

namespace {

// stage_K > probe, whose components are the case's.
std::map<std::string, std::string> ProbeFiles(const std::string& components)
{
    std::map<std::string, std::string> f;
    f["stage/stage_K"] = "stage_K = { object_name = 'stage', object_layer = 1, object_activity = 1,"
                         " children = { { base_script = 'probe' } } }";
    f["game_objects/probe"] = "probe = { object_name = 'probe', object_layer = 2048, object_activity = 1,"
                              " components = { Transform = {}, " +
                              components + " } }";
    return f;
}

std::string Digits(int count)
{
    std::string list = "{";
    for (int i = 0; i < count; ++i)
        list += " 'd" + std::to_string(i) + "',";
    return list + " }";
}

} // namespace

TEST(UIKeysTest, ValuesReadAsWrittenAndFaultsAreRefusedKeepingTheDefault)
{
    using Read = std::function<double(UIWorld&)>;
    const Read perForce = [](UIWorld& w) { return w.Get<UIHudStatusBar>("probe")->GetLifePerForce(); };
    const Read style = [](UIWorld& w) { return w.Get<TweenAlpha>("probe")->GetStyle(); };
    const Read duration = [](UIWorld& w) { return w.Get<TweenAlpha>("probe")->GetDuration(); };
    const Read delay = [](UIWorld& w) { return w.Get<TweenAlpha>("probe")->GetDelay(); };
    const Read group = [](UIWorld& w) { return w.Get<TweenAlpha>("probe")->GetGroup(); };
    const Read atlasDuration = [](UIWorld& w) { return w.Get<TweenAtlasAnimation>("probe")->GetDuration(); };
    const Read comboTime = [](UIWorld& w) { return w.Get<UIHudCombo>("probe")->GetDisplayTime(); };
    const Read characterTime = [](UIWorld& w) { return w.Get<UITalkWindow>("probe")->m_fCharacterDisplayTime; };
    const Read activateGroup = [](UIWorld& w) { return w.Get<UIActivateTween>("probe")->GetGroup(); };
    struct Case {
        std::string components;
        Read read;
        double expected;
        const char* error; // "" when none is expected
    };
    const Case cases[] = {
        // The flower's force is the life change divided by it: any value but 0, a negative one
        // turning the flower backwards.
        {"UIHudStatusBar = { helth_per_force = 250 }", perForce, 250, ""},
        {"UIHudStatusBar = { helth_per_force = 0 }", perForce, 100,
         "UIHudStatusBar of \"probe\": \"helth_per_force\" 0 is no divisor; 100 is used"},
        {"UIHudStatusBar = { helth_per_force = 1e-12 }", perForce, 1e-12f, ""},
        {"UIHudStatusBar = { helth_per_force = -50 }", perForce, -50, ""},
        {"UIHudStatusBar = { helth_per_force = 0/0 }", perForce, 100, "\"helth_per_force\" "},
        {"UIHudStatusBar = { helth_per_force = 'many' }", perForce, 100, "\"helth_per_force\" \"many\" is no number"},
        // A style past PingPong, a negative duration or delay, a group past a byte: as written,
        // the group as its low byte.
        {"TweenAlpha = { style = 2 }", style, 2, ""},
        {"TweenAlpha = { style = 3 }", style, 3, ""},
        {"TweenAlpha = { style = 3e9 }", style, 0,
         "TweenAlpha of \"probe\": \"style\" 3000000000 is past what a 32-bit signed integer holds; 0 is used"},
        {"TweenAlpha = { duration = -1 }", duration, -1, ""},
        {"TweenAlpha = { duration = 1e39 }", duration, 0,
         "TweenAlpha of \"probe\": \"duration\" 1e+39 is past the largest float; the value before is used"},
        {"TweenAlpha = { delay = -0.5 }", delay, -0.5, ""},
        {"TweenAlpha = { group = 300 }", group, 44, ""},
        {"TweenAlpha = { group = 7 }", group, 7, ""},
        {"TweenAlpha = { group = -1/0 }", group, 0, "\"group\" -inf is no finite number; 0 is used"},
        // A frame's seconds add up to the duration, whatever their sign.
        {"TweenAtlasAnimation = { frames = { { 'a', 0.25 }, { 'b', -2 } } }", atlasDuration, -1.75, ""},
        {"TweenAtlasAnimation = { frames = { { 'a', 0.25 }, 'b' } }", atlasDuration, 0.25,
         "\"frames[2]\" \"b\" is no table"},
        {"UIHudCombo = { display_time = -1 }", comboTime, -1, ""},
        {"UITalkWindow = { character_display_time = -1 }", characterTime, -1, ""},
        // A group is a number or true; anything else is group 0, said so.
        {"UIActivateTween = { group = 'x' }", activateGroup, 0,
         "UIActivateTween of \"probe\": \"group\" \"x\" is no number"},
        {"UIActivateTween = { group = true }", activateGroup, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        LogCapture capture;
        UIWorld w(ProbeFiles(c.components), "stage_K");
        ASSERT_NE(w.Find("probe"), nullptr);
        EXPECT_EQ(c.read(w), c.expected);
        std::vector<std::string> errors;
        // Errors of the data; the components' own (a tween without its target) aside.
        for (const std::string& line : capture.Take())
            if (line.find("data file") != std::string::npos)
                errors.push_back(line);
        if (!*c.error) {
            EXPECT_TRUE(errors.empty()) << errors[0];
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << errors[0];
        EXPECT_NE(errors[0].find("data file probe: "), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
}

// A damage digit list holds the ten digits: past ten it keeps ten, short of ten it leaves the
// rest undrawn, and either way says so; the padding after it reads all the same.
TEST(UIKeysTest, ADigitListOtherThanTenIsReportedAndReadUpToTen)
{
    struct Case {
        int names;
        NameId lastDigit;
        const char* error;
    };
    const Case cases[] = {
        {10, HashName("d9"), ""},
        {11, HashName("d9"), "\"names\" lists 11 items, not from 10 to 10; a list of 10 is used"},
        {9, 0, "\"names\" lists 9 items, not from 10 to 10; a list of 9 is used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        LogCapture capture;
        UIWorld w(ProbeFiles("UIDamageNumber = { damage_number = { critical = { " + Digits(c.names) + ", 17 } } }"),
                  "stage_K");
        const UIDamageNumber* number = w.Get<UIDamageNumber>("probe");
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->GetDigitSprite(eDamageType_Critical, 9), c.lastDigit);
        EXPECT_EQ(number->GetDigitSprite(eDamageType_Critical, 0), HashName("d0"));
        EXPECT_EQ(number->GetPadding(eDamageType_Critical), 17);
        const std::vector<std::string> lines = capture.Take();
        if (!*c.error) {
            EXPECT_TRUE(lines.empty()) << lines[0];
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.error), std::string::npos) << lines[0];
    }
}

// Keys of two forms: a tween group given as a number or as true, a velocity as a number or as
// a {min, max} range, and a sound list that is the component's table itself.
TEST(UIKeysTest, KeysOfTwoFormsReadEither)
{
    struct Case {
        const char* group;
        int32_t expected;
    };
    const Case groups[] = {{"group = 2", 2},     {"group = 0", 0},   {"group = true", 1},
                           {"group = false", 0}, {"group = 'x'", 0}, {"", 0}};
    for (const Case& c : groups) {
        SCOPED_TRACE(c.group);
        UIWorld w(ProbeFiles(std::string("UIActivateTween = { ") + c.group + " }"), "stage_K");
        EXPECT_EQ(w.Get<UIActivateTween>("probe")->GetGroup(), c.expected);
    }

    {
        LogCapture capture;
        UIWorld w(ProbeFiles("UIDamageNumber = { velocity = { x = { 5, 5 }, y = 220 } }"), "stage_K");
        const UIDamageNumber* number = w.Get<UIDamageNumber>("probe");
        EXPECT_EQ(number->GetVelocityX(), 5.0f);
        EXPECT_EQ(number->GetVelocityY(), 220.0f);
        EXPECT_TRUE(capture.Take().empty());
    }
    {
        UIWorld w(ProbeFiles("UIDamageNumber = { velocity = { x = { -40, 40 } } }"), "stage_K");
        const float x = w.Get<UIDamageNumber>("probe")->GetVelocityX();
        EXPECT_GE(x, -40.0f);
        EXPECT_LE(x, 40.0f);
        EXPECT_EQ(w.Get<UIDamageNumber>("probe")->GetVelocityY(), 0.0f); // left out in a given table
    }
    {
        LogCapture capture;
        UIWorld w(
            ProbeFiles("UITriggerSound = { { trigger = 5, sound = 'se_a' }, 7, { trigger = 0.9, sound = 'se_b' } }"),
            "stage_K");
        const auto& entries = w.Get<UITriggerSound>("probe")->GetEntries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].trigger, 5);
        EXPECT_EQ(entries[0].sound, HashName("se_a"));
        EXPECT_EQ(entries[1].trigger, 0);
        EXPECT_EQ(entries[1].sound, HashName("se_b"));
        const std::vector<std::string> lines = capture.Take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("\"[2]\" 7 is no table"), std::string::npos) << lines[0];
    }
}

// The checker's walk over the same rows accepts both forms and the list-shaped table, and names
// what it cannot read by its path.
TEST(UIKeysTest, TheCheckReadsTheSameRows)
{
    ScriptSystem host;
    lua_State* L = host.CreateContext()->m_pThread;
    struct Case {
        const LuaKeys& keys;
        const char* table;
        const char* path; // "" when sound
    };
    const Case cases[] = {
        {UIDamageNumber::s_Keys, "{ velocity = { x = { -40, 40 }, y = 220 }, gravity = -400 }", ""},
        {UIDamageNumber::s_Keys, "{ velocity = { x = 'fast' } }", "velocity.x"},
        {UIActivateTween::s_Keys, "{ group = true, disable_condition = 1, enabled = false }", ""},
        {UITriggerSound::s_Keys, "{ { trigger = 5, sound = 'se' }, { trigger = 6, sound = 'se' } }", ""},
        {UITriggerSound::s_Keys, "{ { trigger = 5, sond = 'se' } }", "[1].sond"},
        {TweenShake::s_Keys, "{ length = { x = 6, y = 6 }, frequency = 4, duration = 0.25 }", ""},
        {TweenShake::s_Keys, "{ lenght = { x = 6, y = 6 } }", "lenght"},
        {UIFrameHud::s_Keys, "{ not_select = true, combo = 'combo', close_pad = 32 }", ""},
        {TweenAlpha::s_Keys, "{ style = 5, group = 300, duration = -1 }", ""},
        {TweenAlpha::s_Keys, "{ style = 0/0 }", "style"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        ASSERT_EQ(luaL_dostring(L, (std::string("t = ") + c.table).c_str()), LUA_OK);
        lua_settop(L, 0);
        lua_getglobal(L, "t");
        std::vector<LuaKeyFinding> findings;
        std::vector<LuaKeyReference> references;
        LuaKeySink sink{findings, references};
        LuaKeyReader(L, c.keys, {}, nullptr, &sink).Walk(&g_ComponentTableKeys);
        if (!*c.path) {
            EXPECT_TRUE(findings.empty()) << findings[0].path << " " << findings[0].reason;
            continue;
        }
        ASSERT_EQ(findings.size(), 1u) << findings[0].path << " " << findings[0].reason;
        EXPECT_EQ(findings[0].path, c.path) << findings[0].reason;
    }
}
