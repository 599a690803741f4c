// Turns the polylines of an area's Lua table into chains of terrain segments: one child object
// per segment, made from "terrain_template", each with a SegmentCollider linked to its
// neighbours in the chain.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "World/Component.h"

class SegmentCollider;

// Lua coordinates as written: y-down from the area's top-left.
struct TerrainPoint {
    float x = 0.0f, y = 0.0f;
};

struct TerrainRecord {
    uint32_t layerMask = 0;
    uint32_t cullingMask = 0xFFFFFFFFu; // left out: every layer
    float x = 0.0f, y = 0.0f;           // the polyline's origin
    std::vector<TerrainPoint> points;
};

class TerrainFactory : public Component {
public:
    static const ClassKey s_Class;
    static const LuaKeys s_Keys;
    static const LuaKeys s_RecordKeys;
    static const LuaKeys s_PointKeys;
    // The most points of one polyline: one a unit across an area's width. Each segment is an
    // object built in the frame its area starts.
    static constexpr int32_t kMaxPolylinePoints = 1024;

    explicit TerrainFactory(GameObj* owner);

    // "terrain": records of "layerMask", "cullingMask", "x", "y" and "polyline" ({x, y} each).
    bool Load(lua_State* L) override;
    bool IsKindOf(TypeKey key) const override;
    // Builds every record's chain in order; nothing inside another factory's terrain.
    void Start() override;

    // One chain: n points make n - 1 segments. A segment that cannot be made (no template, no
    // collider) is skipped with an error, and the chain is not linked across the gap.
    std::vector<SegmentCollider*> BuildSegments(const TerrainRecord& record);

    std::vector<TerrainRecord> m_Terrain;

private:
};
