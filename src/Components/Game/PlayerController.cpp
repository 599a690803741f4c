// The player character's actor (PlayerController).
#include "Components/Game/PlayerController.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include <lua.hpp>

#include "Components/Core/Camera2D.h"
#include "Components/Core/Collider.h"
#include "Components/Core/CollisionWorld.h"
#include "Components/Core/Kinematics.h"
#include "Components/Game/HealthController.h"
#include "Components/Game/InvincibleController.h"
#include "Components/Game/KnockbackController.h"
#include "Components/Game/MeleeHitController.h"
#include "Components/Game/PlayerPad.h"
#include "Components/Game/PlayerStates.h"
#include "Components/Game/PowerController.h"
#include "Components/Game/StageViews.h"
#include "Components/Game/StatusParameter.h"
#include "Components/Game/TalkChannel.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Log.h"
#include "System/Lua/LuaTableReader.h"
#include "System/Sound/SoundManager.h"
#include "World/GameObj.h"
#include "World/MessageManager.h"
#include "World/SceneManager.h"
#include "World/Transform.h"

const ClassKey PlayerController::s_Class("PlayerController");

namespace {

const NameId kTerrainTag = HashName("Terrain");

// A linear scan over the listed states. An empty list returns false.
bool InState(int32_t s, std::initializer_list<int32_t> states)
{
    for (int32_t x : states)
        if (s == x)
            return true;
    return false;
}

} // namespace

PlayerController::PlayerController(GameObj* owner) : ActorController(owner, s_Class) {}

// Does nothing if Detach has already run DestroyStates, because that call nulls m_ppStates.
PlayerController::~PlayerController() { DestroyStates(); }

// Speeds in pixels a second. A drag is the share of the speed kept each 60th of a second:
// past 1 the player would speed up without end, below 0 the power of it is no number.
using Player = PlayerController;
// The drag bounds here match the rule above: the share kept must stay between 0 and 1.
static const LuaKeys kRunKeys{
    "run",
    {
        LuaKey::Number<&Player::m_fRunSpeed>("speed"),
        LuaKey::Number<&Player::m_fRunDrag>("drag").Range(0, 1),
        LuaKey::Number<&Player::m_fRunThreshold>("threshold"),
    },
};
static const LuaKeys kStepKeys{
    "step",
    {
        LuaKey::Number<&Player::m_fStepSpeed>("speed"),
        LuaKey::Number<&Player::m_fStepDrag>("drag").Range(0, 1),
        LuaKey::Number<&Player::m_fStepThreshold>("threshold"),
        LuaKey::Number<&Player::m_fStepDuration>("duration"),
    },
};
// Dash has two drags, one for the dash itself and one for braking, each held to [0, 1].
static const LuaKeys kDashKeys{
    "dash",
    {
        LuaKey::Number<&Player::m_fDashSpeed>("speed"),
        LuaKey::Number<&Player::m_fDashDrag>("drag").Range(0, 1),
        LuaKey::Number<&Player::m_fDashBrakingDrag>("brakingDrag").Range(0, 1),
        LuaKey::Number<&Player::m_fDashThreshold>("threshold"),
        LuaKey::Number<&Player::m_fDashDuration>("duration"),
    },
};
static const LuaKeys kSlashKeys{
    "slash",
    {
        LuaKey::Number<&Player::m_fSlashAccel>("accel"),
        LuaKey::Number<&Player::m_fSlashSpeed>("speed"),
        LuaKey::Number<&Player::m_fSlashDuration>("duration"),
        // In degrees; Load turns it into radians.
        LuaKey::Number<&Player::m_fSlashRotation>("rotation"),
        LuaKey::Number<&Player::m_fSlashBlurInterval>("blurInterval"),
    },
};
static const LuaKeys kTurnedSlashKeys{
    "turnedSlash",
    {
        LuaKey::Number<&Player::m_fTurnedSlashDrag>("drag").Range(0, 1),
        LuaKey::Number<&Player::m_fTurnedSlashThreshold>("threshold"),
        LuaKey::Number<&Player::m_fTurnedSlashAccel>("accel"),
        LuaKey::Number<&Player::m_fTurnedSlashSpeed>("speed"),
        LuaKey::Number<&Player::m_fTurnedSlashDuration>("duration"),
        LuaKey::Number<&Player::m_fTurnedSlashBlurInterval>("blurInterval"),
    },
};
// Divisors of the power gauge: 0 or below, the action costs nothing.
static const LuaKeys kPowerCostKeys{
    "powerCosts",
    {
        LuaKey::Number<&Player::m_fSlashCost>("slash").Above(0),
        LuaKey::Number<&Player::m_fTurnedSlashCost>("turnedSlash").Above(0),
        LuaKey::Number<&Player::m_fHomingCost>("homing").Above(0),
        LuaKey::Number<&Player::m_fVardekiCost>("vardeki").Above(0),
    },
};
// Nested tables are read through their own key sets, and ActorController's keys are chained in as
// the base set.
const LuaKeys PlayerController::s_Keys{
    "PlayerController",
    {
        LuaKey::Table("run", kRunKeys),
        LuaKey::Table("step", kStepKeys),
        LuaKey::Table("dash", kDashKeys),
        LuaKey::Table("slash", kSlashKeys),
        LuaKey::Table("turnedSlash", kTurnedSlashKeys),
        LuaKey::Table("powerCosts", kPowerCostKeys),
        // In metres; the jump speed is its square root.
        LuaKey::Number<&Player::m_fJumpHeight>("jumpHeight").AtLeast(0),
        // Below 0 the player has no air action until it lands, as with 0.
        LuaKey::Integer<&Player::m_nMaxAirActions>("maxAirActionCount"),
        LuaKey::Number<&Player::m_fLongWaitLimit>("noticeLongWaitTime"),
        LuaKey::String<&Player::m_TurnedSlashShockwaveEffect>("turnedSlashShockwaveEffect").Refers(LuaRef::Prototype),
        // The shockwave timer is brought below it by the remainder (one a frame at most); 0 or below makes none.
        LuaKey::Number<&Player::m_fTurnedSlashShockwaveInterval>("turnedSlashShockwaveInterval"),
    },
    &ActorController::s_Keys,
};

bool PlayerController::Load(lua_State* L)
{
    // Base keys are read first. If the base Load fails, none of this class's keys are read.
    if (!ActorController::Load(L))
        return false;
    ReadKeys(L, s_Keys);
    // The current run speed starts at the configured one. OnTerrainContact resets it to this value
    // when a wall is hit while jumping or dropping.
    m_fCurrentRunSpeed = m_fRunSpeed;
    // Multiplies by π/180: a rotation of 90 degrees becomes about 1.5708 radians.
    m_fSlashRotation *= 0.017453292f;
    // Below 0 the root would be no number: refused, the height is 0 and the player does not jump.
    m_fJumpSpeed = static_cast<float>(std::sqrt(static_cast<double>(kPlayerGravity) * 2.0 * (m_fJumpHeight * 100.0f)));
    // The air-action count starts full.
    m_nAirActions = m_nMaxAirActions;
    return true;
}

bool PlayerController::Attach()
{
    // Registering with the root's quest controller waits for Start: while a stage is built,
    // the root is still the stage being left.
    return ActorController::Attach();
}

void PlayerController::Detach()
{
    QuestView* quest = FindRootQuestView();
    // The quest's player is cleared only if this component registered and the quest still points
    // at this owner. A newer player's registration is therefore left alone.
    if (m_bRegistered && quest && quest == m_pQuestView && quest->m_pPlayerObj == GetOwner())
        quest->m_pPlayerObj = nullptr;
    m_bRegistered = false;
    // The Transform may have gone before this component (components go in list order), so the
    // pointer taken at Start is what the camera is compared with.
    if (Camera2D* camera = g_CameraRegistry.Find(GameCameraTag()))
        if (camera->GetTarget() && camera->GetTarget() == m_pTransform)
            camera->SetTarget(nullptr);
    // States are freed before the base Detach, while this component is still intact.
    DestroyStates();
    ActorController::Detach();
}

// Matching both keys lets searches for ActorController find the player too.
bool PlayerController::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == ActorController::s_Class.Key; }

float PlayerController::CostFromDivisor(float divisor, const char* key) const
{
    // The cost is max power divided by the divisor: max power 100 with divisor 4 gives 25. Without
    // a power component every cost is 0.
    const float maxPower = m_pPower ? static_cast<float>(m_pPower->m_nMaxPower) : 0.0f;
    if (divisor > 0.0f)
        return maxPower / divisor;
    // A divisor of 0 would make the cost infinite (or NaN), which no gauge can be compared with.
    LOG_WARNING << "PlayerController of \"" << GetOwner()->GetPrototypeName() << "\": powerCosts \"" << key << "\" is "
                << divisor << "; that action costs nothing.";
    return 0.0f;
}

void PlayerController::Start()
{
    ActorController::Start();
    if (m_pQuestView) {
        // The player is registered with the quest only after ActorController::Start has run and
        // m_pQuestView is read.
        m_pQuestView->m_pPlayerObj = GetOwner();
        m_bRegistered = true;
    }
    // The divisors are replaced in place by costs. From here on these fields hold costs, and the
    // Get*Cost methods apply ability modifiers on top.
    m_fSlashCost = CostFromDivisor(m_fSlashCost, "slash");
    m_fTurnedSlashCost = CostFromDivisor(m_fTurnedSlashCost, "turnedSlash");
    m_fHomingCost = CostFromDivisor(m_fHomingCost, "homing");
    m_fVardekiCost = CostFromDivisor(m_fVardekiCost, "vardeki");
    CreateStates();
    // Cleared so the first ChangeState enters Stand without calling Exit on any earlier state.
    m_pState = nullptr;
    ChangeState(ePlayerState_Stand);
    if (Camera2D* camera = g_CameraRegistry.Find(GameCameraTag())) {
        // On the home stage the camera is fixed at (512, 256) and the player faces left
        // (SetFacing(false), since true is used for right input). Elsewhere the camera follows the
        // player's transform.
        if (m_bHomeStage) {
            camera->SetPosition(512.0f, 256.0f);
            SetFacing(false);
        } else {
            camera->SetTarget(m_pTransform);
        }
    }
    if (m_pStatus) {
        // The counts go through the ability modifier and are then truncated. For example, a result
        // of 2.7 gives 2 air actions.
        m_nMaxAirActions =
            LuaTruncateToInt32(m_pStatus->ApplyAbility(eAbility_AirActions, static_cast<float>(m_nMaxAirActions)));
        m_nAirActions =
            LuaTruncateToInt32(m_pStatus->ApplyAbility(eAbility_AirActions, static_cast<float>(m_nAirActions)));
        m_fDashDuration = m_pStatus->ApplyAbility(eAbility_DashDuration, m_fDashDuration);
    }
    StopAfterimage();
}

void PlayerController::CreateStates()
{
    DestroyStates();
    // The () zero-initialises every slot, so DestroyStates can delete every slot even where no
    // state was created.
    m_ppStates = new IPlayerState*[ePlayerState_max]();
    m_ppStates[ePlayerState_Stand] = new StandState;
    m_ppStates[ePlayerState_TakeDamage] = new TakeDamgeState;
    m_ppStates[ePlayerState_Run] = new RunState;
    m_ppStates[ePlayerState_Sit] = new SitState;
    m_ppStates[ePlayerState_Jump] = new JumpState;
    m_ppStates[ePlayerState_Drop] = new DropState;
    m_ppStates[ePlayerState_Step] = new StepState;
    m_ppStates[ePlayerState_Dash] = new DashState;
    m_ppStates[ePlayerState_Gliding] = new GlidingState;
    m_ppStates[ePlayerState_Homing] = new HomingState;
    m_ppStates[ePlayerState_Attack] = new AttackState;
    m_ppStates[ePlayerState_Blow] = new BlowState;
    m_ppStates[ePlayerState_Slash] = new SlashState;
    m_ppStates[ePlayerState_TurnedSlash] = new TurnedSlashState;
    m_ppStates[ePlayerState_Vardeki] = new VardekiState;
}

void PlayerController::DestroyStates()
{
    if (!m_ppStates)
        return;
    for (int i = 0; i < ePlayerState_max; ++i)
        delete m_ppStates[i];
    delete[] m_ppStates;
    m_ppStates = nullptr;
    // Both pointers referred to the objects just freed.
    m_pState = m_pPrevState = nullptr;
}

void PlayerController::ChangeState(int32_t id)
{
    // An out-of-range id or an empty slot changes nothing, and no Exit is called.
    IPlayerState* next = (id >= 0 && id < ePlayerState_max) ? GetState(id) : nullptr;
    if (!next)
        return;
    // Exit runs on the old state, then the previous state is recorded, then Enter runs on the new
    // one. Enter therefore sees m_pPrevState as the state just left. Re-entering the same state
    // calls Exit and then Enter on the same object.
    if (m_pState)
        m_pState->Exit(*this);
    m_pPrevState = m_pState;
    m_pState = next;
    m_pState->Enter(*this);
}

int32_t PlayerController::GetStateId() const { return m_pState ? m_pState->GetStateId() : -1; }

float PlayerController::GetSlashCost() const
{
    return m_pStatus ? m_pStatus->ApplyAbility(eAbility_SlashCost, m_fSlashCost) : m_fSlashCost;
}
float PlayerController::GetTurnedSlashCost() const
{
    return m_pStatus ? m_pStatus->ApplyAbility(eAbility_TurnedSlashCost, m_fTurnedSlashCost) : m_fTurnedSlashCost;
}
float PlayerController::GetHomingCost() const
{
    return m_pStatus ? m_pStatus->ApplyAbility(eAbility_HomingCost, m_fHomingCost) : m_fHomingCost;
}
float PlayerController::GetVardekiCost() const
{
    return m_pStatus ? m_pStatus->ApplyAbility(eAbility_VardekiCost, m_fVardekiCost) : m_fVardekiCost;
}

bool PlayerController::HasPower(float cost) const
{
    // The pending fraction counts toward the cost. With power 10, pending 0.6 and cost 2.5,
    // trunc(3.1) = 3 ≤ 10, so the result is true. Without a power component the result is false.
    return m_pPower && m_pPower->m_nPower >= LuaTruncateToInt32(m_pPower->m_fPending + cost);
}

void PlayerController::SpendPower(float amount)
{
    if (!m_pPower)
        return;
    // Fractions build up in m_fPending and only whole units are taken. For example, pending 0.4
    // plus 0.8 gives 1.2: power drops by 1 and 0.2 stays pending.
    m_pPower->m_fPending += amount;
    const int32_t whole = LuaTruncateToInt32(m_pPower->m_fPending);
    if (whole != 0) {
        // The arithmetic is done in int64 so the subtraction cannot overflow. The result is
        // clamped to [0, max(maxPower, 0)].
        const int64_t power = static_cast<int64_t>(m_pPower->m_nPower) - whole;
        m_pPower->m_nPower = static_cast<int32_t>(std::clamp<int64_t>(power, 0, std::max(m_pPower->m_nMaxPower, 0)));
        m_pPower->m_fPending -= static_cast<float>(whole);
    }
}

void PlayerController::PhysicsUpdate()
{
    // Movement comes from the current state only while no knockback is running.
    if (!(m_pKnockback && m_pKnockback->IsEnabled()) && m_pState)
        m_pState->UpdateMovement(*this);
    // Cleared after each move. Only terrain contact (Land or OnTerrainContact) sets it true again.
    m_bGrounded = false;
}

void PlayerController::ReadPad()
{
    const PlayerPadMasks pad = ReadPlayerPad();
    m_nHeld = pad.current;
    // Pressed means down this frame but not in the previous one.
    m_nPressed = pad.current & ~pad.previous;
    const uint32_t lr = m_nHeld & (ePadBit_Left | ePadBit_Right);
    // Holding both left and right, or both up and down, gives 0. Up is +1 and down is -1.
    m_nHorizontal = lr == ePadBit_Left ? -1 : lr == ePadBit_Right ? 1 : 0;
    const uint32_t ud = m_nHeld & (ePadBit_Up | ePadBit_Down);
    m_nVertical = ud == ePadBit_Up ? 1 : ud == ePadBit_Down ? -1 : 0;
}

void PlayerController::Die()
{
    GameObj* owner = GetOwner();
    owner->Deactivate();
    if (m_pInvincible)
        m_pInvincible->PushMask();
    if (g_pSceneManager && !m_strDeadEffect.empty()) {
        const Vec2 p = WorldPosition(owner);
        if (!g_pSceneManager->Spawn(m_strDeadEffect, g_pSceneManager->GetRoot(), p.x, p.y))
            LOG_ERROR << "PlayerController of \"" << owner->GetPrototypeName() << "\": deadEffect \"" << m_strDeadEffect
                      << "\" names no prototype.";
    }
}

void PlayerController::Update()
{
    // A target hit after this player's last frame may have been deleted since.
    DropLostHomingTarget();
    // Health below 1 marks the player dead. From then on, each Update only calls Die.
    if (m_pHealth && m_pHealth->m_nHealth < 1)
        m_bDead = true;
    if (m_bDead) {
        Die();
        return;
    }
    // During knockback the pad is not read. When the knockback finishes, the player goes to Stand
    // or Drop depending on m_bGrounded.
    if (m_pKnockback && m_pKnockback->IsEnabled()) {
        if (m_pKnockback->IsFinished()) {
            OnKnockbackEnd();
            ChangeState(m_bGrounded ? ePlayerState_Stand : ePlayerState_Drop);
        }
        return;
    }
    ReadPad();
    if (m_nHeld == 0) {
        // Counts with GetAppRawDeltaTime, unlike ApplyDrag, which uses GetAppDeltaTime.
        m_fLongWaitTimer += GetAppRawDeltaTime();
        if (m_fLongWaitTimer >= m_fLongWaitLimit) {
            TalkOnLongWait();
            m_fLongWaitTimer = 0.0f;
        }
    } else {
        m_fLongWaitTimer = 0.0f;
    }
    if (m_pState) {
        const int32_t next = m_pState->NextState(*this);
        if (next >= 0)
            ChangeState(next);
    }
    const uint32_t directions = ePadBit_Up | ePadBit_Down | ePadBit_Left | ePadBit_Right;
    // Step and slash re-arm only once the direction or their own button is released, so holding
    // both buttons fires each action once.
    if (!(m_nHeld & directions) || !(m_nHeld & ePadBit_Step))
        m_bStepReady = true;
    if (!(m_nHeld & directions) || !(m_nHeld & ePadBit_Slash))
        m_bSlashReady = true;

    // A negative vertical velocity in any of these states switches to Drop.
    if (m_pKinematics && m_pKinematics->m_fVelY < 0.0f &&
        InState(GetStateId(), {ePlayerState_Stand, ePlayerState_TakeDamage, ePlayerState_Run, ePlayerState_Sit,
                               ePlayerState_Jump, ePlayerState_Dash}))
        ChangeState(ePlayerState_Drop);
    if (m_nHorizontal != 0 && GetStateId() == ePlayerState_Stand)
        ChangeState(ePlayerState_Run);
    // The home stage stops here. Step, glide, sit, jump, homing and attacks are never started
    // there.
    if (m_bHomeStage)
        return;
    if ((m_nHeld & ePadBit_Step) && m_nHorizontal != 0 && m_bStepReady &&
        InState(GetStateId(),
                {ePlayerState_Stand, ePlayerState_Run, ePlayerState_Jump, ePlayerState_Drop, ePlayerState_Gliding})) {
        bool allowed = true;
        // A step in the air costs one air action. With none left, no step happens and m_bStepReady
        // stays set.
        if (!m_bGrounded) {
            allowed = m_nAirActions > 0;
            if (allowed)
                --m_nAirActions;
        }
        if (allowed) {
            ChangeState(ePlayerState_Step);
            m_bStepReady = false;
        }
    }
    if ((m_nHeld & ePadBit_Glide) && !m_bGrounded && InState(GetStateId(), {ePlayerState_Jump, ePlayerState_Drop}))
        ChangeState(ePlayerState_Gliding);
    if (m_nVertical == -1 && InState(GetStateId(), {ePlayerState_Stand, ePlayerState_Run}))
        ChangeState(ePlayerState_Sit);
    if (m_nPressed & ePadBit_Jump) {
        const int32_t s = GetStateId();
        if (InState(s, {ePlayerState_Stand, ePlayerState_Run})) {
            // Spent even with none left (a count below 0 allows no air action): only the lowest
            // integer is not taken further.
            if (m_nAirActions > INT32_MIN)
                --m_nAirActions;
            ChangeState(ePlayerState_Jump);
        } else if (InState(s, {ePlayerState_Jump, ePlayerState_Drop, ePlayerState_Step, ePlayerState_Dash,
                               ePlayerState_Gliding})) {
            // A jump from an air state costs nothing while grounded and one air action otherwise.
            // With maxAirActionCount 1, a jump from Stand already drops the count to 0, so a
            // second press in the air does nothing until Land restores it.
            if (m_bGrounded) {
                ChangeState(ePlayerState_Jump);
            } else if (m_nAirActions > 0) {
                --m_nAirActions;
                ChangeState(ePlayerState_Jump);
            }
        }
    }
    // Homing needs a power component and enough power, and it cannot restart while Homing or
    // Vardeki is running.
    if ((m_nPressed & ePadBit_Homing) && m_pPower &&
        !InState(GetStateId(), {ePlayerState_Homing, ePlayerState_Vardeki}) && HasPower(GetHomingCost()))
        ChangeState(ePlayerState_Homing);
    const int32_t s = GetStateId();
    // These states block every attack input below.
    if (InState(s, {ePlayerState_TakeDamage, ePlayerState_Blow, ePlayerState_Slash, ePlayerState_TurnedSlash,
                    ePlayerState_Vardeki}))
        return;
    // During Attack only Blow can follow.
    if (s == ePlayerState_Attack) {
        if (m_nPressed & ePadBit_Blow)
            ChangeState(ePlayerState_Blow);
        return;
    }
    // Only one attack action starts per frame, in this order: Attack, Blow, Special, then Slash.
    if (m_nPressed & ePadBit_Attack) {
        ChangeState(ePlayerState_Attack);
    } else if (m_nPressed & ePadBit_Blow) {
        ChangeState(ePlayerState_Blow);
    } else if (m_nPressed & ePadBit_Special) {
        if (m_pPower && HasPower(GetVardekiCost()))
            ChangeState(ePlayerState_Vardeki);
    } else if (m_bSlashReady && (m_nHeld & directions) && (m_nHeld & ePadBit_Slash) &&
               !(m_bGrounded && m_nVertical == -1) && HasPower(GetSlashCost())) {
        ChangeState(ePlayerState_Slash);
        m_bSlashReady = false;
    }
}

void PlayerController::SetHomingTarget(GameObj* target)
{
    m_pHomingTarget = target;
    // The id is kept beside the pointer so DropLostHomingTarget can check that the pointer still
    // names the same object.
    m_nHomingTargetId = target ? target->GetId() : -1;
}

void PlayerController::DropLostHomingTarget()
{
    if (!m_pHomingTarget)
        return;
    const MessageManager* messages = GetOwner()->GetMessageManager();
    // The target is dropped when there is no message manager, or when the id no longer resolves to
    // the same pointer.
    if (!messages || messages->FindLiveObject(m_nHomingTargetId) != m_pHomingTarget)
        SetHomingTarget(nullptr);
}

void PlayerController::LateUpdate()
{
    ActorController::LateUpdate();
    // Checked again after the base LateUpdate, so a target lost this frame is not carried into the
    // next.
    DropLostHomingTarget();
}

void PlayerController::OnCollisionEnter(const CollisionInfo& info)
{
    // Collisions are ignored while knockback runs.
    if (m_pKnockback && m_pKnockback->IsEnabled())
        return;
    // Only objects tagged Terrain that carry a segment collider are handled.
    if (info.other && info.other->GetTag() == kTerrainTag)
        if (Collider* c = info.other->GetCollider(); c && c->GetShape() == eColliderShape_Segment)
            OnTerrainContact(*static_cast<SegmentCollider*>(c), info);
}

// Each frame of continued contact is handled like a new one.
void PlayerController::OnCollisionStay(const CollisionInfo& info) { OnCollisionEnter(info); }

void PlayerController::Land(const CollisionInfo& info)
{
    // Velocity and position are taken from the collision, air actions are refilled and m_bDead is
    // set from HealthGone.
    if (m_pKinematics) {
        m_pKinematics->m_fVelY = info.vectorY;
        m_pKinematics->m_fPosY = info.pointY;
    }
    m_nAirActions = m_nMaxAirActions;
    m_bDead = HealthGone();
    m_bGrounded = true;
}

void PlayerController::OnTerrainContact(const SegmentCollider& segment, const CollisionInfo& info)
{
    if (!m_pKinematics)
        return;
    Kinematics& k = *m_pKinematics;
    const int32_t s = GetStateId();
    // A segment with |direction x| below 1e-6 is a wall. The static_casts rely on the state id
    // matching the object held in m_pState.
    if (std::fabs(segment.GetDirectionX()) < 1e-6f) {
        if (s == ePlayerState_Jump || s == ePlayerState_Drop)
            m_fCurrentRunSpeed = m_fRunSpeed;
        else if (s == ePlayerState_Step || s == ePlayerState_Dash)
            static_cast<StepState*>(m_pState)->m_bWallHit = true;
        else if (s == ePlayerState_Homing)
            static_cast<HomingState*>(m_pState)->m_bWallHit = true;
        else if (s == ePlayerState_Slash)
            static_cast<SlashState*>(m_pState)->m_bWallHit = true;
        else if (s == ePlayerState_TurnedSlash)
            static_cast<TurnedSlashState*>(m_pState)->m_bWallHit = true;
        // Against a wall only the horizontal velocity and position are taken from the collision.
        // The function returns without landing.
        k.m_fVelX = info.vectorX;
        k.m_fPosX = info.pointX;
        m_bDead = HealthGone();
        return;
    }
    switch (s) {
    case ePlayerState_Jump:
        // In Jump the height is only ever raised. The player is marked grounded without Land, so
        // air actions are not refilled.
        if (info.pointY > k.m_fPosY)
            k.m_fPosY = info.pointY;
        m_bGrounded = true;
        return;
    case ePlayerState_Drop:
    // Drop and Gliding switch to Stand and then fall through to Land.
    case ePlayerState_Gliding: ChangeState(ePlayerState_Stand); break;
    case ePlayerState_Step:
    case ePlayerState_Dash:
    case ePlayerState_TurnedSlash:
        // Without gravity, a contact below the player marks it grounded without landing. Any other
        // contact reaches Land.
        if (!k.m_bUseGravity && info.pointY < k.m_fPosY) {
            m_bGrounded = true;
            return;
        }
        break;
    case ePlayerState_Homing:
        if (info.pointY > k.m_fPosY) {
            static_cast<HomingState*>(m_pState)->m_bWallHit = true;
            break;
        }
        m_bGrounded = true;
        return;
    case ePlayerState_Slash:
        // Only direction code 4 marks a wall hit on a non-wall segment.
        if (static_cast<SlashState*>(m_pState)->m_nDirectionCode == 4)
            static_cast<SlashState*>(m_pState)->m_bWallHit = true;
        if (!k.m_bUseGravity && info.pointY < k.m_fPosY) {
            m_bGrounded = true;
            return;
        }
        break;
    default: break;
    }
    // States not listed above, and cases that break out of the switch, land here.
    Land(info);
}

void PlayerController::ApplyDrag(float drag, float threshold)
{
    if (!m_pKinematics || m_pKinematics->m_fVelX == 0.0f)
        return;
    float& vx = m_pKinematics->m_fVelX;
    // Drag is raised to the number of 60ths of a second in the frame. With drag 0.9 and a delta of
    // 1/30 s, the speed is multiplied by 0.9² = 0.81. Speeds at or below the threshold snap to 0.
    vx *= std::pow(drag, GetAppDeltaTime() * 60.0f);
    if (std::fabs(vx) <= threshold)
        vx = 0.0f;
}

void PlayerController::FaceInput()
{
    // With no horizontal input the facing is kept.
    if (m_nHorizontal != 0)
        SetFacing(m_nHorizontal > 0);
}

GameObj* PlayerController::SpawnHitObject(const std::string& name)
{
    if (!g_pSceneManager)
        return nullptr;
    // Hit objects are created under the scene root. Only those carrying a MeleeHitController are
    // bound to this player and held; others are returned unbound.
    GameObj* object = g_pSceneManager->Instantiate(name, g_pSceneManager->GetRoot(), nullptr);
    if (!object)
        return nullptr;
    if (auto* melee = object->GetComponent<MeleeHitController>()) {
        melee->BindOwner(GetOwner());
        HoldObject(object);
    }
    return object;
}

void PlayerController::PlaySound(const char* path)
{
    // The path is hashed on every call.
    if (g_pSoundManager)
        g_pSoundManager->PlaySe(HashName(path), false);
}
