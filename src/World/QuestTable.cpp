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
const LuaKeys kLineGroup("lines", {LuaKey::List(LuaKey::kOwnItems, LuaKind::String)});
// Seconds into the quest: {from, to}.
const LuaKeys kTimeSpan = LuaKeys::Tuple("time", {LuaKey::Number("from"), LuaKey::Number("to")}, 0);

const LuaKeys kMobKeys("mob", {
                                  LuaKey::String("name").Refers(LuaRef::Prototype).Required(),
                                  // A weight of the director's pick, summed in doubles: one below 0 only
                                  // narrows the others' ranges.
                                  LuaKey::Integer("rate"),
                              });

const LuaKeys kObjectiveKeys("objective", {
                                              LuaKey::String("name").Refers(LuaRef::Prototype).Required(),
                                              LuaKey::Table("time", kTimeSpan),
                                              LuaKey::String("icon"),
                                              // 0 or below counts as 1.
                                              LuaKey::Integer("count", 1),
                                          });

const LuaKeys kStrangerKeys("stranger", {
                                            LuaKey::String("name").Refers(LuaRef::Prototype).Required(),
                                            // A percentage drawn against 0 to 99: 0 or below never comes.
                                            LuaKey::Integer("rate"),
                                            LuaKey::Table("time", kTimeSpan),
                                        });

const LuaKeys kFollowerKeys("follower", {
                                            LuaKey::String("name").Refers(LuaRef::Prototype).Required(),
                                            LuaKey::Point("position"),
                                            // 0 or below: never comes back.
                                            LuaKey::Number("respawn"),
                                        });

// Beaten, the boss leads to "nextStage"; without one the game can only fall back home.
const LuaKeys kBossKeys("boss", {
                                    LuaKey::String("name").Refers(LuaRef::Prototype).Required(),
                                    LuaKey::Point("position"),
                                    LuaKey::String("nextStage").Refers(LuaRef::Prototype).Required(),
                                    LuaKey::Colour("fadeColor"),
                                    LuaKey::ListOf("follower", kFollowerKeys),
                                });

const LuaKeys kEnemyListKeys("enemyList", {
                                              LuaKey::ListOf("mobs", kMobKeys),
                                              LuaKey::ListOf("objectives", kObjectiveKeys),
                                              LuaKey::Table("stranger", kStrangerKeys),
                                              LuaKey::Table("boss", kBossKeys),
                                          });

// The stage generator places at most kMaxQuestAreaCount areas, and none for fewer than 0; it
// says so itself, so the count is kept as written.
const LuaKeys kStageKeys("stage", {
                                      LuaKey::String("name").Refers(LuaRef::Prototype).Required(),
                                      LuaKey::Integer("areaCount").Range(0, kMaxQuestAreaCount).KeepWritten(),
                                  });

const LuaKeys kRewardInfoKeys("rewardInfo", {LuaKey::String("name"), LuaKey::String("suggestion")});

const LuaKeys
    kRewardKeys("reward",
                {
                    // Another kind is listed but never given: reported, and kept as written.
                    LuaKey::Integer("rewardType").Range(eRewardType_Rank, eRewardType_max - 1).KeepWritten().Required(),
                    // A number, or for an accessory the Script.hash of its table's name.
                    LuaKey::Integer("rewardValue").Or(LuaKind::Hash),
                    LuaKey::String("rewardText"),
                    // The condition set reads its own keys; left out, the reward is always given.
                    LuaKey::Table("condition", ConditionSet::s_Keys),
                    LuaKey::ListOf("rewardInfo", kRewardInfoKeys),
                });

// Items read as the groups' places: one that is no list is an empty group.
std::vector<std::vector<std::string>> ReadLineGroups(const LuaKeyReader& in, const char* key)
{
    std::vector<std::vector<std::string>> groups;
    in.ForEach(key, [&](const LuaKeyReader& group, size_t) { groups.push_back(group.Strings(LuaKey::kOwnItems)); });
    return groups;
}

void ReadTimeSpan(const LuaKeyReader& in, float& from, float& to)
{
    in.Table("time", [&](const LuaKeyReader& time) {
        from = time.Number("from");
        to = time.Number("to");
    });
}

void ReadPosition(const LuaKeyReader& in, float& x, float& y)
{
    float px = 0.0f, py = 0.0f;
    if (in.Point("position", px, py))
        x = px, y = py;
}

QuestReward ReadReward(const LuaKeyReader& in)
{
    QuestReward reward;
    reward.m_nRewardType = in.Integer("rewardType");
    reward.m_nRewardValue =
        reward.m_nRewardType == eRewardType_Accessory ? in.Hash("rewardValue") : in.UInteger("rewardValue");
    reward.m_RewardText = in.String("rewardText");
    if (!in.Has("condition"))
        reward.m_Condition.m_Groups.assign(1, ConditionGroup(1, Condition{eCompare_Always, 0, 0, 0.0f, 0}));
    else
        // A value that is no table reads as the empty set: the reward is never given.
        in.Table("condition",
                 [&](const LuaKeyReader& condition) { ConditionSet::Load(condition.State(), reward.m_Condition); });
    in.ForEachTable("rewardInfo", [&](const LuaKeyReader& info, size_t) {
        reward.m_RewardInfo.push_back({info.String("name"), info.String("suggestion")});
    });
    return reward;
}

} // namespace

const LuaKeys QuestTable::s_Keys("quest", {
                                              LuaKey::Integer("questId").Required(),
                                              LuaKey::String("questName").Required(),
                                              LuaKey::String("questNameImage"),
                                              LuaKey::Integer("questMode"),
                                              LuaKey::Integer("questFlags"),
                                              // The stats' curves are read from level 0 up.
                                              LuaKey::Integer("questInitLevel").AtLeast(0),
                                              LuaKey::String("explain"),
                                              LuaKey::ListOf("startUpMessage", kLineGroup),
                                              LuaKey::ListOf("clearImpression", kLineGroup),
                                              LuaKey::Table("enemyList", kEnemyListKeys),
                                              LuaKey::Table("stage", kStageKeys).Required(),
                                              LuaKey::ListOf("rewards", kRewardKeys),
                                          });

void QuestTable::Load(const std::string& folder)
{
    LoadDataTableFolder(
        folder, [this](lua_State* L, const std::string& tableName, const std::string&) { ReadTable(L, tableName); });
}

void QuestTable::LoadEnemyList(lua_State* L, QuestEnemyList& list)
{
    LoadEnemyList(LuaKeyReader(L, kEnemyListKeys, "enemyList"), list);
}

void QuestTable::LoadEnemyList(const LuaKeyReader& in, QuestEnemyList& list)
{
    in.ForEachTable("mobs", [&](const LuaKeyReader& mob, size_t) {
        list.m_Mobs.push_back({mob.String("name"), mob.Integer("rate")});
    });
    in.ForEachTable("objectives", [&](const LuaKeyReader& item, size_t) {
        QuestObjective objective;
        objective.m_Name = item.String("name");
        ReadTimeSpan(item, objective.m_fTimeFrom, objective.m_fTimeTo);
        objective.m_nIcon = HashName(item.String("icon"));
        objective.m_nCount = std::max(item.Integer("count"), 1);
        list.m_Objectives.push_back(objective);
    });
    in.Table("stranger", [&](const LuaKeyReader& stranger) {
        list.m_nStrangerRate = stranger.Integer("rate");
        list.m_StrangerName = stranger.String("name");
        ReadTimeSpan(stranger, list.m_fStrangerTimeFrom, list.m_fStrangerTimeTo);
    });
    in.Table("boss", [&](const LuaKeyReader& boss) {
        list.m_BossName = boss.String("name");
        ReadPosition(boss, list.m_fBossPositionX, list.m_fBossPositionY);
        list.m_BossNextStage = boss.String("nextStage");
        boss.Colour("fadeColor", list.m_bossFadeColor);
        boss.ForEachTable("follower", [&](const LuaKeyReader& item, size_t) {
            QuestFollower follower;
            follower.m_Name = item.String("name");
            ReadPosition(item, follower.m_fPositionX, follower.m_fPositionY);
            follower.m_fRespawn = item.Number("respawn");
            list.m_Followers.push_back(follower);
        });
    });
}

void QuestTable::ReadTable(lua_State* L, const std::string& tableName)
{
    NameId key = HashName(tableName);
    if (m_Records.count(key))
        return;
    const LuaKeyReader in(L, s_Keys, tableName);
    auto record = std::make_unique<QuestRecord>();
    record->m_nQuestId = in.Integer("questId");
    record->m_nKey = key;
    record->m_QuestName = in.String("questName");
    record->m_nNameImage = HashName(in.String("questNameImage"));
    record->m_nMode = in.Integer("questMode");
    record->m_nFlagMask = in.UInteger("questFlags");
    record->m_nInitialLevel = in.Integer("questInitLevel");
    record->m_Explanation = in.String("explain");
    record->m_StartUpMessages = ReadLineGroups(in, "startUpMessage");
    record->m_ClearImpressions = ReadLineGroups(in, "clearImpression");
    in.Table("enemyList", [&](const LuaKeyReader& list) { LoadEnemyList(list, record->m_EnemyList); });
    in.Table("stage", [&](const LuaKeyReader& stage) {
        record->m_StageName = stage.String("name");
        record->m_nStageKey = HashName(record->m_StageName);
        record->m_nAreaCount = stage.Integer("areaCount");
    });
    in.ForEachTable("rewards",
                    [&](const LuaKeyReader& reward, size_t) { record->m_Rewards.push_back(ReadReward(reward)); });
    Insert(key, std::move(record));
}
