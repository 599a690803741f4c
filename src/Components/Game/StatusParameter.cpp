// A character's numbers (StatusParameter, StatCurve).
#include "Components/Game/StatusParameter.h"

#include <algorithm>

#include "Components/Game/ActorController.h"
#include "Components/Game/StageViews.h"
#include "System/Common/NameHash.h"
#include "System/Lua/LuaTableReader.h"
#include "World/AccessoryTable.h"
#include "World/GameObj.h"
#include "World/PlayerSaveData.h"

const ClassKey StatusParameter::s_Class("StatusParameter");

const char* const g_apStatKeys[eStat_max] = {"health",     "healthRecharge", "attack",    "defense",
                                             "specialAtk", "powerRecharge",  "experience"};

namespace {

// A level's {value, cost}; the player buys levels with experience at these costs, so a cost
// below 0 would pay for them (0 gives them away where the player buys: the checker's rule, as it
// depends on "usePlayerData"). A cost past the most experience a player can hold is simply never
// paid: the upgrade screen sums the costs picked in 64 bits. Experience itself is not bought.
// A stat reads as written, however large: the stats kept whole are truncated to 32 bits.
const LuaKeys kPricedLevel = LuaKeys::Tuple("level", {LuaKey::Number("value"), LuaKey::Number("cost").AtLeast(0)});
const LuaKeys kLevel = LuaKeys::Tuple("level", {LuaKey::Number("value"), LuaKey::Number("cost")});

const LuaKeys kPricedCurve("curve", {
                                        LuaKey::Number("init"),
                                        LuaKey::Number("max"),
                                        LuaKey::ListOf("table", kPricedLevel),
                                        LuaKey::Table("step", kPricedLevel),
                                    });
const LuaKeys kCurve("curve", {
                                  LuaKey::Number("init"),
                                  LuaKey::Number("max"),
                                  LuaKey::ListOf("table", kLevel),
                                  LuaKey::Table("step", kLevel),
                              });

std::pair<float, float> ReadPair(const LuaKeyReader& in) { return {in.Number("value"), in.Number("cost")}; }

void ReadCurve(const LuaKeyReader& in, StatCurve& curve, bool health)
{
    curve.max = in.Number("max");
    // A refused health (no finite number) would leave the fighter dead before it starts: it
    // reads as the curve's cap, or 1 without a positive one. Left out, it is 0 as the curve says.
    const float playable = curve.max > 0.0f ? curve.max : 1.0f;
    curve.init = health && in.Has("init") ? in.Number("init", playable) : in.Number("init");
    in.ForEach("table", [&](const LuaKeyReader& level, size_t) { curve.table.push_back(ReadPair(level)); });
    in.Table("step", [&](const LuaKeyReader& step) { curve.step = ReadPair(step); });
}

} // namespace

float StatCurve::Value(int32_t level) const
{
    const int64_t n = static_cast<int64_t>(table.size());
    float value = init;
    if (level != 0 && n != 0)
        value = table[static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(level, 1), n) - 1)].first;
    if (level > n)
        value += static_cast<float>(level - n) * step.first;
    if (max > init)
        value = std::min(value, max);
    else
        value = std::max(value, max);
    return value;
}

float ApplyAccessoryAbility(const AccessoryRecord* record, int index, float value)
{
    if (!record || index < 0 || index >= kAccessoryAbilityCount)
        return value;
    const AccessoryAbility& a = record->m_aAbilities[index];
    switch (a.m_nPointType) {
    case 1: return a.m_fPoint;
    case 2: return value + a.m_fPoint;
    case 3: return value + value * a.m_fPoint;
    default: return value;
    }
}

StatusParameter::StatusParameter(GameObj* owner) : Component(owner, s_Class) {}

const LuaKeys StatusParameter::s_Keys("StatusParameter",
                                      {
                                          LuaKey::Table("health", kPricedCurve),
                                          LuaKey::Table("healthRecharge", kPricedCurve),
                                          LuaKey::Table("attack", kPricedCurve),
                                          LuaKey::Table("defense", kPricedCurve),
                                          LuaKey::Table("specialAtk", kPricedCurve),
                                          LuaKey::Table("powerRecharge", kPricedCurve),
                                          LuaKey::Table("experience", kCurve),
                                          LuaKey::Name("accessory"),
                                          LuaKey::Boolean<&StatusParameter::m_bUsePlayerData>("usePlayerData"),
                                      });

bool StatusParameter::Load(lua_State* L)
{
    const LuaKeyReader in = ReadKeys(L, s_Keys);
    for (int i = 0; i < eStat_max; ++i) {
        m_aCurves[i] = StatCurve();
        in.Table(g_apStatKeys[i],
                 [&](const LuaKeyReader& curve) { ReadCurve(curve, m_aCurves[i], i == eStat_Health); });
    }
    const std::string accessory = in.String("accessory");
    m_nAccessoryKey = accessory.empty() ? 0 : HashName(accessory.c_str());
    return true;
}

bool StatusParameter::Attach()
{
    Refresh();
    return true;
}

bool StatusParameter::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

float StatusParameter::ApplyAbility(int index, float value) const
{
    return ApplyAccessoryAbility(m_pAccessory, index, value);
}

float StatusParameter::ComputeHealth(int32_t level) const
{
    return ApplyAbility(eAbility_Health, m_aCurves[eStat_Health].Value(level));
}
float StatusParameter::ComputeHealthRecharge(int32_t level) const
{
    return m_aCurves[eStat_HealthRecharge].Value(level);
}
float StatusParameter::ComputeAttack(int32_t level) const
{
    return ApplyAbility(eAbility_Attack, m_aCurves[eStat_Attack].Value(level));
}
float StatusParameter::ComputeDefense(int32_t level) const { return m_aCurves[eStat_Defense].Value(level); }
float StatusParameter::ComputeSpecialAtk(int32_t level) const
{
    return ApplyAbility(eAbility_SpecialAtk, m_aCurves[eStat_SpecialAtk].Value(level));
}
float StatusParameter::ComputePowerRecharge(int32_t level) const
{
    return ApplyAbility(eAbility_PowerRecharge, m_aCurves[eStat_PowerRecharge].Value(level));
}
float StatusParameter::ComputeExperience(int32_t level) const { return m_aCurves[eStat_Experience].Value(level); }

void StatusParameter::Refresh()
{
    const NameId key = m_nAccessoryKey ? m_nAccessoryKey : g_nDefaultAccessoryKey;
    m_pAccessory = g_pAccessoryTable ? g_pAccessoryTable->Find(key) : nullptr;
    int32_t levels[eStat_max] = {};
    if (m_bUsePlayerData) {
        for (int i = 0; i < kSaveLevelCount; ++i)
            levels[i] = static_cast<int32_t>(g_PlayerSaveData.m_aLevels[i]);
    } else {
        const QuestView* quest = FindRootQuestView();
        const int32_t level = quest ? quest->m_nQuestLevel : 0;
        for (int32_t& l : levels)
            l = level;
    }
    m_nHealth = LuaTruncateToInt32(ComputeHealth(levels[eStat_Health]));
    m_fHealthRecharge = ComputeHealthRecharge(levels[eStat_HealthRecharge]);
    m_nAttack = LuaTruncateToInt32(ComputeAttack(levels[eStat_Attack]));
    m_nDefense = LuaTruncateToInt32(ComputeDefense(levels[eStat_Defense]));
    m_nSpecialAtk = LuaTruncateToInt32(ComputeSpecialAtk(levels[eStat_SpecialAtk]));
    m_fPowerRecharge = ComputePowerRecharge(levels[eStat_PowerRecharge]);
    m_nExperience = m_bUsePlayerData ? 0 : LuaTruncateToInt32(ComputeExperience(levels[eStat_Experience]));
}
