// The steering force of a body (SteeringBehavior).
#include "Components/Core/SteeringBehavior.h"

#include <cmath>

#include "Components/Core/Kinematics.h"
#include "System/Common/FrameCounter.h"
#include "System/Common/Random.h"
#include "World/GameObj.h"
#include "World/MessageManager.h"

namespace ZEV {

namespace {

// Lengths and squared lengths at or below this count as zero. This keeps Unit and Arrive from
// dividing by a vanishing length.
constexpr float kEpsilon = 0.000001f;

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

// The unit vector, or zero when the length squared is at or below the epsilon.
Force Unit(float x, float y)
{
    const float lenSq = x * x + y * y;
    if (lenSq <= kEpsilon)
        return {0.0f, 0.0f};
    const float len = std::sqrt(lenSq);
    return {x / len, y / len};
}

// Seconds to cover the distance at the speed; none without a speed to cover it with (a body
// of maxSpeed 0 after one at rest), which would be 0 / 0 or endless and poison the force.
float LookAhead(float distance, float speed)
{
    const float t = speed > 0.0f ? distance / speed : 0.0f;
    return std::isfinite(t) ? t : 0.0f;
}

// A pool word as a uniform value in [0, 1).
double PoolUnit() { return static_cast<double>(RandomNext()) * 2.3283064370807974e-10; }

int WeightIndexOf(uint32_t flag)
{
    int i = 0;
    while (i < 31 && !(flag & (1u << i)))
        ++i;
    return i;
}

} // namespace

// Every behaviour starts with weight 1. The wander target starts on its circle at a random angle
// over a full turn, so bodies built in the same frame wander apart from the first step.
SteeringBehavior::SteeringBehavior(Kinematics* owner) : m_pOwner(owner)
{
    for (float& w : m_afWeights)
        w = 1.0f;
    const float angle = static_cast<float>(PoolUnit() * 6.2831855f);
    m_fWanderTargetX = std::cos(angle) * m_fWanderRadius;
    m_fWanderTargetY = std::sin(angle) * m_fWanderRadius;
}

// The desired velocity is the unit direction to the target times the body's max speed. The force
// is how far the current velocity is from it. On the target itself Unit gives zero, so the force
// is just the negated velocity, which brakes the body.
Force SteeringBehavior::Seek(float tx, float ty) const
{
    const Kinematics& k = *m_pOwner;
    Force u = Unit(tx - k.m_fPosX, ty - k.m_fPosY);
    return {u.x * k.m_fMaxSpeed - k.m_fVelX, u.y * k.m_fMaxSpeed - k.m_fVelY};
}

// This mirrors Seek, with the direction pointing away from the target, so the body is pushed to
// full speed away from it.
Force SteeringBehavior::Flee(float tx, float ty) const
{
    const Kinematics& k = *m_pOwner;
    Force u = Unit(k.m_fPosX - tx, k.m_fPosY - ty);
    return {u.x * k.m_fMaxSpeed - k.m_fVelX, u.y * k.m_fMaxSpeed - k.m_fVelY};
}

Force SteeringBehavior::Arrive(float tx, float ty, int32_t deceleration) const
{
    const Kinematics& k = *m_pOwner;
    const float toX = tx - k.m_fPosX;
    const float toY = ty - k.m_fPosY;
    const float d = Length(toX, toY);
    if (d < kEpsilon)
        return {0.0f, 0.0f};
    // The speed falls in proportion to the remaining distance. For example, d = 6 with
    // deceleration 2 gives 6 / 0.6 = 10, then capped at max speed. A deceleration of 0 gives an
    // infinite speed, which the cap below also takes.
    float speed = d / (static_cast<float>(deceleration) * 0.3f);
    // The cap also catches a NaN speed, which would poison the body's velocity.
    if (!(speed <= k.m_fMaxSpeed))
        speed = k.m_fMaxSpeed;
    // Dividing by d turns the offset into a direction, and multiplying by speed scales it. The
    // current velocity is then taken off, as in Seek.
    return {toX * speed / d - k.m_fVelX, toY * speed / d - k.m_fVelY};
}

Force SteeringBehavior::Wander()
{
    const Kinematics& k = *m_pOwner;
    // The jitter is scaled by frame time, so the target drifts at the same rate whatever the frame
    // rate. Each axis moves by a uniform amount in [-jitter, jitter].
    const float jitter = m_fWanderJitter * GetAppDeltaTime();
    const float r1 = static_cast<float>(PoolUnit() * 2.0 - 1.0);
    const float r2 = static_cast<float>(PoolUnit() * 2.0 - 1.0);
    m_fWanderTargetX += r1 * jitter;
    m_fWanderTargetY += r2 * jitter;
    float len = Length(m_fWanderTargetX, m_fWanderTargetY);
    // With a length of 1 a collapsed target stays at zero instead of dividing by zero. Otherwise
    // the target is pushed back onto the circle of m_fWanderRadius.
    if (len < kEpsilon)
        len = 1.0f;
    m_fWanderTargetX = m_fWanderTargetX / len * m_fWanderRadius;
    m_fWanderTargetY = m_fWanderTargetY / len * m_fWanderRadius;
    const float lx = m_fWanderTargetX + m_fWanderDistance;
    const float ly = m_fWanderTargetY;
    const float wx = k.m_fPosX + k.m_fHeadingX * lx + k.m_fSideX * ly;
    const float wy = k.m_fPosY + k.m_fHeadingY * lx + k.m_fSideY * ly;
    return {wx - k.m_fPosX, wy - k.m_fPosY};
}

Force SteeringBehavior::Pursuit(const Kinematics& agent) const
{
    const Kinematics& k = *m_pOwner;
    const float toX = agent.m_fPosX - k.m_fPosX;
    const float toY = agent.m_fPosY - k.m_fPosY;
    const float ahead = toX * k.m_fHeadingX + toY * k.m_fHeadingY;
    const float facing = agent.m_fHeadingX * k.m_fHeadingX + agent.m_fHeadingY * k.m_fHeadingY;
    // If the agent is ahead and heading almost straight back at us (heading dot product below
    // -0.95), its current position is close enough, so it is sought directly.
    if (ahead > 0.0f && facing < -0.95f)
        return Seek(agent.m_fPosX, agent.m_fPosY);
    // This predicts where the agent will be. For example, a distance of 100 with our max speed 30
    // and the agent's speed 20 looks 2 seconds ahead along the agent's velocity.
    const float lookAhead = LookAhead(Length(toX, toY), k.m_fMaxSpeed + agent.m_fSpeed);
    return Seek(agent.m_fPosX + agent.m_fVelX * lookAhead, agent.m_fPosY + agent.m_fVelY * lookAhead);
}

Force SteeringBehavior::Evade(const Kinematics& agent) const
{
    const Kinematics& k = *m_pOwner;
    const float toX = agent.m_fPosX - k.m_fPosX;
    const float toY = agent.m_fPosY - k.m_fPosY;
    // This compares squared lengths with m_fThreatRangeSq. An agent outside the threat range gives
    // no force at all, rather than a weak one.
    if (toX * toX + toY * toY > m_fThreatRangeSq)
        return {0.0f, 0.0f};
    const float lookAhead = LookAhead(Length(toX, toY), k.m_fMaxSpeed + agent.m_fSpeed);
    return Flee(agent.m_fPosX + agent.m_fVelX * lookAhead, agent.m_fPosY + agent.m_fVelY * lookAhead);
}

Force SteeringBehavior::Interpose(const Kinematics& agentA, const Kinematics& agentB) const
{
    const Kinematics& k = *m_pOwner;
    const float midX = (agentA.m_fPosX + agentB.m_fPosX) / 2.0f;
    const float midY = (agentA.m_fPosY + agentB.m_fPosY) / 2.0f;
    // This is the time to reach the current midpoint at max speed. Both agents are projected that
    // far ahead, and the body arrives at the midpoint of those projections with the briskest
    // deceleration, 1.
    const float t = LookAhead(Length(midX - k.m_fPosX, midY - k.m_fPosY), k.m_fMaxSpeed);
    const float ax = agentA.m_fPosX + agentA.m_fVelX * t;
    const float ay = agentA.m_fPosY + agentA.m_fVelY * t;
    const float bx = agentB.m_fPosX + agentB.m_fVelX * t;
    const float by = agentB.m_fPosY + agentB.m_fVelY * t;
    return Arrive((ax + bx) / 2.0f, (ay + by) / 2.0f, 1);
}

// This resolves an id to a live body. An id that no longer resolves is set to -1 through the
// reference, so later frames return at once without a lookup.
const Kinematics* SteeringBehavior::FindAgent(int32_t& id)
{
    if (id < 0)
        return nullptr;
    const MessageManager* messages = m_pOwner->GetOwner()->GetMessageManager();
    const GameObj* object = messages ? messages->FindLiveObject(id) : nullptr;
    const Kinematics* body = object ? object->GetKinematics() : nullptr;
    if (!body)
        id = -1;
    return body;
}

// Gives the force of exactly one behaviour flag. Flags with no case (the reserved ones) and
// behaviours whose agents are gone give zero.
Force SteeringBehavior::ForceOf(uint32_t flag)
{
    switch (flag) {
    case eSteering_Seek: return Seek(m_fTargetX, m_fTargetY);
    case eSteering_Flee: return Flee(m_fTargetX, m_fTargetY);
    case eSteering_Arrive: return Arrive(m_fTargetX, m_fTargetY, m_nDeceleration);
    case eSteering_Wander: return Wander();
    case eSteering_Pursuit: {
        const Kinematics* agent = FindAgent(m_nAgent1Id);
        return agent ? Pursuit(*agent) : Force{0.0f, 0.0f};
    }
    case eSteering_Evade: {
        const Kinematics* agent = FindAgent(m_nAgent1Id);
        return agent ? Evade(*agent) : Force{0.0f, 0.0f};
    }
    case eSteering_Interpose: {
        const Kinematics* agent1 = FindAgent(m_nAgent1Id);
        const Kinematics* agent2 = FindAgent(m_nAgent2Id);
        return agent1 && agent2 ? Interpose(*agent2, *agent1) : Force{0.0f, 0.0f};
    }
    default: return {0.0f, 0.0f};
    }
}

void SteeringBehavior::CalculateWeightedSum()
{
    static const uint32_t kOrder[] = {eSteering_Seek,      eSteering_Flee,        eSteering_Arrive,
                                      eSteering_Wander,    eSteering_Pursuit,     eSteering_Evade,
                                      eSteering_Interpose, eSteering_Reserved400, eSteering_Reserved800};
    // Each active behaviour is added with its weight, in this fixed order, onto whatever
    // m_SteeringForce already holds.
    for (uint32_t flag : kOrder) {
        if (!(m_nFlags & flag))
            continue;
        const Force f = ForceOf(flag);
        const float w = m_afWeights[WeightIndexOf(flag)];
        m_SteeringForce.x += f.x * w;
        m_SteeringForce.y += f.y * w;
    }
    const float len = Length(m_SteeringForce.x, m_SteeringForce.y);
    const float maxForce = m_pOwner->m_fMaxForce;
    // Truncation keeps the direction of the sum and cuts only its length down to the body's
    // m_fMaxForce.
    if (len > maxForce) {
        m_SteeringForce.x = m_SteeringForce.x / len * maxForce;
        m_SteeringForce.y = m_SteeringForce.y / len * maxForce;
    }
}

void SteeringBehavior::CalculatePrioritized()
{
    // The order is the priority. Evade and Flee claim the force budget first, and whatever is left
    // over goes to the later behaviours.
    static const uint32_t kOrder[] = {eSteering_Evade,       eSteering_Flee,      eSteering_Seek,
                                      eSteering_Arrive,      eSteering_Wander,    eSteering_Pursuit,
                                      eSteering_Reserved800, eSteering_Interpose, eSteering_Reserved400};
    for (uint32_t flag : kOrder) {
        if (!(m_nFlags & flag))
            continue;
        Force f = ForceOf(flag);
        const float w = m_afWeights[WeightIndexOf(flag)];
        // Stops at the first behaviour that finds the budget already used up, so later behaviours
        // are not even computed.
        if (!AccumulateForce(m_SteeringForce, {f.x * w, f.y * w}))
            return;
    }
}

bool SteeringBehavior::AccumulateForce(Force& total, Force add) const
{
    // The budget left is m_fMaxForce minus the current total. A call that exactly fills it still
    // returns true, and only the next call returns false.
    const float remaining = m_pOwner->m_fMaxForce - Length(total.x, total.y);
    if (remaining <= 0.0f)
        return false;
    float len = Length(add.x, add.y);
    if (remaining >= len) {
        total.x += add.x;
        total.y += add.y;
    } else {
        if (len < kEpsilon)
            len = 1.0f;
        // The addition is scaled to fill the remaining budget exactly. For example, with max force
        // 10, a total of length 6 and an addition of length 8, the remaining 4 takes the addition
        // at 4/8 of its size.
        total.x += add.x * remaining / len;
        total.y += add.y * remaining / len;
    }
    return true;
}

} // namespace ZEV
