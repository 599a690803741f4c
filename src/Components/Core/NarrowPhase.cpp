// The narrow phase.
#include "Components/Core/NarrowPhase.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Components/Core/Collider.h"
#include "Components/Core/Kinematics.h"
#include "Components/Core/LinearQuadtree.h"
#include "World/GameObj.h"

namespace {

// (x + 0.5) truncated toward zero, kept in floating point so that no value is out of an
// integer's range.
float RoundCoord(float x) { return std::trunc(x + 0.5f); }

} // namespace

// Swept test of two circles moving at their velocities for one step. True when they overlap now or
// touch within the step; t is then the fraction of the step at first touch. Example: a at (0,0)
// with radius 1 moving (10,0), b at (10,0) with radius 1 at rest. That gives r 2, f 96, g -10 and
// d 8, so t is 0.8. At (5,0) instead, speed 5 is below d 8 and the test fails.
bool TestCircleCircle(float ax, float ay, float ar, float bx, float by, float br, float vax, float vay, float vbx,
                      float vby, float& t)
{
    // Zero on every false return and on present overlap, so callers can read t unconditionally.
    t = 0.0f;
    const float r = ar + br;
    const float vx = vax - vbx;
    const float vy = vay - vby;
    const float speedSq = vx * vx + vy * vy;
    const float speed = std::sqrt(speedSq);
    float ux = 0.0f, uy = 0.0f;
    // Below a squared speed of 1e-6 the direction stays zero. That makes g 0, so only present
    // overlap can succeed.
    if (speedSq > 1e-6f) {
        ux = vx / speed;
        uy = vy / speed;
    }
    const float sx = ax - bx;
    const float sy = ay - by;
    // f is positive while apart and g negative while closing. The first touch is the smaller root
    // of d² + 2gd + f = 0.
    const float f = sx * sx + sy * sy - r * r;
    const float g = sx * ux + sy * uy;
    if (f > 0.0f && g > 0.0f)
        return false;
    const float disc = g * g - f;
    if (disc < 0.0f)
        return false;
    const float d = -g - std::sqrt(disc);
    // Already overlapping: contact at t = 0.
    if (d < 0.0f)
        return true;
    if (d <= 0.000001f && speed <= 0.000001f) {
        t = d;
        return true;
    }
    // The touch lies within this step's travel.
    if (speed >= d) {
        t = d / speed;
        return true;
    }
    return false;
}

// Decides from the segment's direction whether it is a wall, a floor or ceiling, or a slope. It
// probes the body's box after this step's displacement. On contact, pointB is the position that
// puts the collider's edge on the segment (the local offset taken off), and vectorB is the
// velocity with its component into the segment dropped.
bool TestSegmentContact(const SegmentCollider& segment, const Kinematics& body, const WorldBox& box, float localX,
                        float localY, ContactPoints& points)
{
    const float sx = segment.GetWorldStartX(), sy = segment.GetWorldStartY();
    const float vx = segment.GetWorldEndX() - sx, vy = segment.GetWorldEndY() - sy;
    const float lenSq = vx * vx + vy * vy;
    const float dirX = segment.GetDirectionX(), dirY = segment.GetDirectionY();
    const float nx = segment.GetNormalX(), ny = segment.GetNormalY();
    const float hw = box.hw, hh = box.hh;
    // Rounded to whole units, kept as floats.
    const float px = RoundCoord(box.cx + body.m_fDispX);
    const float py = RoundCoord(box.cy + body.m_fDispY);
    auto isWall = [](const SegmentCollider& s) { return std::fabs(s.GetDirectionX()) < 1e-6f; };
    auto isSlope = [](const SegmentCollider& s) {
        return std::fabs(s.GetDirectionX()) >= 1e-6f && std::fabs(s.GetDirectionY()) >= 1e-6f;
    };

    if (std::fabs(dirX) < 1e-6f) {
        // A wall: probe the body's side that faces it, a little above or below the centre.
        const SegmentCollider* neighbour = segment.GetPrev() ? segment.GetPrev() : segment.GetNext();
        // The probe sits 0.9 of the half height toward the bottom (no neighbour, or one facing up)
        // or toward the top.
        const float side = !neighbour || neighbour->GetNormalY() > 0.0f ? -hh : hh;
        const float wx = (nx >= 0.0f ? px - hw : px + hw) - sx;
        const float wy = py + 0.9f * side - sy;
        const float along = wx * vx + wy * vy;
        // A miss when the probe projects outside the segment's length or lies on the normal's
        // side.
        if (along < 0.0f || along > lenSq || wx * nx + wy * ny >= 0.0f)
            return false;
        // Snaps x so the box edge touches the wall; y and vertical velocity are kept, horizontal
        // velocity is zeroed.
        points.pointB[0] = sx + (nx >= 0.0f ? hw : -hw) - localX;
        points.pointB[1] = body.m_fPosY;
        points.vectorB[0] = 0.0f;
        points.vectorB[1] = body.m_fVelY;
        return true;
    }
    if (std::fabs(dirY) < 1e-6f) {
        // A floor (normal up) or a ceiling: probe the body's edge that faces it.
        const float wx = px - sx;
        const float wy = (ny > 0.0f ? py - hh : py + hh) - sy;
        const float t = wx * vx + wy * vy;
        const float wn = wx * nx + wy * ny;
        // Past an end joined to a slope, or to a wall facing away, the contact is left to that
        // neighbour. With no neighbour on that side, the probe is not limited to the segment's
        // length.
        if (t < 0.0f && segment.GetPrev()) {
            const SegmentCollider& prev = *segment.GetPrev();
            if (isSlope(prev) || (isWall(prev) && prev.GetNormalX() < 0.0f && wn < 0.0f))
                return false;
        }
        if (t > lenSq && segment.GetNext()) {
            const SegmentCollider& next = *segment.GetNext();
            if (isSlope(next) || (isWall(next) && next.GetNormalX() > 0.0f && wn < 0.0f))
                return false;
        }
        // The probe still on the normal's side has not reached the surface.
        if (wn > 0.0f)
            return false;
        points.pointB[0] = body.m_fPosX;
        points.pointB[1] = sy + (ny > 0.0f ? hh : -hh) - localY;
        points.vectorB[0] = body.m_fVelX;
        points.vectorB[1] = 0.0f;
        return true;
    }
    // A slope: a body a little above it steps down by its horizontal move, so it follows the
    // slope going down instead of leaving it.
    float y = ny > 0.0f ? py - hh : py + hh;
    const float dx = px - sx;
    // The probe's signed distance from the line, as the cross product of the direction with the
    // offset.
    const float h = dirX * (y - sy) - dirY * dx;
    if (h > hh * 0.125f) {
        // The step is 1.7320508 times the horizontal move: a move of 2 steps down 3.46. Without
        // horizontal motion there is no contact.
        const float step = std::fabs(body.m_fDispX) * 1.7320508f;
        if (step <= 1e-6f)
            return false;
        y -= step;
        if (dirX * (y - sy) - dirY * dx > 0.0f)
            return false;
    }
    // Where the probe projects onto the segment, clamped to its ends; qy is the line's height
    // there.
    const float u = std::clamp(((y - sy) * vy + dx * vx) / lenSq, 0.0f, 1.0f);
    const float qy = sy + vy * u;
    points.pointB[0] = body.m_fPosX;
    points.pointB[1] = RoundCoord(qy) + (ny > 0.0f ? hh : -hh) - localY;
    points.vectorB[0] = body.m_fVelX;
    points.vectorB[1] = 0.0f;
    return true;
}

// Tests one broad-phase pair by shape. a and b are references: for mixed shapes they are swapped
// in place, so the caller sees the circle or segment as a afterward. points is cleared first and
// filled only by the circle pair and the segment cases.
bool TestShapes(Collider*& a, Collider*& b, ContactPoints& points)
{
    points = ContactPoints();
    // One bit per shape: 1 is two boxes, 2 two circles, 3 box with circle, 5 box with segment, 6
    // circle with segment.
    const uint32_t kinds = (1u << a->GetShape()) | (1u << b->GetShape());
    switch (kinds) {
    case 1: // box and box: the broad phase found them overlapping
        return true;
    case 2: { // circle and circle
        const Kinematics* ka = a->GetOwner()->GetKinematics();
        const Kinematics* kb = b->GetOwner()->GetKinematics();
        if (!ka || !kb)
            return false;
        const auto& ca = static_cast<const CircleCollider&>(*a);
        const auto& cb = static_cast<const CircleCollider&>(*b);
        float t = 0.0f;
        if (!TestCircleCircle(ca.GetWorldCenterX(), ca.GetWorldCenterY(), ca.GetWorldRadius(), cb.GetWorldCenterX(),
                              cb.GetWorldCenterY(), cb.GetWorldRadius(), ka->m_fVelX, ka->m_fVelY, kb->m_fVelX,
                              kb->m_fVelY, t))
            return false;
        points.pointA[0] = ca.GetWorldCenterX() + ka->m_fVelX * t;
        points.pointA[1] = ca.GetWorldCenterY() + ka->m_fVelY * t;
        points.pointB[0] = cb.GetWorldCenterX() + kb->m_fVelX * t;
        points.pointB[1] = cb.GetWorldCenterY() + kb->m_fVelY * t;
        points.vectorA[0] = ka->m_fVelX;
        points.vectorA[1] = ka->m_fVelY;
        points.vectorB[0] = kb->m_fVelX;
        points.vectorB[1] = kb->m_fVelY;
        return true;
    }
    case 3: { // box and circle: A the circle
        if (a->GetShape() == eColliderShape_Box)
            std::swap(a, b);
        const auto& circle = static_cast<const CircleCollider&>(*a);
        const auto& box = static_cast<const Box2DCollider&>(*b);
        // Each axis's distance from the circle centre beyond the box's half extent, never below 0.
        // Example: centres 5 apart on x, half width 3, radius 2 gives dx 2, dy 0: touching.
        const float dx = std::max(
            std::fabs(circle.GetWorldCenterX() - box.GetWorldCenterX()) - std::fabs(box.GetWorldHalfX()), 0.0f);
        const float dy = std::max(
            std::fabs(circle.GetWorldCenterY() - box.GetWorldCenterY()) - std::fabs(box.GetWorldHalfY()), 0.0f);
        const float r = circle.GetWorldRadius();
        return dx * dx + dy * dy <= r * r;
    }
    case 5: { // box and segment: A the segment
        if (a->GetShape() == eColliderShape_Box)
            std::swap(a, b);
        // Only a body with Kinematics can rest on a segment.
        const Kinematics* body = b->GetOwner()->GetKinematics();
        if (!body)
            return false;
        const auto& box = static_cast<const Box2DCollider&>(*b);
        const WorldBox wb = {box.GetWorldCenterX(), box.GetWorldCenterY(), box.GetWorldHalfX(), box.GetWorldHalfY()};
        return TestSegmentContact(static_cast<const SegmentCollider&>(*a), *body, wb, box.GetLocalCenterX(),
                                  box.GetLocalCenterY(), points);
    }
    case 6: { // circle and segment: A the segment
        if (a->GetShape() == eColliderShape_Circle)
            std::swap(a, b);
        auto& circle = static_cast<CircleCollider&>(*b);
        WorldBox wb;
        // The circle's world box stands in as the probe box.
        circle.ComputeWorldShape(wb);
        const Kinematics* body = b->GetOwner()->GetKinematics();
        if (!body)
            return false;
        return TestSegmentContact(static_cast<const SegmentCollider&>(*a), *body, wb, circle.GetLocalCenterX(),
                                  circle.GetLocalCenterY(), points);
    }
    // Two segments never collide; neither does any other combination.
    default: // segment and segment
        return false;
    }
}
