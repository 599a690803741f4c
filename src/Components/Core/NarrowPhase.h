// The narrow phase: whether two colliders the broad phase paired touch, by their two shape
// kinds, and where each side meets the other.
#pragma once

class Collider;
class Kinematics;
class SegmentCollider;
struct WorldBox;

// What the narrow phase finds for a pair: each side's point and vector.
struct ContactPoints {
    float pointA[2] = {};
    float pointB[2] = {};
    float vectorA[2] = {};
    float vectorB[2] = {};
};

// The test for the two shape kinds of a and b; may swap them (the swap is kept, so that A is
// the side the kind's test names first). Clears the points first.
bool TestShapes(Collider*& a, Collider*& b, ContactPoints& points);

// Circles A and B moving at vA and vB (units per second): touching now or within one second of
// the present relative motion; t is the time of contact in seconds.
bool TestCircleCircle(float ax, float ay, float ar, float bx, float by, float br, float vax, float vay, float vbx,
                      float vby, float& t);

// A moving body's box against a terrain segment: touching fills point B (where the body must
// stand) and vector B (its velocity after standing there).
bool TestSegmentContact(const SegmentCollider& segment, const Kinematics& body, const WorldBox& box, float localX,
                        float localY, ContactPoints& points);
