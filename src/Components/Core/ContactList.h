// Contacts kept across frames: one record per touching pair, found again each pass from the
// broad phase's pairs and the narrow phase's test, raising enter, stay and exit on both sides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Components/Core/NarrowPhase.h"

class Collider;
class GameObj;

// What a contact report carries, seen from the receiving side. It lives only during the call.
struct CollisionInfo {
    GameObj* other;
    float pointX; // own point
    float pointY;
    float vectorX; // own vector
    float vectorY;
    float otherPointX;
    float otherPointY;
    float otherVectorX;
    float otherVectorY;
};

enum ContactState : uint32_t {
    eContactState_None = 0,
    eContactState_Enter = 1,
    eContactState_Exit = 2,
    eContactState_Stay = 3,
};

struct ContactRecord : ContactPoints {
    Collider* a = nullptr;
    Collider* b = nullptr;
    uint32_t state = eContactState_None;
    bool removed = false; // a collider of the pair left the world during delivery

    // The narrow phase by the two shape kinds; may swap a and b (the swap is kept). Clears the
    // eight data floats first.
    bool Test() { return TestShapes(a, b, *this); }
};

// The records in the order their pairs first touched: the order of delivery.
class ContactList {
public:
    ContactList() = default;
    ContactList(const ContactList&) = delete;
    ContactList& operator=(const ContactList&) = delete;
    ~ContactList() { Clear(); }

    // Drops every record; no exit is reported.
    void Clear();
    // Drops the collider's records without exit. During delivery, the records stay in the list,
    // marked, until the walk ends, and the collider receives nothing more.
    void Remove(const Collider* collider);

    // The pass's pairs against the records: a record touching again stays, one not found again
    // exits, a new touching pair enters.
    void Match(const std::vector<std::pair<Collider*, Collider*>>& pairs);
    // Reports each record to both sides, then drops the exited and the removed.
    void Deliver();

    const std::vector<ContactRecord*>& GetRecords() const { return m_Records; }

private:
    struct PairKey {
        const Collider* lo;
        const Collider* hi;
        bool operator==(const PairKey&) const = default;
    };
    struct PairHash {
        size_t operator()(const PairKey& k) const;
    };
    static PairKey KeyOf(const Collider* a, const Collider* b);
    ContactRecord* NewRecord(const ContactRecord& from);
    void DeleteRecord(ContactRecord* record);

    std::vector<ContactRecord*> m_Records;
    // The records live in blocks, so that the passes over every record each frame read memory
    // that lies together.
    std::vector<std::unique_ptr<ContactRecord[]>> m_RecordBlocks;
    std::vector<ContactRecord*> m_FreeRecords;
    // The record of each unordered pair in the list: matching a pair is one look-up.
    std::unordered_map<PairKey, ContactRecord*, PairHash> m_Index;
    bool m_bDelivering = false;
};
