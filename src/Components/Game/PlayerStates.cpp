// The states of PlayerController's state machine, one class each: standing, running, jumping, attacking.
#include "Components/Game/PlayerStates.h"

#include <algorithm>
#include <cmath>

#include <string>

#include "Components/Core/Animation.h"
#include "Components/Core/Camera2D.h"
#include "Components/Core/Kinematics.h"
#include "Components/Game/AttemptDamageController.h"
#include "Components/Game/EffectController.h"
#include "Components/Game/InvincibleController.h"
#include "Components/Game/PlayerController.h"
#include "Components/Game/PowerController.h"
#include "Components/Game/TalkChannel.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Log.h"
#include "System/Common/NameHash.h"
#include "World/AnimationTable.h"
#include "World/GameObj.h"
#include "World/MessageManager.h"
#include "World/PlayStatistics.h"
#include "World/SceneManager.h"
#include "World/Transform.h"

namespace {

// Every animation name the states play, hashed once and looked up by field.
struct Clips {
    NameId stand = HashName("stand_loop");
    NameId homeStand = HashName("vididezare_stand_loop");
    NameId takeDamage = HashName("take_damage");
    NameId run = HashName("run_loop");
    NameId homeRun = HashName("vididezare_run_loop");
    NameId runStand = HashName("run_stand");
    NameId homeRunStand = HashName("vididezare_run_stand");
    NameId standSit = HashName("stand_sit");
    NameId sitLoop = HashName("sit_loop");
    NameId sitStand = HashName("sit_stand");
    NameId jumpStart = HashName("jump_start");
    NameId jumpLoop = HashName("jump_loop");
    NameId jumpDrop = HashName("jump_drop");
    NameId dropLoop = HashName("drop_loop");
    NameId stepLoop = HashName("step_loop");
    NameId stepStand = HashName("step_stand");
    NameId stepDash = HashName("step_dash");
    NameId dashLoop = HashName("dash_loop");
    NameId dashBrake = HashName("dash_brake");
    NameId brakeLoop = HashName("brake_loop");
    NameId brakeStand = HashName("brake_stand");
    NameId glidingLoop = HashName("gliding_loop");
    NameId homing = HashName("homing");
    // Indexed by combo step minus one, so AttackState::NextStep reaches entry 3 only on the fourth
    // step.
    NameId attack[4] = {HashName("attack_normal1"), HashName("attack_normal2"), HashName("attack_normal3"),
                        HashName("attack_normal4")};
    // Indexed by the blow height plus one: -1, 0 and 1 select low, mid and high.
    NameId blow[3] = {HashName("attack_blow_low"), HashName("attack_blow_mid"), HashName("attack_blow_high")};
    NameId slashStart = HashName("slash_start");
    NameId slashLoop = HashName("slash_loop");
    NameId turnSlashStart = HashName("turn_slash_start");
    NameId turnSlashCharge = HashName("turn_slash_charge");
    NameId turnSlashLoop = HashName("turn_slash_loop");
    NameId specialStart = HashName("special_start");
    NameId specialLoop = HashName("special_loop");
};

const Clips& Clip()
{
    // Function-local static: built on the first call to Clip, then shared by every state.
    static const Clips clips;
    return clips;
}

// These helpers do nothing without a Kinematics component, so states call them without checking;
// VelX then reads 0, which makes the "stopped" tests below pass at once.
void SetGravity(PlayerController& p, bool on)
{
    if (p.m_pKinematics)
        p.m_pKinematics->m_bUseGravity = on;
}

void SetGravityScale(PlayerController& p, float scale)
{
    if (p.m_pKinematics)
        p.m_pKinematics->m_fGravityScale = scale;
}

void SetVelX(PlayerController& p, float vx)
{
    if (p.m_pKinematics)
        p.m_pKinematics->m_fVelX = vx;
}

float VelX(const PlayerController& p) { return p.m_pKinematics ? p.m_pKinematics->m_fVelX : 0.0f; }

// Each push below is matched by one pop on the way out of the state that made it; without an
// InvincibleController both do nothing.
void PushMask(PlayerController& p)
{
    if (p.m_pInvincible)
        p.m_pInvincible->PushMask();
}

void PopMask(PlayerController& p)
{
    if (p.m_pInvincible)
        p.m_pInvincible->PopMask();
}

} // namespace

// Level codes shared with DirectionCode: 2 for right, 6 for left, -1 with no horizontal input, so
// a comparison with a stored 2 or 6 fails as soon as the stick is let go.
int32_t HeldDirectionCode(const PlayerController& p) { return p.m_nHorizontal > 0 ? 2 : p.m_nHorizontal < 0 ? 6 : -1; }

// Stand

int32_t StandState::GetStateId() const { return ePlayerState_Stand; }

void StandState::Enter(PlayerController& p)
{
    p.PlayAnimation(p.m_bHomeStage ? Clip().homeStand : Clip().stand);
    // Grounded entries restore the run speed, because Jump, Drop, Homing, Attack and Blow move
    // sideways at m_fCurrentRunSpeed, which Step and Dash raise.
    p.m_fCurrentRunSpeed = p.m_fRunSpeed;
}

// Only horizontal velocity is pinned to 0, every frame; vertical motion is left to the body.
void StandState::UpdateMovement(PlayerController& p) { SetVelX(p, 0.0f); }

// TakeDamage

int32_t TakeDamgeState::GetStateId() const { return ePlayerState_TakeDamage; }

void TakeDamgeState::Enter(PlayerController& p)
{
    p.PlayAnimation(Clip().takeDamage);
    p.m_fCurrentRunSpeed = p.m_fRunSpeed;
}

// Run

int32_t RunState::GetStateId() const { return ePlayerState_Run; }

void RunState::Enter(PlayerController& p)
{
    p.PlayAnimation(p.m_bHomeStage ? Clip().homeRun : Clip().run);
    p.m_fCurrentRunSpeed = p.m_fRunSpeed;
    p.FaceInput();
    // Phase 0 runs under input; phase 1 plays the stop clip and slows down.
    m_nPhase = 0;
}

// Phase 0 sets speed straight from input: horizontal -1 with a run speed of 300 gives -300. Phase
// 1 decays by the drag rule until the threshold snaps it to 0.
void RunState::UpdateMovement(PlayerController& p)
{
    if (m_nPhase == 0)
        SetVelX(p, static_cast<float>(p.m_nHorizontal) * p.m_fRunSpeed);
    else
        p.ApplyDrag(p.m_fRunDrag, p.m_fRunThreshold);
}

int32_t RunState::NextState(PlayerController& p)
{
    const NameId runStand = p.m_bHomeStage ? Clip().homeRunStand : Clip().runStand;
    // Returning -1 asks for no change. Input pressed again during phase 1 does not resume running;
    // Stand follows once the stop clip has ended and velocity is exactly 0.
    if (m_nPhase == 0) {
        if (p.m_nHorizontal != 0) {
            p.FaceInput();
            return -1;
        }
        p.PlayAnimation(runStand);
        m_nPhase = 1;
        return -1;
    }
    if (!p.IsAnimationPlaying(runStand) && VelX(p) == 0.0f)
        return ePlayerState_Stand;
    return -1;
}

// Sit

int32_t SitState::GetStateId() const { return ePlayerState_Sit; }

void SitState::Enter(PlayerController& p)
{
    p.PlayAnimation(Clip().standSit);
    p.QueueAnimation(Clip().sitLoop);
    p.m_fCurrentRunSpeed = p.m_fRunSpeed;
    m_nPhase = 0;
    // Each entry counts one sit in the play statistics, as the other states count theirs.
    ++g_PlayStatistics.m_nSitCount;
}

// Drag keeps slowing a player who sat down while still moving.
void SitState::UpdateMovement(PlayerController& p) { p.ApplyDrag(p.m_fRunDrag, p.m_fRunThreshold); }

int32_t SitState::NextState(PlayerController& p)
{
    if (m_nPhase == 0) {
        p.FaceInput();
        // Sitting lasts only while vertical is -1; any other value, 0 included, starts the
        // stand-up clip, and Stand follows when it has ended.
        if (p.m_nVertical != -1) {
            p.PlayAnimation(Clip().sitStand);
            m_nPhase = 1;
        }
        return -1;
    }
    return p.IsAnimationPlaying(Clip().sitStand) ? -1 : ePlayerState_Stand;
}

// Jump

int32_t JumpState::GetStateId() const { return ePlayerState_Jump; }

void JumpState::Enter(PlayerController& p)
{
    p.PlayAnimation(Clip().jumpStart);
    p.QueueAnimation(Clip().jumpLoop);
    // The upward speed is written once, on the first UpdateMovement after Enter.
    m_bJumpPending = true;
    ++g_PlayStatistics.m_nJumpCount;
}

void JumpState::Exit(PlayerController& p) { SetGravityScale(p, 1.0f); }

void JumpState::UpdateMovement(PlayerController& p)
{
    if (!p.m_pKinematics)
        return;
    // Sideways speed is whatever m_fCurrentRunSpeed the previous state left, for instance the step
    // speed after a Step.
    p.m_pKinematics->m_fVelX = static_cast<float>(p.m_nHorizontal) * p.m_fCurrentRunSpeed;
    if (m_bJumpPending) {
        p.m_pKinematics->m_fVelY = p.m_fJumpSpeed;
        m_bJumpPending = false;
    }
}

int32_t JumpState::NextState(PlayerController& p)
{
    // Releasing jump raises gravity to 2.5 times, cutting the rise short; Exit puts the scale back
    // to 1. Jump itself never asks for another state.
    SetGravityScale(p, (p.m_nHeld & ePadBit_Jump) ? 1.0f : 2.5f);
    p.FaceInput();
    return -1;
}

// Drop

int32_t DropState::GetStateId() const { return ePlayerState_Drop; }

void DropState::Enter(PlayerController& p)
{
    p.PlayAnimation(Clip().jumpDrop);
    p.QueueAnimation(Clip().dropLoop);
}

void DropState::Exit(PlayerController& p) { SetGravityScale(p, 1.0f); }

void DropState::UpdateMovement(PlayerController& p)
{
    SetVelX(p, static_cast<float>(p.m_nHorizontal) * p.m_fCurrentRunSpeed);
}

int32_t DropState::NextState(PlayerController& p)
{
    // Holding down doubles gravity for a faster fall; Exit restores 1.
    SetGravityScale(p, (p.m_nHeld & ePadBit_Down) ? 2.0f : 1.0f);
    p.FaceInput();
    return -1;
}

// Step

int32_t StepState::GetStateId() const { return ePlayerState_Step; }

void StepState::Enter(PlayerController& p)
{
    m_nPhase = 0;
    // Any horizontal value other than 1, including 0, steps to the left.
    if (p.m_nHorizontal == 1) {
        m_nDirectionCode = 2;
        m_vDirection = {1.0f, 0.0f};
        p.SetFacing(true);
    } else {
        m_nDirectionCode = 6;
        m_vDirection = {-1.0f, 0.0f};
        p.SetFacing(false);
    }
    p.m_fCurrentRunSpeed = p.m_fStepSpeed;
    p.PlayAnimation(Clip().stepLoop);
    m_fHoldTimer = 0.0f;
    m_bWallHit = false;
    // Gravity stays off during phase 0 and is turned back on either when phase 1 starts or in
    // Exit.
    SetGravity(p, false);
    ++g_PlayStatistics.m_nStepCount;
    PlayerController::PlaySound("assets.v1/sounds/se/step2");
    PushMask(p);
}

void StepState::Exit(PlayerController& p)
{
    SetGravity(p, true);
    PopMask(p);
}

void StepState::UpdateMovement(PlayerController& p)
{
    if (m_nPhase == 0) {
        if (p.m_pKinematics) {
            // The direction has y 0, so phase 0 moves level at exactly m_fStepSpeed.
            p.m_pKinematics->m_fVelX = m_vDirection.x * p.m_fStepSpeed;
            p.m_pKinematics->m_fVelY = m_vDirection.y * p.m_fStepSpeed;
        }
    } else {
        p.ApplyDrag(p.m_fStepDrag, p.m_fStepThreshold);
    }
}

int32_t StepState::NextState(PlayerController& p)
{
    if (m_nPhase == 0) {
        // While step is held the same way and no wall was hit, the hold timer runs; reaching
        // m_fStepDuration turns the step into a Dash. A duration of 0.2 at 60 frames a second
        // takes 12 frames.
        if (!m_bWallHit && (p.m_nHeld & ePadBit_Step) && HeldDirectionCode(p) == m_nDirectionCode) {
            m_fHoldTimer += GetAppDeltaTime();
            return m_fHoldTimer < p.m_fStepDuration ? -1 : ePlayerState_Dash;
        }
        // Dropping keeps m_fCurrentRunSpeed at the step speed, so DropState moves sideways at that
        // speed.
        if (!p.m_bGrounded)
            return ePlayerState_Drop;
        // Gravity returns here as well as in Exit, since the player stays in Step while the stop
        // clip plays.
        SetGravity(p, true);
        if (p.m_nHorizontal != 0)
            return ePlayerState_Run;
        p.PlayAnimation(Clip().stepStand);
        p.m_fCurrentRunSpeed = p.m_fRunSpeed;
        m_nPhase = 1;
        return -1;
    }
    // Stand waits for both the stop clip to end and the drag to reach exactly 0.
    if (!p.IsAnimationPlaying(Clip().stepStand) && VelX(p) == 0.0f)
        return ePlayerState_Stand;
    return -1;
}

// Dash

int32_t DashState::GetStateId() const { return ePlayerState_Dash; }

void DashState::Enter(PlayerController& p)
{
    m_nPhase = 0;
    const auto* step = static_cast<const StepState*>(p.GetState(ePlayerState_Step));
    // Dash takes the direction the Step state stored; without a Step state it goes right (code 2).
    m_nDirectionCode = step ? step->m_nDirectionCode : 2;
    m_vDirection = m_nDirectionCode == 6 ? Vec2{-1.0f, 0.0f} : Vec2{1.0f, 0.0f};
    p.SetFacing(m_nDirectionCode != 6);
    p.PlayAnimation(Clip().stepDash);
    p.QueueAnimation(Clip().dashLoop);
    m_fHoldTimer = 0.0f;
    m_bWallHit = false;
    SetGravity(p, false);
    p.m_fCurrentRunSpeed = p.m_fDashSpeed;
    p.StartAfterimage(-1.0f);
    ++g_PlayStatistics.m_nDashCount;
    PlayerController::PlaySound("assets.v1/sounds/se/dash_f");
    static const std::string kBurst = "gameobj_effect_dash_burst";
    // The burst spawns only when the scene has a prototype of that name.
    if (g_pSceneManager && g_pSceneManager->HasPrototype(kBurst)) {
        const Vec2 at = WorldPosition(p.GetOwner());
        g_pSceneManager->Spawn(kBurst, g_pSceneManager->GetRoot(), at.x, at.y);
    }
    PushMask(p);
    // m_bMaskReleased makes the pop happen once, whether phase 0 ends in NextState or Exit comes
    // first.
    m_bMaskReleased = false;
}

// Idempotent: a second call finds the flag set and pops nothing.
void DashState::ReleaseMask(PlayerController& p)
{
    if (!m_bMaskReleased)
        PopMask(p);
    m_bMaskReleased = true;
}

void DashState::Exit(PlayerController& p)
{
    SetGravity(p, true);
    p.StopAfterimage();
    ReleaseMask(p);
}

void DashState::UpdateMovement(PlayerController& p)
{
    if (!p.m_pKinematics)
        return;
    if (m_nPhase == 0) {
        const float dt = GetAppDeltaTime();
        // Phase 0 accelerates rather than setting speed: at 60 frames a second with a dash speed
        // of 600, each frame adds 10.
        p.m_pKinematics->m_fVelX += m_vDirection.x * p.m_fDashSpeed * dt;
        p.m_pKinematics->m_fVelY += m_vDirection.y * p.m_fDashSpeed * dt;
        return;
    }
    // Braking needs input against the dash: for a rightward dash (x 1), horizontal -1 equals -1;
    // no input or the same direction uses the normal dash drag.
    const bool braking = p.m_nHorizontal != 0 && static_cast<float>(p.m_nHorizontal) == -m_vDirection.x;
    p.ApplyDrag(braking ? p.m_fDashBrakingDrag : p.m_fDashDrag, p.m_fDashThreshold);
}

int32_t DashState::NextState(PlayerController& p)
{
    if (m_nPhase == 0) {
        // The timer counts before the test, so the dash ends on release, a change of direction, a
        // wall hit or when m_fDashDuration is reached.
        m_fHoldTimer += GetAppDeltaTime();
        if (!m_bWallHit && (p.m_nHeld & ePadBit_Step) && HeldDirectionCode(p) == m_nDirectionCode &&
            m_fHoldTimer < p.m_fDashDuration)
            return -1;
        p.StopAfterimage();
        ReleaseMask(p);
        // In the air the brake phases are skipped; the dash goes straight to Drop.
        if (!p.m_bGrounded)
            return ePlayerState_Drop;
        p.PlayAnimation(Clip().dashBrake);
        p.QueueAnimation(Clip().brakeLoop);
        SetGravity(p, true);
        p.m_fCurrentRunSpeed = p.m_fRunSpeed;
        m_nPhase = 1;
        return -1;
    }
    if (m_nPhase == 1) {
        // A slash pressed on the ground during the brake branches: against the dash it needs the
        // turned-slash state and enough power, and without the power nothing starts; otherwise a
        // plain Slash starts.
        if (p.m_bGrounded && (p.m_nPressed & ePadBit_Slash)) {
            const bool opposite = p.m_nHorizontal != 0 && static_cast<float>(p.m_nHorizontal) == -m_vDirection.x;
            if (opposite) {
                if (p.GetState(ePlayerState_TurnedSlash) && p.HasPower(p.GetTurnedSlashCost()))
                    return ePlayerState_TurnedSlash;
            } else if (p.GetState(ePlayerState_Slash)) {
                // Out of the brake the slash starts without a cost test.
                p.m_bSlashReady = false;
                return ePlayerState_Slash;
            }
        }
        // The brake-to-stand clip waits until speed has fallen to the run speed or below.
        if (std::fabs(VelX(p)) > p.m_fRunSpeed)
            return -1;
        p.PlayAnimation(Clip().brakeStand);
        m_nPhase = 2;
        return -1;
    }
    if (p.IsAnimationPlaying(Clip().brakeStand))
        return -1;
    // Phase 2 picks Drop, Run or Stand once the clip has ended.
    if (!p.m_bGrounded)
        return ePlayerState_Drop;
    return p.m_nHorizontal != 0 ? ePlayerState_Run : ePlayerState_Stand;
}

// Gliding

int32_t GlidingState::GetStateId() const { return ePlayerState_Gliding; }

void GlidingState::Enter(PlayerController& p)
{
    p.PlayAnimation(Clip().glidingLoop);
    p.m_fCurrentRunSpeed = p.m_fRunSpeed;
    ++g_PlayStatistics.m_nGlideCount;
}

void GlidingState::UpdateMovement(PlayerController& p)
{
    if (!p.m_pKinematics)
        return;
    p.m_pKinematics->m_fVelX = static_cast<float>(p.m_nHorizontal) * p.m_fRunSpeed;
    // Vertical velocity is set to -70 on every movement step rather than accumulated.
    p.m_pKinematics->m_fVelY = -70.0f;
}

int32_t GlidingState::NextState(PlayerController& p)
{
    p.FaceInput();
    // Gliding lasts while the glide bit is held; on release it ends as Stand or Drop by ground
    // contact.
    if (p.m_nHeld & ePadBit_Glide)
        return -1;
    return p.m_bGrounded ? ePlayerState_Stand : ePlayerState_Drop;
}

// The action states

int32_t DirectionCode(int32_t h, int32_t v)
{
    // Indexed by (v + 1) * 3 + (h + 1).
    static const int32_t codes[9] = {5, 4, 3, 6, -1, 2, 7, 0, 1};
    // Values outside -1..1 give -1. Traces: h 1, v 0 gives index 5, code 2; h -1, v -1 gives index
    // 0, code 5; h 0, v 0 gives the centre, -1.
    if (h < -1 || h > 1 || v < -1 || v > 1)
        return -1;
    return codes[(v + 1) * 3 + (h + 1)];
}

namespace {

int32_t HorizontalCode(const PlayerController& p)
{
    // Input decides first, then facing, so this never yields -1.
    if (p.m_nHorizontal != 0)
        return p.m_nHorizontal > 0 ? 2 : 6;
    return p.m_bFacesRight ? 2 : 6;
}

int32_t StandOrDrop(const PlayerController& p) { return p.m_bGrounded ? ePlayerState_Stand : ePlayerState_Drop; }

void SetVelocity(PlayerController& p, float vx, float vy)
{
    if (p.m_pKinematics) {
        p.m_pKinematics->m_fVelX = vx;
        p.m_pKinematics->m_fVelY = vy;
    }
}

// Coming out of a homing jump onto a target, both stop where they met.
void StopAfterHoming(PlayerController& p)
{
    // Both must hold: the previous state was Homing and a target is still held; otherwise
    // velocities are left alone.
    if (!p.m_pPrevState || p.m_pPrevState->GetStateId() != ePlayerState_Homing || !p.m_pHomingTarget)
        return;
    SetVelocity(p, 0.0f, 0.0f);
    if (Kinematics* k = p.m_pHomingTarget->GetKinematics()) {
        k->m_fVelX = 0.0f;
        k->m_fVelY = 0.0f;
    }
}

// The length of the last part of an animation; 0, with an error naming it, when the sprite
// animation has no such name.
float AnimationLength(const PlayerController& p, NameId name, const char* label)
{
    const std::vector<const AnimationClip*>* parts =
        p.m_pSpriteAnimation ? p.m_pSpriteAnimation->FindParts(name) : nullptr;
    // An empty list or a null last part counts as missing too.
    if (parts && !parts->empty() && parts->back())
        return parts->back()->m_fLength;
    LOG_ERROR << "PlayerController of \"" << p.GetOwner()->GetPrototypeName() << "\": the animation \"" << label
              << "\" is missing; its length counts as 0.";
    return 0.0f;
}

// Moves the player to a world position: its Transform and its body alike.
void PlaceAt(PlayerController& p, float x, float y)
{
    // Either part alone is still moved when the other is absent.
    if (Transform* t = p.m_pTransform)
        t->SetWorldPosition(x, y);
    if (p.m_pKinematics) {
        p.m_pKinematics->m_fPosX = x;
        p.m_pKinematics->m_fPosY = y;
    }
}

// Upright again, as after a flight.
void SetUpright(PlayerController& p)
{
    if (!p.m_pTransform)
        return;
    float parentAngle = 0.0f;
    // The parent's world angle, or 0 without a parent or its Transform, is the angle given to
    // SetRotation.
    if (GameObj* parent = p.GetOwner()->GetParent())
        if (Transform* t = parent->GetTransform())
            parentAngle = t->WorldAngle();
    p.m_pTransform->SetRotation(parentAngle, true);
}

// Slash and TurnedSlash save this cap in Enter and restore it in Exit.
void SetMaxSpeed(PlayerController& p, float speed)
{
    if (p.m_pKinematics)
        p.m_pKinematics->m_fMaxSpeed = speed;
}

float MaxSpeed(const PlayerController& p) { return p.m_pKinematics ? p.m_pKinematics->m_fMaxSpeed : 0.0f; }

GameObj* SpawnAt(const std::string& name, const Vec2& at)
{
    // Null when there is no scene manager or no such prototype, so callers check the result.
    if (!g_pSceneManager || !g_pSceneManager->HasPrototype(name))
        return nullptr;
    return g_pSceneManager->Spawn(name, g_pSceneManager->GetRoot(), at.x, at.y);
}

void SpawnDashBurst(const PlayerController& p)
{
    static const std::string kBurst = "gameobj_effect_dash_burst";
    SpawnAt(kBurst, WorldPosition(p.GetOwner()));
}

} // namespace

// Homing

int32_t HomingState::GetStateId() const { return ePlayerState_Homing; }

void HomingState::Enter(PlayerController& p)
{
    p.PlayAnimation(Clip().homing);
    // Phase 0 waits out the homing clip; phase 1 is the flight, timed by m_fTimer.
    m_nPhase = 0;
    m_fTimer = 0.0f;
    m_bRisePending = false;
    m_bWallHit = false;
    PlayerController::PlaySound("assets.v1/sounds/se/dash_a");
    SpawnDashBurst(p);
}

void HomingState::Exit(PlayerController& p) { SetGravityScale(p, 1.0f); }

void HomingState::UpdateMovement(PlayerController& p)
{
    // Only phase 1 moves the player; phase 0 leaves the body as it is.
    if (m_nPhase != 1 || !p.m_pKinematics)
        return;
    Kinematics& k = *p.m_pKinematics;
    // With a target that has a body, the player is put on the target each step and given its
    // velocity, so the two move together.
    if (p.m_pHomingTarget) {
        if (const Kinematics* target = p.m_pHomingTarget->GetKinematics()) {
            PlaceAt(p, target->m_fPosX, target->m_fPosY);
            k.m_fVelX = target->m_fVelX;
            k.m_fVelY = target->m_fVelY;
            return;
        }
    }
    // Without a target, the first phase-1 step lifts the player 512 units and stops it; later
    // steps only steer sideways at m_fCurrentRunSpeed.
    if (m_bRisePending) {
        m_bRisePending = false;
        const Vec2 at = WorldPosition(p.GetOwner());
        PlaceAt(p, at.x, at.y + 512.0f);
        k.m_fVelX = 0.0f;
        k.m_fVelY = 0.0f;
        return;
    }
    k.m_fVelX = static_cast<float>(p.m_nHorizontal) * p.m_fCurrentRunSpeed;
}

int32_t HomingState::NextState(PlayerController& p)
{
    if (m_nPhase == 0) {
        if (p.IsAnimationPlaying(Clip().homing))
            return -1;
        // Power is spent only once the clip ends, so a homing left during phase 0 costs nothing.
        p.SpendPower(p.GetHomingCost());
        m_nPhase = 1;
        // The flight lasts 1.2 seconds of app time, less if a wall is hit.
        m_fTimer = 1.2f;
        m_bRisePending = true;
        return -1;
    }
    if (!p.IsAnimationPlaying(Clip().dropLoop))
        p.PlayAnimation(Clip().dropLoop);
    // Gravity scale and facing follow input only when no target carries the player.
    if (!p.m_pHomingTarget) {
        SetGravityScale(p, (p.m_nHeld & ePadBit_Down) ? 2.0f : 1.0f);
        p.FaceInput();
    }
    m_fTimer -= GetAppDeltaTime();
    if (m_fTimer <= 0.0f || m_bWallHit)
        return StandOrDrop(p);
    return -1;
}

// Attack

int32_t AttackState::GetStateId() const { return ePlayerState_Attack; }

void AttackState::Enter(PlayerController& p)
{
    StopAfterHoming(p);
    // Gravity is off for the whole combo and back on in Exit; the cleared hit position means the
    // air pull below waits until something sets it again.
    SetGravity(p, false);
    p.m_fCurrentRunSpeed = p.m_fRunSpeed;
    m_nStepCount = 0;
    m_fVelY = 0.0f;
    p.m_vLastHitPosition = {0.0f, 0.0f};
    m_nDirectionCode = HorizontalCode(p);
    NextStep(p);
    ++g_PlayStatistics.m_nAttackCount;
}

void AttackState::NextStep(PlayerController& p)
{
    ++m_nStepCount;
    // Steps count from 1 to 4; the digit builds both names, so step 2 gives "attack_normal2" for
    // the error message and "gameobj_player_hit_attack2" for the hit.
    std::string clip = "attack_normal";
    clip += static_cast<char>('0' + m_nStepCount);
    m_nClip = Clip().attack[m_nStepCount - 1];
    const float length = AnimationLength(p, m_nClip, clip.c_str());
    // Steps 1 to 3 open the next input after 32% of the clip, so a 0.5 s clip gives 0.16 s; step 4
    // waits the whole clip plus 0.1 s, for instance 0.6 s.
    m_fInputTimer = m_nStepCount < 4 ? length * 0.32f : length + 0.1f;
    p.PlayAnimation(m_nClip);
    std::string hit = "gameobj_player_hit_attack";
    hit += static_cast<char>('0' + m_nStepCount);
    // Each step's hit object replaces the one held before; Exit lets go of the last.
    p.SpawnHitObject(hit);
}

void AttackState::Exit(PlayerController& p)
{
    p.HoldObject(nullptr);
    SetGravity(p, true);
}

void AttackState::UpdateMovement(PlayerController& p)
{
    // Input turns the attack and the facing in mid-combo, on the ground and in the air.
    if (p.m_nHorizontal != 0) {
        m_nDirectionCode = p.m_nHorizontal > 0 ? 2 : 6;
        p.SetFacing(p.m_nHorizontal > 0);
    }
    if (!p.m_pKinematics)
        return;
    Kinematics& k = *p.m_pKinematics;
    const float dt = GetAppDeltaTime();
    if (p.m_bGrounded) {
        // The clip's ground channels give this frame's root motion.
        const AnimationPlayer* player = p.m_pSpriteAnimation ? p.m_pSpriteAnimation->GetPlayer() : nullptr;
        const bool posed = player && player->GetClip() && player->GetClip()->m_bHasPose;
        // A frame time below 1e-6 gives zero velocity instead of a division by it.
        const float inverse = dt < 1e-6f ? 0.0f : 1.0f / dt;
        // Pose change over the frame divided by dt gives a speed: a change of 4 in a 1/60 s frame
        // is 240 units a second, mirrored when facing left.
        float vx = posed ? player->GetPoseChange(10) * inverse : 0.0f;
        const float vy = posed ? player->GetPoseChange(11) * inverse : 0.0f;
        if (!p.m_bFacesRight)
            vx = -vx;
        k.m_fVelX = vx;
        k.m_fVelY = vy;
        return;
    }
    // The velocity is the raw offset to the hit position, so 30 units away moves at 30 units a
    // second, slowing as the gap closes.
    if (p.m_vLastHitPosition.x != 0.0f || p.m_vLastHitPosition.y != 0.0f) {
        k.m_fVelX = p.m_vLastHitPosition.x - k.m_fPosX;
        k.m_fVelY = p.m_vLastHitPosition.y - k.m_fPosY;
        return;
    }
    // With body gravity off, the state integrates its own fall: m_fVelY starts at 0 and loses
    // kPlayerGravity times dt each step, and NextState zeroes it on the ground.
    k.m_fVelX = static_cast<float>(p.m_nHorizontal) * p.m_fCurrentRunSpeed;
    k.m_fVelY = m_fVelY;
    m_fVelY -= kPlayerGravity * dt;
}

int32_t AttackState::NextState(PlayerController& p)
{
    // Clamped at 0 so the exact comparisons with 0 below can succeed.
    m_fInputTimer = std::max(m_fInputTimer - GetAppDeltaTime(), 0.0f);
    if (p.m_bGrounded)
        m_fVelY = 0.0f;
    // The next step needs a fresh press, a closed wait and fewer than 4 steps.
    if ((p.m_nPressed & ePadBit_Attack) && m_fInputTimer == 0.0f && m_nStepCount < 4)
        NextStep(p);
    // The combo ends only after the clip has finished and the wait has run out; for step 4 that
    // wait is the longer one.
    if (!p.IsAnimationPlaying(m_nClip) && m_fInputTimer == 0.0f)
        return StandOrDrop(p);
    return -1;
}

// Blow

int32_t BlowState::GetStateId() const { return ePlayerState_Blow; }

void BlowState::Enter(PlayerController& p)
{
    StopAfterHoming(p);
    int32_t height = p.m_nVertical;
    // On the ground low becomes mid and in the air high becomes mid, so ground blows are mid or
    // high and air blows low or mid.
    if ((!p.m_bGrounded && height == 1) || (p.m_bGrounded && height == -1))
        height = 0;
    static const char* const kHits[3] = {"gameobj_player_hit_blow_low", "gameobj_player_hit_blow_mid",
                                         "gameobj_player_hit_blow_high"};
    m_nPhase = 0;
    m_nClip = Clip().blow[height + 1];
    m_nDirectionCode = HorizontalCode(p);
    // Cached so UpdateMovement picks ground drag or air steering; NextState refreshes it each
    // frame.
    m_bGrounded = p.m_bGrounded;
    p.PlayAnimation(m_nClip);
    p.m_fCurrentRunSpeed = p.m_fRunSpeed;
    p.SpawnHitObject(kHits[height + 1]);
    ++g_PlayStatistics.m_nBlowCount;
}

void BlowState::Exit(PlayerController& p) { p.HoldObject(nullptr); }

void BlowState::UpdateMovement(PlayerController& p)
{
    if (m_bGrounded) {
        p.ApplyDrag(p.m_fRunDrag, p.m_fRunThreshold);
        return;
    }
    if (p.m_nHorizontal != 0) {
        m_nDirectionCode = p.m_nHorizontal > 0 ? 2 : 6;
        p.SetFacing(p.m_nHorizontal > 0);
    }
    SetVelX(p, static_cast<float>(p.m_nHorizontal) * p.m_fCurrentRunSpeed);
}

int32_t BlowState::NextState(PlayerController& p)
{
    m_bGrounded = p.m_bGrounded;
    // The blow ends with its clip, as Stand or Drop.
    return p.IsAnimationPlaying(m_nClip) ? -1 : StandOrDrop(p);
}

// Slash

int32_t SlashState::GetStateId() const { return ePlayerState_Slash; }

void SlashState::Enter(PlayerController& p)
{
    StopAfterHoming(p);
    m_nPhase = 0;
    m_fTimer = 0.0f;
    m_bWallHit = false;
    m_bMaskPushed = false;
    m_vRushVelocity = {0.0f, 0.0f};
    // Saved before the cap below and written back in Exit.
    m_fSavedMaxSpeed = MaxSpeed(p);
    p.PlayAnimation(Clip().slashStart);
    p.m_fCurrentRunSpeed = p.m_fRunSpeed;
    p.FaceInput();
    SetGravity(p, false);
    SetMaxSpeed(p, p.m_fSlashSpeed);
    ++g_PlayStatistics.m_nSlashCount;
}

void SlashState::Aim(PlayerController& p, int32_t hs, int32_t vs)
{
    m_nDirectionCode = DirectionCode(hs, vs);
    const float r = p.m_fSlashRotation;
    // x is weighted by cos and y by sin of m_fSlashRotation, then normalised. With rotation 0.5
    // and hs 1, vs 1: x 0.878, y 0.479, length 1, direction (0.878, 0.479); with vs 0 the result
    // is (1, 0).
    const float x = static_cast<float>(hs) * std::cos(r), y = static_cast<float>(vs) * std::sin(r);
    const float length = std::sqrt(x * x + y * y);
    m_vDirection = length < 1e-6f ? Vec2{0.0f, 0.0f} : Vec2{x / length, y / length};
    m_vRushVelocity = {0.0f, 0.0f};
    if (hs != 0)
        p.SetFacing(hs > 0);
    p.PlayAnimation(Clip().slashLoop);
    // A purely vertical slash turns a quarter turn (pi/2), a level one 0, a diagonal
    // m_fSlashRotation; the sign flips for vs 1 and again when facing left.
    float angle = hs == 0 ? 1.5707964f : r;
    if (vs == 1)
        angle = -angle;
    if (vs == 0)
        angle = 0.0f;
    if (!p.m_bFacesRight)
        angle = -angle;
    // A world angle: the parent's turn is taken out.
    if (p.m_pTransform)
        p.m_pTransform->SetRotation(angle, false);
}

void SlashState::Exit(PlayerController& p)
{
    SetUpright(p);
    SetGravity(p, true);
    SetMaxSpeed(p, m_fSavedMaxSpeed);
    p.HoldObject(nullptr);
    p.StopAfterimage();
    if (m_bMaskPushed)
        PopMask(p);
    m_bMaskPushed = false;
}

void SlashState::UpdateMovement(PlayerController& p)
{
    // Outside the rush the player is held still, including during phase 2 before NextState ends
    // the state.
    if (m_nPhase != 1) {
        SetVelocity(p, 0.0f, 0.0f);
        return;
    }
    const float dt = GetAppDeltaTime();
    m_vRushVelocity.x += m_vDirection.x * p.m_fSlashAccel * dt;
    m_vRushVelocity.y += m_vDirection.y * p.m_fSlashAccel * dt;
    SetVelocity(p, m_vRushVelocity.x, m_vRushVelocity.y);
}

int32_t SlashState::NextState(PlayerController& p)
{
    if (m_nPhase == 0) {
        if (p.IsAnimationPlaying(Clip().slashStart))
            return -1;
        p.StartAfterimage(p.m_fSlashBlurInterval);
        int32_t hs = p.m_nHorizontal, vs = p.m_nVertical;
        // On the ground a downward aim is flattened, and with no input the slash goes the way the
        // player faces.
        if (p.m_bGrounded && vs == -1)
            vs = 0;
        if (hs == 0 && vs == 0)
            hs = p.m_bFacesRight ? 1 : -1;
        // The cost is spent here whatever came before, including a slash started from the Dash
        // brake without a power test.
        p.SpendPower(p.GetSlashCost());
        Aim(p, hs, vs);
        PushMask(p);
        // Records whether the push had an InvincibleController to act on, so Exit pops only then.
        m_bMaskPushed = p.m_pInvincible != nullptr;
        static const std::string kHit = "gameobj_player_hit_slash";
        if (GameObj* hit = p.SpawnHitObject(kHit)) {
            auto* damage = hit->GetComponent<AttemptDamageController>();
            // The second hit effect takes the player's world angle, mirrored when facing left.
            if (damage && damage->m_HitEffects.size() >= 2 && p.m_pTransform) {
                const float angle = p.m_pTransform->WorldAngle();
                damage->m_HitEffects[1].angle = p.m_bFacesRight ? angle : -angle;
            }
        }
        m_nPhase = 1;
        return -1;
    }
    if (m_nPhase == 1) {
        // A downward diagonal on the ground would dig in: the rush goes level instead.
        if (p.m_bGrounded && (m_nDirectionCode == 3 || m_nDirectionCode == 5))
            Aim(p, p.m_bFacesRight ? 1 : -1, 0);
        // Phase 2 starts after m_fSlashDuration or at a wall; the next call returns Stand or Drop.
        m_fTimer += GetAppDeltaTime();
        if (m_fTimer >= p.m_fSlashDuration || m_bWallHit)
            m_nPhase = 2;
        return -1;
    }
    return StandOrDrop(p);
}

// TurnedSlash

int32_t TurnedSlashState::GetStateId() const { return ePlayerState_TurnedSlash; }

void TurnedSlashState::Enter(PlayerController& p)
{
    m_nPhase = 0;
    // The turned slash rushes against the facing: facing right, it goes left (code 6).
    if (p.m_bFacesRight) {
        m_nDirectionCode = 6;
        m_vDirection = {-1.0f, 0.0f};
    } else {
        m_nDirectionCode = 2;
        m_vDirection = {1.0f, 0.0f};
    }
    m_fTimer = 0.0f;
    m_fShockwaveTimer = 0.0f;
    m_vRushVelocity = {0.0f, 0.0f};
    m_bWallHit = false;
    m_bMaskPushed = false;
    m_fSavedMaxSpeed = MaxSpeed(p);
    m_fShockwaveInterval = p.m_fTurnedSlashShockwaveInterval;
    p.PlayAnimation(Clip().turnSlashStart);
    p.m_fCurrentRunSpeed = p.m_fRunSpeed;
    SetMaxSpeed(p, p.m_fTurnedSlashSpeed);
    ++g_PlayStatistics.m_nTurnedSlashCount;
}

void TurnedSlashState::Exit(PlayerController& p)
{
    SetGravity(p, true);
    SetMaxSpeed(p, m_fSavedMaxSpeed);
    p.HoldObject(nullptr);
    p.StopAfterimage();
    if (m_bMaskPushed)
        PopMask(p);
    m_bMaskPushed = false;
}

void TurnedSlashState::UpdateMovement(PlayerController& p)
{
    if (m_nPhase == 0) {
        // Phase 0 brakes with its own drag; phase 1 charges with no movement written; phase 2
        // rushes; phase 3 holds still.
        p.ApplyDrag(p.m_fTurnedSlashDrag, p.m_fTurnedSlashThreshold);
    } else if (m_nPhase == 2) {
        const float dt = GetAppDeltaTime();
        m_vRushVelocity.x += m_vDirection.x * p.m_fTurnedSlashAccel * dt;
        m_vRushVelocity.y += m_vDirection.y * p.m_fTurnedSlashAccel * dt;
        SetVelocity(p, m_vRushVelocity.x, m_vRushVelocity.y);
    } else if (m_nPhase == 3) {
        SetVelocity(p, 0.0f, 0.0f);
    }
}

void TurnedSlashState::Shockwave(PlayerController& p)
{
    // Example: interval 0.1 and a long frame bringing the timer to 0.25 give one wave and a timer
    // of 0.05.
    m_fShockwaveTimer += GetAppDeltaTime();
    // An interval of 0 or less would spawn without end: none at all.
    if (!(m_fShockwaveInterval > 0.0f) || m_fShockwaveTimer < m_fShockwaveInterval)
        return;
    // One wave a frame at most; a remainder, since subtracting a tiny interval changes nothing.
    m_fShockwaveTimer = std::fmod(m_fShockwaveTimer, m_fShockwaveInterval);
    // Nothing spawns when the effect name has no prototype; a wave without an EffectController
    // keeps its default facing.
    if (GameObj* wave = SpawnAt(p.m_TurnedSlashShockwaveEffect, WorldPosition(p.GetOwner())))
        if (auto* fx = wave->GetComponent<EffectController>())
            fx->SetFacing(p.m_bFacesRight);
}

int32_t TurnedSlashState::NextState(PlayerController& p)
{
    if (m_nPhase == 0) {
        // The charge waits for the start clip to end and for VelX to be exactly 0, which the drag
        // threshold's snap to 0 provides.
        if (p.IsAnimationPlaying(Clip().turnSlashStart) || VelX(p) != 0.0f)
            return -1;
        p.PlayAnimation(Clip().turnSlashCharge);
        SetGravity(p, false);
        p.SetFacing(m_nDirectionCode == 2);
        m_nPhase = 1;
        return -1;
    }
    if (m_nPhase == 1) {
        if (p.IsAnimationPlaying(Clip().turnSlashCharge))
            return -1;
        // Power is spent only when the charge clip ends; the player then faces the rush direction
        // set in phase 0.
        p.SpendPower(p.GetTurnedSlashCost());
        p.PlayAnimation(Clip().turnSlashLoop);
        static const std::string kHit = "gameobj_player_hit_turned_slash";
        p.SpawnHitObject(kHit);
        PushMask(p);
        m_bMaskPushed = p.m_pInvincible != nullptr;
        p.StartAfterimage(p.m_fTurnedSlashBlurInterval);
        m_nPhase = 2;
        // The first shockwave check runs on the same frame the rush starts.
        Shockwave(p);
        return -1;
    }
    if (m_nPhase == 2) {
        m_fTimer += GetAppDeltaTime();
        // Phase 3 starts after m_fTurnedSlashDuration or at a wall; the next call ends the state.
        if (m_fTimer >= p.m_fTurnedSlashDuration || m_bWallHit)
            m_nPhase = 3;
        Shockwave(p);
        return -1;
    }
    return StandOrDrop(p);
}

// Vardeki

int32_t VardekiState::GetStateId() const { return ePlayerState_Vardeki; }

void VardekiState::Enter(PlayerController& p)
{
    p.PlayAnimation(Clip().specialStart);
    SetGravity(p, false);
    PushMask(p);
    // Regeneration stops for the whole special and restarts in Exit.
    if (p.m_pPower)
        p.m_pPower->StopRegen();
    TalkOnAttackCompanion();
    ++g_PlayStatistics.m_nVardekiCount;
    m_nEffectId = -1;
    if (g_pSceneManager) {
        // The update mask is saved and two bits cleared while the special lasts; Exit writes the
        // saved value back whole.
        m_nSavedUpdateMask = g_pSceneManager->m_nUpdateMask;
        g_pSceneManager->m_nUpdateMask &= ~(0x20u | 0x8000u);
    }
    m_nPhase = 0;
}

void VardekiState::Exit(PlayerController& p)
{
    if (g_pSceneManager)
        g_pSceneManager->m_nUpdateMask = m_nSavedUpdateMask;
    if (p.m_pPower)
        p.m_pPower->RestartRegen();
    PopMask(p);
    SetGravity(p, true);
}

void VardekiState::UpdateMovement(PlayerController& p) { SetVelocity(p, 0.0f, 0.0f); }

int32_t VardekiState::NextState(PlayerController& p)
{
    if (m_nPhase == 0) {
        if (p.IsAnimationPlaying(Clip().specialStart))
            return -1;
        p.PlayAnimation(Clip().specialLoop);
        p.SpendPower(p.GetVardekiCost());
        Vec2 at = {0.0f, 0.0f};
        // The effects spawn at the game camera's position, or at the origin when no camera has
        // that tag.
        if (Camera2D* camera = g_CameraRegistry.Find(GameCameraTag()))
            at = WorldPosition(camera->GetOwner());
        static const char* const kEffects[3] = {"gameobj_effect_vardeki", "gameobj_effect_vardeki_slash1",
                                                "gameobj_effect_vardeki_slash2"};
        GameObj* last = nullptr;
        // All three spawn at the same point; only the last is tracked, by id.
        for (const char* name : kEffects)
            last = SpawnAt(name, at);
        // An id rather than a pointer, since the effect may be deleted between frames.
        m_nEffectId = last ? last->GetId() : -1;
        m_nPhase = 1;
        return -1;
    }
    if (m_nPhase == 1) {
        GameObj* effect = nullptr;
        // The effect is looked up by id each frame; one pending removal counts as gone.
        if (m_nEffectId != -1 && g_pSceneManager && g_pSceneManager->GetMessageManager())
            effect = g_pSceneManager->GetMessageManager()->FindObject(m_nEffectId);
        if (effect && (effect->GetFlags() & eGameObjFlag_PendingRemoval))
            effect = nullptr;
        auto* fx = effect ? effect->GetComponent<EffectController>() : nullptr;
        // An effect that is gone, on its way out or without a controller has ended.
        if (fx && fx->m_bActive)
            return -1;
        static const std::string kHit = "gameobj_player_hit_vardeki";
        p.SpawnHitObject(kHit);
        // The hit spawns once the effect has ended, and the effect is then removed with no delay.
        if (effect && g_pSceneManager)
            g_pSceneManager->DestroyLater(effect, 0.0f);
        m_nEffectId = -1;
        m_nPhase = 2;
        return -1;
    }
    // Phase 2 ends the special at once as Stand or Drop.
    return StandOrDrop(p);
}
