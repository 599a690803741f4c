// Colliders: shapes in the collision world (Collider, Box2DCollider, CircleCollider, SegmentCollider).
#include "Components/Core/Collider.h"

#include <cmath>

#include "Components/Core/Camera2D.h"
#include "Components/Core/CollisionWorld.h"
#include "Components/Core/Renderer.h"
#include "System/Common/MathUtil.h"
#include "System/Graphics/Color.h"
#include "System/Graphics/SpriteBatch.h"
#include "System/Lua/LuaTableReader.h"
#include "World/GameObj.h"
#include "World/Transform.h"

const ClassKey Collider::s_Class("Collider");
const ClassKey Box2DCollider::s_Class("Box2DCollider");
const ClassKey CircleCollider::s_Class("CircleCollider");
const ClassKey SegmentCollider::s_Class("SegmentCollider");

namespace {

// Set while a collider hands a report to its object's components: another collider of the
// same object would hand it back, without end.
bool s_bForwarding = false;

} // namespace

Collider::Collider(GameObj* owner, const ClassKey& classKey, ColliderShape shape)
    : Component(owner, classKey), m_eShape(shape), m_nLayer(owner->GetLayer())
{
}

// Base key set; each shape's s_Keys names it as parent, so "cullingMask" and "visible" are read
// for every kind of collider.
const LuaKeys Collider::s_Keys{
    "Collider",
    {
        LuaKey::Integer<&Collider::m_nCullingMask>("cullingMask"),
        LuaKey::Boolean<&Collider::m_bVisible>("visible"),
    },
};

void Collider::LoadKeys(const LuaKeyReader& in) { ReadKeys(in.State(), s_Keys); }

// Returns true whatever the table holds; keys left out keep their defaults, a mask of all ones and
// not visible.
bool Collider::Load(lua_State* L)
{
    LoadKeys(ReadKeys(L, s_Keys));
    return true;
}

// The proxy enters the world's lists here but not the tree; a proxy goes into the tree only after
// its box is computed, in Start or UpdateProxies. Without a world the collider is only cached in
// its owner, and Attach still succeeds.
bool Collider::Attach()
{
    GetOwner()->SetCollider(this);
    if (g_pCollisionWorld)
        g_pCollisionWorld->AddProxy(this);
    return true;
}

// The world drops the proxy and its contact records first. The owner's cache is cleared only while
// it still names this collider, so another collider that took its place stays cached.
void Collider::Detach()
{
    if (g_pCollisionWorld)
        g_pCollisionWorld->Remove(this);
    if (GetOwner()->GetCollider() == this)
        GetOwner()->SetCollider(nullptr);
}

bool Collider::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

// When Attach ran without a world, FindProxy finds nothing and no proxy is inserted.
void Collider::Start()
{
    if (!g_pCollisionWorld)
        return;
    if (CollisionProxy* proxy = g_pCollisionWorld->FindProxy(this)) {
        ComputeWorldShape(proxy->box);
        g_pCollisionWorld->GetTree().Insert(proxy);
    }
}

// One flag serves every collider: while set, any Forward returns at once. With colliders A and B
// on one object, A hands Enter to B; B's OnCollisionEnter calls Forward, finds the flag set and
// stops, instead of handing the report back to A.
template <class Call>
void Collider::Forward(Call call)
{
    if (s_bForwarding)
        return;
    s_bForwarding = true;
    // By index: a receiver may add components to the object.
    const ComponentList& list = GetOwner()->GetComponents();
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        // The forwarding collider itself and components that are not live receive nothing.
        if (c != this && c->IsLive())
            call(c);
    }
    s_bForwarding = false;
}

void Collider::OnCollisionEnter(const CollisionInfo& info)
{
    Forward([&](Component* c) { c->OnCollisionEnter(info); });
}

void Collider::OnCollisionStay(const CollisionInfo& info)
{
    Forward([&](Component* c) { c->OnCollisionStay(info); });
}

void Collider::OnCollisionExit(const CollisionInfo& info)
{
    Forward([&](Component* c) { c->OnCollisionExit(info); });
}

// Scale is read per axis from WorldScale; only x and y of the world position are used.
void Collider::OwnerPlacement(float& px, float& py, float& sx, float& sy, float* angle) const
{
    px = py = 0.0f;
    sx = sy = 1.0f;
    if (angle)
        *angle = 0.0f;
    if (const Transform* t = GetOwner()->GetTransform()) {
        const Vec3 at = t->WorldPosition();
        px = at.x;
        py = at.y;
        sx = t->WorldScale().x;
        sy = t->WorldScale().y;
        if (angle)
            *angle = t->WorldAngle();
    }
}

// ---- Box2DCollider

Box2DCollider::Box2DCollider(GameObj* owner) : Collider(owner, s_Class, eColliderShape_Box) {}

// "size" is a nested table read through s_SizeKeys; the Collider keys come in through the parent
// pointer.
const LuaKeys Box2DCollider::s_Keys{
    "Box2DCollider",
    {
        LuaKey::Point<&Box2DCollider::m_fCenterX, &Box2DCollider::m_fCenterY>("center"),
        LuaKey::Table("size", s_SizeKeys),
        LuaKey::Boolean<&Box2DCollider::m_bUpdateAABB>("updateAABB"),
    },
    &Collider::s_Keys,
};

// Read as written, negative sizes too: the overlap tests and the tree take their magnitude.
const LuaKeys Box2DCollider::s_SizeKeys{
    "size",
    {
        LuaKey::Number<&Box2DCollider::m_fWidth>("width"),
        LuaKey::Number<&Box2DCollider::m_fHeight>("height"),
    },
};

// Load derives the loaded half size and bounding radius: size {width = 6, height = 8} gives halves
// 3 and 4 and radius sqrt(9 + 16) = 5. ResetShape then fills the working shape before any world
// box exists.
bool Box2DCollider::Load(lua_State* L)
{
    LoadKeys(ReadKeys(L, s_Keys));
    m_fHalfX = m_fWidth * 0.5f;
    m_fHalfY = m_fHeight * 0.5f;
    m_fBoundingRadius = std::sqrt(m_fHalfX * m_fHalfX + m_fHalfY * m_fHalfY);
    ResetShape();
    return true;
}

bool Box2DCollider::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == Collider::s_Class.Key; }

// These working fields are rewritten by the next ComputeWorldShape from offset, flip and scale.
void Box2DCollider::ResetShape()
{
    m_fLocalX = m_fCenterX;
    m_fLocalY = m_fCenterY;
    m_fLocalHalfX = m_fHalfX;
    m_fLocalHalfY = m_fHalfY;
}

void Box2DCollider::ComputeWorldShape(WorldBox& out)
{
    float px, py, sx, sy, a = 0.0f;
    // The angle is fetched only with updateAABB; otherwise a stays 0 and is not used.
    OwnerPlacement(px, py, sx, sy, m_bUpdateAABB ? &a : nullptr);
    // The offset is added before mirroring, so offset and centre flip together about the owner's
    // x: offset 2 and centre 3 give wx 5, or -5 when flipped.
    float wx = GetOffsetX() + m_fCenterX;
    const float wy = GetOffsetY() + m_fCenterY;
    if (IsFlipped())
        wx = -wx;
    m_fLocalX = wx;
    m_fLocalY = wy;
    // Half sizes take both the collider's own scale and the owner's world scale.
    const float hx = GetScaleX() * sx * m_fHalfX;
    const float hy = GetScaleY() * sy * m_fHalfY;
    // Without updateAABB the centre is only translated and the box keeps its unturned extents.
    if (!m_bUpdateAABB) {
        m_fWorldX = px + wx;
        m_fWorldY = py + wy;
        m_fWorldHalfX = hx;
        m_fWorldHalfY = hy;
    } else {
        // The centre turns the way the object's children and sprite turn.
        const float c = std::cos(a);
        const float s = std::sin(a);
        // The centre (wx, wy) is rotated by the angle, then moved by the owner's position.
        m_fWorldX = c * wx - s * wy + px;
        m_fWorldY = s * wx + c * wy + py;
        // Extents of the axis-aligned box around the turned box: half sizes 4 and 2 at 90 degrees
        // give 2 and 4; at 45 degrees both become about 0.707 * 6 = 4.24.
        m_fWorldHalfX = std::fabs(c) * hx + std::fabs(s) * hy;
        m_fWorldHalfY = std::fabs(s) * hx + std::fabs(c) * hy;
    }
    // The local half size stays the unturned scaled size, unlike the world extents.
    m_fLocalHalfX = hx;
    m_fLocalHalfY = hy;
    out = {m_fWorldX, m_fWorldY, m_fWorldHalfX, m_fWorldHalfY};
    // Re-derived from the world extents, so turning grows it: halves 4 and 2 give sqrt(20) = 4.47
    // unturned but 6 at 45 degrees. PushOut reads this radius.
    m_fBoundingRadius = std::sqrt(m_fWorldHalfX * m_fWorldHalfX + m_fWorldHalfY * m_fWorldHalfY);
}

// ---- CircleCollider

CircleCollider::CircleCollider(GameObj* owner) : Collider(owner, s_Class, eColliderShape_Circle) {}

const LuaKeys CircleCollider::s_Keys{
    "CircleCollider",
    {
        LuaKey::Point<&CircleCollider::m_fCenterX, &CircleCollider::m_fCenterY>("center"),
        LuaKey::Number<&CircleCollider::m_fRadius>("radius"),
    },
    &Collider::s_Keys,
};

// The bounding radius is the world radius, which only ComputeWorldShape sets; it reads 0 until the
// first world shape.
bool CircleCollider::Load(lua_State* L)
{
    const LuaKeyReader in = ReadKeys(L, s_Keys);
    LoadKeys(in);
    ResetShape();
    return true;
}

bool CircleCollider::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == Collider::s_Class.Key; }

void CircleCollider::ResetShape()
{
    m_fLocalX = m_fCenterX;
    m_fLocalY = m_fCenterY;
    m_fLocalRadius = m_fRadius;
}

void CircleCollider::ComputeWorldShape(WorldBox& out)
{
    float px, py, sx, sy;
    OwnerPlacement(px, py, sx, sy);
    float wx = GetOffsetX() + m_fCenterX;
    const float wy = GetOffsetY() + m_fCenterY;
    if (IsFlipped())
        wx = -wx;
    m_fLocalX = wx;
    m_fLocalY = wy;
    // Only scale x reaches the radius: radius 10, ScaleX 2 and owner scale x 0.5 give a world
    // radius of 10.
    m_fLocalRadius = m_fRadius * GetScaleX();
    m_fWorldX = px + wx;
    m_fWorldY = py + wy;
    m_fWorldRadius = sx * m_fLocalRadius;
    // The tree gets the circle's bounding square, radius as both half extents.
    out = {m_fWorldX, m_fWorldY, m_fWorldRadius, m_fWorldRadius};
}

// ---- SegmentCollider

SegmentCollider::SegmentCollider(GameObj* owner) : Collider(owner, s_Class, eColliderShape_Segment) {}

const LuaKeys SegmentCollider::s_Keys{
    "SegmentCollider",
    {
        LuaKey::Point<&SegmentCollider::m_fSX, &SegmentCollider::m_fSY>("s"),
        LuaKey::Point<&SegmentCollider::m_fEX, &SegmentCollider::m_fEY>("e"),
    },
    &Collider::s_Keys,
};

// Endpoints are set once more so direction, normal and half length follow the loaded points.
bool SegmentCollider::Load(lua_State* L)
{
    LoadKeys(ReadKeys(L, s_Keys));
    SetEndpoints(m_fSX, m_fSY, m_fEX, m_fEY);
    return true;
}

bool SegmentCollider::IsKindOf(TypeKey key) const { return key == s_Class.Key || key == Collider::s_Class.Key; }

// A neighbour whose link already names another segment keeps it; then the base Detach removes the
// proxy.
void SegmentCollider::Detach()
{
    if (m_pPrev && m_pPrev->m_pNext == this)
        m_pPrev->m_pNext = nullptr;
    if (m_pNext && m_pNext->m_pPrev == this)
        m_pNext->m_pPrev = nullptr;
    m_pPrev = m_pNext = nullptr;
    Collider::Detach();
}

void SegmentCollider::SetEndpoints(float sx, float sy, float ex, float ey)
{
    m_fSX = sx;
    m_fSY = sy;
    m_fEX = ex;
    m_fEY = ey;
    const float vx = ex - sx;
    const float vy = ey - sy;
    const float lenSq = vx * vx + vy * vy;
    const float len = std::sqrt(lenSq);
    // The test is on the squared length, so segments shorter than 0.001 get a zero direction and
    // hence a zero normal. s (0,0) and e (3,4) give length 5, direction (0.6, 0.8), normal (-0.8,
    // 0.6), half length 2.5.
    if (lenSq <= 0.000001f) {
        m_fDirX = m_fDirY = 0.0f;
    } else {
        m_fDirX = vx / len;
        m_fDirY = vy / len;
    }
    m_fNormalX = -m_fDirY;
    m_fNormalY = m_fDirX;
    m_fHalfLength = len / 2.0f;
}

void SegmentCollider::ComputeWorldShape(WorldBox& out)
{
    float px, py, sx, sy;
    OwnerPlacement(px, py, sx, sy);
    m_fWorldSX = px + m_fSX;
    m_fWorldSY = py + m_fSY;
    m_fWorldEX = px + m_fEX;
    m_fWorldEY = py + m_fEY;
    const float minX = std::fmin(m_fWorldSX, m_fWorldEX), maxX = std::fmax(m_fWorldSX, m_fWorldEX);
    const float minY = std::fmin(m_fWorldSY, m_fWorldEY), maxY = std::fmax(m_fWorldSY, m_fWorldEY);
    // With s (0,0), e (30,-10) and the owner at (100,50), the points are (100,50) and (130,40):
    // centre (115,45), half extents 15 + 10 = 25 and 5 + 10 = 15.
    out = {(minX + maxX) / 2.0f, (minY + maxY) / 2.0f, (maxX - minX) / 2.0f + 10.0f, (maxY - minY) / 2.0f + 10.0f};
}

// Recomputing the shape also rewrites the collider's cached world fields. A circle is drawn as its
// bounding square; the colour's alpha is replaced by 255 and then halved through alphaFactor.
void Collider::DrawWorldBox(Color color)
{
    Camera2D* camera = g_CameraRegistry.Find(GameCameraTag());
    if (!camera || !g_pSpriteBatch)
        return;
    WorldBox box;
    ComputeWorldShape(box);
    float sx, sy;
    MapToScreen(*camera, box.cx, box.cy, sx, sy);
    g_pSpriteBatch->DrawSprite({.depth = 0.2f,
                                .x = sx,
                                .y = sy,
                                .width = box.hw * 2.0f,
                                .height = box.hh * 2.0f,
                                .color = Color{color.r, color.g, color.b, 255},
                                .alphaFactor = 0.5f});
}

void Box2DCollider::DebugDraw() { DrawWorldBox(g_colorCyan); }

void CircleCollider::DebugDraw() { DrawWorldBox(g_colorYellow); }
