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
#include "Components/Game/GameComponents.h"
#include "Components/Game/HealthController.h"
#include "Components/Game/InvincibleController.h"
#include "Components/Game/ItemController.h"
#include "Components/Game/KnockbackController.h"
#include "Components/Game/MeleeHitController.h"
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

// A member of the loaded component, as a number.
template <auto M>
double Member(const Component& component)
{
    using C = typename LuaMemberOf<decltype(M)>::Class;
    return static_cast<double>(static_cast<const C&>(component).*M);
}

// A name's id as the cases compare it.
double Id(const char* name) { return static_cast<double>(HashName(name)); }

double HealthInit(const Component& c) { return static_cast<const StatusParameter&>(c).GetCurve(eStat_Health).init; }
double HealthMax(const Component& c) { return static_cast<const StatusParameter&>(c).GetCurve(eStat_Health).max; }
double HealthStepCost(const Component& c)
{
    return static_cast<const StatusParameter&>(c).GetCurve(eStat_Health).step.second;
}
double AttackInit(const Component& c) { return static_cast<const StatusParameter&>(c).GetCurve(eStat_Attack).init; }
double AttackStepCost(const Component& c)
{
    return static_cast<const StatusParameter&>(c).GetCurve(eStat_Attack).step.second;
}
double KnockbackVelocityX(const Component& c)
{
    return static_cast<const AttemptDamageController&>(c).m_vKnockbackVelocity.x;
}
double MaxBlurs(const Component& c) { return static_cast<const SpriteBlurRenderer&>(c).GetMaxBlurs(); }

// The game's component classes made by a factory of their own, as the scene makes them.
class GameKeysLoadTest : public GameKeysTest {
protected:
    GameKeysLoadTest()
    {
        RegisterGameEffects(factory);
        RegisterGameComponents(factory);
        RegisterGameItems(factory);
        factory.RegisterClass<Kinematics>();
        factory.RegisterClass<SpriteBlurRenderer>();
        factory.RegisterClass<ObjectiveController>();
        factory.RegisterClass<FontRenderer>();
    }

    // The component of the class made by the factory for an object of the probe and loaded from
    // the table on top, as the scene loads a prototype's component; its value, read by `value`.
    double Loaded(const char* className, double (*value)(const Component&))
    {
        GameObj owner("probe", nullptr);
        Component* component = factory.Create(className, &owner);
        EXPECT_NE(component, nullptr) << className;
        if (!component)
            return NAN;
        EXPECT_TRUE(component->Load(L));
        const double loaded = value(*component);
        ComponentFactory::Destroy(component);
        return loaded;
    }

    ComponentFactory factory;
};

// The reader's lines in the log (those naming the data file), not a component's own warnings.
std::vector<std::string> ReaderLines(LogCapture& capture)
{
    std::vector<std::string> lines;
    for (const std::string& line : capture.Take())
        if (line.find("data file ") != std::string::npos)
            lines.push_back(line);
    return lines;
}

} // namespace

// Values that no member can hold (no finite number, an integer past 32 bits) or that would
// divide by zero or turn a motion into growth are refused with one ERROR naming the file,
// object and key, and the member keeps its value; any other value, large or negative, reads
// as written. Each key is read by the component's own Load, and the checker, reading the same
// table for the same class, names the value the game keeps.
TEST_F(GameKeysLoadTest, FaultyValuesAreRefusedWithOneErrorAndTheShippedOnesPass)
{
    struct Case {
        const char* className;
        const char* table; // the Lua table t
        const char* path;  // "key" or "nested.key", as the checker names it
        double (*value)(const Component&);
        double expected;
        const char* errorFragment; // "" when the value passes
    };
    using P = PlayerController;
    using K = Kinematics;
    using D = AttemptDamageController;
    using O = ObjectiveController;
    const Case cases[] = {
        // Speeds read as written; a drag past 1 speeds the player up, below 0 its power is no
        // number; below 0 the jump's square root fails.
        {"PlayerController", "{ run = { speed = 360, drag = 0.8, threshold = 20 } }", "run.speed",
         &Member<&P::m_fRunSpeed>, 360, ""},
        {"PlayerController", "{ run = { speed = -360 } }", "run.speed", &Member<&P::m_fRunSpeed>, -360, ""},
        {"PlayerController", "{ run = { speed = 1e7 } }", "run.speed", &Member<&P::m_fRunSpeed>, 1e7, ""},
        {"PlayerController", "{ run = { drag = 1.5 } }", "run.drag", &Member<&P::m_fRunDrag>, 0,
         "\"drag\" 1.5 is not from 0 to 1; 0 is used"},
        {"PlayerController", "{ run = { drag = 1 } }", "run.drag", &Member<&P::m_fRunDrag>, 1, ""},
        {"PlayerController", "{ step = { drag = 2 } }", "step.drag", &Member<&P::m_fStepDrag>, 0,
         "\"drag\" 2 is not from 0 to 1; 0 is used"},
        {"PlayerController", "{ dash = { drag = 1.01 } }", "dash.drag", &Member<&P::m_fDashDrag>, 0,
         "\"drag\" 1.01 is not from 0 to 1; 0 is used"},
        {"PlayerController", "{ dash = { brakingDrag = -1 } }", "dash.brakingDrag", &Member<&P::m_fDashBrakingDrag>, 0,
         "\"brakingDrag\" -1 is not from 0 to 1"},
        {"PlayerController", "{ turnedSlash = { drag = 3 } }", "turnedSlash.drag", &Member<&P::m_fTurnedSlashDrag>, 0,
         "\"drag\" 3 is not from 0 to 1; 0 is used"},
        {"PlayerController", "{ step = { threshold = -5 } }", "step.threshold", &Member<&P::m_fStepThreshold>, -5, ""},
        {"PlayerController", "{ noticeLongWaitTime = -30 }", "noticeLongWaitTime", &Member<&P::m_fLongWaitLimit>, -30,
         ""},
        {"PlayerController", "{ noticeLongWaitTime = 0/0 }", "noticeLongWaitTime", &Member<&P::m_fLongWaitLimit>, 30,
         "is no finite number; 30 is used"},
        {"PlayerController", "{ jumpHeight = -1 }", "jumpHeight", &Member<&P::m_fJumpHeight>, 0,
         "\"jumpHeight\" -1 is not at least 0; 0 is used"},
        {"PlayerController", "{ jumpHeight = 1.5 }", "jumpHeight", &Member<&P::m_fJumpHeight>, 1.5, ""},
        // Below 0 the player has no air action until it lands, as with 0.
        {"PlayerController", "{ maxAirActionCount = -3 }", "maxAirActionCount", &Member<&P::m_nMaxAirActions>, -3, ""},
        {"PlayerController", "{ maxAirActionCount = 3e9 }", "maxAirActionCount", &Member<&P::m_nMaxAirActions>, 2,
         "past what a 32-bit signed integer holds; 2 is used"},
        // Intervals a timer is brought below by its remainder: 0 or below makes none.
        {"PlayerController", "{ turnedSlashShockwaveInterval = -0.1 }", "turnedSlashShockwaveInterval",
         &Member<&P::m_fTurnedSlashShockwaveInterval>, -0.1f, ""},
        {"PlayerController", "{ turnedSlashShockwaveInterval = 0.05 }", "turnedSlashShockwaveInterval",
         &Member<&P::m_fTurnedSlashShockwaveInterval>, 0.05f, ""},
        {"InvincibleController", "{ blinkInterval = 0 }", "blinkInterval",
         &Member<&InvincibleController::m_fBlinkInterval>, 0, ""},
        {"InvincibleController", "{ blinkInterval = -1 }", "blinkInterval",
         &Member<&InvincibleController::m_fBlinkInterval>, -1, ""},
        {"InvincibleController", "{ blinkInterval = 0/0 }", "blinkInterval",
         &Member<&InvincibleController::m_fBlinkInterval>, 0, "is no finite number; 0 is used"},
        {"InvincibleController", "{ duration = -2 }", "duration", &Member<&InvincibleController::m_fDuration>, -2, ""},
        {"InvincibleController", "{ blinkInterval = 0.08 }", "blinkInterval",
         &Member<&InvincibleController::m_fBlinkInterval>, 0.08f, ""},
        {"HealthController", "{ regen = { interval = -2 } }", "regen.interval",
         &Member<&HealthController::m_fRegenInterval>, -2, ""},
        {"HealthController", "{ regen = { interval = 1/0 } }", "regen.interval",
         &Member<&HealthController::m_fRegenInterval>, 0, "\"interval\" inf is no finite number; 0 is used"},
        {"HealthController", "{ regen = { duration = -1 } }", "regen.duration",
         &Member<&HealthController::m_fRegenDuration>, -1, ""},
        {"HealthController", "{ regen = { point = 5 } }", "regen.point", &Member<&HealthController::m_bRegen>, 1, ""},
        // The regeneration an item starts: 0 or below, it never ticks.
        {"ItemController", "{ interval = -0.5 }", "interval", &Member<&ItemController::m_fInterval>, -0.5, ""},
        // Counts that size a loop or an allocation, percentages drawn against 0 to 99 (a byte,
        // as the reader takes bytes: 300 is 44).
        {"EffectEmitter", "{ count = -100000 }", "count", &Member<&EffectEmitter::m_nCount>, -100000, ""},
        {"EffectEmitter", "{ count = 12 }", "count", &Member<&EffectEmitter::m_nCount>, 12, ""},
        {"AttemptDamageController", "{ notifyAttackedPercentile = 101 }", "notifyAttackedPercentile",
         &Member<&D::m_nNotifyAttackedPercent>, 101, ""},
        {"AttemptDamageController", "{ notifyAttackedPercentile = 255 }", "notifyAttackedPercentile",
         &Member<&D::m_nNotifyAttackedPercent>, 255, ""},
        {"AttemptDamageController", "{ notifyAttackedPercentile = 300 }", "notifyAttackedPercentile",
         &Member<&D::m_nNotifyAttackedPercent>, 44, ""},
        {"AttemptDamageController", "{ notifyOverKillPercentile = 150 }", "notifyOverKillPercentile",
         &Member<&D::m_nNotifyOverKillPercent>, 150, ""},
        {"AttemptDamageController", "{ notifyAttackedPercentile = 1e308 }", "notifyAttackedPercentile",
         &Member<&D::m_nNotifyAttackedPercent>, 30, "1e+308 is past what a 32-bit integer holds; 30 is used"},
        // A shake of no cycles makes no wave; one of no time ends at once.
        {"AttemptDamageController", "{ cameraShake = { count = -4 } }", "cameraShake.count", &Member<&D::m_nShakeCount>,
         -4, ""},
        {"AttemptDamageController", "{ cameraShake = { duration = -1 } }", "cameraShake.duration",
         &Member<&D::m_fShakeDuration>, -1, ""},
        {"AttemptDamageController", "{ cameraShake = { } }", "cameraShake", &Member<&D::m_bHasCameraShake>, 1, ""},
        {"AttemptDamageController", "{ knockback = { velocity = { x = 3, y = 4 } } }", "knockback.velocity",
         &KnockbackVelocityX, 3, ""},
        {"AttemptDamageController", "{ knockback = { angularVel = 180 } }", "knockback.angularVel",
         &Member<&D::m_fSpin>, 3.14159265358979323846f / 180.0f * 180.0f, ""},
        {"PowerController", "{ maxPower = -5 }", "maxPower", &Member<&PowerController::m_nMaxPower>, -5, ""},
        {"PowerController", "{ maxPower = 3e9 }", "maxPower", &Member<&PowerController::m_nMaxPower>, 0,
         "3000000000 is past what a 32-bit signed integer holds; 0 is used"},
        // Durations.
        {"KnockbackController", "{ knockbackDuration = -0.8 }", "knockbackDuration",
         &Member<&KnockbackController::m_fKnockbackDuration>, -0.8f, ""},
        {"KnockbackController", "{ knockbackDuration = 0/0 }", "knockbackDuration",
         &Member<&KnockbackController::m_fKnockbackDuration>, 0, "is no finite number; 0 is used"},
        {"StrangerController", "{ duration = -20 }", "duration", &Member<&StrangerController::m_fDuration>, -20, ""},
        {"StrangerController", "{ extraExp = 7.9 }", "extraExp", &Member<&StrangerController::m_nExtraExp>, 7, ""},
        {"StrangerController", "{ extraExp = { 5, 5 } }", "extraExp", &Member<&StrangerController::m_nExtraExp>, 5, ""},
        {"StrangerController", "{ exitState = 'run' }", "exitState", &Member<&StrangerController::m_nExitState>,
         Id("run"), ""},
        {"StrangerController", "{ }", "exitState", &Member<&StrangerController::m_nExitState>, Id("exitState"), ""},
        // 0 or below: the effect shows at once.
        {"EffectController", "{ delay = -1 }", "delay", &Member<&EffectController::m_fDelay>, -1, ""},
        {"EffectController", "{ }", "restartSe", &Member<&EffectController::m_bRestartSe>, 1, ""},
        {"EffectController", "{ removeOnEnded = false }", "removeOnEnded", &Member<&EffectController::m_bRemoveOnEnded>,
         0, ""},
        // A length below 0 is squared as any other.
        {"EffectPointIcon", "{ remove_length = -40 }", "remove_length", &Member<&EffectPointIcon::m_fRemoveLength2>,
         1600, ""},
        {"EffectPointIcon", "{ sound_effect = { catch = 'se_coin' } }", "sound_effect.catch",
         &Member<&EffectPointIcon::m_nCatchSe>, Id("se_coin"), ""},
        // Upgrade costs: the screen sells a level only above 0 and bounds the sum, so any cost
        // reads as written; a free or negative one where the player buys is the checker's rule.
        {"StatusParameter", "{ health = { step = { 25, -400 } } }", "health.step.cost", &HealthStepCost, -400, ""},
        {"StatusParameter", "{ health = { step = { 25, 1.2e9 } } }", "health.step.cost", &HealthStepCost, 1.2e9, ""},
        {"StatusParameter", "{ health = { step = { 25, 400 } } }", "health.step.cost", &HealthStepCost, 400, ""},
        {"StatusParameter", "{ attack = { step = { 4, 0 } } }", "attack.step.cost", &AttackStepCost, 0, ""},
        // Health that is no number reads as the curve's cap (or 1): the fighter starts alive.
        {"StatusParameter", "{ health = { init = 1/0 } }", "health.init", &HealthInit, 1,
         "\"init\" inf is no finite number; 1 is used"},
        {"StatusParameter", "{ health = { max = 250, init = 0/0 } }", "health.init", &HealthInit, 250,
         "is no finite number; 250 is used"},
        {"StatusParameter", "{ health = { max = 250 } }", "health.init", &HealthInit, 0, ""},
        {"StatusParameter", "{ attack = { init = 0/0 } }", "attack.init", &AttackInit, 0,
         "is no finite number; 0 is used"},
        // A stat of any size reads as written: the stats kept whole are truncated to 32 bits.
        {"StatusParameter", "{ health = { max = 1e30 } }", "health.max", &HealthMax, 1e30f, ""},
        {"StatusParameter", "{ attack = { init = -2e9 } }", "attack.init", &AttackInit, -2e9f, ""},
        // The body: any speed, force or mass but a mass of 0, which the force is divided by.
        {"Kinematics", "{ maxSpeed = 1e7 }", "maxSpeed", &Member<&K::m_fMaxSpeed>, 1e7, ""},
        {"Kinematics", "{ maxForce = -1 }", "maxForce", &Member<&K::m_fMaxForce>, -1, ""},
        {"Kinematics", "{ mass = 0 }", "mass", &Member<&K::m_fMass>, 1, "\"mass\" 0 is no divisor; 1 is used"},
        {"Kinematics", "{ mass = 1e39 }", "mass", &Member<&K::m_fMass>, 1,
         "\"mass\" 1e+39 is past the largest float; 1 is used"},
        {"Kinematics", "{ useGravity = {}, maxSpeed = 'fast' }", "maxSpeed", &Member<&K::m_fMaxSpeed>, 1000,
         "1000 is used"},
        // A trail of 100 snapshots lives 100 intervals.
        {"SpriteBlurRenderer", "{ maxBlurs = 100, intervalTime = 0.1 }", "maxBlurs", &MaxBlurs, 100, ""},
        // The director's times and intervals, whatever they are: 0 or below ends a state at once
        // or stops its spawning.
        {"ObjectiveController", "{ relaxTimeMin = 0 }", "relaxTimeMin", &Member<&O::m_fRelaxTimeMin>, 0, ""},
        {"ObjectiveController", "{ sustainPeakTimeMax = 7200 }", "sustainPeakTimeMax",
         &Member<&O::m_fSustainPeakTimeMax>, 7200, ""},
        {"ObjectiveController", "{ buildUpSpawnFrequency = 0.01 }", "buildUpSpawnFrequency",
         &Member<&O::m_fBuildUpSpawnFrequency>, 0.01f, ""},
        {"ObjectiveController", "{ noticeHuntCount = 0 }", "noticeHuntCount", &Member<&O::m_nNoticeHuntCount>, 0, ""},
        // The ceiling of the intensity keeps its own value when refused.
        {"ObjectiveController", "{ intensityMax = -1/0 }", "intensityMax", &Member<&O::m_fIntensityMax>, 100,
         "is no finite number; 100 is used"},
        // The time a hit has to follow the last reads as written, an hour or two.
        {"ComboController", "{ comboAcceptableTime = 7200 }", "comboAcceptableTime",
         &Member<&ComboController::m_fAcceptableTime>, 7200, ""},
        {"ComboController", "{ comboAcceptableTime = 3e9 }", "comboAcceptableTime",
         &Member<&ComboController::m_fAcceptableTime>, 3e9, ""},
        {"ComboController", "{ comboAcceptableTime = 2, maxComboCount = 3e9 }", "maxComboCount",
         &Member<&ComboController::m_nMaxCount>, 999,
         "3000000000 is past what a 32-bit signed integer holds; 999 is used"},
        // A cap of 0 or below caps every count there; a notice count nobody divides by.
        {"ComboController", "{ comboAcceptableTime = 2, maxComboCount = 0 }", "maxComboCount",
         &Member<&ComboController::m_nMaxCount>, 0, ""},
        {"ComboController", "{ comboAcceptableTime = 2, comboNotice = -1 }", "comboNotice",
         &Member<&ComboController::m_nNotice>, -1, ""},
        {"ComboController", "{ }", "comboAcceptableTime", &Member<&ComboController::m_fAcceptableTime>, 2,
         "\"comboAcceptableTime\" is missing; 2 is used"},
        {"MeleeHitController", "{ swingSE = 'se_swing' }", "swingSE", &Member<&MeleeHitController::m_nSwingSe>,
         Id("se_swing"), ""},
        {"ItemController", "{ takeSe = 'se_take' }", "takeSe", &Member<&ItemController::m_nTakeSe>, Id("se_take"), ""},
        {"EnemyController", "{ attackedMessage = 'bitten' }", "attackedMessage",
         &Member<&EnemyController::m_nAttackMessage>, Id("bitten"), ""},
        {"EnemyController", "{ initState = 'walk' }", "initState", &Member<&EnemyController::m_nInitState>, Id("walk"),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " " + c.table + " " + c.path);
        Load(std::string("t = ") + c.table);
        LogCapture capture;
        EXPECT_EQ(Loaded(c.className, c.value), c.expected);
        const std::vector<std::string> lines = ReaderLines(capture);
        std::vector<LuaKeyFinding> findings;
        std::vector<LuaKeyReference> references;
        factory.CheckKeys(HashName(c.className), L, findings, references);
        if (*c.errorFragment) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("game_objects/probe"), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(c.errorFragment), std::string::npos) << lines[0];
            // The checker finds the same fault and names the value the game used.
            const size_t at = lines[0].rfind("; ");
            const std::string used = lines[0].substr(at + 2, lines[0].rfind(" is used") - at - 2);
            bool found = false;
            for (const LuaKeyFinding& finding : findings)
                found = found || finding.reason.find("(" + used + " is used)") != std::string::npos;
            EXPECT_TRUE(found) << used << (findings.empty() ? "" : ": " + findings[0].path + " " + findings[0].reason);
        } else {
            EXPECT_TRUE(lines.empty()) << lines[0];
            EXPECT_TRUE(findings.empty()) << findings[0].path << " " << findings[0].reason;
        }
        EXPECT_EQ(lua_gettop(L), 1);
    }
}

// Keys of components outside this folder whose members their classes keep to themselves: read
// with the class's rows as its Load reads them.
TEST_F(GameKeysTest, FaultyValuesOfOtherReadersAreRefusedWithOneError)
{
    struct Case {
        const LuaKeys& keys;
        const char* table;
        const char* path;
        double expected;
        const char* errorFragment;
    };
    const Case cases[] = {
        {Camera2D::s_Keys, "{ spring = { dumpConst = 0/0 } }", "spring.dumpConst", 0, "is no finite number; 0 is used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys.owner) + " " + c.table + " " + c.path);
        Load(std::string("t = ") + c.table);
        LogCapture capture;
        const LuaKeyReader in(L, c.keys, "probe");
        EXPECT_EQ(ReadAs(in, c.keys, c.path), c.expected);
        const std::vector<std::string> lines = capture.Take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("game_objects/probe"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.errorFragment), std::string::npos) << lines[0];
        EXPECT_EQ(lua_gettop(L), 1);
    }
}

// What the checker says is used for a refused key is what the game's Load leaves in the member:
// the checker reads the table into a component made by the factory, with the same rows.
TEST_F(GameKeysLoadTest, TheCheckerNamesTheValueTheGameUses)
{
    struct Case {
        const char* className;
        const char* table;
        const char* path;
        double (*value)(const Component&);
        const char* used; // as both name it
    };
    using P = PlayerController;
    using K = Kinematics;
    const Case cases[] = {
        {"PlayerController", "{ noticeLongWaitTime = 0/0 }", "noticeLongWaitTime", &Member<&P::m_fLongWaitLimit>, "30"},
        {"PlayerController", "{ jumpHeight = -5 }", "jumpHeight", &Member<&P::m_fJumpHeight>, "0"},
        {"PlayerController", "{ maxAirActionCount = 1/0 }", "maxAirActionCount", &Member<&P::m_nMaxAirActions>, "2"},
        {"PlayerController", "{ run = { drag = 2 } }", "run.drag", &Member<&P::m_fRunDrag>, "0"},
        {"Kinematics", "{ mass = 0 }", "mass", &Member<&K::m_fMass>, "1"},
        {"FontRenderer", "{ brightness = 0/0 }", "brightness",
         [](const Component& c) { return static_cast<double>(static_cast<const FontRenderer&>(c).GetBrightness()); },
         "1"},
        {"Kinematics", "{ useGravity = {}, maxSpeed = 'fast' }", "maxSpeed", &Member<&K::m_fMaxSpeed>, "1000"},
        {"StatusParameter", "{ health = { max = 80, init = 1/0 } }", "health.init", &HealthInit, "80"},
        {"StatusParameter", "{ health = { max = -3, init = 1/0 } }", "health.init", &HealthInit, "1"},
        {"ComboController", "{ comboAcceptableTime = 0/0 }", "comboAcceptableTime",
         &Member<&ComboController::m_fAcceptableTime>, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Load(std::string("t = ") + c.table);
        LogCapture capture;
        EXPECT_EQ(Loaded(c.className, c.value), std::stod(c.used));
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
        factory.CheckKeys(HashName(c.className), L, findings, references);
        size_t found = 0;
        for (const LuaKeyFinding& finding : findings)
            found += finding.path == c.path &&
                     finding.reason.find(std::string("(") + c.used + " is used)") != std::string::npos;
        EXPECT_EQ(found, 1u) << (findings.empty() ? "" : findings[0].path + " " + findings[0].reason);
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
    EXPECT_EQ(in.ForEach(LuaKey::kOwnItems,
                         [&](const LuaKeyReader& page, size_t) {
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
    LuaKeySink sink{findings, references};
    LuaKeyReader(L, EndingController::s_Keys, {}, nullptr, &sink).Walk();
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
    LuaKeySink sink{findings, references};
    LuaKeyReader(L, EnemyController::s_Keys, {}, nullptr, &sink).Walk();
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].path, "stateMachine.broken");
}
