// Places an object in the 2D world.
#include "World/Transform.h"

#include <cmath>
#include <cstring>

#include <lua.hpp>

#include "System/Common/MathUtil.h"
#include "System/Lua/LuaKeys.h"
#include "System/Lua/LuaTableReader.h"
#include "World/GameObj.h"

const ClassKey Transform::s_Class("Transform");

const LuaKeys Transform::s_Keys{
    "Transform",
    {
        LuaKey::Point<&Transform::SetLocalPosition>("position"),
        LuaKey::Number<&Transform::SetRotationDegrees>("rotation"),
        LuaKey::Point<&Transform::SetLocalScale>("scaling"),
    },
};

Matrix4x4 Matrix4x4::Identity()
{
    Matrix4x4 r = {};
    for (int i = 0; i < 4; ++i)
        r.m[i][i] = 1.0f;
    return r;
}

namespace {

typedef float Row4 __attribute__((vector_size(16)));

Row4 LoadRow(const float* row)
{
    Row4 v;
    std::memcpy(&v, row, sizeof v);
    return v;
}

// Row i of a x b, four columns side by side: each element still sums its four products in the
// same order, so the result is the same to the bit as element by element. Every product of
// the Transforms goes through here, so that a row worked out alone equals the whole product's.
void ProductRow(const Matrix4x4& a, int i, const Matrix4x4& b, Matrix4x4& r)
{
    const Row4 row = a.m[i][0] * LoadRow(b.m[0]) + a.m[i][1] * LoadRow(b.m[1]) + a.m[i][2] * LoadRow(b.m[2]) +
                     a.m[i][3] * LoadRow(b.m[3]);
    std::memcpy(r.m[i], &row, sizeof row);
}

uint64_t s_nLastWorldStamp = 0;

} // namespace

Matrix4x4 Matrix4x4::Multiply(const Matrix4x4& a, const Matrix4x4& b)
{
    Matrix4x4 r;
    for (int i = 0; i < 4; ++i)
        ProductRow(a, i, b, r);
    return r;
}

Transform::Transform(GameObj* owner)
    : Component(owner, s_Class), m_nWorldStamp(++s_nLastWorldStamp), m_World(Matrix4x4::Identity()),
      m_Local(Matrix4x4::Identity()), m_WorldScale{1.0f, 1.0f}, m_LocalScale{1.0f, 1.0f}
{
}

bool Transform::Load(lua_State* L)
{
    // The refreshes read the owner's transform while the object is still being built.
    GetOwner()->SetTransform(this);
    ReadKeys(L, s_Keys);
    UpdateWorldMatrices();
    return true;
}

void Transform::SetRotationDegrees(float degrees)
{
    SetRotationBlock(static_cast<float>(-(static_cast<double>(degrees) * 0.01745329238474369)));
}

bool Transform::Attach()
{
    GetOwner()->SetTransform(this);
    return true;
}

void Transform::Detach()
{
    // Only its own slot: a second transform that failed must not clear the first's.
    if (GetOwner()->GetTransform() == this)
        GetOwner()->SetTransform(nullptr);
}

bool Transform::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

void Transform::SetLocalPosition(float x, float y, float z)
{
    // The row is written whole: the refresh that follows reads it whole, and a read that has to
    // gather several smaller writes still on their way to memory stalls.
    alignas(16) const float row[4] = {x, y, z, m_Local.m[3][3]};
    std::memcpy(m_Local.m[3], row, sizeof row);
}

void Transform::SetRotationBlock(float theta)
{
    m_bLocalBlockChanged = true;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    m_Local.m[0][0] = c;
    m_Local.m[0][1] = s;
    m_Local.m[1][0] = -s;
    m_Local.m[1][1] = c;
}

namespace {

// The parent's transform, when the object has a parent that has one.
Transform* ParentTransform(const GameObj* obj)
{
    GameObj* parent = obj->GetParent();
    return parent ? parent->GetTransform() : nullptr;
}

} // namespace

void Transform::Refresh(const Transform* parent)
{
    if (!parent) {
        m_World = m_Local;
        m_nParentStamp = 0;
    } else if (m_bLocalBlockChanged || m_nParentStamp != parent->m_nWorldStamp) {
        m_World = Matrix4x4::Multiply(m_Local, parent->m_World);
        m_nParentStamp = parent->m_nWorldStamp;
    } else {
        ProductRow(m_Local, 3, parent->m_World, m_World);
    }
    if (parent)
        m_World.m[3][2] = m_Local.m[3][2];
    m_bLocalBlockChanged = false;
    m_nWorldStamp = ++s_nLastWorldStamp;
}

void Transform::RefreshSubtree(const Transform* parent)
{
    GameObj* owner = GetOwner();
    GameObj* end = owner->GetNextSkippingSubtree();
    if (Transform* t = owner->GetTransform())
        t->Refresh(parent);
    for (GameObj* obj = owner->GetNext(); obj != end; obj = obj->GetNext())
        if (Transform* t = obj->GetTransform())
            t->Refresh(ParentTransform(obj));
}

void Transform::UpdateWorldMatrices() { RefreshSubtree(ParentTransform(GetOwner())); }

void Transform::SetLocalScale(float x, float y)
{
    m_LocalScale = {x, y};
    GameObj* owner = GetOwner();
    GameObj* end = owner->GetNextSkippingSubtree();
    for (GameObj* obj = owner; obj != end; obj = obj->GetNext()) {
        Transform* t = obj->GetTransform();
        if (!t)
            continue;
        if (Transform* p = ParentTransform(obj))
            t->m_WorldScale = {p->m_WorldScale.x * t->m_LocalScale.x, p->m_WorldScale.y * t->m_LocalScale.y};
        else
            t->m_WorldScale = t->m_LocalScale;
    }
}

void Transform::Rotate(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    m_bLocalBlockChanged = true;
    const float m00 = m_Local.m[0][0], m01 = m_Local.m[0][1];
    const float m10 = m_Local.m[1][0], m11 = m_Local.m[1][1];
    m_Local.m[0][0] = m00 * c - m01 * s;
    m_Local.m[0][1] = m00 * s + m01 * c;
    m_Local.m[1][0] = m10 * c - m11 * s;
    m_Local.m[1][1] = m10 * s + m11 * c;
    UpdateWorldMatrices();
}

void Transform::SetWorldPosition(float x, float y, float z)
{
    const Transform* p = ParentTransform(GetOwner());
    if (p) {
        x -= p->m_World.m[3][0];
        y -= p->m_World.m[3][1];
    }
    SetLocalPosition(x, y, z);
    RefreshSubtree(p);
}

void Transform::SetRotation(float angle, bool local)
{
    // atan2(p01, p11) is the parent's block angle, which holds the negated rotation; adding it
    // takes the parent's turn back out, so the world rotation comes out as asked.
    if (!local)
        if (Transform* p = ParentTransform(GetOwner()))
            angle = angle + p->WorldAngle();
    SetRotationBlock(-angle);
    UpdateWorldMatrices();
}
