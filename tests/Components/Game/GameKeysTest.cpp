// The keys the game's components declare: values that no member can hold (no finite number, an
// integer past 32 bits) or that would hang, divide by zero or turn a motion into growth are
// refused with one ERROR naming the file, object and key, and the default is kept; any other
// value, large or negative, reads as written. Also the reader's forms these components need: a number
// or a drawn range, a table that is itself a list, a table of named tables.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Components/Core/Camera2D.h"
#include "Components/Core/FontRenderer.h"
#include "Components/Core/Kinematics.h"
#include "Components/Core/SpriteBlurRenderer.h"
#include "Components/Flow/EndingController.h"
#include "Components/Flow/ObjectiveController.h"
#include "Components/Game/AttemptDamageController.h"
#include "Components/Game/ComboController.h"
#include "Components/Game/EffectController.h"
#include "Components/Game/EnemyController.h"
#include "Components/Game/HealthController.h"
#include "Components/Game/InvincibleController.h"
#include "Components/Game/ItemController.h"
#include "Components/Game/KnockbackController.h"
#include "Components/Game/PlayerController.h"
#include "Components/Game/PowerController.h"
#include "Components/Game/StatusParameter.h"
#include "Components/Game/StrangerController.h"
#include "System/Common/Log.h"
#include "System/Lua/LuaKeys.h"
#include "System/Lua/LuaTableReader.h"
#include "System/Lua/ScriptSystem.h"
#include "World/ComponentFactory.h"
#include "World/GameObj.h"

namespace {

// A script host with the table `t` of a chunk on top of a context's stack, read as the data
// file "game_objects/probe".
class GameKeysTest : public ::testing::Test {
protected:
    void Load(const std::string& chunk)
    {
        lua_settop(L, 0);
        ASSERT_EQ(luaL_dostring(L, chunk.c_str()), LUA_OK) << lua_tostring(L, -1);
        lua_settop(L, 0);
        lua_getglobal(L, "t");
    }

    ScriptSystem host;
    lua_State* L = host.CreateContext()->m_pThread;
    LuaReadingFile file{"game_objects/probe"};
};

double ReadAs(const LuaKeyReader& in, const LuaKeys& keys, const std::string& path)
{
    const size_t dot = path.find('.');
    if (dot != std::string::npos) {
        double value = NAN;
        const std::string head = path.substr(0, dot);
        in.Table(head.c_str(), [&](const LuaKeyReader& nested) {
            const LuaKey* row = keys.Find(head);
            value = ReadAs(nested, *row->keys, path.substr(dot + 1));
        });
        return value;
    }
    const LuaKey* row = keys.Find(path);
    if (!row)
        return NAN;
    switch (row->kind) {
    case LuaKind::Number: return in.Number(path.c_str());
    case LuaKind::Integer: return in.Integer(path.c_str());
    case LuaKind::Byte: return in.Byte(path.c_str());
    case LuaKind::Boolean: return in.Boolean(path.c_str());
    default: {
        double a = NAN, b = NAN;
        in.NumberOrRange(path.c_str(), a, b);
        return a;
    }
    }
}

// The member after the class's own Load of the table on top, for keys bound to a member: the
// game's path, the component made for an object of the probe.
template <auto Member>
double Loaded(lua_State* L)
{
    using C = typename LuaMemberOf<decltype(Member)>::Class;
    GameObj owner("probe", nullptr);
    C component(&owner);
    component.Load(L);
    return static_cast<double>(component.*Member);
}

// A renderer's brightness, which Load leaves as the constructor set it when refused.
double LoadedBrightness(lua_State* L)
{
    GameObj owner("probe", nullptr);
    FontRenderer renderer(&owner);
    renderer.Load(L);
    return renderer.GetBrightness();
}

} // namespace

TEST_F(GameKeysTest, FaultyValuesAreRefusedWithOneErrorAndTheShippedOnesPass)
{
    struct Case {
        const LuaKeys& keys;
        const char* table; // the Lua table t
        const char* path;  // "key" or "nested.key"
        double expected;
        const char* errorFragment;              // "" when the value passes
        double (*loaded)(lua_State*) = nullptr; // a bound key's member after Load
    };
    using P = PlayerController;
    using K = Kinematics;
    const Case cases[] = {
        // Speeds read as written; a drag past 1 speeds the player up, below 0 its power is no
        // number; below 0 the jump's square root fails.
        {
            PlayerController::s_Keys,
            "{ run = { speed = 360, drag = 8, threshold = 20 } }",
            "run.speed",
            360,
            "",
        },
        {PlayerController::s_Keys, "{ run = { speed = -360 } }", "run.speed", -360, "", &Loaded<&P::m_fRunSpeed>},
        {PlayerController::s_Keys, "{ run = { speed = 1e7 } }", "run.speed", 1e7, "", &Loaded<&P::m_fRunSpeed>},
        {PlayerController::s_Keys, "{ run = { drag = 1.5 } }", "run.drag", 0,
         "\"drag\" 1.5 is not from 0 to 1; 0 is used", &Loaded<&P::m_fRunDrag>},
        {PlayerController::s_Keys, "{ run = { drag = 1 } }", "run.drag", 1, "", &Loaded<&P::m_fRunDrag>},
        {PlayerController::s_Keys, "{ dash = { brakingDrag = -1 } }", "dash.brakingDrag", 0,
         "\"brakingDrag\" -1 is not from 0 to 1", &Loaded<&P::m_fDashBrakingDrag>},
        {PlayerController::s_Keys, "{ step = { threshold = -5 } }", "step.threshold", -5, "",
         &Loaded<&P::m_fStepThreshold>},
        {PlayerController::s_Keys, "{ noticeLongWaitTime = -30 }", "noticeLongWaitTime", -30, "",
         &Loaded<&P::m_fLongWaitLimit>},
        {PlayerController::s_Keys, "{ noticeLongWaitTime = 0/0 }", "noticeLongWaitTime", 30,
         "is no finite number; 30 is used", &Loaded<&P::m_fLongWaitLimit>},
        {PlayerController::s_Keys, "{ jumpHeight = -1 }", "jumpHeight", 0, "\"jumpHeight\" -1 is not at least 0",
         &Loaded<&P::m_fJumpHeight>},
        {PlayerController::s_Keys, "{ maxAirActionCount = -3 }", "maxAirActionCount", 2,
         "\"maxAirActionCount\" -3 is not at least 0", &Loaded<&P::m_nMaxAirActions>},
        // Intervals a timer is brought below by its remainder: 0 or below makes none.
        {PlayerController::s_Keys, "{ turnedSlashShockwaveInterval = -0.1 }", "turnedSlashShockwaveInterval", -0.1f, "",
         &Loaded<&P::m_fTurnedSlashShockwaveInterval>},
        {PlayerController::s_Keys, "{ turnedSlashShockwaveInterval = 0.05 }", "turnedSlashShockwaveInterval", 0.05f, "",
         &Loaded<&P::m_fTurnedSlashShockwaveInterval>},
        {InvincibleController::s_Keys, "{ blinkInterval = 0 }", "blinkInterval", 0, ""},
        {InvincibleController::s_Keys, "{ blinkInterval = -1 }", "blinkInterval", -1, ""},
        {InvincibleController::s_Keys, "{ blinkInterval = 0/0 }", "blinkInterval", 0, "is no finite number; 0 is used"},
        {InvincibleController::s_Keys, "{ duration = -2 }", "duration", -2, ""},
        {InvincibleController::s_Keys, "{ blinkInterval = 0.08 }", "blinkInterval", 0.08f, ""},
        {HealthController::s_Keys, "{ regen = { interval = -2 } }", "regen.interval", -2, ""},
        {HealthController::s_Keys, "{ regen = { interval = 1/0 } }", "regen.interval", 0,
         "\"interval\" inf is no finite number; 0 is used"},
        {HealthController::s_Keys, "{ regen = { duration = -1 } }", "regen.duration", -1, ""},
        {ItemController::s_Keys, "{ interval = -0.5 }", "interval", 0, "\"interval\" -0.5 is not at least 0"},
        // Counts that size a loop or an allocation, percentages drawn against 0 to 99.
        {EffectEmitter::s_Keys, "{ count = -100000 }", "count", 0, "\"count\" -100000 is not at least 0"},
        {EffectEmitter::s_Keys, "{ count = 12 }", "count", 12, ""},
        {AttemptDamageController::s_Keys, "{ notifyAttackedPercentile = 101 }", "notifyAttackedPercentile", 101, ""},
        {AttemptDamageController::s_Keys, "{ notifyAttackedPercentile = 300 }", "notifyAttackedPercentile", 44, ""},
        {AttemptDamageController::s_Keys, "{ notifyAttackedPercentile = 1e308 }", "notifyAttackedPercentile", 30,
         "1e+308 is past what a 32-bit integer holds; 30 is used"},
        {AttemptDamageController::s_Keys, "{ cameraShake = { count = -4 } }", "cameraShake.count", 0,
         "\"count\" -4 is not at least 0"},
        {PowerController::s_Keys, "{ maxPower = -5 }", "maxPower", -5, ""},
        {PowerController::s_Keys, "{ maxPower = 3e9 }", "maxPower", 0,
         "3000000000 is past what a 32-bit signed integer holds; 0 is used"},
        // Durations.
        {KnockbackController::s_Keys, "{ knockbackDuration = -0.8 }", "knockbackDuration", -0.8f, ""},
        {KnockbackController::s_Keys, "{ knockbackDuration = 0/0 }", "knockbackDuration", 0,
         "is no finite number; 0 is used"},
        {StrangerController::s_Keys, "{ duration = -20 }", "duration", -20, ""},
        {StrangerController::s_Keys, "{ duration = { 20, -30 } }", "duration", 20, ""},
        {EffectController::s_Keys, "{ delay = -1 }", "delay", 0, "\"delay\" -1 is not at least 0"},
        // Upgrade costs: the screen takes them off the points held.
        {StatusParameter::s_Keys, "{ health = { step = { 25, -400 } } }", "health.step.cost", 0,
         "\"cost\" -400 is not at least 0"},
        // A cost no player can pay is never paid; the screen sums costs in 64 bits.
        {StatusParameter::s_Keys, "{ health = { step = { 25, 1.2e9 } } }", "health.step.cost", 1.2e9, ""},
        {StatusParameter::s_Keys, "{ health = { step = { 25, 400 } } }", "health.step.cost", 400, ""},
        // Health that never falls.
        {StatusParameter::s_Keys, "{ health = { init = 1/0 } }", "health.init", 0, "\"init\" inf is no finite number"},
        // A stat of any size reads as written: the stats kept whole are truncated to 32 bits.
        {StatusParameter::s_Keys, "{ health = { max = 1e30 } }", "health.max", 1e30f, ""},
        {StatusParameter::s_Keys, "{ attack = { init = -2e9 } }", "attack.init", -2e9f, ""},
        // A free level is a fault only where the player buys it: the checker's rule, as it hangs on
        // "usePlayerData"; an enemy's curves carry no prices.
        {StatusParameter::s_Keys, "{ attack = { step = { 4, 0 } } }", "attack.step.cost", 0, ""},
        // The body: any speed, force or mass but a mass of 0, which the force is divided by.
        {Kinematics::s_Keys, "{ maxSpeed = 1e7 }", "maxSpeed", 1e7, "", &Loaded<&K::m_fMaxSpeed>},
        {Kinematics::s_Keys, "{ maxForce = -1 }", "maxForce", -1, "", &Loaded<&K::m_fMaxForce>},
        {Kinematics::s_Keys, "{ mass = 0 }", "mass", 1, "\"mass\" 0 is no divisor; 1 is used", &Loaded<&K::m_fMass>},
        {Kinematics::s_Keys, "{ mass = 1e39 }", "mass", 1, "\"mass\" 1e+39 is past the largest float; 1 is used",
         &Loaded<&K::m_fMass>},
        {Camera2D::s_Keys, "{ spring = { dumpConst = 0/0 } }", "spring.dumpConst", 0, "is no finite number; 0 is used"},
        // A trail of 100 snapshots lives 100 intervals.
        {SpriteBlurRenderer::s_Keys, "{ maxBlurs = 100 }", "maxBlurs", 100, ""},
        {SpriteBlurRenderer::s_Keys, "{ intervalTime = 0 }", "intervalTime", 0, ""},
        // The director's times and intervals, whatever they are: 0 or below ends a state at once
        // or stops its spawning.
        {ObjectiveController::s_Keys, "{ relaxTimeMin = 0 }", "relaxTimeMin", 0, ""},
        {ObjectiveController::s_Keys, "{ sustainPeakTimeMax = 7200 }", "sustainPeakTimeMax", 7200, ""},
        {ObjectiveController::s_Keys, "{ buildUpSpawnFrequency = 0.01 }", "buildUpSpawnFrequency", 0.01f, ""},
        {ObjectiveController::s_Keys, "{ noticeHuntCount = 0 }", "noticeHuntCount", 0, ""},
        {ObjectiveController::s_Keys, "{ intensityMax = -1/0 }", "intensityMax", 100,
         "is no finite number; 100 is used"},
        {ComboController::s_Keys, "{ comboAcceptableTime = 7200 }", "comboAcceptableTime", 7200, ""},
        {ComboController::s_Keys, "{ comboAcceptableTime = 3e9, maxComboCount = 3e9 }", "maxComboCount", 999,
         "3000000000 is past what a 32-bit signed integer holds; 999 is used"},
        {EffectPointIcon::s_Keys, "{ remove_length = -40 }", "remove_length", -40, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys.owner) + " " + c.table + " " + c.path);
        Load(std::string("t = ") + c.table);
        LogCapture capture;
        const LuaKeyReader in(L, c.keys, "probe");
        const double value = c.loaded ? c.loaded(L) : ReadAs(in, c.keys, c.path);
        EXPECT_EQ(value, c.expected);
        const std::vector<std::string> lines = capture.Take();
        if (*c.errorFragment) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("game_objects/probe"), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(c.errorFragment), std::string::npos) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty()) << lines[0];
        }
        EXPECT_EQ(lua_gettop(L), 1);
    }
}

// What the checker says is used for a refused key is what the game's Load leaves in the member:
// the checker reads the table into a component made by the factory, with the same rows.
TEST_F(GameKeysTest, TheCheckerNamesTheValueTheGameUses)
{
    struct Case {
        TypeKey type;
        const char* table;
        const char* path;
        double (*loaded)(lua_State*);
        const char* used; // as both name it
    };
    using P = PlayerController;
    using K = Kinematics;
    const Case cases[] = {
        {P::s_Class.Key, "{ noticeLongWaitTime = 0/0 }", "noticeLongWaitTime", &Loaded<&P::m_fLongWaitLimit>, "30"},
        {P::s_Class.Key, "{ jumpHeight = -5 }", "jumpHeight", &Loaded<&P::m_fJumpHeight>, "0"},
        {P::s_Class.Key, "{ maxAirActionCount = -3 }", "maxAirActionCount", &Loaded<&P::m_nMaxAirActions>, "2"},
        {P::s_Class.Key, "{ run = { drag = 2 } }", "run.drag", &Loaded<&P::m_fRunDrag>, "0"},
        {K::s_Class.Key, "{ mass = 0 }", "mass", &Loaded<&K::m_fMass>, "1"},
        {FontRenderer::s_Class.Key, "{ brightness = 0/0 }", "brightness", &LoadedBrightness, "1"},
        {K::s_Class.Key, "{ useGravity = {}, maxSpeed = 'fast' }", "maxSpeed", &Loaded<&K::m_fMaxSpeed>, "1000"},
    };
    ComponentFactory factory;
    factory.RegisterClass<PlayerController>();
    factory.RegisterClass<Kinematics>();
    factory.RegisterClass<FontRenderer>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Load(std::string("t = ") + c.table);
        LogCapture capture;
        EXPECT_EQ(c.loaded(L), std::stod(c.used));
        // The log names the key by its own name, the checker by its path.
        const std::string path = c.path;
        std::string key = "\"";
        key.append(path, path.rfind('.') + 1).append("\"");
        bool logged = false;
        for (const std::string& line : capture.Take())
            logged = logged || (line.find(key) != std::string::npos &&
                                line.find(std::string("; ") + c.used + " is used") != std::string::npos);
        EXPECT_TRUE(logged);
        std::vector<LuaKeyFinding> findings;
        std::vector<LuaKeyReference> references;
        factory.CheckKeys(c.type, L, findings, references);
        bool found = false;
        for (const LuaKeyFinding& finding : findings)
            found = found || (finding.path == c.path &&
                              finding.reason.find(std::string("(") + c.used + " is used)") != std::string::npos);
        EXPECT_TRUE(found) << (findings.empty() ? "" : findings[0].path + " " + findings[0].reason);
        EXPECT_EQ(lua_gettop(L), 1);
    }
}

// A key left out, or refused, keeps the component's own value when the reader is given it.
TEST_F(GameKeysTest, TheComponentsOwnValueStaysWhenTheKeyIsAbsentOrRefused)
{
    Load("t = { knockbackDuration = 0/0, notifyAttackedPercentile = 55 }");
    LogCapture capture;
    const LuaKeyReader knockback(L, KnockbackController::s_Keys, "probe");
    EXPECT_EQ(knockback.Number("knockbackDuration", 0.25f), 0.25f);
    const LuaKeyReader damage(L, AttemptDamageController::s_Keys, "probe");
    EXPECT_EQ(damage.Byte("notifyAttackedPercentile", 30), 55);
    EXPECT_EQ(damage.Byte("notifyOverKillPercentile", 7), 7);
    EXPECT_EQ(damage.Boolean("resetAirActCount", true), true);
    EXPECT_EQ(capture.Take().size(), 1u);
}

// A number or a {a, b} range, as the stranger's stay and the point icon's throw give them.
TEST_F(GameKeysTest, NumberOrRangeReadsANumberAPairOrTheDefault)
{
    struct Case {
        const char* table;
        int form;
        double a, b;
        bool error;
    };
    const Case cases[] = {
        {"{ duration = 25.5 }", 1, 25.5, 0, false},
        {"{ duration = { 20, 30 } }", 2, 20, 30, false},
        {"{ duration = { 20, -30 } }", 2, 20, -30, false},
        // An end the checker refuses reads 0, with the error the checker gives.
        {"{ duration = { 20 } }", 2, 20, 0, true},
        {"{ duration = { 'x', 30 } }", 2, 0, 30, true},
        {"{ duration = { 0/0, 30 } }", 2, 0, 30, true},
        {"{ }", 0, 0, 0, false},
        {"{ duration = 'soon' }", 0, 0, 0, true},
        {"{ duration = -1 }", 1, -1, 0, false},
        {"{ duration = 1/0 }", 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Load(std::string("t = ") + c.table);
        LogCapture capture;
        const LuaKeyReader in(L, StrangerController::s_Keys, "probe");
        double a = -7, b = 0;
        EXPECT_EQ(in.NumberOrRange("duration", a, b), c.form);
        EXPECT_EQ(a, c.a);
        if (c.form == 2) {
            EXPECT_EQ(b, c.b);
        }
        EXPECT_EQ(capture.Take().size(), c.error ? 1u : 0u);
        EXPECT_EQ(lua_gettop(L), 1);
    }
}

// The ending's table is its list of pages; an item that is no table is refused and skipped.
TEST_F(GameKeysTest, ATableThatIsAListIsReadItemByItem)
{
    Load("t = { { title = 'a', prevFade = 1 }, 'stray', { title = 'c', prevFade = -2 } }");
    LogCapture capture;
    const LuaKeyReader in(L, EndingController::s_Keys, "probe");
    std::vector<std::string> titles;
    std::vector<float> fades;
    EXPECT_EQ(in.ForEachItem([&](const LuaKeyReader& page, size_t) {
        titles.push_back(page.String("title"));
        fades.push_back(page.Number("prevFade"));
    }),
              2u);
    EXPECT_EQ(titles, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(fades, (std::vector<float>{1.0f, 0.0f}));
    const std::vector<std::string> lines = capture.Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\"[2]\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"prevFade\" -2 is not at least 0"), std::string::npos) << lines[1];
    EXPECT_EQ(lua_gettop(L), 1);

    // The checker takes the items for the pages they are, and judges each.
    std::vector<LuaKeyFinding> findings;
    std::vector<LuaKeyReference> references;
    LuaCheckKeys(L, EndingController::s_Keys, findings, references);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].path, "[2]");
    EXPECT_EQ(findings[1].path, "[3].prevFade");
    ASSERT_EQ(references.size(), 2u);
    EXPECT_EQ(references[0].ref, LuaRef::Movie);
}

// An enemy's states are tables under names the data gives; an entry that is no table is
// refused and passed over, the others read with the state's keys.
TEST_F(GameKeysTest, TheNamedTablesOfAStateMachineAreReadEachWithTheStatesKeys)
{
    Load("t = { stateMachine = { visit = { enterState = { animationName = 'run_loop' } },"
         " walk = { steeringBehavior = { { behaviorType = 1, target = 2 } } }, broken = 5 } }");
    LogCapture capture;
    const LuaKeyReader in(L, EnemyController::s_Keys, "probe");
    std::map<std::string, EnemyStateDef> states;
    EXPECT_EQ(in.ForEachKey("stateMachine", [&](const std::string& name,
                                                const LuaKeyReader& state) { LoadEnemyState(state, states[name]); }),
              2u);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states["visit"].clip, HashName("run_loop"));
    ASSERT_EQ(states["walk"].steering.size(), 1u);
    EXPECT_EQ(states["walk"].steering[0].behaviorType, 1);
    EXPECT_EQ(states["walk"].steering[0].weight, 1.0f);
    const std::vector<std::string> lines = capture.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"stateMachine.broken\" 5 is no table"), std::string::npos) << lines[0];
    EXPECT_EQ(lua_gettop(L), 1);

    std::vector<LuaKeyFinding> findings;
    std::vector<LuaKeyReference> references;
    LuaCheckKeys(L, EnemyController::s_Keys, findings, references);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].path, "stateMachine.broken");
}
