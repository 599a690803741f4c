// The enemies' fighter (EnemyController, EnemyStateMachineCache).
#include "Components/Game/EnemyController.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include <lua.hpp>

#include "Components/Core/Collider.h"
#include "Components/Core/CollisionWorld.h"
#include "Components/Core/Kinematics.h"
#include "Components/Core/Renderer.h"
#include "Components/Core/SpriteRenderer.h"
#include "Components/Core/SteeringBehavior.h"
#include "Components/Game/AttemptDamageController.h"
#include "Components/Game/BulletHellController.h"
#include "Components/Game/HealthController.h"
#include "Components/Game/ItemController.h"
#include "Components/Game/KnockbackController.h"
#include "Components/Game/MeleeHitController.h"
#include "Components/Game/StageViews.h"
#include "Components/Game/StatusParameter.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Log.h"
#include "System/Common/NameHash.h"
#include "System/Common/Random.h"
#include "System/Lua/LuaTableReader.h"
#include "World/DataTableLoader.h"
#include "World/GameObj.h"
#include "World/PlayerSaveData.h"
#include "World/SceneManager.h"

const ClassKey EnemyController::s_Class("EnemyController");
// Filled once per prototype by LoadEnemyStateMachine and read by EnterState through the owner's
// prototype name id; GameSceneTeardown clears it, so every state pointer taken from it lasts only
// until then.
EnemyStateMachineCache g_EnemyStateMachineCache;

namespace {

// OnCollisionEnter routes a contact by comparing the other object's tag with these two hashes; any
// other tag is ignored.
const NameId kTerrainTag = HashName("Terrain");
const NameId kEnemyTag = HashName("Enemy");

// The velocity of an equal-mass elastic exchange along the line between the contact points;
// 0 when the points (nearly) coincide.
Vec2 ElasticExchange(const CollisionInfo& info)
{
    // e points from this contact point to the other's. With points (0,0) and (2,0), n is (1,0);
    // with own vector (3,1) and other (-1,0), dot is 4, giving (-1,1): the along-line parts swap,
    // the sideways part stays.
    const float ex = info.otherPointX - info.pointX;
    const float ey = info.otherPointY - info.pointY;
    const float d2 = ex * ex + ey * ey;
    const float len = std::sqrt(d2);
    // Below this length the normal would divide by almost nothing, so no exchange is returned.
    if (d2 < 1e-6f || len < 1e-6f)
        return {0.0f, 0.0f};
    const float nx = ex / len;
    const float ny = ey / len;
    const float dot = (info.vectorX - info.otherVectorX) * nx + (info.vectorY - info.otherVectorY) * ny;
    return {info.vectorX - dot * nx, info.vectorY - dot * ny};
}

} // namespace

float HealthShare(int32_t health, int32_t maxHealth)
{
    // For example, 30 of 120 gives 0.25.
    return maxHealth != 0 ? static_cast<float>(health) / static_cast<float>(maxHealth) : 0.0f;
}

const EnemyStateMachine* EnemyStateMachineCache::Find(NameId prototype) const
{
    auto it = m_Machines.find(prototype);
    // The pointer refers into the cache's own storage, so it holds only while that prototype's
    // entry is neither replaced by Insert nor cleared by Destroy.
    return it == m_Machines.end() ? nullptr : &it->second;
}

void EnemyStateMachineCache::Insert(NameId prototype, EnemyStateMachine&& machine)
{
    // A second insert for the same prototype replaces the whole machine, not single states.
    m_Machines[prototype] = std::move(machine);
}

// The transition's condition set, read by the set's own reader.
static void ReadTransitionCondition(const LuaKeyReader& in, const LuaKey& row)
{
    // Without a target transition the conditions are read into a scratch set and dropped, so the
    // nested table is still consumed.
    EnemyTransition* transition = in.Target<EnemyTransition>();
    ConditionSet scratch;
    ConditionSet& set = transition ? transition->condition : scratch;
    in.ReadNested(row, [&set](const LuaKeyReader& condition) { ConditionSet::Load(condition, set); });
}

// The nested tables of a state fill the state itself.
static const LuaKeys kAttendantKeys{
    "attendantObject",
    {
        // 0 or below: at once.
        LuaKey::Number<&EnemyStateDef::attendantDelay>("delay"),
        LuaKey::String<&EnemyStateDef::attendantName>("name").Refers(LuaRef::Prototype),
    },
};
static const LuaKeys kEnterStateKeys{
    "enterState",
    {
        // One of the names the object's own animation component gives its clips.
        LuaKey::Name<&EnemyStateDef::clip>("animationName"),
        // Squared when the state is entered.
        LuaKey::Number<&EnemyStateDef::threatRange>("threatRange"),
        LuaKey::Table("attendantObject", kAttendantKeys),
    },
};
static const LuaKeys kSteeringKeys{
    "steeringBehavior",
    {
        LuaKey::Integer<&SteeringEntry::behaviorType>("behaviorType"),
        LuaKey::Number<&SteeringEntry::weight>("weight"),
        LuaKey::Integer<&SteeringEntry::target>("target"),
        LuaKey::Point<&SteeringEntry::SetCrosshair>("crosshair"),
    },
};
// The target names a state of the same machine and is stored as its hash, the key EnterState looks
// up.
static const LuaKeys kTransitionKeys{
    "changeState",
    {
        LuaKey::Name<&EnemyTransition::target>("state", LuaRef::MachineState),
        // Groups of conditions, read by the condition set.
        LuaKey::Table("condition", ConditionSet::s_Keys).ReadWith(&ReadTransitionCondition),
    },
};
static const LuaKeys kEnemyStateKeys{
    "state",
    {
        LuaKey::Table("enterState", kEnterStateKeys),
        LuaKey::ListOf<&EnemyStateDef::steering>("steeringBehavior", kSteeringKeys),
        LuaKey::ListOf<&EnemyStateDef::transitions>("changeState", kTransitionKeys),
    },
};
// The states, by the names the data gives them.
static const LuaKeys kStateMachineKeys{
    "stateMachine",
    {
        LuaKey::AnyKey(LuaKey::Table("*", kEnemyStateKeys)),
    },
};
// Read for the prototype, once, by LoadEnemyStateMachine.
static const LuaKey kStateMachineRow = LuaKey::Table("stateMachine", kStateMachineKeys);

// Binds the state as the reader's target so the keys of kEnemyStateKeys write into its members.
void LoadEnemyState(const LuaKeyReader& in, EnemyStateDef& state) { in.Into(&state).ReadBound(); }

void LoadEnemyStateMachine(const std::string& prototype, EnemyStateMachineCache& cache, lua_State* L)
{
    // Without a thread nothing is read and nothing is cached.
    if (!L)
        return;
    EnemyStateMachine machine;
    bool found = false;
    std::string error;
    // Data can make a read raise a Lua error; it comes back here as a message, not a panic.
    const bool read = LuaReadProtected(
        L,
        [&](lua_State* R) {
            // The reader's thread starts empty: the prototype's table is found among its globals.
            lua_pushglobaltable(R);
            // A missing prototype global or component path ends the read with found still false:
            // no error is logged and nothing is cached.
            if (!LuaPushTableField(R, prototype.c_str()) || !LuaPushPath(R, "components.EnemyController"))
                return;
            const LuaKeyReader in(R, EnemyController::s_Keys, prototype);
            // The empty callback only tests whether the stateMachine table is present.
            found = in.Table(kStateMachineRow.name, [](const LuaKeyReader&) {});
            if (found)
                in.ForEachKey(kStateMachineRow.name, [&](const std::string& name, const LuaKeyReader& state) {
                    EnemyStateDef def;
                    LoadEnemyState(state, def);
                    // Each key becomes a state under the hash of its name; two names with the same
                    // hash leave the later one.
                    machine[HashName(name)] = std::move(def);
                });
        },
        error);
    // On a Lua error the partly filled machine is dropped, so the cache keeps no half-read states.
    if (!read) {
        LOG_ERROR << "Prototype " << prototype << ": its state machine cannot be read (" << error
                  << "); the enemy has none.";
        return;
    }
    // An empty stateMachine table still inserts an empty machine, so EnterState later reports a
    // missing state, not a missing machine.
    if (found)
        cache.Insert(HashName(prototype), std::move(machine));
}

EnemyController::EnemyController(GameObj* owner) : ActorController(owner, s_Class) {}

const LuaKeys EnemyController::s_Keys{
    "EnemyController",
    {
        LuaKey::Name<&EnemyController::m_nInitState>("initState", LuaRef::MachineState),
        LuaKey::Name<&EnemyController::m_nAttackMessage>("attackedMessage"),
        kStateMachineRow,
    },
    &ActorController::s_Keys,
};

bool EnemyController::Load(lua_State* L)
{
    // A failed base load stops before this class's keys are read.
    if (!ActorController::Load(L))
        return false;
    ReadKeys(L, s_Keys);
    return true;
}

bool EnemyController::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == ActorController::s_Class.Key; }

void EnemyController::Start()
{
    ActorController::Start();
    // Made here, not at attach: a stage's objects attach while the previous stage is the root.
    m_Context.m_pObject = GetOwner();
    m_Context.m_pQuest = m_pQuestView;
    // A renderer hidden at start counts as off screen, so the despawn timer runs from the first
    // frame until OnBecameVisible clears the flag.
    if (m_pRenderer && !m_pRenderer->HasFlags(eComponentFlag_Visible))
        m_nFlags |= eEnemyFlag_Offscreen;
    m_pHealthBar = GetOwner()->GetComponentInChildren<SlideBarRenderer>();
    // If the initial state is missing, m_pState stays null and Update never takes the state
    // branch.
    EnterState(m_nInitState);
}

void EnemyController::PhysicsUpdate()
{
    // Update sets the flag when a knockback ends; it is cleared here, so the velocity is zeroed
    // only once per set.
    if ((m_nFlags & eEnemyFlag_ResetVelocity) && m_pKinematics) {
        m_pKinematics->m_fVelX = 0.0f;
        m_pKinematics->m_fVelY = 0.0f;
        m_nFlags &= ~eEnemyFlag_ResetVelocity;
    }
}

bool EnemyController::EnterState(NameId id)
{
    const EnemyStateMachine* machine = g_EnemyStateMachineCache.Find(GetOwner()->GetPrototypeNameId());
    const EnemyStateDef* state = nullptr;
    if (machine) {
        auto it = machine->find(id);
        if (it != machine->end())
            state = &it->second;
    }
    if (!state) {
        // A transition that holds every frame would repeat this every frame: once is enough.
        static std::set<std::pair<NameId, NameId>> s_Reported;
        // emplace reports true only for a pair not seen before, so each prototype and state is
        // logged at most once per run; the state is printed as its hash number.
        if (s_Reported.emplace(GetOwner()->GetPrototypeNameId(), id).second)
            LOG_ERROR << "EnemyController of \"" << GetOwner()->GetPrototypeName() << "\": "
                      << (machine ? "its state machine has no state " + std::to_string(id)
                                  : std::string("it has no state machine"))
                      << "; it keeps its state.";
        return false;
    }
    // Re-entering the current state also replays its clip and restarts both timers.
    m_pState = state;
    m_nStateId = id;
    PlayAnimation(state->clip);
    SetUpSteering(*state);
    if (!state->attendantName.empty())
        m_nFlags |= eEnemyFlag_AttendantPending;
    else
        m_nFlags &= ~eEnemyFlag_AttendantPending;
    m_fAttendantTimer = 0.0f;
    m_fStateTime = 0.0f;
    return true;
}

void EnemyController::SetUpSteering(const EnemyStateDef& state)
{
    // Without kinematics or steering the state's steering is ignored, though clip and attendant
    // still apply.
    ZEV::SteeringBehavior* steering = m_pKinematics ? m_pKinematics->GetSteering() : nullptr;
    if (!steering)
        return;
    // Clearing the flags leaves only this state's behaviours active; weights of earlier ones stay
    // in the array but are unused.
    steering->m_nFlags = 0;
    // For example, a threatRange of 40 stores 1600.
    steering->m_fThreatRangeSq = state.threatRange * state.threatRange;
    QuestView* quest = m_pQuestView;
    for (const SteeringEntry& entry : state.steering) {
        GameObj* targetObject = nullptr;
        // The current target is the default, so an entry whose target gives no position keeps the
        // previous seek point.
        Vec2 point = {steering->m_fTargetX, steering->m_fTargetY};
        switch (entry.target) {
        case eSteerTarget_Self: targetObject = GetOwner(); break;
        case eSteerTarget_Player: targetObject = quest ? quest->m_pPlayerObj : nullptr; break;
        case eSteerTarget_Second: targetObject = quest ? quest->m_pSecondObj : nullptr; break;
        case eSteerTarget_Point: point = entry.crosshair; break;
        default: break;
        }
        const Kinematics* body = targetObject ? targetObject->GetKinematics() : nullptr;
        if (entry.target == eSteerTarget_Self || entry.target == eSteerTarget_Player ||
            entry.target == eSteerTarget_Second) {
            // The body's position is preferred over the world position; the crosshair acts as an
            // offset from it.
            if (body)
                point = {body->m_fPosX + entry.crosshair.x, body->m_fPosY + entry.crosshair.y};
            else if (targetObject)
                point = {WorldPosition(targetObject).x + entry.crosshair.x,
                         WorldPosition(targetObject).y + entry.crosshair.y};
        }
        // The point is worked out before this check, yet an out-of-range type is skipped with no
        // effect; Wander (3) is in range but sets only its flag and weight.
        if (entry.behaviorType < eSteerEntry_Seek || entry.behaviorType > eSteerEntry_Evade)
            continue;
        // For example, Arrive (2) sets bit 0x4.
        const uint32_t flag = 1u << entry.behaviorType;
        steering->m_nFlags |= flag;
        steering->m_afWeights[entry.behaviorType] = entry.weight;
        switch (entry.behaviorType) {
        case eSteerEntry_Seek:
        case eSteerEntry_Flee:
        case eSteerEntry_Arrive:
            // The three share one target, so a later Seek, Flee or Arrive entry overwrites an
            // earlier one's point.
            steering->m_fTargetX = point.x;
            steering->m_fTargetY = point.y;
            break;
        case eSteerEntry_Pursuit:
        case eSteerEntry_Evade:
            // -1 when the target has no body to pursue or evade.
            steering->m_nAgent1Id = targetObject && targetObject->GetKinematics() ? targetObject->GetId() : -1;
            break;
        default: break;
        }
    }
}

void EnemyController::SpawnAttendant()
{
    // The timer counts from entry into the state, since EnterState resets it; a delay of 0 or
    // below spawns on the first call.
    m_fAttendantTimer += GetAppDeltaTime();
    // m_pState is never null here, because only Update's state branch calls this.
    if (m_fAttendantTimer < m_pState->attendantDelay || m_pState->attendantName.empty() || !g_pSceneManager)
        return;
    GameObj* attendant = g_pSceneManager->Instantiate(m_pState->attendantName, g_pSceneManager->GetRoot(), nullptr);
    // On a failed instantiate the flag stays set, so the spawn is retried on the next frame.
    if (!attendant)
        return;
    SetPatternShooter(attendant, GetOwner());
    // Only attendants with a melee hit are bound to this enemy and held by it.
    if (auto* melee = attendant->GetComponent<MeleeHitController>()) {
        melee->BindOwner(GetOwner());
        HoldObject(attendant);
    }
    m_nFlags &= ~eEnemyFlag_AttendantPending;
}

void EnemyController::Update()
{
    const float dt = GetAppDeltaTime();
    // KeepOffscreen exempts an enemy; otherwise five seconds off screen in a row deactivate it.
    if ((m_nFlags & eEnemyFlag_Offscreen) && !(m_nFlags & eEnemyFlag_KeepOffscreen)) {
        m_fOffscreenTime += dt;
        if (m_fOffscreenTime >= kEnemyOffscreenLimit) {
            m_nFlags |= eEnemyFlag_Despawned;
            GetOwner()->Deactivate();
            // Returning here also skips the health-bar update for this frame.
            return;
        }
    }
    // One with no flight running (it only blinks, has nothing to fly with, or the hit that
    // emptied it knocked it nowhere) has no landing to die on: at 0 hit points it dies where it
    // is.
    const bool flies = m_pKnockback && m_nKnockbackType == 0 && m_pKnockback->IsEnabled();
    if (!flies && m_pHealth && m_pHealth->m_nHealth < 1)
        m_bDead = true;
    // Once dead, the owner is deactivated on every Update that runs.
    if (m_bDead) {
        GetOwner()->Deactivate();
    } else if (m_pKnockback && m_pKnockback->IsEnabled()) {
        // Death after the flight is only marked here; the deactivation comes on the next Update.
        if (m_pKnockback->IsFinished()) {
            OnKnockbackEnd();
            EnterState(m_nInitState);
            m_nFlags |= eEnemyFlag_ResetVelocity;
            m_bDead = m_pHealth && m_pHealth->m_nHealth < 1;
        }
    } else if (m_pState) {
        m_fStateTime += dt;
        // The first transition whose condition holds wins; a failed EnterState still ends the
        // loop, so the state is kept.
        for (const EnemyTransition& transition : m_pState->transitions) {
            if (transition.condition.Evaluate(m_Context)) {
                EnterState(transition.target);
                break;
            }
        }
        // After the transitions, so a newly entered state's attendant uses that state's delay from
        // a fresh timer.
        if (m_nFlags & eEnemyFlag_AttendantPending)
            SpawnAttendant();
        // Below a speed of 50 the facing is left alone, as it is when the horizontal velocity is
        // exactly 0.
        if (m_pKinematics && m_pKinematics->m_fSpeed >= 50.0f) {
            if (m_pKinematics->m_fVelX > 0.0f)
                SetFacing(true);
            else if (m_pKinematics->m_fVelX < 0.0f)
                SetFacing(false);
        }
    }
    if (m_pHealthBar)
        m_pHealthBar->SetFillRatio(m_pHealth ? HealthShare(m_pHealth->m_nHealth, m_pHealth->m_nMaxHealth) : 0.0f);
}

void EnemyController::OnCollisionEnter(const CollisionInfo& info)
{
    // Contacts are ignored while a knockback is running or when there is no other object.
    if ((m_pKnockback && m_pKnockback->IsEnabled()) || !info.other)
        return;
    if (info.other->GetTag() == kTerrainTag) {
        // Only segment colliders on terrain are handled; other shapes are ignored.
        if (Collider* c = info.other->GetCollider(); c && c->GetShape() == eColliderShape_Segment)
            OnTerrainContact(*static_cast<SegmentCollider*>(c), info);
    } else if (info.other->GetTag() == kEnemyTag) {
        OnEnemyContact(info);
    }
}

// A lasting contact is handled as a new one on every frame it continues.
void EnemyController::OnCollisionStay(const CollisionInfo& info) { OnCollisionEnter(info); }

void EnemyController::OnBecameVisible()
{
    // The timer is reset both ways, so five seconds are counted from each change.
    m_nFlags &= ~eEnemyFlag_Offscreen;
    m_fOffscreenTime = 0.0f;
}

void EnemyController::OnBecameInvisible()
{
    m_nFlags |= eEnemyFlag_Offscreen;
    m_fOffscreenTime = 0.0f;
}

void EnemyController::OnTerrainContact(const SegmentCollider& segment, const CollisionInfo& info)
{
    if (!m_pKinematics)
        return;
    Kinematics& k = *m_pKinematics;
    // A segment with almost no x direction acts as a wall and sets x; otherwise y is set only when
    // the contact's y exceeds the body's.
    if (std::fabs(segment.GetDirectionX()) < 1e-6f) {
        k.m_fVelX = info.vectorX;
        k.m_fPosX = info.pointX;
    } else if (info.pointY > k.m_fPosY) {
        k.m_fPosY = info.pointY;
        k.m_fVelY = info.vectorY;
    }
    m_bDead = HealthGone();
}

void EnemyController::OnEnemyContact(const CollisionInfo& info)
{
    const ActorController* other = info.other->GetActorController();
    const KnockbackController* knockback = other ? other->m_pKnockback : nullptr;
    // Only a fellow enemy in a running, blown knockback hurts this one, for 1 point with the
    // exchanged velocity.
    if (knockback && knockback->IsEnabled() && !knockback->IsFinished() && knockback->IsBlown())
        OnDamaged(ElasticExchange(info), knockback->GetSpin(), 1, false);
    m_bDead = m_pHealth && m_pHealth->m_nHealth < 1;
}

void EnemyController::GrantDefeatRewards()
{
    // Without a scene manager there is no drop, no experience and no effect.
    if (!g_pSceneManager)
        return;
    const Vec2 at = WorldPosition(GetOwner());
    const QuestView* quest = FindRootQuestView();
    const ActorController* player = quest && quest->m_pPlayerObj ? quest->m_pPlayerObj->GetActorController() : nullptr;
    if (auto* inventory = GetOwner()->GetComponent<Inventory>()) {
        // Without a registered player there is no hurt to weigh: no drop.
        if (player && player->m_pHealth) {
            const float share = HealthShare(player->m_pHealth->m_nHealth, player->m_pHealth->m_nMaxHealth);
            // For example, a share of 0.25 gives 75.5, truncated to 75: a chance of 75 in 100.
            // Full health gives 0, no drop; 0 health gives 100, always a drop.
            const float raw = std::trunc((1.0f - share) * 100.0f + 0.5f);
            const uint32_t chance = static_cast<uint32_t>(std::clamp(raw, 0.0f, 100.0f));
            if (RandomNext() % 100 < chance) {
                const std::string name = inventory->Pick();
                // An empty pick spawns nothing.
                if (!name.empty())
                    g_pSceneManager->Spawn(name, g_pSceneManager->GetRoot(), at.x, at.y);
            }
        }
    }
    float experience = m_pStatus ? static_cast<float>(m_pStatus->m_nExperience) : 0.0f;
    if (player && player->m_pStatus)
        experience = player->m_pStatus->ApplyAbility(16, experience);
    // Saturated to int32, then only a positive amount is added to the save data.
    const int32_t e = SaturateToInt32(std::trunc(experience));
    if (e > 0)
        g_PlayerSaveData.AddExperience(static_cast<uint32_t>(e));
    // The experience effect spawns even when no experience was granted.
    g_pSceneManager->Spawn("gameobj_effect_experience_emitter", g_pSceneManager->GetRoot(), at.x, at.y);
}
