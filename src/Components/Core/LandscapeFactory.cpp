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
                 LuaKey::Name<&LandscapeFactory::m_sReadName>("name", LuaRef::Prototype).Required(),
                 LuaKey::Table<&LandscapeFactory::ReadPosition>("position", s_PositionKeys),
                 // The chance in percent: 0 or below never, 100 or above always. Left out, the
                 // entry is never placed.
                 LuaKey::Integer<&LandscapeFactory::m_nReadRate>("rate").Required(),
             });

// A branch of a conditional entry: either may place nothing.
const LuaKeys
    LandscapeFactory::s_BranchKeys("branch",
                                   {
                                       LuaKey::Name<&LandscapeFactory::m_sReadName>("name", LuaRef::Prototype),
                                       LuaKey::Table<&LandscapeFactory::ReadPosition>("position", s_PositionKeys),
                                       LuaKey::Integer<&LandscapeFactory::m_nReadRate>("rate"),
                                   });

// y-down from the area's top-left; z 0 keeps the prototype's depth.
const LuaKeys LandscapeFactory::s_PositionKeys("position", {
                                                               LuaKey::Number<&LandscapeFactory::m_fReadX>("x"),
                                                               LuaKey::Number<&LandscapeFactory::m_fReadY>("y"),
                                                               LuaKey::Number<&LandscapeFactory::m_fReadZ>("z"),
                                                           });

const LuaKeys LandscapeFactory::s_SpreadKeys(
    "spread", {
                  LuaKey::Name<&LandscapeFactory::m_sReadName>("name", LuaRef::Prototype).Required(),
                  LuaKey::Table<&LandscapeFactory::ReadPosition>("position", s_SpreadPositionKeys),
                  LuaKey::Table("count", s_CountKeys),
              });

const LuaKeys LandscapeFactory::s_SpreadPositionKeys("position", {
                                                                     LuaKey::Table("x", s_SpanKeys),
                                                                     LuaKey::Number<&LandscapeFactory::m_fReadY>("y"),
                                                                 });

const LuaKeys LandscapeFactory::s_SpanKeys("x", {
                                                    LuaKey::Number<&LandscapeFactory::m_fReadMin>("min"),
                                                    LuaKey::Number<&LandscapeFactory::m_fReadMax>("max"),
                                                });

// Copies of one prototype, drawn between the two either way round: each is an object, so past
// the cap only the cap's number is placed.
const LuaKeys LandscapeFactory::s_CountKeys(
    "count", {
                 LuaKey::Integer<&LandscapeFactory::m_nReadCountMin>("min").Range(0, kMaxSpreadCount).KeepWritten(),
                 LuaKey::Integer<&LandscapeFactory::m_nReadCountMax>("max").Range(0, kMaxSpreadCount).KeepWritten(),
             });

const LuaKeys LandscapeFactory::s_ConditionalKeys(
    "conditional", {
                       LuaKey::Table<&LandscapeFactory::ReadCondition>("condition", ConditionSet::s_Keys),
                       LuaKey::Table<&LandscapeFactory::ReadConsequent>("consequent", s_BranchKeys),
                       LuaKey::Table<&LandscapeFactory::ReadAlternative>("alternative", s_BranchKeys),
                   });

const LuaKeys
    LandscapeFactory::s_Keys("LandscapeFactory",
                             {
                                 LuaKey::ListOf<&LandscapeFactory::ReadManual>("manual", s_EntryKeys),
                                 LuaKey::ListOf<&LandscapeFactory::ReadSpread>("procedural", s_SpreadKeys),
                                 LuaKey::ListOf<&LandscapeFactory::ReadConditional>("conditional", s_ConditionalKeys),
                             });

void LandscapeFactory::ClearRead()
{
    m_sReadName.clear();
    m_fReadX = m_fReadY = m_fReadZ = 0.0f;
    m_fReadMin = m_fReadMax = 0.0f;
    m_nReadRate = 0;
    m_nReadCountMin = m_nReadCountMax = 0;
    m_bReadPosition = false;
}

void LandscapeFactory::ReadPosition(const LuaKeyReader& position)
{
    position.ReadBound();
    m_bReadPosition = true;
}

LandscapeEntry LandscapeFactory::ReadEntry(const LuaKeyReader& in)
{
    ClearRead();
    in.ReadBound();
    LandscapeEntry entry;
    entry.name = m_sReadName;
    if (m_bReadPosition) {
        entry.offsetX = m_fReadX - kBaseX;
        entry.offsetY = kBaseY - m_fReadY;
        entry.z = m_fReadZ;
    }
    entry.rate = m_nReadRate;
    return entry;
}

void LandscapeFactory::ReadManual(const LuaKeyReader& item, size_t) { m_Manual.push_back(ReadEntry(item)); }

void LandscapeFactory::ReadSpread(const LuaKeyReader& item, size_t)
{
    ClearRead();
    item.ReadBound();
    LandscapeSpreadEntry entry;
    entry.name = m_sReadName;
    if (m_bReadPosition) {
        entry.xMin = m_fReadMin - kBaseX;
        entry.xMax = m_fReadMax - kBaseX;
        entry.y = kBaseY - m_fReadY;
    }
    entry.countMin = m_nReadCountMin;
    entry.countMax = m_nReadCountMax;
    m_Procedural.push_back(entry);
}

void LandscapeFactory::ReadCondition(const LuaKeyReader& condition)
{
    ConditionSet::Load(condition.State(), m_ReadConditional.condition);
    m_bReadCondition = true;
}

void LandscapeFactory::ReadConsequent(const LuaKeyReader& branch) { m_ReadConditional.consequent = ReadEntry(branch); }

void LandscapeFactory::ReadAlternative(const LuaKeyReader& branch)
{
    m_ReadConditional.alternative = ReadEntry(branch);
}

void LandscapeFactory::ReadConditional(const LuaKeyReader& item, size_t)
{
    m_ReadConditional = LandscapeConditionalEntry();
    m_bReadCondition = false;
    item.ReadBound();
    if (!m_bReadCondition) {
        // No condition: one group of one condition that always holds.
        Condition always;
        always.m_nCompare = eCompare_Always;
        m_ReadConditional.condition.m_Groups.assign(1, ConditionGroup(1, always));
    }
    m_Conditional.push_back(std::move(m_ReadConditional));
    m_ReadConditional = LandscapeConditionalEntry();
}

bool LandscapeFactory::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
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
