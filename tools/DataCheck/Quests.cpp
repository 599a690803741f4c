// The quests: their declared keys, the fighters they make, and their rewards.
#include "Checker.h"

#include "Components/Core/StageGenerator.h"
#include "Components/Flow/ObjectiveController.h"
#include "System/Common/NameHash.h"
#include "System/Lua/LuaKeys.h"
#include "System/Lua/LuaTableReader.h"
#include "World/QuestTable.h"

#include <algorithm>

namespace datacheck {

// Checks each quest global and reports what the game would build or show wrong. CheckQuest
// validates the declared keys against QuestTable::s_Keys and reports references to prototypes the
// data lacks. It records each quest's stage name and the largest capped area count per stage for
// later cross checks. It then passes the enemyList table to CheckEnemyList and walks the rewards
// and their clear-count conditions. CheckEnemyList sends every mob, objective, stranger, boss and
// follower through CheckQuestFighter, which tests the fighter's prototype for an actor; each
// function restores the Lua stack it found.
void Checker::CheckQuest(const DataFile& file)
{
    if (PushGlobal(file.name.c_str()) == LUA_TTABLE) {
        // The keys as the quest table states them: kinds, ranges, required keys, unknown keys, and
        // the prototypes its stage and fighters name.
        std::vector<LuaKeyFinding> findings;
        std::vector<LuaKeyReference> references;
        LuaKeySink sink{findings, references};
        // The reader is given no object to fill, only the sink, so it validates and collects
        // references without storing values.
        LuaKeyReader(L, QuestTable::s_Keys, {}, nullptr, &sink).Walk();
        for (const LuaKeyFinding& finding : findings)
            Add(file.entry, "\"" + finding.path + "\" " + finding.reason);
        for (const LuaKeyReference& reference : references)
            if (reference.ref == LuaRef::Prototype && !IsPrototype(reference.name))
                Add(file.entry,
                    "\"" + reference.path + "\" names the prototype \"" + reference.name + "\", which the data lacks");
        // LuaPushPath pushes the value at the path only when it returns true, which is why each
        // pop sits inside the branch.
        if (LuaPushPath(L, "stage.name")) {
            const std::string stage = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
            lua_pop(L, 1);
            if (!stage.empty())
                m_QuestStageNames.insert(stage);
            if (!stage.empty() && LuaPushPath(L, "stage.areaCount")) {
                // The generator places at most its bound, whatever the quest asks.
                const lua_Number count = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0;
                // operator[] creates a 0 entry for the stage even when the count is no positive
                // number. For example, two quests on one stage with counts 3 and 7 leave 7, and a
                // count past kMaxQuestAreaCount counts as that bound.
                size_t& most = m_QuestAreaCounts[stage];
                if (count > 0)
                    most = std::max(most, static_cast<size_t>(std::min<lua_Number>(count, kMaxQuestAreaCount)));
                lua_pop(L, 1);
            }
        }
        lua_getfield(L, -1, "enemyList");
        if (lua_istable(L, -1))
            CheckEnemyList(file.entry);
        lua_pop(L, 1);
        lua_getfield(L, -1, "rewards");
        if (lua_istable(L, -1))
            ForEachItem(file.entry, "rewards", [&](int i) {
                const std::string reward = "reward " + std::to_string(i);
                if (!lua_istable(L, -1))
                    return;
                lua_getfield(L, -1, "rewardType");
                // A missing or non-number rewardType reads 0 here.
                const double type = lua_tonumber(L, -1);
                lua_pop(L, 1);
                // The quest select lists every reward but experience with the name and hint of
                // its first "rewardInfo" entry, or of the second once it is held; a missing one
                // shows the program's "undefined" text.
                if (type != static_cast<double>(eRewardType_Experience)) {
                    lua_getfield(L, -1, "rewardInfo");
                    if (!lua_istable(L, -1))
                        Add(file.entry, reward + " has no \"rewardInfo\": the quest select shows the "
                                                 "undefined reward text for it");
                    else if (lua_rawlen(L, -1) < 2)
                        Add(file.entry, reward + " has " + std::to_string(lua_rawlen(L, -1)) +
                                            " \"rewardInfo\" entry, not two (before and once held): the quest "
                                            "select shows the undefined reward text for the missing one");
                    lua_pop(L, 1);
                }
                lua_getfield(L, -1, "rewardValue");
                // An accessory reward must hold a light userdata carrying a name hash that the
                // accessory table finds; any other kind of value is reported.
                if (type == static_cast<double>(eRewardType_Accessory) &&
                    (lua_type(L, -1) != LUA_TLIGHTUSERDATA ||
                     !m_pAccessories->Find(static_cast<NameId>(reinterpret_cast<uintptr_t>(lua_touserdata(L, -1))))))
                    Add(file.entry, reward + " gives an accessory the accessory table lacks (write Script.hash of "
                                             "its table name)");
                lua_pop(L, 1);
                // Value kind 31 counts the clears of the quest its "type" names.
                lua_getfield(L, -1, "condition");
                if (lua_istable(L, -1))
                    ForEachItem(file.entry, reward + " condition", [&](int g) {
                        if (!lua_istable(L, -1))
                            return;
                        ForEachItem(file.entry, reward + " condition group " + std::to_string(g), [&](int c) {
                            if (!lua_istable(L, -1))
                                return;
                            lua_getfield(L, -1, "target");
                            // Entries with any other target, or none, are skipped.
                            const bool clearCount = lua_tonumber(L, -1) == 31;
                            lua_pop(L, 1);
                            if (!clearCount)
                                return;
                            lua_getfield(L, -1, "type");
                            bool known = false;
                            // The type must be a light userdata whose hash equals HashName of some
                            // quest in m_Quests; every quest is tried.
                            if (lua_type(L, -1) == LUA_TLIGHTUSERDATA)
                                for (const std::string& quest : m_Quests)
                                    known = known ||
                                            HashName(quest) ==
                                                static_cast<NameId>(reinterpret_cast<uintptr_t>(lua_touserdata(L, -1)));
                            lua_pop(L, 1);
                            if (!known)
                                Add(file.entry, reward + " condition " + std::to_string(g) + "." + std::to_string(c) +
                                                    " counts the clears of no known quest (write Script.hash of "
                                                    "the quest's table name)");
                        });
                    });
                lua_pop(L, 1);
            });
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

// enemy is true only for the stranger, which must carry an EnemyController; any other fighter
// needs an EnemyController or a PlayerController. A name that is no string is read as no name and
// is not checked here.
void Checker::CheckQuestFighter(const std::string& file, const std::string& what, bool enemy)
{
    lua_getfield(L, -1, "name");
    const std::string name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    // A name that is no prototype is the declared keys' to report.
    if (!IsPrototype(name))
        return;
    const ClassSet components = PrototypeComponents(name);
    const bool hasEnemy = Has(components, EnemyController::s_Class);
    if (enemy && !hasEnemy)
        Add(file, what + " \"" + name + "\" has no " + EnemyController::s_Class.Text + ": it is never made");
    else if (!hasEnemy && !Has(components, PlayerController::s_Class))
        Add(file, what + " \"" + name + "\" has no actor (an " + EnemyController::s_Class.Text + "): it is never made");
}

void Checker::CheckEnemyList(const std::string& file)
{
    lua_getfield(L, -1, "mobs");
    if (lua_istable(L, -1)) {
        bool anyRate = false, anyMob = false;
        ForEachItem(file, "mobs", [&](int i) {
            if (!lua_istable(L, -1))
                return;
            anyMob = true;
            CheckQuestFighter(file, "mob " + std::to_string(i), false);
            lua_getfield(L, -1, "rate");
            // Only a number of at least 1 counts: mobs with rates 0.5 and 0 alone are reported.
            anyRate = anyRate || (lua_isnumber(L, -1) && lua_tonumber(L, -1) >= 1);
            lua_pop(L, 1);
        });
        // A mobs list with no table entries is not reported.
        if (anyMob && !anyRate)
            Add(file, "no mob has a positive \"rate\": the director never picks one");
    }
    lua_pop(L, 1);
    lua_getfield(L, -1, "objectives");
    if (lua_istable(L, -1))
        ForEachItem(file, "objectives", [&](int i) {
            if (!lua_istable(L, -1))
                return;
            const std::string what = "objective " + std::to_string(i);
            CheckQuestFighter(file, what, false);
            lua_getfield(L, -1, "count");
            // For example, a count one past kSpawnPointCount is reported, while a count equal to
            // it is not.
            if (lua_isnumber(L, -1) && lua_tonumber(L, -1) > double(kSpawnPointCount))
                Add(file, what + " asks for " + lua_tostring(L, -1) + " at once; there are " +
                              std::to_string(kSpawnPointCount) +
                              " spawn points, so the rest never come "
                              "and the quest cannot be cleared");
            lua_pop(L, 1);
        });
    lua_pop(L, 1);
    lua_getfield(L, -1, "stranger");
    if (lua_istable(L, -1))
        CheckQuestFighter(file, "the stranger", true);
    lua_pop(L, 1);
    lua_getfield(L, -1, "boss");
    if (lua_istable(L, -1)) {
        CheckQuestFighter(file, "the boss", false);
        lua_getfield(L, -1, "follower");
        if (lua_istable(L, -1))
            ForEachItem(file, "follower", [&](int i) {
                if (lua_istable(L, -1))
                    CheckQuestFighter(file, "the boss's follower " + std::to_string(i), false);
            });
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

} // namespace datacheck
