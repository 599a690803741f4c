// Scatters decorative objects over an area as it starts (LandscapeFactory).
#include "Components/Core/LandscapeFactory.h"

#include <algorithm>
#include <cmath>

#include "System/Common/FrameCounter.h"
#include "System/Common/Log.h"
#include "System/Common/Random.h"
#include "System/Lua/LuaTableReader.h"
#include "World/GameObj.h"
#include "World/SceneManager.h"
#include "World/Transform.h"

const ClassKey LandscapeFactory::s_Class("LandscapeFactory");

namespace {

// Placements made in one frame under one stage root (by its id: ids are never reused).
int32_t g_nBudgetRootId = -1;
uint32_t g_nBudgetFrame = 0;
int64_t g_nStagePlacements = 0;

} // namespace

LandscapeFactory::LandscapeFactory(GameObj* owner) : Component(owner, s_Class) {}

bool LandscapeFactory::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

const LuaKeys LandscapeFactory::s_EntryKeys(
    "entry", {
                 // Left out, the entry places nothing.
                 LuaKey::Name("name", LuaRef::Prototype).Required(),
                 LuaKey::Point("position"),
                 // The chance in percent: 0 never, 100 always. Left out, the entry is never placed.
                 LuaKey::Integer("rate").Required(),
             });

// A branch of a conditional entry: either may place nothing.
const LuaKeys LandscapeFactory::s_BranchKeys("branch", {
                                                           LuaKey::Name("name", LuaRef::Prototype),
                                                           LuaKey::Point("position"),
                                                           LuaKey::Integer("rate"),
                                                       });

const LuaKeys LandscapeFactory::s_SpreadKeys("spread", {
                                                           LuaKey::Name("name", LuaRef::Prototype).Required(),
                                                           LuaKey::Table("position", s_SpreadPositionKeys),
                                                           LuaKey::Table("count", s_CountKeys),
                                                       });

const LuaKeys LandscapeFactory::s_SpreadPositionKeys("position", {
                                                                     LuaKey::Table("x", s_SpanKeys),
                                                                     LuaKey::Number("y"),
                                                                 });

const LuaKeys LandscapeFactory::s_SpanKeys("x", {LuaKey::Number("min"), LuaKey::Number("max")});

// Copies of one prototype, drawn between the two either way round; past the cap only the cap's
// number is placed.
const LuaKeys LandscapeFactory::s_CountKeys("count", {
                                                         LuaKey::Integer("min").Range(0, kMaxSpreadCount).KeepWritten(),
                                                         LuaKey::Integer("max").Range(0, kMaxSpreadCount).KeepWritten(),
                                                     });

const LuaKeys LandscapeFactory::s_ConditionalKeys("conditional", {
                                                                     LuaKey::Table("condition", ConditionSet::s_Keys),
                                                                     LuaKey::Table("consequent", s_BranchKeys),
                                                                     LuaKey::Table("alternative", s_BranchKeys),
                                                                 });

const LuaKeys LandscapeFactory::s_Keys("LandscapeFactory", {
                                                               LuaKey::ListOf("manual", s_EntryKeys),
                                                               LuaKey::ListOf("procedural", s_SpreadKeys),
                                                               LuaKey::ListOf("conditional", s_ConditionalKeys),
                                                           });

void LandscapeFactory::ReadEntry(const LuaKeyReader& in, LandscapeEntry& entry)
{
    entry = LandscapeEntry();
    entry.name = in.String("name");
    float x = 0.0f, y = 0.0f;
    if (in.Point("position", x, y, &entry.z)) {
        entry.offsetX = x - kBaseX;
        entry.offsetY = kBaseY - y;
    }
    entry.rate = in.Integer("rate");
}

void LandscapeFactory::ReadSpreadEntry(const LuaKeyReader& in, LandscapeSpreadEntry& entry)
{
    entry = LandscapeSpreadEntry();
    entry.name = in.String("name");
    in.Table("position", [&](const LuaKeyReader& position) {
        position.Table("x", [&](const LuaKeyReader& x) {
            entry.xMin = x.Number("min");
            entry.xMax = x.Number("max");
        });
        entry.xMin -= kBaseX;
        entry.xMax -= kBaseX;
        entry.y = kBaseY - position.Number("y");
    });
    in.Table("count", [&](const LuaKeyReader& count) {
        entry.countMin = count.Integer("min");
        entry.countMax = count.Integer("max");
    });
}

bool LandscapeFactory::Load(lua_State* L)
{
    const LuaKeyReader in = ReadKeys(L, s_Keys);
    in.ForEach("manual", [&](const LuaKeyReader& item, size_t) {
        m_Manual.emplace_back();
        ReadEntry(item, m_Manual.back());
    });
    in.ForEach("procedural", [&](const LuaKeyReader& item, size_t) {
        m_Procedural.emplace_back();
        ReadSpreadEntry(item, m_Procedural.back());
    });
    in.ForEach("conditional", [&](const LuaKeyReader& item, size_t) {
        m_Conditional.emplace_back();
        LandscapeConditionalEntry& entry = m_Conditional.back();
        const bool given = item.Table("condition", [&](const LuaKeyReader& condition) {
            ConditionSet::Load(condition.State(), entry.condition);
        });
        if (!given) {
            // No condition: one group of one condition that always holds.
            Condition always;
            always.m_nCompare = eCompare_Always;
            entry.condition.m_Groups.assign(1, ConditionGroup(1, always));
        }
        item.Table("consequent", [&](const LuaKeyReader& branch) { ReadEntry(branch, entry.consequent); });
        item.Table("alternative", [&](const LuaKeyReader& branch) { ReadEntry(branch, entry.alternative); });
    });
    return true;
}

void LandscapeFactory::Origin(float& x, float& y) const
{
    const Transform* t = GetOwner()->GetTransform();
    x = t ? t->WorldPosition().x : 0.0f;
    y = t ? t->WorldPosition().y : 0.0f;
}

void LandscapeFactory::Start()
{
    float x, y;
    Origin(x, y);
    for (const LandscapeEntry& entry : m_Manual)
        PlaceManual(entry, GetOwner(), x, y);
    PlaceProcedural();
    PlaceConditional();
}

GameObj* LandscapeFactory::Make(const std::string& name, GameObj* parent)
{
    const std::string& area = GetOwner()->GetPrototypeName();
    for (const GameObj* o = GetOwner(); o; o = o->GetParent())
        if (o->GetPrototypeName() == name) {
            LOG_ERROR << "LandscapeFactory of \"" << area << "\": \"" << name
                      << "\" holds this factory and would place itself without end; it is left out.";
            return nullptr;
        }
    const GameObj* root = GetOwner();
    while (root->GetParent())
        root = root->GetParent();
    if (root->GetId() != g_nBudgetRootId || GetAppFrameCount() != g_nBudgetFrame) {
        g_nBudgetRootId = root->GetId();
        g_nBudgetFrame = GetAppFrameCount();
        g_nStagePlacements = 0;
    }
    if (g_nStagePlacements >= kMaxStagePlacements) {
        if (g_nStagePlacements++ == kMaxStagePlacements)
            LOG_ERROR << "LandscapeFactory of \"" << area << "\": the stage already has " << kMaxStagePlacements
                      << " landscape objects placed in this frame; \"" << name
                      << "\" and every later one are left out.";
        return nullptr;
    }
    GameObj* object = g_pSceneManager ? g_pSceneManager->Instantiate(name, parent, nullptr) : nullptr;
    if (!object)
        LOG_ERROR << "LandscapeFactory of \"" << area << "\": no prototype \"" << name
                  << "\" to place; it is left out.";
    else
        ++g_nStagePlacements;
    return object;
}

GameObj* LandscapeFactory::PlaceManual(const LandscapeEntry& entry, GameObj* parent, float originX, float originY)
{
    const uint32_t r = RandomNext();
    if (static_cast<int64_t>(r % 100u) >= entry.rate || entry.name.empty())
        return nullptr;
    GameObj* object = Make(entry.name, parent);
    Transform* t = object ? object->GetTransform() : nullptr;
    if (!t)
        return object;
    const float z = entry.z != 0.0f ? entry.z : t->LocalMatrix().m[3][2];
    t->SetWorldPosition(originX + entry.offsetX, originY + entry.offsetY, z);
    return object;
}

void LandscapeFactory::PlaceProcedural()
{
    float ownerX, ownerY;
    Origin(ownerX, ownerY);
    for (const LandscapeSpreadEntry& entry : m_Procedural) {
        const int64_t lo = std::min(entry.countMin, entry.countMax);
        const int64_t hi = std::max(entry.countMin, entry.countMax);
        const double u = static_cast<double>(RandomNext());
        int64_t count = lo + static_cast<int64_t>(static_cast<double>(hi - lo) * u * 2.3283064370807974e-10);
        if (count > kMaxSpreadCount) {
            LOG_ERROR << "LandscapeFactory of \"" << GetOwner()->GetPrototypeName() << "\": " << count << " of \""
                      << entry.name << "\" drawn; only " << kMaxSpreadCount << " are placed.";
            count = kMaxSpreadCount;
        }
        const float left = std::min(entry.xMin, entry.xMax);
        const float span = std::fabs(entry.xMax - entry.xMin);
        bool failed = false;
        for (int64_t i = 0; i < count; ++i) {
            // After one failure every copy would fail alike: no more errors, but the draws go on
            // so that the later entries keep their places.
            GameObj* object = failed ? nullptr : Make(entry.name, GetOwner());
            failed = !object;
            const float drawn = static_cast<float>(RandomNext());
            if (!object)
                continue;
            Transform* t = object->GetTransform();
            if (!t)
                continue;
            const float x = std::trunc(left + span * drawn / 4294967295.0f + 0.5f);
            const float z = t->LocalMatrix().m[3][2] + static_cast<float>(i) * 0.0001f;
            t->SetWorldPosition(ownerX + x, ownerY + entry.y, z);
        }
    }
}

void LandscapeFactory::PlaceConditional()
{
    if (m_Conditional.empty())
        return;
    ConditionContext context;
    context.m_pObject = nullptr;
    context.m_pQuest = FindStageQuest();
    float x, y;
    Origin(x, y);
    for (const LandscapeConditionalEntry& entry : m_Conditional)
        PlaceManual(entry.condition.Evaluate(context) ? entry.consequent : entry.alternative, GetOwner(), x, y);
}
