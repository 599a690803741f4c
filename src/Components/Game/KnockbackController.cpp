// The flight after a hit (KnockbackController).
#include "Components/Game/KnockbackController.h"

#include <algorithm>
#include <cmath>

#include <lua.hpp>

#include "Components/Core/Collider.h"
#include "Components/Core/CollisionWorld.h"
#include "Components/Core/Kinematics.h"
#include "Components/Game/ActorController.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Log.h"
#include "World/GameObj.h"
#include "World/Transform.h"

const ClassKey KnockbackController::s_Class("KnockbackController");

namespace {

const NameId kTerrainTag = HashName("Terrain");

} // namespace

KnockbackController::KnockbackController(GameObj* owner) : Component(owner, s_Class) {}

const LuaKeys KnockbackController::s_Keys{
    "KnockbackController",
    {
        LuaKey::Number<&KnockbackController::m_fKnockbackDuration>("knockbackDuration"), // 0 or below: no time limit
        LuaKey::Integer<&KnockbackController::m_nReflectionLayer>("reflectionLayer"),
    },
};

bool KnockbackController::Load(lua_State* L)
{
    // Load always reports success.
    const LuaKeyReader in = ReadKeys(L, s_Keys);
    return true;
}

bool KnockbackController::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

void KnockbackController::Start()
{
    m_pTransform = GetOwner()->GetTransform();
    m_pKinematics = GetOwner()->GetKinematics();
    m_pActor = GetOwner()->GetActorController();
    if (m_pKinematics) {
        // These settings are saved once, at Start. End restores them, not the settings from the
        // time of Begin.
        m_bSavedGravity = m_pKinematics->m_bUseGravity;
        m_bHadSteering = m_pKinematics->GetSteering() != nullptr;
        m_fSavedMaxSpeed = m_pKinematics->m_fMaxSpeed;
    } else {
        LOG_ERROR << "KnockbackController of \"" << GetOwner()->GetPrototypeName()
                  << "\" has no Kinematics; the object is never knocked back.";
    }
    // Disabled, the controller gets no updates until Begin.
    Disable();
}

void KnockbackController::SetUpright()
{
    if (!m_pTransform)
        return;
    float parentAngle = 0.0f;
    // Without a parent, or without a parent transform, the angle is 0.
    if (GameObj* parent = GetOwner()->GetParent())
        if (Transform* p = parent->GetTransform())
            parentAngle = p->WorldAngle();
    // SetRotation(local) stores the negated angle in the block, as the parent's atan2 reads it.
    m_pTransform->SetRotation(parentAngle, true);
}

void KnockbackController::Begin(const Vec2& velocity, float spin, int32_t bounces, bool blown)
{
    if (!m_pKinematics)
        return;
    // Enabling comes first, so PhysicsUpdate and Update run during the flight. A second Begin
    // during a flight overwrites the velocity, spin and bounce budget.
    Enable();
    m_vVelocity = velocity;
    // Only the spin's size is kept. Update picks its direction from the horizontal velocity.
    m_fSpin = std::fabs(spin);
    m_fElapsed = 0.0f;
    m_nBounces = bounces;
    m_bBlown = blown;
    // The velocity reaches the body on the next PhysicsUpdate, not here.
    m_bPending = true;
    m_bFinished = false;
    m_pKinematics->m_bUseGravity = true;
    m_pKinematics->m_fMaxSpeed = 10000.0f;
    // Steering is switched off only when the body has steering.
    if (m_pKinematics->GetSteering())
        m_pKinematics->m_bSteeringOn = false;
    SetUpright();
}

void KnockbackController::End()
{
    // Disabling and uprighting happen before the Kinematics check, so they take place even without
    // one.
    Disable();
    SetUpright();
    if (!m_pKinematics)
        return;
    m_pKinematics->m_bUseGravity = m_bSavedGravity;
    m_pKinematics->m_fMaxSpeed = m_fSavedMaxSpeed;
    // Steering is switched back on only if the body had steering at Start and still has it.
    if (m_bHadSteering && m_pKinematics->GetSteering())
        m_pKinematics->m_bSteeringOn = true;
}

void KnockbackController::PhysicsUpdate()
{
    // The velocity is applied once, replacing whatever velocity the body has at that physics step.
    if (m_bPending && m_pKinematics) {
        m_pKinematics->m_fVelX = m_vVelocity.x;
        m_pKinematics->m_fVelY = m_vVelocity.y;
        m_bPending = false;
    }
}

void KnockbackController::Update()
{
    const float dt = GetAppDeltaTime();
    if (m_fSpin != 0.0f && m_pTransform && m_pKinematics) {
        // Moving left turns by -spin. For example, a spin of 6 over a dt of 0.016 turns by 0.096
        // each frame.
        const float angle = (m_pKinematics->m_fVelX < 0.0f ? -m_fSpin : m_fSpin) * dt;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        Matrix4x4& m = m_pTransform->LocalMatrix();
        // Only the first two rows are rotated, which turns the x and y axes while leaving position
        // and z as they are.
        for (int row = 0; row < 2; ++row) {
            const float x = m.m[row][0];
            const float y = m.m[row][1];
            m.m[row][0] = x * c - y * s;
            m.m[row][1] = x * s + y * c;
        }
        // The world matrices are recomputed after the direct edit of the local matrix.
        m_pTransform->UpdateWorldMatrices();
    }
    // A duration of 0 or less never finishes by time.
    if (m_fKnockbackDuration > 0.0f) {
        m_fElapsed += dt;
        if (m_fElapsed >= m_fKnockbackDuration)
            m_bFinished = true;
    }
}

void KnockbackController::OnCollisionEnter(const CollisionInfo& info) { OnContact(info); }

void KnockbackController::OnCollisionStay(const CollisionInfo& info) { OnContact(info); }

void KnockbackController::OnContact(const CollisionInfo& info)
{
    if (!info.other || !m_pKinematics)
        return;
    // A terrain object is never treated as an actor, even when its layer is in the reflection
    // mask. Terrain that is not a segment is ignored.
    if (info.other->GetTag() == kTerrainTag) {
        Collider* c = info.other->GetCollider();
        if (c && c->GetShape() == eColliderShape_Segment)
            BounceOnTerrain(*static_cast<SegmentCollider*>(c), info);
        return;
    }
    Collider* c = info.other->GetCollider();
    if (c && (c->GetLayer() & m_nReflectionLayer) != 0)
        BounceOnActor(info);
}

void KnockbackController::UpdateDead()
{
    // Death is re-checked after each bounce or landing.
    if (m_pActor)
        m_pActor->m_bDead = m_pActor->HealthGone();
}

void KnockbackController::BounceOnTerrain(const SegmentCollider& segment, const CollisionInfo& info)
{
    Kinematics& k = *m_pKinematics;
    const float dx = segment.GetDirectionX();
    const float dy = segment.GetDirectionY();
    const float nx = segment.GetNormalX();
    const float ny = segment.GetNormalY();
    auto land = [&] {
        if (k.m_fVelY <= 0.0f) {
            k.m_fVelY = info.vectorY;
            k.m_fPosY = info.pointY;
            m_bFinished = true;
            UpdateDead();
        }
    };
    // A vertical segment is a wall. The x velocity is reversed; if it still does not point away
    // along the normal, the contact's x vector is used. Wall bounces spend the budget down to 0,
    // never below, and never land the body.
    if (std::fabs(dx) < 1e-6f) {
        k.m_fVelX = -k.m_fVelX;
        if (k.m_fVelX * nx + k.m_fVelY * ny <= 0.0f)
            k.m_fVelX = info.vectorX;
        k.m_fPosX = info.pointX;
        m_nBounces = std::max(m_nBounces - 1, 0);
    } else if (std::fabs(dy) < 1e-6f) {
        // With the budget spent, a horizontal segment lands the body only when it is falling or
        // still. A body moving up passes through this contact.
        if (m_nBounces <= 0) {
            land();
            return;
        }
        // For example, a budget of 2 gives two floor bounces, down to 1 and then 0, and the third
        // contact lands.
        k.m_fVelY = -k.m_fVelY;
        if (k.m_fVelX * nx + k.m_fVelY * ny <= 0.0f)
            k.m_fVelY = info.vectorY;
        k.m_fPosY = info.pointY;
        --m_nBounces;
    } else {
        // On a slope, contacts whose point lies below the body's y are ignored.
        if (info.pointY < k.m_fPosY)
            return;
        if (m_nBounces <= 0) {
            land();
            return;
        }
        // The reflection is v − 2(v·n)n, computed in double, and only when moving into the
        // surface. For example, n = (0.6, 0.8) and v = (0, -5) give a dot of -4, so v becomes
        // (4.8, 1.4).
        const double kdot = static_cast<double>(k.m_fVelX) * nx + static_cast<double>(k.m_fVelY) * ny;
        if (!(kdot < 0.0))
            return;
        k.m_fVelX = static_cast<float>(k.m_fVelX - 2.0 * kdot * nx);
        k.m_fVelY = static_cast<float>(k.m_fVelY - 2.0 * kdot * ny);
        k.m_fPosY = info.pointY;
        --m_nBounces;
    }
    UpdateDead();
    // After any terrain bounce the body is no longer blown, so bounces off actors become possible.
    m_bBlown = false;
}

void KnockbackController::BounceOnActor(const CollisionInfo& info)
{
    // Actor bounces need a budget above 0 but do not spend it.
    if (!m_bBlown && m_nBounces > 0) {
        Kinematics& k = *m_pKinematics;
        const float ex = info.otherPointX - info.pointX;
        const float ey = info.otherPointY - info.pointY;
        const float d2 = ex * ex + ey * ey;
        const float len = std::sqrt(d2);
        // Coincident contact points give no normal, so the body stops.
        if (d2 < 1e-6f || len < 1e-6f) {
            k.m_fVelX = 0.0f;
            k.m_fVelY = 0.0f;
        } else {
            const float nx = ex / len;
            const float ny = ey / len;
            const float ax = info.vectorX;
            const float ay = info.vectorY;
            // The component of the relative velocity along the line between contacts is removed
            // from this body's contact vector. For example, with n = (1, 0), own vector (5, 0) and
            // other vector (1, 0), the dot is 4 and the velocity becomes (1, 0).
            const float dot = (ax - info.otherVectorX) * nx + (ay - info.otherVectorY) * ny;
            k.m_fVelX = ax - dot * nx;
            k.m_fVelY = ay - dot * ny;
        }
    }
    UpdateDead();
}
