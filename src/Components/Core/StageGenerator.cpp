// Lays a stage out as a row of areas 1024 units apart (StageGenerator).
#include "Components/Core/StageGenerator.h"

#include <algorithm>
#include <utility>

#include "Components/Core/CollisionWorld.h"
#include "System/Common/Log.h"
#include "System/Common/Random.h"
#include "System/Lua/LuaTableReader.h"
#include "World/GameObj.h"
#include "World/QuestTable.h"
#include "World/SceneManager.h"

const ClassKey StageGenerator::s_Class("StageGenerator");

// Fisher–Yates with RandomNext: from the last slot down, each slot swaps with a random slot at or
// before it. Fewer than two items stay as they are.
void ShuffleIndices(int32_t* begin, int32_t* end)
{
    const ptrdiff_t n = end - begin;
    if (n < 2)
        return;
    for (ptrdiff_t i = n - 1; i >= 1; --i) {
        const uint32_t j = RandomNext() % static_cast<uint32_t>(i + 1);
        std::swap(begin[i], begin[j]);
    }
}

StageGenerator::StageGenerator(GameObj* owner) : Component(owner, s_Class) {}

bool StageGenerator::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

// A rule of two items has type 0.
const LuaKeys StageGenerator::s_RuleKeys{
    "rule",
    {
        LuaKey::Integer<&StageRule::countA>("countA"),
        LuaKey::Integer<&StageRule::countB>("countB"),
        LuaKey::Integer<&StageRule::type>("type"),
    },
    LuaTuple{2},
};

// "rules" is a list of tables read through s_RuleKeys; "areas" are prototype names, at most
// kMaxAreaCount of them.
const LuaKeys StageGenerator::s_Keys{
    "StageGenerator",
    {
        LuaKey::ListOf<&StageGenerator::m_Rules>("rules", s_RuleKeys),
        // A fixed layout places every one; rules place at most as many.
        LuaKey::List<&StageGenerator::m_Areas>("areas", LuaKind::Name, LuaRef::Prototype).Items(0, kMaxAreaCount),
        LuaKey::Colour<&StageGenerator::m_blurColor>("blurColor"),
        // 0 draws the areas by the rules; any other value lays out every area in turn.
        LuaKey::Integer<&StageGenerator::m_nGenerateType>("generateType"),
    },
};

bool StageGenerator::Load(lua_State* L)
{
    const LuaKeyReader in = ReadKeys(L, s_Keys);
    return true;
}

// counted receives how many areas the stage is sized for; the returned list can be shorter when
// the draws stop early.
std::vector<int32_t> StageGenerator::ChooseAreas(int32_t& counted) const
{
    std::vector<int32_t> chosen;
    const int32_t n = static_cast<int32_t>(m_Areas.size());
    // Fixed layout: every area once, in list order, and counted is the list's size.
    if (m_nGenerateType != 0) {
        counted = n;
        for (int32_t k = 0; k < n; ++k)
            chosen.push_back(k);
        return chosen;
    }
    const QuestRecord* quest = g_pQuestTable ? g_pQuestTable->m_pCurrentQuest : nullptr;
    // Without a current quest no areas are wanted. A negative or too large count can only come
    // from a quest, so the messages below may read it.
    int32_t wanted = quest ? quest->m_nAreaCount : 0;
    const std::string& owner = GetOwner()->GetPrototypeName();
    if (wanted < 0) {
        LOG_ERROR << "StageGenerator of \"" << owner << "\": quest " << quest->m_nQuestId << " (\""
                  << quest->m_QuestName << "\") asks for " << wanted << " areas; none are placed.";
        counted = 0;
        return chosen;
    }
    if (wanted > kMaxAreaCount) {
        LOG_ERROR << "StageGenerator of \"" << owner << "\": quest " << quest->m_nQuestId << " (\""
                  << quest->m_QuestName << "\") asks for " << wanted << " areas, more than " << kMaxAreaCount << "; "
                  << kMaxAreaCount << " are placed.";
        wanted = kMaxAreaCount;
    }
    counted = wanted;
    if (wanted == 0)
        return chosen;
    if (m_Rules.empty() || m_Areas.empty()) {
        LOG_ERROR << "StageGenerator of \"" << owner << "\": " << wanted << " areas wanted, but it has "
                  << m_Rules.size() << " rules and " << m_Areas.size() << " areas; none are placed.";
        return chosen;
    }
    // Indices 0 to n-1, reshuffled by each Shuffle rule and kept between passes.
    std::vector<int32_t> indices(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        indices[static_cast<size_t>(i)] = i;
    const uint32_t un = static_cast<uint32_t>(n);
    int fruitless = 0;
    while (static_cast<int32_t>(chosen.size()) < wanted) {
        // Each pass draws one rule at random.
        const StageRule& rule = m_Rules[RandomNext() % static_cast<uint32_t>(m_Rules.size())];
        // c runs from the smaller count toward the larger by the scaled draw, then is cut to the
        // areas still wanted: with counts 1 and 3, 4 wanted and 3 chosen, c is at most 1.
        const int64_t lo = std::min(rule.countA, rule.countB);
        const int64_t span = static_cast<int64_t>(std::max(rule.countA, rule.countB)) - lo;
        const double u = static_cast<double>(RandomNext());
        int64_t c = lo + static_cast<int64_t>(static_cast<double>(span) * u * 2.3283064370807974e-10);
        const int64_t left = wanted - static_cast<int64_t>(chosen.size());
        if (c > left)
            c = left;
        const size_t before = chosen.size();
        switch (rule.type) {
        case eStageRule_Random:
            // Random: independent picks, repeats allowed.
            for (int64_t i = 0; i < c; ++i)
                chosen.push_back(static_cast<int32_t>(RandomNext() % un));
            break;
        case eStageRule_NoRepeat: {
            // NoRepeat: a pick equal to the one before it in this rule's run is drawn again. prev
            // restarts with each rule, so two runs can meet on the same area; with one area
            // repeats are accepted so the loop ends.
            int64_t prev = -1;
            for (int64_t filled = 0; filled < c;) {
                const int32_t v = static_cast<int32_t>(RandomNext() % un);
                if (v != prev || n <= 1) {
                    chosen.push_back(v);
                    ++filled;
                    prev = v;
                }
            }
            break;
        }
        case eStageRule_Shuffle:
            // Shuffle: takes the new order from the front; c above n wraps and repeats that same
            // order.
            ShuffleIndices(indices.data(), indices.data() + indices.size());
            for (int64_t i = 0; i < c; ++i)
                chosen.push_back(indices[static_cast<size_t>(i % n)]);
            break;
        default: break;
        }
        // A pass that adds nothing, from a c of 0 or an unknown type, is fruitless;
        // kMaxFruitlessDraws of them in a row end the loop with a short row.
        if (chosen.size() != before) {
            fruitless = 0;
        } else if (++fruitless >= kMaxFruitlessDraws) {
            LOG_ERROR << "StageGenerator of \"" << owner << "\": its rules placed nothing in " << kMaxFruitlessDraws
                      << " draws in a row; the row has " << chosen.size() << " of " << wanted << " areas.";
            break;
        }
    }
    return chosen;
}

void StageGenerator::Start()
{
    // An area that lays out a row of its own would lay out another inside that, without end.
    for (GameObj* p = GetOwner()->GetParent(); p; p = p->GetParent())
        if (p->GetComponent(s_Class.Key)) {
            LOG_ERROR << "StageGenerator of \"" << GetOwner()->GetPrototypeName() << "\" lies inside the row of \""
                      << p->GetPrototypeName() << "\"; it places nothing.";
            return;
        }
    // counted is set by every path of ChooseAreas.
    int32_t counted = 0;
    const std::vector<int32_t> chosen = ChooseAreas(counted);
    if (g_pSceneManager) {
        // Area k goes to Spawn with the owner at x 512 + 1024k, y 256: the third area, k 2, at x
        // 2560. Without a scene manager nothing spawns, but the bounds below are still set.
        for (size_t k = 0; k < chosen.size(); ++k)
            g_pSceneManager->Spawn(m_Areas[static_cast<size_t>(chosen[k])], GetOwner(),
                                   512.0f + 1024.0f * static_cast<float>(k), 256.0f);
    }
    // The width follows counted, not the number spawned: 3 counted gives 3072.
    const float w = static_cast<float>(counted) * 1024.0f;
    if (g_pCollisionWorld) {
        // The tree spans w in both directions; the stage bounds are w wide and 2000 high.
        g_pCollisionWorld->SetupTree(6, 0.0f, 0.0f, w, w);
        g_pCollisionWorld->SetStageBounds({0.0f, 0.0f, w, 2000.0f});
    }
}
