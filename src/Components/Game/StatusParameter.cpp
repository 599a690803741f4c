#include "Components/Game/StatusParameter.h"

#include <algorithm>

#include "Components/Game/ActorController.h"
#include "Components/Game/QuestController.h"
#include "System/Common/NameHash.h"
#include "System/Lua/LuaTableReader.h"
#include "World/AccessoryTable.h"
#include "World/GameObj.h"
#include "World/PlayerSaveData.h"

const ClassKey StatusParameter::s_Class("StatusParameter");

const char* const g_apStatKeys[eStat_max] = {"health",     "healthRecharge", "attack",    "defense",
                                             "specialAtk", "powerRecharge",  "experience"};

namespace {

std::pair<float, float> ReadPair(const LuaKeyReader& pair) { return {pair.Number("value"), pair.Number("cost")}; }

void ReadCurve(const LuaKeyReader& in, StatCurve& curve)
{
    curve.init = in.Number("init");
    curve.max = in.Number("max");
    in.ForEach("table", [&](const LuaKeyReader& pair, size_t) { curve.table.push_back(ReadPair(pair)); });
    in.Table("step", [&](const LuaKeyReader& pair) { curve.step = ReadPair(pair); });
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

// An entry of a curve: the value at its level and what the upgrade to it costs.
static const LuaKeys kStatPairKeys = LuaKeys::Tuple("pair", {
    LuaKey::Number("value"),
    // The upgrade screen subtracts it from the points held.
    LuaKey::Number("cost").Above(0),
});
static const LuaKeys kStatCurveKeys("stat", {
    LuaKey::Number("init"),
    LuaKey::Number("max"),
    LuaKey::ListOf("table", kStatPairKeys),
    LuaKey::Table("step", kStatPairKeys),
});
// One row per name of g_apStatKeys.
const LuaKeys StatusParameter::s_Keys("StatusParameter", {
    LuaKey::Table("health", kStatCurveKeys),
    LuaKey::Table("healthRecharge", kStatCurveKeys),
    LuaKey::Table("attack", kStatCurveKeys),
    LuaKey::Table("defense", kStatCurveKeys),
    LuaKey::Table("specialAtk", kStatCurveKeys),
    LuaKey::Table("powerRecharge", kStatCurveKeys),
    LuaKey::Table("experience", kStatCurveKeys),
    LuaKey::Name("accessory"),
    LuaKey::Boolean("usePlayerData"),
});

bool StatusParameter::Load(lua_State* L)
{
    const LuaKeyReader in(L, s_Keys, GetOwner()->GetPrototypeName());
    for (int i = 0; i < eStat_max; ++i) {
        m_aCurves[i] = StatCurve();
        in.Table(g_apStatKeys[i], [&](const LuaKeyReader& stat) { ReadCurve(stat, m_aCurves[i]); });
    }
    m_nAccessoryKey = in.Name("accessory");
    m_bUsePlayerData = in.Boolean("usePlayerData");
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
        const QuestController* quest = FindRootQuestController();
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
