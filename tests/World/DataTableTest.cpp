/*
 * Tests the loaders that build the quest, accessory and text tables from Lua files, and the quest
 * table's query. The fixture writes Lua sources into a temporary folder, and Mount points a fresh
 * archive system at it and installs a new script host as the global one; each test then calls Load
 * with a path prefix and checks the records it made. Load failures are not read from return
 * values: the tests capture the log and look for one error line naming the file and the key.
 * Records that the tests add by hand skip files altogether.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Win32/CodePage.h"
#include "Support/ScopedGlobal.h"
#include "Support/TempDir.h"
#include "System/Archive/ArchiveSystem.h"
#include "System/Archive/FileSystemArchive.h"
#include "System/Common/Log.h"
#include "System/Common/NameHash.h"
#include "System/Lua/ScriptSystem.h"
#include "World/AccessoryTable.h"
#include "World/PlayStatistics.h"
#include "World/PlayerSaveData.h"
#include "World/QuestTable.h"
#include "World/TextTable.h"

namespace {

// Lua files under <temp>/assets.v1/scripts/, an archive system rooted at <temp>/ with that
// folder mounted, and a script host: what entering the world state sets up for the loaders.
class DataTableTest : public ::testing::Test {
protected:
    // Paths are relative to assets.v1/scripts/, so "quest/x.lua" lands under the prefix that
    // Load("assets.v1/scripts/quest/") reads.
    void Write(const std::string& file, const std::string& lua) { m_Dir.WriteFile("assets.v1/scripts/" + file, lua); }

    void Mount(const std::string& root)
    {
        // The folder archive takes its root from the process-wide archive system.
        delete g_pArchiveSystem;
        // A fatal assertion in a void helper returns only from Mount, not from the test. A failed
        // SetRoot therefore leaves the test running with no script host, and m_pScript stays null.
        ASSERT_TRUE(ArchiveSystem::GetInstance()->SetRoot(root));
        // The folder archive is mounted at "assets.v1/scripts", so every path the loaders ask for
        // starts with that folder.
        ASSERT_NE(g_pArchiveSystem->Mount(new FileSystemArchive("assets.v1/scripts")), nullptr);
        // Each Mount makes a new script host and sets it as g_pScriptSystem. The scoped global
        // puts back the value that g_pScriptSystem held when the fixture was built.
        m_pScript = std::make_unique<ScriptSystem>();
        m_ScriptScope.Set(m_pScript.get());
    }
    // The trailing slash is given with the root, so the mounted folder resolves as
    // <temp>/assets.v1/scripts.
    void Mount() { Mount(m_Dir.Path() + "/"); }

    void TearDown() override
    {
        // m_pScript is null when Mount stopped at a failed assertion before it made the host.
        if (m_pScript)
            m_pScript->Shutdown();
        m_pScript.reset();
        // The archive system goes after the script host, the reverse of the order in which Mount
        // made them.
        delete g_pArchiveSystem;
    }

    // m_Dir holds the temporary folder that Write fills and that the default Mount uses as its
    // root.
    TempDir m_Dir;
    std::unique_ptr<ScriptSystem> m_pScript;
    // The scope takes the current g_pScriptSystem at construction, before Mount replaces it.
    // Declared last, it is the first member destroyed.
    ScopedGlobal<ScriptSystem*> m_ScriptScope{g_pScriptSystem};
};

// Converts wide text to Shift-JIS bytes, the form in which the accessory loader's built-in names
// are compared here.
std::string ShiftJis(const wchar_t* text)
{
    char out[256];
    // With a length of -1, the count includes the terminating zero. For example, seven double-byte
    // characters give n = 15 and a 14-byte string. A failed conversion returns 0, which yields an
    // empty string.
    int n = WideCharToMultiByte(CP_SHIFT_JIS, 0, text, -1, out, sizeof out, nullptr, nullptr);
    return n > 0 ? std::string(out, n - 1) : std::string();
}

} // namespace

TEST_F(DataTableTest, AccessoriesReadEveryKeyAndKeepTheDefault)
{
    // Slot 0 is written twice and the later entry wins. Targets 19 and -1 fall outside slots 0 to
    // 18, and the string entry is not a table; none of these three touches a slot.
    Write("accessory/accessory_Ring.lua", R"(
        accessory_Ring = { accessoryId = 7.9, name = "Ring", explain = "Guards",
          ability = {
            { target = 0, pointType = 2, point = 1.5 },
            { target = 18, pointType = 3, point = -4 },
            { target = 0, pointType = 5, point = 9 },   -- a later entry for a slot wins
            { target = 19, pointType = 1, point = 1 },  -- outside the 19 slots: ignored
            { target = -1, pointType = 1, point = 1 },
            "not a table",
          } })");
    Write("accessory/accessory_Bare.lua", "accessory_Bare = {}");
    // This file names the default record's key. The assertions below show that its id and name do
    // not replace the default.
    Write("accessory/accessory_Empty.lua", "accessory_Empty = { accessoryId = 99, name = 'impostor' }");
    Write("accessory/accessory_NoTable.lua", "something_else = { accessoryId = 3 }");
    // A syntax error in this chunk leaves no record.
    Write("accessory/accessory_Broken.lua", "accessory_Broken = { accessoryId = ");
    Write("quest/accessory_Elsewhere.lua", "accessory_Elsewhere = { accessoryId = 4 }"); // outside the prefix
    Mount();

    AccessoryTable table;
    // Create puts the default record in before Load. The count of 3 is Ring, Bare and the default
    // accessory_Empty; NoTable, Broken and Elsewhere add nothing.
    table.Create();
    table.Load("assets.v1/scripts/accessory");
    EXPECT_EQ(table.GetCount(), 3u);

    const AccessoryRecord* empty = table.Find(HashName("accessory_Empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(g_nDefaultAccessoryKey, HashName("accessory_Empty"));
    // The file's accessoryId = 99 and name 'impostor' are ignored: the default keeps id 0 and its
    // built-in Shift-JIS texts.
    EXPECT_EQ(empty->m_nAccessoryId, 0);
    EXPECT_EQ(empty->m_Name, ShiftJis(L"アクセサリなし"));
    EXPECT_EQ(empty->m_Explanation, ShiftJis(L"装備していません"));
    for (const AccessoryAbility& a : empty->m_aAbilities)
        EXPECT_EQ(a.m_fPoint, 0.0f);

    const AccessoryRecord* ring = table.Find(HashName("accessory_Ring"));
    ASSERT_NE(ring, nullptr);
    // 7.9 reads as 7, so the fraction is dropped when the id is read.
    EXPECT_EQ(ring->m_nAccessoryId, 7);
    EXPECT_EQ(ring->m_Name, "Ring");
    EXPECT_EQ(ring->m_Explanation, "Guards");
    // Slot 0 holds the second entry (pointType 5, point 9), not the first (2, 1.5).
    EXPECT_EQ(ring->m_aAbilities[0].m_nPointType, 5);
    EXPECT_EQ(ring->m_aAbilities[0].m_fPoint, 9.0f);
    EXPECT_EQ(ring->m_aAbilities[18].m_nPointType, 3);
    EXPECT_EQ(ring->m_aAbilities[18].m_fPoint, -4.0f);
    // Slots 1 to 17 stay at type 0, so neither target 19 nor target -1 was clamped into a slot.
    for (int i = 1; i < 18; ++i)
        EXPECT_EQ(ring->m_aAbilities[i].m_nPointType, 0) << i;

    const AccessoryRecord* bare = table.Find(HashName("accessory_Bare"));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->m_nAccessoryId, 0);
    EXPECT_EQ(bare->m_Name, "");
    // A file whose chunk defines some other global gives no record under the file's name.
    EXPECT_EQ(table.Find(HashName("accessory_NoTable")), nullptr);
    // The file is in quest/, outside the accessory prefix, so it is never read here.
    EXPECT_EQ(table.Find(HashName("accessory_Elsewhere")), nullptr);
}

TEST_F(DataTableTest, QuestsReadEveryKey)
{
    Write("quest/quest_Full.lua", R"(
        quest_Full = {
          questId = 12, questName = "Full", questNameImage = "img_full", questMode = 3, questFlags = 6,
          questInitLevel = 4, explain = "All keys",
          startUpMessage = { { "a1", "a2" }, { "b1" } },
          clearImpression = { { "c1" } },
          enemyList = {
            mobs = { { name = "mob_A", rate = 30 }, { name = "mob_B", rate = 70.8 } },
            objectives = {
              { name = "obj_A", time = { 1.5, 2.5 }, icon = "icon_a", count = 3 },
              { name = "obj_B", count = 0 },
              { name = "obj_C", count = -2 },
            },
            stranger = { name = "str", rate = 15, time = { 30, 60 } },
            boss = { name = "boss_X", position = { x = 100, y = -20 }, nextStage = "stage_Next",
                     fadeColor = { r = 255, g = 128, b = 0, a = 64 },
                     follower = { { name = "fol", position = { x = 1, y = 2 }, respawn = 3.5 } } },
          },
          stage = { name = "stage_Full", areaCount = 5 },
          rewards = {
            { rewardType = 1, rewardValue = 3, rewardText = "rank",
              rewardInfo = { { name = "n0", suggestion = "s0" }, { name = "n1", suggestion = "s1" } } },
            { rewardType = 3, rewardValue = Script.hash("accessory_Ring"), rewardText = "ring",
              condition = { { { compare = 5, target = 31, type = Script.hash("quest_Full"), value = 2 } },
                            { { compare = 1.9, target = 8, type = 4.7, value = 2.5, predicate = 1 } } } },
            { rewardType = 3, rewardValue = 12345 },     -- a number is no key: reads 0
            { rewardType = 2, rewardValue = 4, condition = {} },
          },
        })");
    Mount();
    QuestTable table;
    table.Load("assets.v1/scripts/quest/");
    const QuestRecord* q = table.Find(HashName("quest_Full"));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->m_nQuestId, 12);
    EXPECT_EQ(q->m_nKey, HashName("quest_Full"));
    EXPECT_EQ(q->m_QuestName, "Full");
    EXPECT_EQ(q->m_nNameImage, HashName("img_full"));
    EXPECT_EQ(q->m_nMode, 3);
    EXPECT_EQ(q->m_nFlagMask, 6u);
    EXPECT_EQ(q->m_nInitialLevel, 4);
    EXPECT_EQ(q->m_Explanation, "All keys");
    EXPECT_EQ(q->m_StartUpMessages, (std::vector<std::vector<std::string>>{{"a1", "a2"}, {"b1"}}));
    EXPECT_EQ(q->m_ClearImpressions, (std::vector<std::vector<std::string>>{{"c1"}}));
    EXPECT_EQ(q->m_StageName, "stage_Full");
    EXPECT_EQ(q->m_nStageKey, HashName("stage_Full"));
    EXPECT_EQ(q->m_nAreaCount, 5);

    const QuestEnemyList& e = q->m_EnemyList;
    ASSERT_EQ(e.m_Mobs.size(), 2u);
    EXPECT_EQ(e.m_Mobs[1].m_Name, "mob_B");
    // 70.8 reads as 70.
    EXPECT_EQ(e.m_Mobs[1].m_nRate, 70);
    ASSERT_EQ(e.m_Objectives.size(), 3u);
    EXPECT_EQ(e.m_Objectives[0].m_Name, "obj_A");
    EXPECT_EQ(e.m_Objectives[0].m_fTimeFrom, 1.5f);
    EXPECT_EQ(e.m_Objectives[0].m_fTimeTo, 2.5f);
    EXPECT_EQ(e.m_Objectives[0].m_nIcon, HashName("icon_a"));
    EXPECT_EQ(e.m_Objectives[0].m_nCount, 3);
    // Counts of 0 and -2 both become 1.
    EXPECT_EQ(e.m_Objectives[1].m_nCount, 1); // a count below 1 counts as 1
    EXPECT_EQ(e.m_Objectives[2].m_nCount, 1);
    // An objective with no icon key has icon 0.
    EXPECT_EQ(e.m_Objectives[1].m_nIcon, 0u);
    EXPECT_EQ(e.m_nStrangerRate, 15);
    EXPECT_EQ(e.m_StrangerName, "str");
    EXPECT_EQ(e.m_fStrangerTimeFrom, 30.0f);
    EXPECT_EQ(e.m_fStrangerTimeTo, 60.0f);
    EXPECT_EQ(e.m_BossName, "boss_X");
    EXPECT_EQ(e.m_fBossPositionX, 100.0f);
    EXPECT_EQ(e.m_fBossPositionY, -20.0f);
    EXPECT_EQ(e.m_BossNextStage, "stage_Next");
    EXPECT_EQ(e.m_BossFadeColor, (Color{255, 128, 0, 64}));
    ASSERT_EQ(e.m_Followers.size(), 1u);
    EXPECT_EQ(e.m_Followers[0].m_Name, "fol");
    EXPECT_EQ(e.m_Followers[0].m_fPositionX, 1.0f);
    EXPECT_EQ(e.m_Followers[0].m_fPositionY, 2.0f);
    EXPECT_EQ(e.m_Followers[0].m_fRespawn, 3.5f);

    ASSERT_EQ(q->m_Rewards.size(), 4u);
    const QuestReward& rank = q->m_Rewards[0];
    EXPECT_EQ(rank.m_nRewardType, 1);
    EXPECT_EQ(rank.m_nRewardValue, 3u);
    EXPECT_EQ(rank.m_RewardText, "rank");
    ASSERT_EQ(rank.m_RewardInfo.size(), 2u);
    EXPECT_EQ(rank.m_RewardInfo[1].m_Name, "n1");
    EXPECT_EQ(rank.m_RewardInfo[1].m_Suggestion, "s1");
    // No condition: one group holding one "always".
    ASSERT_EQ(rank.m_Condition.m_Groups.size(), 1u);
    ASSERT_EQ(rank.m_Condition.m_Groups[0].size(), 1u);
    EXPECT_EQ(rank.m_Condition.m_Groups[0][0].m_nCompare, eCompare_Always);
    EXPECT_TRUE(rank.m_Condition.Evaluate(ConditionContext{}));

    const QuestReward& ring = q->m_Rewards[1];
    EXPECT_EQ(ring.m_nRewardValue, HashName("accessory_Ring"));
    ASSERT_EQ(ring.m_Condition.m_Groups.size(), 2u);
    const Condition& byQuest = ring.m_Condition.m_Groups[0][0];
    EXPECT_EQ(byQuest.m_nCompare, 5);
    EXPECT_EQ(byQuest.m_nTarget, 31u);
    // The condition's "type" key is read into m_nArgument; here it holds the hash of a quest, for
    // kind 31.
    EXPECT_EQ(static_cast<uint32_t>(byQuest.m_nArgument), HashName("quest_Full"));
    EXPECT_EQ(byQuest.m_fValue, 2.0f);
    const Condition& byNumber = ring.m_Condition.m_Groups[1][0];
    // compare = 1.9 reads as 1, and type = 4.7 reads as 4 in m_nArgument. The value 2.5 stays a
    // float.
    EXPECT_EQ(byNumber.m_nCompare, 1);
    EXPECT_EQ(byNumber.m_nTarget, 8u);
    EXPECT_EQ(byNumber.m_nArgument, 4);
    EXPECT_EQ(byNumber.m_fValue, 2.5f);
    EXPECT_EQ(byNumber.m_nPredicate, 1);

    // rewardValue = 12345 is a plain number, not a Script.hash, so an accessory reward reads 0.
    EXPECT_EQ(q->m_Rewards[2].m_nRewardValue, 0u);
    // An empty condition is an empty set: it never holds.
    EXPECT_TRUE(q->m_Rewards[3].m_Condition.m_Groups.empty());
    EXPECT_FALSE(q->m_Rewards[3].m_Condition.Evaluate(ConditionContext{}));
}

TEST_F(DataTableTest, QuestDefaults)
{
    // quest_Min has no stage and no rewards, and one objective that is an empty table.
    Write("quest/quest_Min.lua", R"(quest_Min = { enemyList = { boss = { name = "b" }, objectives = { {} } } })");
    // quest_Odd gives a numeral string id, a stage that is no table, a reward that is no table and
    // message groups of the wrong shape.
    Write("quest/quest_Odd.lua", R"(quest_Odd = { questId = "5", stage = 3, rewards = { 7, { rewardType = 4 } },
                                                 startUpMessage = { "flat", { 1, true } } })");
    Mount();
    QuestTable table;
    table.Load("assets.v1/scripts/quest/");
    const QuestRecord* q = table.Find(HashName("quest_Min"));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->m_nQuestId, 0);
    // With no stage table, the stage key is 0.
    EXPECT_EQ(q->m_nStageKey, 0u);
    EXPECT_EQ(q->m_EnemyList.m_nStrangerRate, 0);
    EXPECT_EQ(q->m_EnemyList.m_fStrangerTimeFrom, 0.0f);
    EXPECT_EQ(q->m_EnemyList.m_fStrangerTimeTo, 0.0f);
    EXPECT_EQ(q->m_EnemyList.m_BossFadeColor, Color{});
    ASSERT_EQ(q->m_EnemyList.m_Objectives.size(), 1u);
    // An objective with no count still counts as 1.
    EXPECT_EQ(q->m_EnemyList.m_Objectives[0].m_nCount, 1);
    EXPECT_TRUE(q->m_Rewards.empty());

    const QuestRecord* odd = table.Find(HashName("quest_Odd"));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->m_nQuestId, 5); // a numeral string reads as its number
    // stage = 3 is not a table, so no stage key is read.
    EXPECT_EQ(odd->m_nStageKey, 0u);
    ASSERT_EQ(odd->m_Rewards.size(), 1u); // the entry that is not a table is passed over
    EXPECT_EQ(odd->m_Rewards[0].m_nRewardType, 4);
    // The flat string "flat" takes the place of a group and reads as an empty group, unlike a
    // reward that is not a table, which is skipped. In { 1, true }, the number reads as "1" and
    // the boolean as "".
    EXPECT_EQ(odd->m_StartUpMessages, (std::vector<std::vector<std::string>>{{}, {"1", ""}}));
}

// A quest value that would leave the quest unplayable or wrong is refused when the quest loads,
// with one ERROR naming the file, the quest and the key; the game goes on with the default, or
// with the value as written where the one who uses it bounds it (the stage generator's areas).
TEST_F(DataTableTest, QuestFaultsAreReportedAtLoadNamingTheKey)
{
    struct Case {
        const char* what;
        std::string keys;  // the quest's keys besides its id and name
        const char* error; // a part of the one error line, or null for none
        std::function<void(const QuestRecord&)> check;
    };
    // Every case except "no stage" gets this stage, so its absence is not what that case's error
    // reports.
    const std::string stage = "stage = { name = 's' }, ";
    const Case cases[] = {
        {"more areas than are placed", "stage = { name = 's', areaCount = 2000000000 }", "\"areaCount\" 2000000000",
         [](const QuestRecord& q) { EXPECT_EQ(q.m_nAreaCount, 2000000000); }},
        {"a boss leading nowhere", stage + "enemyList = { boss = { name = 'b' } }", "\"nextStage\" is missing",
         [](const QuestRecord& q) { EXPECT_EQ(q.m_EnemyList.m_BossNextStage, ""); }},
        {"a reward of no known kind", stage + "rewards = { { rewardType = 7 } }", "\"rewardType\" 7",
         [](const QuestRecord& q) { EXPECT_EQ(q.m_Rewards.at(0).m_nRewardType, 7); }},
        // An objective of 0 or below counts as 1, and a weight below 0 reads as written: no error.
        {"an objective of none", stage + "enemyList = { objectives = { { name = 'o', count = 0 } } }", nullptr,
         [](const QuestRecord& q) { EXPECT_EQ(q.m_EnemyList.m_Objectives.at(0).m_nCount, 1); }},
        {"an objective past 32 bits", stage + "enemyList = { objectives = { { name = 'o', count = 1e308 } } }",
         "\"count\" 1e+308 is past what a 32-bit integer holds; 1 is used",
         [](const QuestRecord& q) { EXPECT_EQ(q.m_EnemyList.m_Objectives.at(0).m_nCount, 1); }},
        {"a negative mob weight", stage + "enemyList = { mobs = { { name = 'm', rate = -5 } } }", nullptr,
         [](const QuestRecord& q) { EXPECT_EQ(q.m_EnemyList.m_Mobs.at(0).m_nRate, -5); }},
        {"a negative level", stage + "questInitLevel = -1", "\"questInitLevel\" -1",
         [](const QuestRecord& q) { EXPECT_EQ(q.m_nInitialLevel, 0); }},
        {"an accessory reward written as a number", stage + "rewards = { { rewardType = 3, rewardValue = 12 } }",
         "\"rewardValue\" 12 is no Script.hash",
         [](const QuestRecord& q) { EXPECT_EQ(q.m_Rewards.at(0).m_nRewardValue, 0u); }},
        {"no stage", "", "\"stage\" is missing", [](const QuestRecord& q) { EXPECT_EQ(q.m_nStageKey, 0u); }},
        // The checker names keys no reader reads; the game only reads what it knows.
        {"a misspelt key", stage + "questNmae = 'x'", nullptr,
         [](const QuestRecord& q) { EXPECT_EQ(q.m_QuestName, "q"); }},
    };
    // Each case gets its own file and quest, quest_<i>. Every file gives questId and questName, so
    // only the case's keys differ.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "quest_" + std::to_string(i);
        Write("quest/" + name + ".lua", name + " = { questId = 1, questName = 'q', " + cases[i].keys + " }");
    }
    Mount();
    QuestTable table;
    // All files load in one Load under a single capture, so each case's lines are found by file
    // name.
    LogCapture capture;
    table.Load("assets.v1/scripts/quest/");
    const std::vector<std::string> lines = capture.Take();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // The trailing colon keeps the prefix of quest_1 from also matching a file such as
        // quest_1x.
        const std::string file = "data file assets.v1/scripts/quest/quest_" + std::to_string(i) + ":";
        std::vector<std::string> reported;
        for (const std::string& line : lines)
            if (line.find(file) != std::string::npos)
                reported.push_back(line);
        const QuestRecord* q = table.Find(HashName("quest_" + std::to_string(i)));
        ASSERT_NE(q, nullptr);
        // The check runs before the error is examined, so the value the game kept is tested even
        // when the error line is wrong.
        c.check(*q);
        if (!c.error) {
            EXPECT_TRUE(reported.empty()) << reported.front();
            continue;
        }
        // Exactly one line per faulty file: a second line for the same file fails here.
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_NE(reported[0].find(c.error), std::string::npos) << reported[0];
    }
}

TEST_F(DataTableTest, TheFirstFileToGiveAKeyKeepsIt)
{
    // Two folders under the quest folder give the same table name; text keys repeat across files.
    Write("quest/a/quest_Twice.lua", "quest_Twice = { questId = 1 }");
    // Both files define quest_Twice. The record with questId 1, from a/, is the one the table
    // keeps.
    Write("quest/b/quest_Twice.lua", "quest_Twice = { questId = 2 }");
    Write("text/text_A.lua", R"(text_A = { hello = { "first" }, only_a = { "a" } })");
    Write("text/text_B.lua", R"(text_B = { hello = { "second" }, only_b = { "b1", "b2" } })");
    Mount();

    QuestTable quests;
    quests.Load("assets.v1/scripts/quest/");
    ASSERT_NE(quests.Find(HashName("quest_Twice")), nullptr);
    EXPECT_EQ(quests.Find(HashName("quest_Twice"))->m_nQuestId, 1);
    EXPECT_EQ(quests.GetCount(), 1u);

    TextTable texts;
    texts.Load("assets.v1/scripts/text/");
    // Three keys across both files: hello, only_a and only_b. hello keeps text_A's "first".
    EXPECT_EQ(texts.GetCount(), 3u);
    ASSERT_NE(texts.Find(HashName("hello")), nullptr);
    EXPECT_EQ(*texts.Find(HashName("hello")), std::vector<std::string>{"first"});
    EXPECT_EQ(*texts.Find(HashName("only_b")), (std::vector<std::string>{"b1", "b2"}));
}

TEST_F(DataTableTest, TextsTakeStringKeysWithArrays)
{
    // [1] is a numeric key and flat is a string, so neither is stored. none is an empty list and
    // is stored empty, which makes the count 2: line and none.
    Write("text/talk.lua", R"(talk = { line = { "x", 7, {} }, [1] = { "numbered" }, flat = "not a list", none = {} })");
    Mount();
    TextTable texts;
    texts.Load("assets.v1/scripts/text/");
    EXPECT_EQ(texts.GetCount(), 2u);
    // The number 7 reads as "7", and the table {} reads as "".
    EXPECT_EQ(*texts.Find(HashName("line")), (std::vector<std::string>{"x", "7", ""}));
    EXPECT_EQ(*texts.Find(HashName("none")), std::vector<std::string>{});
    EXPECT_EQ(texts.Find(HashName("flat")), nullptr);
}

// What a text file gives that is no list of lines is refused with one error naming the file and
// the key; the rest of the file still reads, and the lines keep their bytes as written.
TEST_F(DataTableTest, TextFaultsAreReportedAtLoadNamingTheKey)
{
    struct Case {
        const char* what;
        const char* entries; // the text file's table
        const char* error;   // a part of the one error line, or null for none
        std::vector<std::string> lines;
        bool kept; // the key has a text
    };
    const Case cases[] = {
        {"a line that is no text", "k = { 'a', true }", "\"k[2]\" a boolean is no name; \"\" is used", {"a", ""}, true},
        {"a line holding a zero byte", "k = { 'a\\0b', 'c' }", "\"k[1]\" \"a\\0b\" holds a zero byte", {"", "c"}, true},
        {"a named key among the lines",
         "k = { 'a', next = 'b' }",
         "\"k\" has the key \"next\", which no reader reads",
         {"a"},
         true},
        {"a text that is no list", "k = 'a'", "\"k\" \"a\" is no table; nothing is used", {}, false},
        {"a text keyed by a number", "[1] = { 'a' }", "\"1\" is a key that is no name", {}, false},
        // 0x5C, the byte of a backslash, ends many Shift-JIS characters.
        {"Shift-JIS lines",
         "k = { '\\131\\92\\130\\160', '\\147\\250' }",
         nullptr,
         {"\x83\x5C\x82\xA0", "\x93\xFA"},
         true},
        {"a number as a line", "k = { 7 }", nullptr, {"7"}, true},
    };
    // Each case has its own file, text_<i>. The loop below loads one file at a time by its full
    // path as the prefix, so each case's log and table stand alone.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "text_" + std::to_string(i);
        Write("text/" + name + ".lua", name + " = { " + cases[i].entries + " }");
    }
    Mount();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        TextTable texts;
        LogCapture capture;
        texts.Load("assets.v1/scripts/text/text_" + std::to_string(i));
        const std::string file = "data file assets.v1/scripts/text/text_" + std::to_string(i);
        std::vector<std::string> lines;
        for (const std::string& line : capture.Take())
            if (line.find(file) != std::string::npos)
                lines.push_back(line);
        // When the key is refused, only the table's count is checked; the lookup result goes
        // unused.
        const std::vector<std::string>* text = texts.Find(HashName(c.kept ? "k" : ""));
        if (c.kept) {
            ASSERT_NE(text, nullptr);
            // In the zero-byte case the offending line becomes "" and keeps its place. In the
            // boolean case the line reads as "".
            EXPECT_EQ(*text, c.lines);
        } else {
            EXPECT_EQ(texts.GetCount(), 0u);
        }
        if (!c.error) {
            EXPECT_TRUE(lines.empty()) << lines.front();
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        // Lua's decimal escapes in the Shift-JIS case produce the very bytes listed in the
        // expected lines, so that case checks the loader keeps each byte, 0x5C included,
        // unchanged.
        EXPECT_NE(lines[0].find(c.error), std::string::npos) << lines[0];
    }
}

TEST_F(DataTableTest, MissingFolderLeavesTablesEmpty)
{
    // Nothing was written, so neither folder exists under the mounted root.
    Mount();
    QuestTable quests;
    quests.Load("assets.v1/scripts/quest/");
    TextTable texts;
    texts.Load("assets.v1/scripts/text/");
    // A missing folder leaves each table empty.
    EXPECT_EQ(quests.GetCount(), 0u);
    EXPECT_EQ(texts.GetCount(), 0u);
}

// Lua's length of a sparse table is any border: {[1]=x, [2]=x, [4]=x, ..., [2^29]=x} holds 30
// entries and has a length of 2^29. Such a list must be read in bounded time and memory: the
// items up to the number of entries the table holds.
TEST_F(DataTableTest, SparseListsAreReadAsFarAsTheirEntries)
{
    // Builds a table with 30 entries, at keys 1, 2, 4, and so on up to 2^29.
    auto sparse = [](const std::string& item) {
        std::string t = "{";
        for (int bit = 0; bit <= 29; ++bit) {
            t += '[';
            t += std::to_string(1u << bit);
            t += "]=";
            t += item;
            t += ',';
        }
        return t + "}";
    };
    // Each list the quest reader walks is made sparse: message groups, the lines of one
    // impression, mobs, a condition's groups, and the conditions of one group.
    Write("quest/quest_Sparse.lua",
          "quest_Sparse = { startUpMessage = " + sparse("{'a'}") + ", clearImpression = { " + sparse("'b'") +
              " }, rewards = { { rewardType = 4, "
              "condition = " +
              sparse("{}") + " }, { rewardType = 1, condition = { " + sparse("{compare = 7}") +
              " } } }, enemyList = { mobs = " + sparse("{rate = 1}") + " } }");
    Write("text/text_Sparse.lua", "text_Sparse = { lines = " + sparse("'x'") + " }");
    Write("accessory/accessory_Sparse.lua",
          "accessory_Sparse = { ability = " + sparse("{target = 1, point = 2}") + " }");
    Mount();

    QuestTable quests;
    quests.Load("assets.v1/scripts/quest/");
    const QuestRecord* q = quests.Find(HashName("quest_Sparse"));
    ASSERT_NE(q, nullptr);
    // Items 1 to 30: present at 1, 2, 4, 8 and 16.
    ASSERT_EQ(q->m_StartUpMessages.size(), 30u);
    EXPECT_EQ(q->m_StartUpMessages[0], std::vector<std::string>{"a"});
    EXPECT_TRUE(q->m_StartUpMessages[2].empty());
    ASSERT_EQ(q->m_ClearImpressions.size(), 1u);
    // The single impression group holds 30 lines, of which 5 come from present entries.
    EXPECT_EQ(q->m_ClearImpressions[0].size(), 30u);
    // Missing mob entries are skipped, not kept as empty mobs, so only the 5 present ones remain.
    EXPECT_EQ(q->m_EnemyList.m_Mobs.size(), 5u);
    ASSERT_EQ(q->m_Rewards.size(), 2u);
    // A sparse condition list gives 30 groups, one per item from 1 to 30.
    EXPECT_EQ(q->m_Rewards[0].m_Condition.m_Groups.size(), 30u);
    ASSERT_EQ(q->m_Rewards[1].m_Condition.m_Groups.size(), 1u);
    // A sparse group gives 30 conditions, one per item, in the way the ConditionSet reader fills
    // holes in a group.
    EXPECT_EQ(q->m_Rewards[1].m_Condition.m_Groups[0].size(), 30u);

    TextTable texts;
    texts.Load("assets.v1/scripts/text/");
    ASSERT_NE(texts.Find(HashName("lines")), nullptr);
    EXPECT_EQ(texts.Find(HashName("lines"))->size(), 30u);

    AccessoryTable accessories;
    accessories.Load("assets.v1/scripts/accessory");
    ASSERT_NE(accessories.Find(HashName("accessory_Sparse")), nullptr);
    // Every ability entry targets slot 1 with point 2, so slot 1 reads 2 however many items are
    // visited.
    EXPECT_EQ(accessories.Find(HashName("accessory_Sparse"))->m_aAbilities[1].m_fPoint, 2.0f);
}

// Data can give its tables metatables, which run while the loaders read. One that raises an
// error costs the file it is in, with an error line naming the file and Lua's message; the
// process and the other files go on.
TEST_F(DataTableTest, ALuaErrorWhileReadingSkipsItsFileWithAnError)
{
    // The __index function raises an error that names the key read, so any field access on the
    // record fails.
    const std::string failing = "setmetatable({}, { __index = function(t, k) error('no field ' .. k) end })";
    struct Case {
        const char* what;
        const char* folder; // quest/ or accessory/
        const char* name;   // the global and file name
        std::string table;
        const char* message;
    } cases[] = {
        {"failing record", "quest/", "quest_Bad", failing, "no field "},
        {"failing sub-table", "quest/", "quest_Deep",
         "{ questId = 2, enemyList = { boss = setmetatable({}, { __index = function() error('boss unreadable') end }) "
         "} }",
         "boss unreadable"},
        {"error value that is no string", "quest/", "quest_Odd",
         "setmetatable({}, { __index = function() error({}) end })", "error value of type table"},
        {"endless __index", "quest/", "quest_Loop", "setmetatable({}, { __index = function(t, k) return t[k] end })",
         "stack overflow"},
        {"failing accessory", "accessory/", "accessory_Bad", failing, "no field "},
    };
    // Each case's file defines a global of the same name, so the record, if made, would be found
    // under that name.
    for (const Case& c : cases)
        Write(std::string(c.folder) + c.name + ".lua", std::string(c.name) + " = " + c.table);
    // A good file next to the failing ones in each folder shows that the load goes on past them.
    Write("quest/quest_Zed.lua", "quest_Zed = { questId = 9 }");
    Write("accessory/accessory_Zed.lua", "accessory_Zed = { accessoryId = 9 }");
    Mount();

    QuestTable quests;
    AccessoryTable accessories;
    // The loaders' log lines go to standard output, where each error line carries ":ERROR:".
    testing::internal::CaptureStdout();
    quests.Load("assets.v1/scripts/quest/");
    accessories.Load("assets.v1/scripts/accessory/");
    const std::string log = testing::internal::GetCapturedStdout();

    for (const Case& c : cases) {
        const std::string file = std::string("assets.v1/scripts/") + c.folder + c.name + ":";
        bool reported = false;
        // Scans each ":ERROR:" line up to its newline. A case passes when any one of these lines
        // names both its file and its message.
        for (size_t at = log.find(":ERROR:"); at != std::string::npos; at = log.find(":ERROR:", at + 1)) {
            const std::string line = log.substr(at, log.find('\n', at) - at);
            reported = reported || (line.find(file) != std::string::npos && line.find(c.message) != std::string::npos);
        }
        EXPECT_TRUE(reported) << c.what << "\n" << log;
        // Each failed name is checked in both tables, so a record from neither folder was kept.
        EXPECT_EQ(quests.Find(HashName(c.name)), nullptr) << c.what;
        EXPECT_EQ(accessories.Find(HashName(c.name)), nullptr) << c.what;
    }
    ASSERT_NE(quests.Find(HashName("quest_Zed")), nullptr);
    EXPECT_EQ(quests.Find(HashName("quest_Zed"))->m_nQuestId, 9);
    ASSERT_NE(accessories.Find(HashName("accessory_Zed")), nullptr);
    EXPECT_EQ(accessories.Find(HashName("accessory_Zed"))->m_nAccessoryId, 9);
}

// A script host that has shut down gives no contexts: loading reports it and adds nothing.
TEST_F(DataTableTest, NoScriptContextLoadsNothing)
{
    Write("quest/quest_A.lua", "quest_A = { questId = 1 }");
    Mount();
    // After Shutdown the host gives no context. TearDown later calls Shutdown on this host again.
    m_pScript->Shutdown();
    QuestTable quests;
    quests.Load("assets.v1/scripts/quest/");
    EXPECT_EQ(quests.GetCount(), 0u);
}

// Query keeps a record when every bit of its mask is in the asked bits (a mask of 0 always passes)
// and, unless the stage asked is 0, when its stage key matches. Results come out sorted by quest
// id.
TEST(DataTableQuestTableTest, QueryFiltersAndSortsStably)
{
    QuestTable table;
    struct {
        const char* name;
        int32_t id;
        uint32_t mask;
        const char* stage;
    } quests[] = {
        {"q_a", 3, 0, "s1"}, {"q_b", 1, 1, "s1"}, {"q_c", 2, 0, "s2"}, {"q_d", 1, 0, "s1"},
        {"q_e", 1, 0, "s2"}, {"q_f", 0, 6, "s1"}, {"q_g", 2, 4, "s2"},
    };
    for (auto& q : quests) {
        auto record = std::make_unique<QuestRecord>();
        record->m_nQuestId = q.id;
        record->m_nKey = HashName(q.name);
        record->m_nFlagMask = q.mask;
        record->m_nStageKey = HashName(q.stage);
        NameId key = record->m_nKey;
        // The key is copied before the move, because the record is moved into Insert.
        table.Insert(key, std::move(record));
    }
    auto ids = [](const std::vector<QuestRecord*>& list) {
        std::vector<int32_t> v;
        for (auto* r : list)
            v.push_back(r->m_nQuestId);
        return v;
    };
    struct {
        uint32_t bits;
        const char* stage;
        std::vector<int32_t> expected;
    } cases[] = {
        {0, nullptr, {1, 1, 2, 3}}, // only the quests with no mask
        {1, nullptr, {1, 1, 1, 2, 3}},
        {4, "s2", {1, 2, 2}},
        {6, "s1", {0, 1, 3}}, // mask 6 needs both bits
        {2, "s1", {1, 3}},
        {0, "none", {}},
    };
    for (auto& c : cases) {
        std::vector<QuestRecord*> out;
        // A null stage name turns into key 0, which matches any stage.
        bool any = table.Query(out, c.bits, c.stage ? HashName(c.stage) : 0);
        EXPECT_EQ(ids(out), c.expected) << c.bits << " " << (c.stage ? c.stage : "any");
        // The return value tells whether any record was found.
        EXPECT_EQ(any, !c.expected.empty());
    }

    // Stable: equal ids keep the order in which the records were visited, also across calls
    // that append to one list (the quest-select screen queries stage by stage).
    std::vector<QuestRecord*> unsorted;
    // The list starts with q_d and q_e, both with id 1. The query for s2 then adds q_e again and
    // q_c.
    for (NameId key : {HashName("q_d"), HashName("q_e")})
        unsorted.push_back(table.Find(key));
    std::vector<QuestRecord*> all = unsorted;
    table.Query(all, 0, HashName("s2"));
    std::vector<QuestRecord*> expectFirst(all.begin(), all.begin() + 2);
    // The records already in the list stay ahead of the equal ids that the query adds, and q_e
    // appears twice: Query does not drop what the list already holds.
    EXPECT_EQ(expectFirst, unsorted);
    EXPECT_EQ(ids(all), (std::vector<int32_t>{1, 1, 1, 2}));
}

// The demo data of the repository loads through the same loaders.
TEST_F(DataTableTest, DemoDataLoads)
{
    // QM_SOURCE_DIR is the repository root given to the build, and the demo folder has the same
    // assets.v1/scripts layout.
    Mount(std::string(QM_SOURCE_DIR) + "/content/");
    AccessoryTable accessories;
    accessories.Create();
    accessories.Load("assets.v1/scripts/accessory");
    QuestTable quests;
    quests.Load("assets.v1/scripts/quest/");
    TextTable texts;
    texts.Load("assets.v1/scripts/text/");
    EXPECT_GE(accessories.GetCount(), 3u);
    EXPECT_GE(quests.GetCount(), 3u);
    ASSERT_NE(quests.Find(HashName("vididezare")), nullptr); // the home quest the title starts
    EXPECT_NE(texts.Find(HashName("dead")), nullptr);
    // Every accessory a quest rewards exists.
    std::vector<QuestRecord*> all;
    // All bits set and stage 0 take every quest, whatever its mask or stage.
    quests.Query(all, 0xFFFFFFFFu, 0);
    for (const QuestRecord* q : all) {
        for (const QuestReward& r : q->m_Rewards) {
            // Accessory rewards hold an accessory key in m_nRewardValue, so each one must name a
            // record that the accessory loader made.
            if (r.m_nRewardType == eRewardType_Accessory) {
                EXPECT_NE(accessories.Find(r.m_nRewardValue), nullptr) << q->m_QuestName;
            }
        }
    }
}
