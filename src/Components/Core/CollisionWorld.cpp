// Finds which colliders touch and tells them (CollisionWorld).
#include "Components/Core/CollisionWorld.h"

#include <cmath>

#include "Components/Core/Collider.h"
#include "Components/Core/Kinematics.h"
#include "System/Common/Log.h"
#include "System/Common/MemoryPoison.h"
#include "World/GameObj.h"

CollisionWorld* g_pCollisionWorld = nullptr;

// Only one world exists at a time: a second Create returns the existing one. After Destroy the
// global is null, which Collider's methods check before using it.
CollisionWorld* CollisionWorld::Create()
{
    if (!g_pCollisionWorld)
        g_pCollisionWorld = new CollisionWorld;
    return g_pCollisionWorld;
}

void CollisionWorld::Destroy()
{
    delete g_pCollisionWorld;
    g_pCollisionWorld = nullptr;
}

CollisionWorld::CollisionWorld() : m_StageBounds(kDefaultStageBounds) {}

CollisionWorld::~CollisionWorld() { Clear(); }

// Contacts are emptied first, while the proxies they point at still exist. Each block is
// unpoisoned before release, and the pair budget message may be logged again after a Clear.
void CollisionWorld::Clear()
{
    m_Contacts.Clear();
    for (const auto& block : m_ProxyBlocks)
        UnpoisonMemory(block.get(), kProxyBlock * sizeof(CollisionProxy));
    m_ProxyBlocks.clear();
    m_FreeProxies.clear();
    m_pOldestProxy = m_pNewestProxy = nullptr;
    m_Proxies.clear();
    m_Tree.Reset();
    m_bPairBudgetReported = false;
}

// A collider added twice keeps its first proxy and gets no second entry; a new proxy joins the
// newest end of the creation-order list.
CollisionProxy* CollisionWorld::AddProxy(Collider* collider)
{
    auto [it, added] = m_Proxies.emplace(collider, nullptr);
    if (!added)
        return it->second;
    CollisionProxy* proxy = NewProxy();
    proxy->collider = collider;
    proxy->olderProxy = m_pNewestProxy;
    if (m_pNewestProxy)
        m_pNewestProxy->newerProxy = proxy;
    else
        m_pOldestProxy = proxy;
    m_pNewestProxy = proxy;
    it->second = proxy;
    return proxy;
}

// Proxies live in fixed blocks that are never moved, so proxy pointers stay valid while blocks are
// added. A fresh block is poisoned whole, and each proxy is unpoisoned as it is handed out.
CollisionProxy* CollisionWorld::NewProxy()
{
    if (m_FreeProxies.empty()) {
        m_ProxyBlocks.push_back(std::make_unique<CollisionProxy[]>(kProxyBlock));
        // Lowest address taken first: proxies made one after another lie one after another.
        for (size_t i = kProxyBlock; i-- > 0;)
            m_FreeProxies.push_back(&m_ProxyBlocks.back()[i]);
        PoisonMemory(m_ProxyBlocks.back().get(), kProxyBlock * sizeof(CollisionProxy));
    }
    CollisionProxy* proxy = m_FreeProxies.back();
    m_FreeProxies.pop_back();
    UnpoisonMemory(proxy, sizeof(CollisionProxy));
    return proxy;
}

CollisionProxy* CollisionWorld::FindProxy(const Collider* collider) const
{
    auto it = m_Proxies.find(collider);
    return it == m_Proxies.end() ? nullptr : it->second;
}

// An unknown collider is ignored. Otherwise its contact records go first, then its place in the
// tree and the creation list, and last the proxy returns to the free list.
void CollisionWorld::Remove(Collider* collider)
{
    auto it = m_Proxies.find(collider);
    if (it == m_Proxies.end())
        return;
    CollisionProxy* proxy = it->second;
    m_Contacts.Remove(collider);
    m_Tree.Unlink(proxy);
    if (proxy->olderProxy)
        proxy->olderProxy->newerProxy = proxy->newerProxy;
    else
        m_pOldestProxy = proxy->newerProxy;
    if (proxy->newerProxy)
        proxy->newerProxy->olderProxy = proxy->olderProxy;
    else
        m_pNewestProxy = proxy->olderProxy;
    *proxy = CollisionProxy();
    // A stale pointer to the proxy is reported, as for freed memory.
    PoisonMemory(proxy, sizeof(CollisionProxy));
    m_FreeProxies.push_back(proxy);
    m_Proxies.erase(it);
}

// Every proxy leaves the old tree; none re-enters until the next UpdateProxies.
void CollisionWorld::SetupTree(int32_t deepestLevel, float originX, float originY, float width, float height)
{
    for (CollisionProxy* p = m_pOldestProxy; p; p = p->newerProxy)
        m_Tree.Unlink(p);
    m_Tree.Setup(deepestLevel, originX, originY, width, height);
}

void CollisionWorld::UpdateProxies()
{
    // Creation order: the same every run of a seed, unlike the map's order.
    for (CollisionProxy* p = m_pOldestProxy; p; p = p->newerProxy) {
        Collider* c = p->collider;
        GameObj* owner = c->GetOwner();
        // Skipped proxies are not inserted into the tree this step.
        if (!c->IsLive() || !owner->IsActive() || owner->GetLayer() == 0)
            continue;
        c->ComputeWorldShape(p->box);
        // A live Kinematics shifts the box by its displacement before insertion.
        if (const Kinematics* k = owner->GetKinematics(); k && k->IsLive()) {
            p->box.cx += k->m_fDispX;
            p->box.cy += k->m_fDispY;
        }
        m_Tree.Insert(p);
    }
}

void CollisionWorld::CollectPairs()
{
    m_Pairs.clear();
    // Nothing more is done without a root, when the tree kept within the budget, or once the
    // message has been logged; it is logged once until Clear.
    if (!m_Tree.HasRoot() || m_Tree.CollectPairs(m_Pairs, m_nPairBudget) || m_bPairBudgetReported)
        return;
    m_bPairBudgetReported = true;
    LOG_ERROR << "The collision step met its budget of " << m_nPairBudget << " touching pairs among "
              << m_Proxies.size() << " colliders; the pairs past it are not tested (contacts among them end). "
              << "The stage packs too many bodies on one spot.";
}

// Each pair of proxies with a cell is tested once, older before newer, with no tree query.
void CollisionWorld::CollectPairsBruteForce()
{
    m_Pairs.clear();
    for (CollisionProxy* n = m_pOldestProxy; n; n = n->newerProxy) {
        if (n->cell < 0)
            continue;
        for (CollisionProxy* m = n->newerProxy; m; m = m->newerProxy)
            if (m->cell >= 0 && ProxiesAccept(*n, *m))
                m_Pairs.emplace_back(n->collider, m->collider);
    }
}

void CollisionWorld::MatchPairs() { m_Contacts.Match(m_Pairs); }

void CollisionWorld::Deliver() { m_Contacts.Deliver(); }

// Boxes must be fresh before pairs are collected, and pairs matched before reports are delivered.
void CollisionWorld::Step()
{
    UpdateProxies();
    CollectPairs();
    MatchPairs();
    Deliver();
}

// Only this Kinematics moves. It is pushed straight away from each overlapping body by the overlap
// of the bounding radii: radii 5 and 3 at positions (0,0) and (6,0) give distance 6 and overlap 2,
// so x moves to -2. The own box is computed even when the tree has no root.
void CollisionWorld::PushOut(Kinematics& kinematics)
{
    GameObj* owner = kinematics.GetOwner();
    Collider* own = owner->GetCollider();
    if (!own)
        return;
    WorldBox box;
    own->ComputeWorldShape(box);
    if (!m_Tree.HasRoot())
        return;
    m_Found.clear();
    m_Tree.Query(box, owner->GetLayer(), m_Found);
    for (Collider* r : m_Found) {
        if (r == own)
            continue;
        // A body without Kinematics (terrain, a static box) has no position to push from.
        const Kinematics* other = r->GetOwner()->GetKinematics();
        if (!other)
            continue;
        const float sx = kinematics.m_fPosX - other->m_fPosX;
        const float sy = kinematics.m_fPosY - other->m_fPosY;
        const float dist = std::sqrt(sx * sx + sy * sy);
        const float overlap = own->GetBoundingRadius() + r->GetBoundingRadius() - dist;
        if (overlap <= 0.0f)
            continue;
        // When the positions coincide there is no direction, so the push goes along +y.
        if (dist < 1e-6f) {
            kinematics.m_fPosY += overlap;
        } else {
            kinematics.m_fPosX += sx / dist * overlap;
            kinematics.m_fPosY += sy / dist * overlap;
        }
    }
}
