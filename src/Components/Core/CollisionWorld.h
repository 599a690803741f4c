// Finds which colliders touch and tells them: the broad phase (LinearQuadtree) pairs the
// proxies of the attached colliders, the narrow phase (NarrowPhase) tests each pair by its shape
// kinds, and the contact list (ContactList) keeps the records across frames and raises enter,
// stay and exit on both sides. The world ties them in one step per frame; it also holds the
// stage bounds and pushes bodies out of each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Components/Core/ContactList.h"
#include "Components/Core/LinearQuadtree.h"
#include "Components/Core/NarrowPhase.h"

class Collider;
class Kinematics;

struct StageBounds {
    float minX;
    float minY;
    float maxX;
    float maxY;
};

// What a stage has before a generator sizes it: one area, so the clamp and the camera never
// read unset bounds.
constexpr StageBounds kDefaultStageBounds = {0.0f, 0.0f, 1024.0f, 2000.0f};

// The most pairs one step's broad phase hands on. Each costs at most about 240 bytes in the
// step (the pair list's 16, doubled by its growth; a contact record's 96 and two pointers to
// it; up to four index slots of 24), so the step holds at most about 60 MiB whatever the
// overlap, where a stage of 10,000 bodies on one spot would list 50 million pairs.
constexpr size_t kMaxPairsPerStep = size_t(1) << 18;

class CollisionWorld {
public:
    // The process-wide world, made on first call.
    static CollisionWorld* Create();
    static void Destroy();

    CollisionWorld();
    CollisionWorld(const CollisionWorld&) = delete;
    CollisionWorld& operator=(const CollisionWorld&) = delete;
    ~CollisionWorld();

    // Drops every record (no exit is reported) and every proxy, and resets the tree.
    void Clear();
    // The pair budget of a step (kMaxPairsPerStep unless a test sets a smaller one). A step that
    // meets it hands on the first pairs of the walk's order only, and logs an ERROR, once until
    // the next Clear.
    void SetPairBudget(size_t budget) { m_nPairBudget = budget; }
    size_t GetPairBudget() const { return m_nPairBudget; }
    // A proxy for a newly attached collider, out of the tree until its first insert.
    CollisionProxy* AddProxy(Collider* collider);
    CollisionProxy* FindProxy(const Collider* collider) const;
    // Drops the collider's records without exit and its proxy. During delivery, the records stay
    // in the list, marked, until the walk ends, and the collider receives nothing more.
    void Remove(Collider* collider);

    // The per-frame pass: update the live proxies, pair, test, and deliver.
    void Step();
    // Moves the body out of the bodies its collider overlaps (bounding circles).
    void PushOut(Kinematics& kinematics);

    // A new empty tree (a stage generator sizes it for its row of areas); every proxy leaves
    // the old one first, so none keeps a place in a deleted cell.
    void SetupTree(int32_t deepestLevel, float originX, float originY, float width, float height);
    LinearQuadtree& GetTree() { return m_Tree; }
    const StageBounds& GetStageBounds() const { return m_StageBounds; }
    void SetStageBounds(const StageBounds& bounds) { m_StageBounds = bounds; }
    const std::vector<ContactRecord*>& GetContacts() { return m_Contacts.GetRecords(); }
    size_t GetProxyCount() const { return m_Proxies.size(); }
    // How many of the last step's pairs the contact list looked up rather than found where the
    // step before listed them.
    size_t GetContactLookups() const { return m_Contacts.GetLastLookups(); }
    // The pairs the last step's broad phase found.
    const std::vector<std::pair<Collider*, Collider*>>& GetPairs() const { return m_Pairs; }

    // The step's parts, for timing and for the broad-phase comparison.
    void UpdateProxies();
    void CollectPairs();
    // Every overlapping accepted pair by testing all proxies against each other, in creation
    // order; the same filter as the tree's.
    void CollectPairsBruteForce();
    void MatchPairs();
    void Deliver();

private:
    CollisionProxy* NewProxy();

    LinearQuadtree m_Tree;
    // The proxies live in blocks, so that the passes over every proxy each frame read memory
    // that lies together instead of one allocation per collider scattered among the objects'.
    static constexpr size_t kProxyBlock = 256;
    std::vector<std::unique_ptr<CollisionProxy[]>> m_ProxyBlocks; // slots not handed out are poisoned
    std::vector<CollisionProxy*> m_FreeProxies;
    std::unordered_map<const Collider*, CollisionProxy*> m_Proxies;
    CollisionProxy* m_pOldestProxy = nullptr;
    CollisionProxy* m_pNewestProxy = nullptr;
    ContactList m_Contacts;
    StageBounds m_StageBounds;
    std::vector<std::pair<Collider*, Collider*>> m_Pairs;
    std::vector<Collider*> m_Found;
    size_t m_nPairBudget = kMaxPairsPerStep;
    bool m_bPairBudgetReported = false;
};

extern CollisionWorld* g_pCollisionWorld;
