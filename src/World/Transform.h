// Places an object in the 2D world: a local matrix relative to the parent, the world matrix
// derived from it, and a local and world scale kept apart from the matrices (renderers and
// colliders apply the scale themselves). Matrices are row-major with row vectors: world =
// local x parent's world; the position sits in row 3, the rotation in the upper-left 2 x 2.
#pragma once

#include <cstdint>

#include "System/Common/MathUtil.h"
#include "System/Lua/LuaKeys.h"
#include "World/Component.h"

struct alignas(16) Matrix4x4 {
    float m[4][4];

    static Matrix4x4 Identity();
    // a x b, the full 4 x 4 product.
    static Matrix4x4 Multiply(const Matrix4x4& a, const Matrix4x4& b);
};

struct Scale2 {
    float x;
    float y;
};

class alignas(16) Transform : public Component {
public:
    static const ClassKey s_Class;
    static const LuaKeys s_Keys;

    explicit Transform(GameObj* owner);

    // "position" {x, y, z}, "rotation" in degrees and "scaling" {x, y}; never fails.
    bool Load(lua_State* L) override;
    bool Attach() override;
    void Detach() override;
    bool IsKindOf(TypeKey key) const override;

    // Refreshes the world matrices of the owner's subtree in pre-order. Depth never inherits:
    // a child's world z is its own local z.
    void UpdateWorldMatrices();
    // Stores the local scale and recomputes the world scale of the owner's whole subtree.
    void SetLocalScale(float x, float y);
    // Turns the rotation block by the angle in radians, then refreshes.
    void Rotate(float angle);
    // Sets the rotation in radians, relative to the parent when local, else in the world;
    // then refreshes.
    void SetRotation(float angle, bool local);

    // Writable: the next refresh works out the whole world matrix again, not only its position
    // row. Take it anew for each change; a write kept for after the next refresh goes unseen.
    Matrix4x4& LocalMatrix()
    {
        m_bLocalBlockChanged = true;
        return m_Local;
    }
    const Matrix4x4& LocalMatrix() const { return m_Local; }
    const Matrix4x4& WorldMatrix() const { return m_World; }
    const Scale2& LocalScale() const { return m_LocalScale; }
    const Scale2& WorldScale() const { return m_WorldScale; }
    // Writes row 3 of the local matrix; the caller refreshes.
    void SetLocalPosition(float x, float y, float z);

    // Row 3 of the world matrix.
    Vec3 WorldPosition() const { return {m_World.m[3][0], m_World.m[3][1], m_World.m[3][2]}; }
    // The world rotation block's angle in radians, atan2(m01, m11): the negated rotation.
    float WorldAngle() const { return Atan2(m_World.m[0][1], m_World.m[1][1]); }
    // Puts the world position at (x, y) by taking the parent's world position off (the parent's
    // turn and scale are not undone), with the depth z (depth never inherits), and refreshes
    // the subtree. Without z the local depth stays.
    void SetWorldPosition(float x, float y, float z);
    void SetWorldPosition(float x, float y) { SetWorldPosition(x, y, m_Local.m[3][2]); }

private:
    // The world matrix from the local one and the parent's world matrix (null: a root). Rows 0-2
    // of the product depend on the local rows 0-2 and the parent's whole world matrix alone, so
    // while neither changed since the last refresh, only the position row is worked out again;
    // the others are what the same product gave the last time, to the bit.
    void Refresh(const Transform* parent);
    // Refreshes the owner's subtree in pre-order; parent is the owner's parent's transform.
    void RefreshSubtree(const Transform* parent);
    void SetRotationBlock(float theta);
    // The data's "rotation", in degrees; the caller refreshes.
    void SetRotationDegrees(float degrees);

    // Taken from one counter at every refresh of the world matrix (and at construction), so
    // that no two world matrices, of this Transform or any other, ever carry the same stamp.
    uint64_t m_nWorldStamp;
    Matrix4x4 m_World;
    Matrix4x4 m_Local;
    Scale2 m_WorldScale;
    Scale2 m_LocalScale;
    // The parent's world stamp at the last refresh (0: there was no parent).
    uint64_t m_nParentStamp = 0;
    // Rows 0-2 of the local matrix may differ from those of the last refresh.
    bool m_bLocalBlockChanged = true;
};
