// The point-mass body of a moving object (Kinematics).
#include "Components/Core/Kinematics.h"

#include <cmath>

#include "Components/Core/Collider.h"
#include "Components/Core/CollisionWorld.h"
#include "Components/Core/SteeringBehavior.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Log.h"
#include "System/Common/MathUtil.h"
#include "System/Lua/LuaKeys.h"
#include "World/GameObj.h"
#include "World/Transform.h"

// Moves an object as a point mass. Load reads the keys and may create a steering behaviour that
// the component owns. Attach registers it as the owner's kinematics, and Start takes position and
// heading from the world transform. PhysicsUpdate changes the velocity from the steering force and
// gravity. TruncateVelocity limits the speed, refreshes heading and side, and stores the
// displacement. Update or Advance integrates the position, pushes out of other bodies, clamps to
// the stage bounds and writes the world position back. The motion step used by Update is one
// file-wide value shared by every body.
const ClassKey Kinematics::s_Class("Kinematics");

Kinematics::Kinematics(GameObj* owner) : Component(owner, s_Class) {}

// Detach has already set the pointer to null through SetSteering, so this deletes only a behaviour
// that is still held.
Kinematics::~Kinematics() { delete m_pSteering; }

const LuaKeys Kinematics::s_Keys{
    "Kinematics",
    {
        LuaKey::Point<&Kinematics::m_fVelX, &Kinematics::m_fVelY>("velocity"),
        LuaKey::Boolean<&Kinematics::m_bUseGravity>("useGravity"),
        LuaKey::Boolean<&Kinematics::m_bNeedClamp>("needClamp"),
        LuaKey::Boolean<&Kinematics::m_bNonPenetration>("nonPenetrationConstraint"),
        LuaKey::Number<&Kinematics::m_fMaxSpeed>("maxSpeed"),
        LuaKey::Number<&Kinematics::m_fMaxForce>("maxForce"),
        // The steering force is divided by the mass.
        LuaKey::Number<&Kinematics::m_fMass>("mass").NotZero(),
        LuaKey::Boolean<&Kinematics::m_bUseSteering>("useSteering"),
    },
};

bool Kinematics::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    if (m_bUseSteering)
        SetSteering(new ZEV::SteeringBehavior(this));
    return true;
}

void Kinematics::SetSteering(ZEV::SteeringBehavior* steering)
{
    // Passing the held pointer again keeps it. Any other value, null included, deletes the old
    // behaviour first.
    if (steering != m_pSteering)
        delete m_pSteering;
    m_pSteering = steering;
    m_bSteeringOn = steering != nullptr;
}

bool Kinematics::Attach()
{
    GetOwner()->SetKinematics(this);
    return true;
}

void Kinematics::Detach()
{
    // Clears the owner's cache only if it still points here, so another Kinematics registered
    // later is left alone.
    if (GetOwner()->GetKinematics() == this)
        GetOwner()->SetKinematics(nullptr);
    SetSteering(nullptr);
}

bool Kinematics::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

void Kinematics::Start()
{
    Transform* t = GetOwner()->GetTransform();
    if (!t)
        return;
    const Vec3 at = t->WorldPosition();
    m_fPosX = at.x;
    m_fPosY = at.y;
    const float a = t->WorldAngle();
    // An angle of exactly 0 gives the exact heading (1, 0) without cos and sin rounding.
    if (a == 0.0f) {
        m_fHeadingX = 1.0f;
        m_fHeadingY = 0.0f;
    } else {
        m_fHeadingX = std::cos(a);
        m_fHeadingY = std::sin(a);
    }
    // The side is the heading turned a quarter turn counter-clockwise, and TruncateVelocity keeps
    // the same rule.
    m_fSideX = -m_fHeadingY;
    m_fSideY = m_fHeadingX;
}

void Kinematics::PhysicsUpdate()
{
    // A body without steering or gravity (a bullet's) has nothing to add.
    const bool steering = m_pSteering && m_bSteeringOn;
    if (!steering && !m_bUseGravity)
        return;
    const float dt = GetAppDeltaTime();
    if (steering) {
        ZEV::SteeringBehavior& s = *m_pSteering;
        // The force is zeroed before summing, so a summing mode other than these two applies no
        // steering force.
        s.m_SteeringForce = {0.0f, 0.0f};
        if (s.m_eSumming == eSumming_WeightedTruncated)
            s.CalculateWeightedSum();
        else if (s.m_eSumming == eSumming_Prioritized)
            s.CalculatePrioritized();
        float fx = s.m_SteeringForce.x;
        float fy = s.m_SteeringForce.y;
        if (m_bUseGravity) {
            fx += kGravityX * m_fGravityScale;
            fy += kGravityY * m_fGravityScale;
        }
        // Gravity is divided by the mass on this path only. With mass 2, gravity adds about -735.5
        // units per second squared here, but the full -1471 on the plain-gravity path below.
        m_fVelX += fx / m_fMass * dt;
        m_fVelY += fy / m_fMass * dt;
    } else if (m_bUseGravity) {
        m_fVelX += kGravityX * m_fGravityScale * dt;
        m_fVelY += kGravityY * m_fGravityScale * dt;
    }
}

namespace {
// 0 or less means the whole frame; SetLastMotionStep sets it for all bodies at once.
float s_fLastMotionStep = 0.0f;
}

void Kinematics::SetLastMotionStep(float seconds) { s_fLastMotionStep = seconds; }

void Kinematics::TruncateVelocity() { TruncateVelocity(GetAppDeltaTime()); }

void Kinematics::TruncateVelocity(float seconds)
{
    float speed = std::sqrt(m_fVelX * m_fVelX + m_fVelY * m_fVelY);
    // The velocity's length: the speed itself unless the velocity is cut down below.
    float len = speed;
    if (speed > m_fMaxSpeed && !(m_fMaxSpeed > 0.0f)) {
        // No speed allowed (a limit set below 0 by code included): the body stops.
        m_fVelX = m_fVelY = speed = len = 0.0f;
    } else if (speed > m_fMaxSpeed) {
        // The velocity keeps its direction at the limit length. For example, (300, 400) at speed
        // 500 with a limit of 250 becomes (150, 200).
        m_fVelX = m_fVelX / speed * m_fMaxSpeed;
        m_fVelY = m_fVelY / speed * m_fMaxSpeed;
        speed = m_fMaxSpeed;
        // Recomputed from the scaled components, so heading divides by their actual length and not
        // by the limit.
        len = std::sqrt(m_fVelX * m_fVelX + m_fVelY * m_fVelY);
    }
    // Below this speed the previous heading and side are kept, which avoids dividing by a
    // near-zero length.
    if (speed >= 0.000001f) {
        m_fHeadingX = m_fVelX / len;
        m_fHeadingY = m_fVelY / len;
        m_fSideX = -m_fHeadingY;
        m_fSideY = m_fHeadingX;
    }
    // The displacement uses the seconds passed in; the overload without arguments uses the frame's
    // delta time.
    m_fDispX = m_fVelX * seconds;
    m_fDispY = m_fVelY * seconds;
    m_fSpeed = speed;
}

void Kinematics::Update() { Advance(s_fLastMotionStep > 0.0f ? s_fLastMotionStep : GetAppDeltaTime()); }

void Kinematics::Advance(float seconds)
{
    const float dt = seconds;
    // The position advances by the velocity as it stands after PhysicsUpdate and any truncation.
    m_fPosX += m_fVelX * dt;
    m_fPosY += m_fVelY * dt;
    if (m_bNonPenetration && g_pCollisionWorld)
        g_pCollisionWorld->PushOut(*this);
    if (m_bNeedClamp) {
        float ex = 0.0f, ey = 0.0f;
        if (Collider* c = GetOwner()->GetCollider()) {
            // Box and circle colliders give half extents. Any other shape, or no collider, clamps
            // the centre itself.
            if (c->GetShape() == eColliderShape_Box) {
                auto* box = static_cast<Box2DCollider*>(c);
                ex = box->GetWorldHalfX();
                ey = box->GetWorldHalfY();
            } else if (c->GetShape() == eColliderShape_Circle) {
                ex = ey = static_cast<CircleCollider*>(c)->GetWorldRadius();
            }
        }
        const StageBounds b = g_pCollisionWorld ? g_pCollisionWorld->GetStageBounds() : kDefaultStageBounds;
        // Clamping zeroes the velocity only on the axis that hit a bound. For example, with minX 0
        // and a half width of 16, x = 10 becomes 16 and the x velocity becomes 0.
        if (m_fPosX < b.minX + ex) {
            m_fPosX = b.minX + ex;
            m_fVelX = 0.0f;
        } else if (m_fPosX > b.maxX - ex) {
            m_fPosX = b.maxX - ex;
            m_fVelX = 0.0f;
        }
        if (m_fPosY < b.minY + ey) {
            m_fPosY = b.minY + ey;
            m_fVelY = 0.0f;
        } else if (m_fPosY > b.maxY - ey) {
            m_fPosY = b.maxY - ey;
            m_fVelY = 0.0f;
        }
    }
    GameObj* owner = GetOwner();
    Transform* t = owner->GetTransform();
    // Without a Transform the position stays only in this component.
    if (!t)
        return;
    t->SetWorldPosition(m_fPosX, m_fPosY);
}
