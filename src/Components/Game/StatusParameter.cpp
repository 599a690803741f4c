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

// Must stay in StatId order: s_Keys looks each stat's key up by its enum value.
const char* const g_apStatKeys[eStat_max] = {"health",     "healthRecharge", "attack",    "defense",
                                             "specialAtk", "powerRecharge",  "experience"};

// For example, table {10, 20, 30}, step 5, init 1, max 100: level 0 gives 1, level 2 gives 20,
// level 5 gives 30 + 2 x 5 = 40, and level -3 clamps to entry 1, giving 10.
float StatCurve::Value(int32_t level) const
{
    // The size is held as int64 so that comparing it with a signed level, and the subtraction
    // below, stay signed.
    const int64_t n = static_cast<int64_t>(table.size());
    float value = init;
    if (level != 0 && n != 0)
        value = table[static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(level, 1), n) - 1)].first;
    // With an empty table, any positive level is init + level x step.
    if (level > n)
        value += static_cast<float>(level - n) * step.first;
    // With max 0 and init 0 (the defaults), max is not above init, so this branch floors the value
    // at 0 rather than capping it.
    if (max > init)
        value = std::min(value, max);
    else
        value = std::max(value, max);
    return value;
}

float ApplyAccessoryAbility(const AccessoryRecord* record, int index, float value)
{
    // An index outside the record's ability slots, or no record, leaves the value unchanged.
    if (!record || index < 0 || index >= kAccessoryAbilityCount)
        return value;
    const AccessoryAbility& a = record->m_aAbilities[index];
    switch (a.m_nPointType) {
    // Type 1 replaces the value; type 3 scales it, so 100 with a point of 0.2 gives 120.
    case 1: return a.m_fPoint;
    case 2: return value + a.m_fPoint;
    case 3: return value + value * a.m_fPoint;
    default: return value;
    }
}

StatusParameter::StatusParameter(GameObj* owner) : Component(owner, s_Class) {}

// A level's {value, cost}. The upgrade screen sells a level only at a cost above 0 (one of 0 or
// below is never sold: the checker's rule where the player buys, as it depends on
// "usePlayerData") and bounds a cost at 2^53 before summing in 64 bits, so no cost overflows.
// A stat reads as written, however large: the stats kept whole are truncated to 32 bits.
const LuaKeys StatusParameter::s_LevelKeys{
    "level",
    {
        LuaKey::Number<&StatusParameter::m_fReadValue>("value"),
        LuaKey::Number<&StatusParameter::m_fReadCost>("cost"),
    },
    LuaTuple{},
};
// A refused health (no finite number) would leave the fighter dead before it starts: it reads as
// the curve's cap, or 1 without a positive one. Left out, it is 0 as the curve says.
const LuaKey StatusParameter::s_CurveInit = LuaKey::Number<&StatusParameter::m_fReadInit>("init");
// The cap first: a refused health reads as it.
const LuaKeys StatusParameter::s_CurveKeys{
    "curve",
    {
        LuaKey::Number<&StatusParameter::SetCurveMax>("max"),
        s_CurveInit,
        LuaKey::ListOf<&StatusParameter::ReadLevel>("table", s_LevelKeys),
        LuaKey::Table<&StatusParameter::ReadStep>("step", s_LevelKeys),
    },
};

const LuaKeys StatusParameter::s_Keys{
    "StatusParameter",
    {
        LuaKey::Table<&StatusParameter::ReadCurve<eStat_Health>>(g_apStatKeys[eStat_Health], s_CurveKeys),
        LuaKey::Table<&StatusParameter::ReadCurve<eStat_HealthRecharge>>(g_apStatKeys[eStat_HealthRecharge],
                                                                         s_CurveKeys),
        LuaKey::Table<&StatusParameter::ReadCurve<eStat_Attack>>(g_apStatKeys[eStat_Attack], s_CurveKeys),
        LuaKey::Table<&StatusParameter::ReadCurve<eStat_Defense>>(g_apStatKeys[eStat_Defense], s_CurveKeys),
        LuaKey::Table<&StatusParameter::ReadCurve<eStat_SpecialAtk>>(g_apStatKeys[eStat_SpecialAtk], s_CurveKeys),
        LuaKey::Table<&StatusParameter::ReadCurve<eStat_PowerRecharge>>(g_apStatKeys[eStat_PowerRecharge], s_CurveKeys),
        LuaKey::Table<&StatusParameter::ReadCurve<eStat_Experience>>(g_apStatKeys[eStat_Experience], s_CurveKeys),
        LuaKey::Name<&StatusParameter::m_nAccessoryKey>("accessory"),
        LuaKey::Boolean<&StatusParameter::m_bUsePlayerData>("usePlayerData"),
    },
};

bool StatusParameter::Load(lua_State* L)
{
    // A stat absent from the Lua table keeps a default curve and computes to 0 at every level.
    for (StatCurve& curve : m_aCurves)
        curve = StatCurve();
    ReadKeys(L, s_Keys);
    return true;
}

template <int Stat>
void StatusParameter::ReadCurve(const LuaKeyReader& curve)
{
    // SetCurveMax, ReadLevel and ReadStep run inside ReadBound below and write to whichever curve
    // this names.
    m_nReadCurve = Stat;
    m_aCurves[Stat] = StatCurve();
    // Only health with an "init" key gets a fallback. SetCurveMax, read before "init", replaces it
    // with the cap. A valid "init" then overwrites it, and a refused one leaves the fallback. For
    // example, max 500 with a bad init gives 500.
    m_bPlayableInit = Stat == eStat_Health && curve.Has(s_CurveInit.name);
    m_fReadInit = m_bPlayableInit ? 1.0f : 0.0f;
    curve.ReadBound();
    // Init is read into m_fReadInit rather than the curve, so it is copied over only once every
    // key has been read.
    m_aCurves[Stat].init = m_fReadInit;
}

void StatusParameter::SetCurveMax(float max)
{
    // The fallback never goes below 1: a cap of 0 or less gives 1.
    m_aCurves[m_nReadCurve].max = max;
    if (m_bPlayableInit)
        m_fReadInit = max > 0.0f ? max : 1.0f;
}

void StatusParameter::ReadLevel(const LuaKeyReader& level, size_t index)
{
    // Zeroed first so that a field the row lacks reads as 0, not the previous row's value.
    m_fReadValue = m_fReadCost = 0.0f;
    level.ReadBound();
    // An item that is no table is passed over but keeps its place (as {0, 0}): levels count by place.
    std::vector<std::pair<float, float>>& table = m_aCurves[m_nReadCurve].table;
    // Pads with {0, 0} when earlier items were skipped. For example, index 3 with one row stored
    // pads to 3 rows, and this row becomes the fourth level.
    if (table.size() < index)
        table.resize(index);
    table.emplace_back(m_fReadValue, m_fReadCost);
}

void StatusParameter::ReadStep(const LuaKeyReader& step)
{
    m_fReadValue = m_fReadCost = 0.0f;
    step.ReadBound();
    // Only the row's value and cost are kept for the step.
    m_aCurves[m_nReadCurve].step = {m_fReadValue, m_fReadCost};
}

bool StatusParameter::Attach()
{
    // Computed at attach, so the stats reflect the levels and accessory of that moment; call
    // Refresh again when they change.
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
    // Health, attack, special attack and power recharge take the accessory's modifier. Health
    // recharge, defense and experience do not.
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
    // Without its own accessory key the character uses the default accessory. With no accessory
    // table the record is null and every stat stays unmodified.
    const NameId key = m_nAccessoryKey ? m_nAccessoryKey : g_nDefaultAccessoryKey;
    m_pAccessory = g_pAccessoryTable ? g_pAccessoryTable->Find(key) : nullptr;
    // Zero-filled, so stats past the saved levels compute at level 0, that is, at init.
    int32_t levels[eStat_max] = {};
    if (m_bUsePlayerData) {
        for (int i = 0; i < kSaveLevelCount; ++i)
            levels[i] = static_cast<int32_t>(g_PlayerSaveData.m_aLevels[i]);
    } else {
        const QuestView* quest = FindRootQuestView();
        // Without a quest every stat uses level 0.
        const int32_t level = quest ? quest->m_nQuestLevel : 0;
        for (int32_t& l : levels)
            l = level;
    }
    // Truncated to a whole number, so 99.9 health becomes 99.
    m_nHealth = LuaTruncateToInt32(ComputeHealth(levels[eStat_Health]));
    m_fHealthRecharge = ComputeHealthRecharge(levels[eStat_HealthRecharge]);
    m_nAttack = LuaTruncateToInt32(ComputeAttack(levels[eStat_Attack]));
    m_nDefense = LuaTruncateToInt32(ComputeDefense(levels[eStat_Defense]));
    m_nSpecialAtk = LuaTruncateToInt32(ComputeSpecialAtk(levels[eStat_SpecialAtk]));
    m_fPowerRecharge = ComputePowerRecharge(levels[eStat_PowerRecharge]);
    // With player data the experience stat is always 0; other characters take it from their curve.
    m_nExperience = m_bUsePlayerData ? 0 : LuaTruncateToInt32(ComputeExperience(levels[eStat_Experience]));
}
