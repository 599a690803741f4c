// Turns the polylines of an area's Lua table into chains of terrain segments (TerrainFactory).
#include "Components/Core/TerrainFactory.h"

#include "Components/Core/Collider.h"
#include "System/Common/Log.h"
#include "System/Lua/LuaTableReader.h"
#include "World/GameObj.h"
#include "World/SceneManager.h"

const ClassKey TerrainFactory::s_Class("TerrainFactory");

TerrainFactory::TerrainFactory(GameObj* owner) : Component(owner, s_Class) {}

bool TerrainFactory::IsKindOf(TypeKey key) const { return key == s_Class.Key; }

const LuaKeys TerrainFactory::s_PointKeys{
    "point",
    {
        LuaKey::Number<&TerrainPoint::x>("x"),
        LuaKey::Number<&TerrainPoint::y>("y"),
    },
};

// Masks: their 32 bits, LAYER_ALL (2^32 - 1) reading all of them. One point makes no segment.
const LuaKeys TerrainFactory::s_RecordKeys{
    "terrain",
    {
        LuaKey::Integer<&TerrainRecord::layerMask>("layerMask"),
        LuaKey::Integer<&TerrainRecord::cullingMask>("cullingMask"),
        LuaKey::Number<&TerrainRecord::x>("x"),
        LuaKey::Number<&TerrainRecord::y>("y"),
        LuaKey::ListOf<&TerrainRecord::points>("polyline", s_PointKeys).Items(0, kMaxPolylinePoints).Required(),
    },
};

const LuaKeys TerrainFactory::s_Keys{
    "TerrainFactory",
    {
        LuaKey::ListOf<&TerrainFactory::m_Terrain>("terrain", s_RecordKeys),
    },
};

bool TerrainFactory::Load(lua_State* L)
{
    ReadKeys(L, s_Keys);
    return true;
}

// Walks every ancestor up to the root. A factory on any of them stops this one before it builds a
// single segment.
void TerrainFactory::Start()
{
    // Terrain built inside terrain (a template that builds terrain itself) would never end.
    for (GameObj* p = GetOwner()->GetParent(); p; p = p->GetParent())
        if (p->GetComponent(s_Class.Key)) {
            LOG_ERROR << "TerrainFactory of \"" << GetOwner()->GetPrototypeName() << "\" lies inside the terrain of \""
                      << p->GetPrototypeName() << "\"; it builds nothing.";
            return;
        }
    for (const TerrainRecord& record : m_Terrain)
        BuildSegments(record);
}

std::vector<SegmentCollider*> TerrainFactory::BuildSegments(const TerrainRecord& record)
{
    std::vector<SegmentCollider*> segments;
    if (record.points.size() < 2)
        return segments;
    const std::string& area = GetOwner()->GetPrototypeName();
    // From the area's centre line, y up.
    const float offsetX = record.x - 512.0f;
    const float offsetY = 256.0f - record.y;
    // Segment i joins points i and i+1. The size check above guarantees at least one iteration and
    // no unsigned wrap.
    for (size_t i = 0; i + 1 < record.points.size(); ++i) {
        // Each segment is its own child of the owner, spawned at the origin. Its endpoints, not
        // the object position, carry the placement.
        GameObj* obj = g_pSceneManager ? g_pSceneManager->Spawn("terrain_template", GetOwner(), 0.0f, 0.0f) : nullptr;
        if (!obj) {
            LOG_ERROR << "TerrainFactory of \"" << area << "\": no \"terrain_template\" to build segment " << i
                      << " from; it is left out.";
            // The null placeholder keeps segment indices matched to point indices, so the linking
            // pass below sees the gap where it is.
            segments.push_back(nullptr);
            continue;
        }
        obj->SetLayer(record.layerMask);
        auto* seg = static_cast<SegmentCollider*>(obj->AddComponent("SegmentCollider", nullptr));
        if (!seg) {
            LOG_ERROR << "TerrainFactory of \"" << area << "\": segment " << i
                      << " could not get a SegmentCollider; it is left out.";
            segments.push_back(nullptr);
            continue;
        }
        seg->SetCullingMask(record.cullingMask);
        const TerrainPoint& s = record.points[i];
        const TerrainPoint& e = record.points[i + 1];
        seg->SetEndpoints(s.x + offsetX, -s.y + offsetY, e.x + offsetX, -e.y + offsetY);
        segments.push_back(seg);
    }
    // Each built segment gets its predecessor and successor as neighbours. For example, [A, null,
    // C] leaves A's next end and C's previous end unlinked.
    for (size_t i = 0; i < segments.size(); ++i) {
        if (!segments[i])
            continue;
        segments[i]->SetNeighbours(i > 0 ? segments[i - 1] : nullptr,
                                   i + 1 < segments.size() ? segments[i + 1] : nullptr);
    }
    return segments;
}
