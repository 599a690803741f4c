// Quests (QuestTable).
#include "World/QuestTable.h"

#include <algorithm>

#include "System/Lua/LuaKeys.h"
#include "World/DataTableLoader.h"

QuestTable* g_pQuestTable = nullptr;

bool QuestTable::Insert(NameId key, std::unique_ptr<QuestRecord> record)
{
    return m_Records.emplace(key, std::move(record)).second;
}

QuestRecord* QuestTable::Find(NameId key) const
{
    auto it = m_Records.find(key);
    return it == m_Records.end() ? nullptr : it->second.get();
}

bool QuestTable::Query(std::vector<QuestRecord*>& out, uint32_t flagBits, NameId stageKey) const
{
    for (const auto& entry : m_Records) {
        QuestRecord* record = entry.second.get();
        if ((record->m_nFlagMask & flagBits) != record->m_nFlagMask)
            continue;
        if (stageKey != 0 && record->m_nStageKey != stageKey)
            continue;
        out.push_back(record);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const QuestRecord* a, const QuestRecord* b) { return a->m_nQuestId < b->m_nQuestId; });
    return !out.empty();
}

void QuestTable::Clear()
{
    m_pCurrentQuest = nullptr;
    std::unordered_map<NameId, std::unique_ptr<QuestRecord>>().swap(m_Records);
}

namespace {

// The lines a quest's companion picks from: {{"a line", "its next"}, {"another"}}.
const LuaKeys kLineGroup{
    "lines",
    {
        LuaKey::List(LuaKey::kOwnItems, LuaKind::String),
    },
};

// Seconds into the quest: {from, to}.
const LuaKeys kObjectiveTime{
    "time",
    {
        LuaKey::Number<&QuestObjective::m_fTimeFrom>("from"),
        LuaKey::Number<&QuestObjective::m_fTimeTo>("to"),
    },
    LuaTuple{0},
};
const LuaKeys kStrangerTime{
    "time",
    {
        LuaKey::Number<&QuestEnemyList::m_fStrangerTimeFrom>("from"),
        LuaKey::Number<&QuestEnemyList::m_fStrangerTimeTo>("to"),
    },
    LuaTuple{0},
};

const LuaKeys kMobKeys{
    "mob",
    {
        LuaKey::String<&QuestMob::m_Name>("name").Refers(LuaRef::Prototype).Required(),
        // A weight of the director's pick, summed in doubles: one below 0 only narrows the
        // others' ranges.
        LuaKey::Integer<&QuestMob::m_nRate>("rate"),
    },
};

const LuaKeys kObjectiveKeys{
    "objective",
    {
        LuaKey::String<&QuestObjective::m_Name>("name").Refers(LuaRef::Prototype).Required(),
        LuaKey::Table("time", kObjectiveTime),
        LuaKey::Name<&QuestObjective::m_nIcon>("icon"),
        // 0 or below counts as 1 (Settle).
        LuaKey::Integer<&QuestObjective::m_nCount>("count"),
    },
};

const LuaKeys kStrangerKeys{
    "stranger",
    {
        LuaKey::String<&QuestEnemyList::m_StrangerName>("name").Refers(LuaRef::Prototype).Required(),
        // A percentage drawn against 0 to 99: 0 or below never comes.
        LuaKey::Integer<&QuestEnemyList::m_nStrangerRate>("rate"),
        LuaKey::Table("time", kStrangerTime),
    },
};

const LuaKeys kFollowerKeys{
    "follower",
    {
        LuaKey::String<&QuestFollower::m_Name>("name").Refers(LuaRef::Prototype).Required(),
        LuaKey::Point<&QuestFollower::m_fPositionX, &QuestFollower::m_fPositionY>("position"),
        // 0 or below: never comes back.
        LuaKey::Number<&QuestFollower::m_fRespawn>("respawn"),
    },
};

// Beaten, the boss leads to "nextStage"; without one the game can only fall back home.
const LuaKeys kBossKeys{
    "boss",
    {
        LuaKey::String<&QuestEnemyList::m_BossName>("name").Refers(LuaRef::Prototype).Required(),
        LuaKey::Point<&QuestEnemyList::m_fBossPositionX, &QuestEnemyList::m_fBossPositionY>("position"),
        LuaKey::String<&QuestEnemyList::m_BossNextStage>("nextStage").Refers(LuaRef::Prototype).Required(),
        LuaKey::Colour<&QuestEnemyList::m_BossFadeColor>("fadeColor"),
        LuaKey::ListOf<&QuestEnemyList::m_Followers>("follower", kFollowerKeys),
    },
};

const LuaKeys kEnemyListKeys{
    "enemyList",
    {
        LuaKey::ListOf<&QuestEnemyList::m_Mobs>("mobs", kMobKeys),
        LuaKey::ListOf<&QuestEnemyList::m_Objectives>("objectives", kObjectiveKeys),
        LuaKey::Table("stranger", kStrangerKeys),
        LuaKey::Table("boss", kBossKeys),
    },
};

// The stage generator places at most kMaxQuestAreaCount areas, and none for fewer than 0; it
// says so itself, so the count is kept as written.
const LuaKeys kStageKeys{
    "stage",
    {
        LuaKey::String<&QuestRecord::m_StageName>("name").Refers(LuaRef::Prototype).Required(),
        LuaKey::Integer<&QuestRecord::m_nAreaCount>("areaCount").Range(0, kMaxQuestAreaCount).KeepWritten(),
    },
};

const LuaKeys kRewardInfoKeys{
    "rewardInfo",
    {
        LuaKey::String<&QuestRewardInfo::m_Name>("name"),
        LuaKey::String<&QuestRewardInfo::m_Suggestion>("suggestion"),
    },
};

// An accessory's key is the Script.hash of its table's name; any other reward's value a number.
void ReadRewardValue(const LuaKeyReader& in, const LuaKey& row)
{
    QuestReward* reward = in.Target<QuestReward>();
    const bool accessory = reward && reward->m_nRewardType == eRewardType_Accessory;
    const uint32_t value = accessory ? in.Hash(row.name) : in.UInteger(row.name);
    if (reward)
        reward->m_nRewardValue = value;
}

// Left out, the reward is always given; a value that is no table reads as the empty set, and
// the reward is never given.
void ReadRewardCondition(const LuaKeyReader& in, const LuaKey& row)
{
    QuestReward* reward = in.Target<QuestReward>();
    ConditionSet scratch;
    ConditionSet& set = reward ? reward->m_Condition : scratch;
    if (!in.Has(row.name)) {
        set.m_Groups.assign(1, ConditionGroup(1, Condition{eCompare_Always, 0, 0, 0.0f, 0}));
        return;
    }
    set.m_Groups.clear();
    in.ReadNested(row, [&](const LuaKeyReader& condition) { ConditionSet::Load(condition, set); });
}

const LuaKeys kRewardKeys{
    "reward",
    {
        // Another kind is listed but never given: reported, and kept as written.
        LuaKey::Integer<&QuestReward::m_nRewardType>("rewardType")
            .Range(eRewardType_Rank, eRewardType_max - 1)
            .KeepWritten()
            .Required(),
        LuaKey::Integer("rewardValue").Or(LuaKind::Hash).ReadWith(&ReadRewardValue),
        LuaKey::String<&QuestReward::m_RewardText>("rewardText"),
        // The condition set reads its own keys.
        LuaKey::Table("condition", ConditionSet::s_Keys).ReadWith(&ReadRewardCondition),
        LuaKey::ListOf<&QuestReward::m_RewardInfo>("rewardInfo", kRewardInfoKeys),
    },
};

// The groups of lines at their places in the list: an item that is no list is an empty group.
template <auto Groups>
void ReadLineGroups(const LuaKeyReader& in, const LuaKey& row)
{
    std::vector<std::vector<std::string>> scratch;
    QuestRecord* record = in.Target<QuestRecord>();
    auto& groups = record ? record->*Groups : scratch;
    in.ForEach(
        row.name, [&](const LuaKeyReader& group, size_t) { groups.push_back(group.Strings(LuaKey::kOwnItems)); },
        LuaOtherItems::AsDefaults);
}

// What the keys leave to be worked out: an objective counts at least once.
void Settle(QuestEnemyList& list)
{
    for (QuestObjective& objective : list.m_Objectives)
        objective.m_nCount = std::max(objective.m_nCount, 1);
}

} // namespace

const LuaKeys QuestTable::s_Keys{
    "quest",
    {
        LuaKey::Integer<&QuestRecord::m_nQuestId>("questId").Required(),
        LuaKey::String<&QuestRecord::m_QuestName>("questName").Required(),
        LuaKey::Name<&QuestRecord::m_nNameImage>("questNameImage"),
        LuaKey::Integer<&QuestRecord::m_nMode>("questMode"),
        LuaKey::Integer<&QuestRecord::m_nFlagMask>("questFlags"),
        // The stats' curves are read from level 0 up.
        LuaKey::Integer<&QuestRecord::m_nInitialLevel>("questInitLevel").AtLeast(0),
        LuaKey::String<&QuestRecord::m_Explanation>("explain"),
        LuaKey::ListOf("startUpMessage", kLineGroup).ReadWith(&ReadLineGroups<&QuestRecord::m_StartUpMessages>),
        LuaKey::ListOf("clearImpression", kLineGroup).ReadWith(&ReadLineGroups<&QuestRecord::m_ClearImpressions>),
        LuaKey::Table<&QuestRecord::m_EnemyList>("enemyList", kEnemyListKeys),
        LuaKey::Table("stage", kStageKeys).Required(),
        LuaKey::ListOf<&QuestRecord::m_Rewards>("rewards", kRewardKeys),
    },
};

void QuestTable::Load(const std::string& folder)
{
    LoadDataTableFolder(
        folder, [this](lua_State* L, const std::string& tableName, const std::string&) { ReadTable(L, tableName); });
}

void QuestTable::LoadEnemyList(lua_State* L, QuestEnemyList& list)
{
    LuaKeyReader(L, kEnemyListKeys, "enemyList", &list).ReadBound();
    Settle(list);
}

void QuestTable::ReadTable(lua_State* L, const std::string& tableName)
{
    NameId key = HashName(tableName);
    if (m_Records.count(key))
        return;
    auto record = std::make_unique<QuestRecord>();
    LuaKeyReader(L, s_Keys, tableName, record.get()).ReadBound();
    record->m_nKey = key;
    record->m_nStageKey = HashName(record->m_StageName);
    Settle(record->m_EnemyList);
    Insert(key, std::move(record));
}
