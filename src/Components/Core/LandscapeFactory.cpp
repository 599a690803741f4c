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

// Places objects made from named prototypes under the factory's object when it starts. A manual
// list is placed entry by entry, each by a percent chance. A procedural list places several copies
// spread along a horizontal span. In a conditional list, a condition set evaluated against the
// stage quest picks one of two branches. Every placement goes through Make, which refuses a
// prototype that the factory's object or an ancestor was made from, and counts placements per
// stage root and frame against kMaxStagePlacements. Table positions are measured from (kBaseX,
// kBaseY) with y down and are turned into offsets from the factory's world position with y up.
const ClassKey LandscapeFactory::s_Class("LandscapeFactory");

namespace {

// Placements made in one frame under one stage root (by its id: ids are never reused).
int32_t g_nBudgetRootId = -1;
// The budget is shared by every factory. Make resets it when either the root id or the frame count
// differs from the stored ones.
uint32_t g_nBudgetFrame = 0;
int64_t g_nStagePlacements = 0;

} // namespace

LandscapeFactory::LandscapeFactory(GameObj* owner) : Component(owner, s_Class) {}

bool LandscapeFactory::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

const LuaKeys LandscapeFactory::s_EntryKeys{
    "entry",
    {
        // Left out, the entry places nothing.
        LuaKey::Name<&LandscapeEntry::name>("name", LuaRef::Prototype).Required(),
        LuaKey::Table<&LandscapeEntry::position>("position", s_PositionKeys),
        // The chance in percent: 0 or below never, 100 or above always. Left out, the
        // entry is never placed.
        LuaKey::Integer<&LandscapeEntry::rate>("rate").Required(),
    },
};

// A branch of a conditional entry: either may place nothing.
const LuaKeys LandscapeFactory::s_BranchKeys{
    "branch",
    {
        LuaKey::Name<&LandscapeEntry::name>("name", LuaRef::Prototype),
        LuaKey::Table<&LandscapeEntry::position>("position", s_PositionKeys),
        LuaKey::Integer<&LandscapeEntry::rate>("rate"),
    },
};

// y-down from the area's top-left; z 0 keeps the prototype's depth.
const LuaKeys LandscapeFactory::s_PositionKeys{
    "position",
    {
        LuaKey::Number<&LandscapePoint::x>("x"),
        LuaKey::Number<&LandscapePoint::y>("y"),
        LuaKey::Number<&LandscapePoint::z>("z"),
    },
};

const LuaKeys LandscapeFactory::s_SpreadKeys{
    "spread",
    {
        LuaKey::Name<&LandscapeSpreadEntry::name>("name", LuaRef::Prototype).Required(),
        LuaKey::Table<&LandscapeSpreadEntry::position>("position", s_SpreadPositionKeys),
        LuaKey::Table<&LandscapeSpreadEntry::count>("count", s_CountKeys),
    },
};

const LuaKeys LandscapeFactory::s_SpreadPositionKeys{
    "position",
    {
        LuaKey::Table<&LandscapeSpreadPosition::x>("x", s_SpanKeys),
        LuaKey::Number<&LandscapeSpreadPosition::y>("y"),
    },
};

const LuaKeys LandscapeFactory::s_SpanKeys{
    "x",
    {
        LuaKey::Number<&LandscapeSpan::min>("min"),
        LuaKey::Number<&LandscapeSpan::max>("max"),
    },
};

// Copies of one prototype, drawn between the two either way round: each is an object, so past
// the cap only the cap's number is placed.
const LuaKeys LandscapeFactory::s_CountKeys{
    "count",
    {
        LuaKey::Integer<&LandscapeCount::min>("min").Range(0, kMaxSpreadCount).KeepWritten(),
        LuaKey::Integer<&LandscapeCount::max>("max").Range(0, kMaxSpreadCount).KeepWritten(),
    },
};

namespace {

// Left out, or no table, the consequent is always placed.
void ReadPlacementCondition(const LuaKeyReader& in, const LuaKey& row)
{
    // The target may be null; the condition is then read into a scratch set and discarded.
    LandscapeConditionalEntry* entry = in.Target<LandscapeConditionalEntry>();
    ConditionSet scratch;
    ConditionSet& set = entry ? entry->condition : scratch;
    // The default is a single group holding one always-true condition. It is cleared only when a
    // condition table is actually present to load.
    set.m_Groups.assign(1, ConditionGroup(1, Condition{eCompare_Always, 0, 0, 0.0f, 0}));
    in.ReadNested(row, [&](const LuaKeyReader& condition) {
        set.m_Groups.clear();
        ConditionSet::Load(condition, set);
    });
}

} // namespace

const LuaKeys LandscapeFactory::s_ConditionalKeys{
    "conditional",
    {
        LuaKey::Table("condition", ConditionSet::s_Keys).ReadWith(&ReadPlacementCondition),
        LuaKey::Table<&LandscapeConditionalEntry::consequent>("consequent", s_BranchKeys),
        LuaKey::Table<&LandscapeConditionalEntry::alternative>("alternative", s_BranchKeys),
    },
};

const LuaKeys LandscapeFactory::s_Keys{
    "LandscapeFactory",
    {
        LuaKey::ListOf<&LandscapeFactory::m_Manual>("manual", s_EntryKeys),
        LuaKey::ListOf<&LandscapeFactory::m_Procedural>("procedural", s_SpreadKeys),
        LuaKey::ListOf<&LandscapeFactory::m_Conditional>("conditional", s_ConditionalKeys),
    },
};

bool LandscapeFactory::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

// The factory's world position, or (0, 0) without a Transform.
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
    // The lists run in a fixed order: manual, then procedural, then conditional, each drawing from
    // the same random sequence.
    PlaceProcedural();
    PlaceConditional();
}

GameObj* LandscapeFactory::Make(const std::string& name, GameObj* parent)
{
    const std::string& area = GetOwner()->GetPrototypeName();
    // The walk starts at the factory's own object, so the factory cannot place its own prototype
    // or any ancestor's.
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
        // The first refused placement finds the count equal to the cap, logs, and raises it past
        // the cap, so later refusals in the same frame stay silent.
        if (g_nStagePlacements++ == kMaxStagePlacements)
            LOG_ERROR << "LandscapeFactory of \"" << area << "\": the stage already has " << kMaxStagePlacements
                      << " landscape objects placed in this frame; \"" << name
                      << "\" and every later one are left out.";
        return nullptr;
    }
    // Without a scene manager the result is null and is logged as a missing prototype.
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
    // The draw happens before the name check, so an empty branch still uses one draw. r % 100 runs
    // from 0 to 99: a rate of 30 places on 30 of the 100 values, 0 places never, and 100 places
    // always.
    const uint32_t r = RandomNext();
    if (static_cast<int64_t>(r % 100u) >= entry.rate || entry.name.empty())
        return nullptr;
    GameObj* object = Make(entry.name, parent);
    // An object without a Transform is returned where instantiation left it.
    Transform* t = object ? object->GetTransform() : nullptr;
    if (!t)
        return object;
    // Offsets from the factory's object, y up; without a position it is placed there.
    const LandscapePoint at = entry.position.value_or(LandscapePoint{kBaseX, kBaseY, 0.0f});
    // With z 0, the object keeps the z from its local matrix.
    const float z = at.z != 0.0f ? at.z : t->LocalMatrix().m[3][2];
    // For example, a position of (kBaseX + 50, kBaseY + 20) lands 50 right of and 20 below the
    // factory's object.
    t->SetWorldPosition(originX + (at.x - kBaseX), originY + (kBaseY - at.y), z);
    return object;
}

void LandscapeFactory::PlaceProcedural()
{
    float ownerX, ownerY;
    Origin(ownerX, ownerY);
    for (const LandscapeSpreadEntry& entry : m_Procedural) {
        const int64_t lo = std::min(entry.count.min, entry.count.max);
        const int64_t hi = std::max(entry.count.min, entry.count.max);
        const double u = static_cast<double>(RandomNext());
        // 2.3283064370807974e-10 is 2^-32, which maps the 32-bit draw into [0, 1) of the distance
        // from lo to hi.
        int64_t count = lo + static_cast<int64_t>(static_cast<double>(hi - lo) * u * 2.3283064370807974e-10);
        if (count > kMaxSpreadCount) {
            LOG_ERROR << "LandscapeFactory of \"" << GetOwner()->GetPrototypeName() << "\": " << count << " of \""
                      << entry.name << "\" drawn; only " << kMaxSpreadCount << " are placed.";
            count = kMaxSpreadCount;
        }
        // From the factory's object, y up; without a position along its own line.
        const LandscapeSpreadPosition at = entry.position.value_or(LandscapeSpreadPosition{{kBaseX, kBaseX}, kBaseY});
        const float xMin = at.x.min - kBaseX;
        const float xMax = at.x.max - kBaseX;
        const float y = kBaseY - at.y;
        const float left = std::min(xMin, xMax);
        // left and span allow min to be greater than max.
        const float span = std::fabs(xMax - xMin);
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
            // The draw is divided by 2^32 - 1 to give a fraction of the span, and adding 0.5
            // before truncating rounds to a whole x. For example, with left -100, span 200 and a
            // draw at half the range, x = 0.
            const float x = std::trunc(left + span * drawn / 4294967295.0f + 0.5f);
            // Each later copy sits 0.0001 deeper than the one before, so copies never share a
            // depth.
            const float z = t->LocalMatrix().m[3][2] + static_cast<float>(i) * 0.0001f;
            t->SetWorldPosition(ownerX + x, ownerY + y, z);
        }
    }
}

void LandscapeFactory::PlaceConditional()
{
    if (m_Conditional.empty())
        return;
    ConditionContext context;
    // There is no object to test against; conditions are evaluated only against the stage quest.
    context.m_pObject = nullptr;
    context.m_pQuest = FindStageQuest();
    float x, y;
    Origin(x, y);
    for (const LandscapeConditionalEntry& entry : m_Conditional)
        PlaceManual(entry.condition.Evaluate(context) ? entry.consequent : entry.alternative, GetOwner(), x, y);
}
