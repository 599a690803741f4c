// The broad phase (CellReach, LinearQuadtree).
#include "Components/Core/LinearQuadtree.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Components/Core/Collider.h"

namespace {

// Spreads the low 16 bits to the even bit positions.
uint32_t SpreadBits(uint32_t v)
{
    v &= 0x0000FFFFu;
    v = (v | (v << 8)) & 0x00FF00FFu;
    v = (v | (v << 4)) & 0x0F0F0F0Fu;
    v = (v | (v << 2)) & 0x33333333u;
    v = (v | (v << 1)) & 0x55555555u;
    return v;
}

uint32_t CompactBits(uint32_t v)
{
    v &= 0x55555555u;
    v = (v | (v >> 1)) & 0x33333333u;
    v = (v | (v >> 2)) & 0x0F0F0F0Fu;
    v = (v | (v >> 4)) & 0x00FF00FFu;
    v = (v | (v >> 8)) & 0x0000FFFFu;
    return v;
}

uint32_t MortonCode(uint32_t x, uint32_t y) { return SpreadBits(x) | (SpreadBits(y) << 1); }

// (4^level - 1) / 3: the index of the first cell of a level.
int32_t LevelOffset(int32_t level) { return static_cast<int32_t>(((1u << (2 * level)) - 1) / 3); }

bool BoxesOverlap(const WorldBox& a, const WorldBox& b)
{
    return std::fabs(a.cx - b.cx) <= std::fabs(a.hw + b.hw) && std::fabs(a.cy - b.cy) <= std::fabs(a.hh + b.hh);
}

bool IsFinite(const WorldBox& b)
{
    return std::isfinite(b.cx) && std::isfinite(b.cy) && std::isfinite(b.hw) && std::isfinite(b.hh);
}

// ProxiesAccept on the layers the walk read into the proxies.
bool AcceptsRead(const CollisionProxy& n, const CollisionProxy& m)
{
    return (n.layer & m.cullingMask) != 0 && (n.cullingMask & m.layer) != 0 && BoxesOverlap(n.box, m.box);
}

} // namespace

bool ProxiesAccept(const CollisionProxy& n, const CollisionProxy& m)
{
    const Collider& cn = *n.collider;
    const Collider& cm = *m.collider;
    return (cn.GetLayer() & cm.GetCullingMask()) != 0 && (cn.GetCullingMask() & cm.GetLayer()) != 0 &&
           BoxesOverlap(n.box, m.box);
}

// ---- CellReach

CellReach::CellReach()
    : minX(std::numeric_limits<float>::max()), minY(std::numeric_limits<float>::max()),
      maxX(std::numeric_limits<float>::lowest()), maxY(std::numeric_limits<float>::lowest())
{
}

void CellReach::Add(const CollisionProxy& p)
{
    layers |= p.layer;
    culling |= p.cullingMask;
    const WorldBox& b = p.box;
    if (b.hw < 0.0f || b.hh < 0.0f) {
        bounded = false;
        return;
    }
    minX = std::min(minX, b.cx - b.hw);
    maxX = std::max(maxX, b.cx + b.hw);
    minY = std::min(minY, b.cy - b.hh);
    maxY = std::max(maxY, b.cy + b.hh);
}

void CellReach::Add(const CellReach& other)
{
    layers |= other.layers;
    culling |= other.culling;
    bounded = bounded && other.bounded;
    minX = std::min(minX, other.minX);
    maxX = std::max(maxX, other.maxX);
    minY = std::min(minY, other.minY);
    maxY = std::max(maxY, other.maxY);
}

void CellReach::Finish()
{
    // Slack keeps a pair that the overlap test, rounding differently, finds touching; it grows
    // with the extent, so a wider reach never refuses what a narrower one inside it accepts.
    const float far = std::max({std::fabs(minX), std::fabs(maxX), std::fabs(minY), std::fabs(maxY)});
    slack = 0.5f + far * 1e-4f;
}

bool CellReach::MayMeet(const CollisionProxy& n) const
{
    if ((n.layer & culling) == 0 || (n.cullingMask & layers) == 0)
        return false;
    if (!bounded || n.box.hw < 0.0f || n.box.hh < 0.0f)
        return true;
    return n.box.cx + n.box.hw >= minX - slack && n.box.cx - n.box.hw <= maxX + slack &&
           n.box.cy + n.box.hh >= minY - slack && n.box.cy - n.box.hh <= maxY + slack;
}

// ---- LinearQuadtree

void LinearQuadtree::Reset()
{
    if (m_ppCells) {
        for (int32_t i = 0; i < m_nCellCount; ++i)
            delete m_ppCells[i];
        delete[] m_ppCells;
    }
    m_ppCells = nullptr;
    m_nCellCount = 0;
    m_nDeepestLevel = 0;
    m_nDimensionBits = 0;
    m_fOriginX = m_fOriginY = 0.0f;
    m_fWidth = m_fHeight = 0.0f;
}

void LinearQuadtree::Setup(int32_t deepestLevel, float originX, float originY, float width, float height)
{
    Reset();
    deepestLevel = std::clamp(deepestLevel, 0, 14);
    m_nCellCount = LevelOffset(deepestLevel + 1);
    m_ppCells = new QuadtreeCell*[m_nCellCount]();
    m_nDeepestLevel = deepestLevel;
    m_nDimensionBits = 2;
    m_fOriginX = originX;
    m_fOriginY = originY;
    m_fWidth = width;
    m_fHeight = height;
}

int32_t LinearQuadtree::CellIndexFor(const WorldBox& box) const
{
    // No arithmetic on a tree of no size: 0 / 0 would reach an integer conversion.
    if (m_nCellCount <= 0 || !(m_fWidth > 0.0f) || !(m_fHeight > 0.0f) || !IsFinite(box))
        return -1;
    const uint32_t side = 1u << m_nDeepestLevel;
    const float cellW = m_fWidth / static_cast<float>(side);
    const float cellH = m_fHeight / static_cast<float>(side);
    if (!(cellW > 0.0f) || !(cellH > 0.0f))
        return -1;
    auto grid = [side](float v, float origin, float size, float cell) {
        const float g = std::clamp(v - origin, 0.0f, size) / cell;
        return std::min(static_cast<uint32_t>(g), side);
    };
    const uint32_t m1 = MortonCode(grid(box.cx - box.hw, m_fOriginX, m_fWidth, cellW),
                                   grid(box.cy - box.hh, m_fOriginY, m_fHeight, cellH));
    const uint32_t m2 = MortonCode(grid(box.cx + box.hw, m_fOriginX, m_fWidth, cellW),
                                   grid(box.cy + box.hh, m_fOriginY, m_fHeight, cellH));
    const uint32_t x = m1 ^ m2;
    int32_t k = 0;
    for (int32_t i = m_nDeepestLevel; i >= 1; --i)
        if ((x >> (2 * (i - 1))) & 3u) {
            k = i;
            break;
        }
    const int32_t level = m_nDeepestLevel - k;
    const uint32_t code = m2 >> (2 * k);
    if (code >= (1u << (2 * level)))
        return 0; // a corner on the far edge
    const int32_t index = LevelOffset(level) + static_cast<int32_t>(code);
    return index < m_nCellCount ? index : -1;
}

void LinearQuadtree::CreateCell(int32_t index)
{
    while (index >= 0 && !m_ppCells[index]) {
        int32_t level = 0;
        while (LevelOffset(level + 1) <= index)
            ++level;
        const uint32_t code = static_cast<uint32_t>(index - LevelOffset(level));
        const float cells = static_cast<float>(1u << level);
        const float w = m_fWidth / cells;
        const float h = m_fHeight / cells;
        auto* cell = new QuadtreeCell;
        cell->head = nullptr;
        cell->cx = m_fOriginX + (static_cast<float>(CompactBits(code)) + 0.5f) * w;
        cell->cy = m_fOriginY + (static_cast<float>(CompactBits(code >> 1)) + 0.5f) * h;
        cell->hw = w / 2.0f;
        cell->hh = h / 2.0f;
        m_ppCells[index] = cell;
        if (index == 0)
            break;
        index = (index - 1) >> 2;
    }
}

void LinearQuadtree::Unlink(CollisionProxy* proxy)
{
    if (proxy->cell < 0)
        return;
    if (proxy->prev)
        proxy->prev->next = proxy->next;
    else if (proxy->cell < m_nCellCount && m_ppCells[proxy->cell])
        m_ppCells[proxy->cell]->head = proxy->next;
    if (proxy->next)
        proxy->next->prev = proxy->prev;
    proxy->prev = proxy->next = nullptr;
    proxy->cell = -1;
}

bool LinearQuadtree::Insert(CollisionProxy* proxy)
{
    const int32_t index = CellIndexFor(proxy->box);
    if (index < 0) {
        // A box that cannot be placed in a real tree leaves it: its last place is stale.
        if (m_nCellCount > 0 && m_fWidth > 0.0f && m_fHeight > 0.0f)
            Unlink(proxy);
        return proxy->cell >= 0;
    }
    CreateCell(index);
    Unlink(proxy);
    QuadtreeCell* cell = m_ppCells[index];
    proxy->cell = index;
    proxy->prev = nullptr;
    proxy->next = cell->head;
    if (cell->head)
        cell->head->prev = proxy;
    cell->head = proxy;
    return true;
}

bool LinearQuadtree::CollectPairs(std::vector<std::pair<Collider*, Collider*>>& out, size_t limit)
{
    if (!HasRoot())
        return true;
    GatherReach(0);
    m_Candidates.clear();
    m_nPairLimit = limit;
    m_bPairsCut = false;
    WalkPairs(0, 0, 0, out);
    m_Candidates.clear();
    return !m_bPairsCut;
}

bool LinearQuadtree::Emit(CollisionProxy* n, CollisionProxy* m, std::vector<std::pair<Collider*, Collider*>>& out)
{
    if (out.size() >= m_nPairLimit) {
        m_bPairsCut = true;
        return false;
    }
    out.emplace_back(n->collider, m->collider);
    return true;
}

void LinearQuadtree::GatherReach(int32_t c)
{
    QuadtreeCell& cell = *m_ppCells[c];
    cell.own = CellReach();
    for (CollisionProxy* p = cell.head; p; p = p->next) {
        p->layer = p->collider->GetLayer();
        p->cullingMask = p->collider->GetCullingMask();
        cell.own.Add(*p);
    }
    cell.subtree = cell.own;
    cell.own.Finish();
    for (int32_t child = 4 * c + 1; child <= 4 * c + 4 && child < m_nCellCount; ++child)
        if (m_ppCells[child]) {
            GatherReach(child);
            cell.subtree.Add(m_ppCells[child]->subtree);
        }
    cell.subtree.Finish();
}

void LinearQuadtree::WalkPairs(int32_t c, size_t from, size_t to, std::vector<std::pair<Collider*, Collider*>>& out)
{
    // Depth first. Each cell pairs its own proxies with the ancestors' that reach it, in the
    // ancestors' order from the root, then among themselves; then each child gets the ones of
    // those, and of its own, that reach anything under it. In a crowd, the proxies lying across a
    // large cell's edges are so tried only where something can meet them, not against every
    // cell under them. The pairs found, and their order, are those of trying every ancestor's
    // proxy against every cell: what is left out could meet nothing there.
    // Once the list is full, the walk ends: the pairs kept are the first ones of the order.
    const QuadtreeCell& cell = *m_ppCells[c];
    CollisionProxy* own = cell.head;
    if (own) {
        for (size_t i = from; i < to; ++i) {
            CollisionProxy* n = m_Candidates[i];
            if (!cell.own.MayMeet(*n))
                continue;
            for (CollisionProxy* m = own; m; m = m->next)
                if (AcceptsRead(*n, *m) && !Emit(n, m, out))
                    return;
        }
        // In a crowd most bodies can pair with few of their cell's kinds (bullets with none of
        // the bullets and enemies around them): those skip the cell without trying each body.
        for (CollisionProxy* n = own; n; n = n->next) {
            if (!cell.own.MayMeet(*n))
                continue;
            for (CollisionProxy* m = own; m != n; m = m->next)
                if (AcceptsRead(*n, *m) && !Emit(n, m, out))
                    return;
        }
    }
    const size_t base = m_Candidates.size();
    for (int32_t child = 4 * c + 1; child <= 4 * c + 4 && child < m_nCellCount; ++child) {
        const QuadtreeCell* below = m_ppCells[child];
        if (!below || below->subtree.Empty())
            continue;
        // By index: the list may grow into new storage while it is read.
        for (size_t i = from; i < to; ++i)
            if (below->subtree.MayMeet(*m_Candidates[i]))
                m_Candidates.push_back(m_Candidates[i]);
        for (CollisionProxy* n = own; n; n = n->next)
            if (below->subtree.MayMeet(*n))
                m_Candidates.push_back(n);
        WalkPairs(child, base, m_Candidates.size(), out);
        m_Candidates.resize(base);
        if (m_bPairsCut)
            return;
    }
}

void LinearQuadtree::Query(const WorldBox& box, uint32_t layerMask, std::vector<Collider*>& out) const
{
    if (HasRoot())
        QueryCell(0, box, layerMask, out);
}

void LinearQuadtree::QueryCell(int32_t c, const WorldBox& box, uint32_t layerMask, std::vector<Collider*>& out) const
{
    const QuadtreeCell& cell = *m_ppCells[c];
    if (!BoxesOverlap({cell.cx, cell.cy, cell.hw, cell.hh}, box))
        return;
    for (CollisionProxy* p = cell.head; p; p = p->next)
        if ((p->collider->GetLayer() & layerMask) != 0 && BoxesOverlap(p->box, box))
            out.push_back(p->collider);
    for (int32_t child = 4 * c + 1; child <= 4 * c + 4 && child < m_nCellCount; ++child)
        if (m_ppCells[child])
            QueryCell(child, box, layerMask, out);
}
