// The broad phase: one proxy per collider in a linear quadtree over the stage, and the pairs
// of proxies whose boxes overlap and whose layers accept each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class Collider;

// A box by its centre and half extents, in world units (y up).
struct WorldBox {
    float cx;
    float cy;
    float hw;
    float hh;
};

struct CollisionProxy {
    Collider* collider = nullptr;
    int32_t cell = -1;              // -1: in no cell
    CollisionProxy* prev = nullptr; // neighbours in the cell's list
    CollisionProxy* next = nullptr;
    WorldBox box = {};
    // The collider's layer and culling mask as the last pair walk read them: the walk tries
    // them many times and need not follow the pointer each time.
    uint32_t layer = 0;
    uint32_t cullingMask = 0;
    // Neighbours in creation order: the order of the update walk.
    CollisionProxy* olderProxy = nullptr;
    CollisionProxy* newerProxy = nullptr;
};

// The layers, culling masks and extent of some proxies. A proxy outside these can pair with
// none of them. A box with a negative half extent (which the overlap test folds with fabs)
// turns the extent test off.
struct CellReach {
    uint32_t layers = 0;
    uint32_t culling = 0;
    bool bounded = true;
    float slack = 0.0f;
    float minX;
    float minY;
    float maxX;
    float maxY;

    CellReach();
    void Add(const CollisionProxy& p);
    void Add(const CellReach& other);
    // Sets the slack from the extent; after the last Add.
    void Finish();
    // No proxy here can pair with any: none has a layer.
    bool Empty() const { return layers == 0; }
    bool MayMeet(const CollisionProxy& n) const;
};

struct QuadtreeCell {
    CollisionProxy* head;
    float cx;
    float cy;
    float hw;
    float hh;
    // Set by each pair walk: the cell's own proxies, and its own with all below it.
    CellReach own;
    CellReach subtree;
};

// Cells in one flat array indexed by level and Morton code; a cell exists only where a proxy
// lives or below one that does.
class LinearQuadtree {
public:
    LinearQuadtree() = default;
    LinearQuadtree(const LinearQuadtree&) = delete;
    LinearQuadtree& operator=(const LinearQuadtree&) = delete;
    ~LinearQuadtree() { Reset(); }

    // Deletes every cell; no proxy can be inserted until the next Setup. Proxies still linked
    // to a deleted cell must be unlinked by the caller first.
    void Reset();
    // An empty tree of levels 0..deepest over the area.
    void Setup(int32_t deepestLevel, float originX, float originY, float width, float height);

    // Moves the proxy to the smallest cell holding its box (the root for a box reaching the far
    // edge). Without a tree of positive size, the proxy stays where it was; a box with a
    // non-finite coordinate is taken out of the tree. True when the proxy is in a cell after.
    bool Insert(CollisionProxy* proxy);
    void Unlink(CollisionProxy* proxy);

    // Every overlapping pair of proxies whose layers accept each other, as colliders (n, m):
    // depth first, each cell against itself and its ancestors. Appends to the list until it
    // holds `limit` pairs; false when the walk stopped there with pairs left unlisted.
    bool CollectPairs(std::vector<std::pair<Collider*, Collider*>>& out, size_t limit = SIZE_MAX);
    // The colliders whose layer meets the mask and whose box overlaps the query box, in walk
    // order. Appends to the list.
    void Query(const WorldBox& box, uint32_t layerMask, std::vector<Collider*>& out) const;

    bool HasRoot() const { return m_nCellCount > 0 && m_ppCells[0] != nullptr; }
    int32_t GetCellCount() const { return m_nCellCount; }
    int32_t GetDeepestLevel() const { return m_nDeepestLevel; }
    float GetWidth() const { return m_fWidth; }
    float GetHeight() const { return m_fHeight; }
    const QuadtreeCell* GetCell(int32_t index) const
    {
        return index >= 0 && index < m_nCellCount ? m_ppCells[index] : nullptr;
    }
    // The cell index a box would go to, or -1 when it would stay out; no cell is created.
    int32_t CellIndexFor(const WorldBox& box) const;

private:
    void CreateCell(int32_t index);
    void GatherReach(int32_t cell);
    void WalkPairs(int32_t cell, size_t from, size_t to, std::vector<std::pair<Collider*, Collider*>>& out);
    // Appends the pair unless the list is full; false once it is.
    bool Emit(CollisionProxy* n, CollisionProxy* m, std::vector<std::pair<Collider*, Collider*>>& out);
    void QueryCell(int32_t cell, const WorldBox& box, uint32_t layerMask, std::vector<Collider*>& out) const;

    QuadtreeCell** m_ppCells = nullptr;
    int32_t m_nCellCount = 0;
    int32_t m_nDeepestLevel = 0;
    int32_t m_nDimensionBits = 0;
    float m_fOriginX = 0.0f;
    float m_fOriginY = 0.0f;
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    // The walk's ancestor proxies that may still meet something below, root first: each cell
    // tries the range its parent left for it.
    std::vector<CollisionProxy*> m_Candidates;
    // The pair walk's limit, and whether it was met with a pair left over.
    size_t m_nPairLimit = SIZE_MAX;
    bool m_bPairsCut = false;
};

// The broad phase's filter read from the colliders: layers accept each other both ways, and
// the boxes overlap.
bool ProxiesAccept(const CollisionProxy& n, const CollisionProxy& m);
