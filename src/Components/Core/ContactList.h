// Contacts kept across frames: one record per touching pair, found again each pass from the
// broad phase's pairs and the narrow phase's test, raising enter, stay and exit on both sides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Components/Core/Collider.h"
#include "Components/Core/NarrowPhase.h"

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
    // Where the last pass's pairs list this record (ContactList's memo of that pass).
    size_t pairSlot = SIZE_MAX;
    // The record's places in the threads of its two colliders' records, by side: side 0 is the
    // collider at the lower address, which a swap of a and b leaves as it is.
    ContactRecord* threadNext[2] = {};
    ContactRecord* threadPrev[2] = {};

    // The narrow phase by the two shape kinds; may swap a and b (the swap is kept). Clears the
    // eight data floats first.
    bool Test() { return TestShapes(a, b, *this); }
};

// The record of each unordered pair of colliders, in one flat table probed in line: matching a
// pass's pairs is one look-up each, and a look-up mostly reads one slot.
class ContactIndex {
public:
    // The pair's record in either order of the two, or null.
    ContactRecord* Find(const Collider* a, const Collider* b) const;
    // Adds a pair that is not in the index.
    void Insert(const Collider* a, const Collider* b, ContactRecord* record);
    // Drops the pair if it is in the index.
    void Erase(const Collider* a, const Collider* b);
    void Clear();
    size_t Size() const { return m_nCount; }

private:
    struct Slot {
        const Collider* lo = nullptr; // null: the slot is free
        const Collider* hi = nullptr;
        ContactRecord* record = nullptr;
    };
    size_t Home(const Collider* lo, const Collider* hi) const;
    // The pair's slot, or the free slot that ends its run when it is absent; the table is not
    // empty.
    size_t Probe(const Collider* lo, const Collider* hi) const;

    std::vector<Slot> m_Slots; // empty, or a power of two at least twice the count
    size_t m_nCount = 0;
};

// The records in the order their pairs first touched: the order of delivery.
class ContactList {
public:
    ContactList();
    ContactList(const ContactList&) = delete;
    ContactList& operator=(const ContactList&) = delete;
    ~ContactList() { Clear(); }

    // Drops every record; no exit is reported.
    void Clear();
    // Drops the collider's records without exit, visiting only those (through the collider's
    // thread). They leave the index at once and the list, marked, at the next look at it
    // (GetRecords, Match, or the end of a delivery's walk); during delivery the collider
    // receives nothing more.
    void Remove(const Collider* collider);

    // The pass's pairs against the records: a record touching again stays, one not found again
    // exits, a new touching pair enters. Each unordered pair comes at most once in a pass.
    void Match(const std::vector<std::pair<Collider*, Collider*>>& pairs);
    // Reports each record to both sides, then drops the exited and the removed.
    void Deliver();

    // The records, those removed since the last look dropped first (during delivery: marked).
    const std::vector<ContactRecord*>& GetRecords()
    {
        DropRemoved();
        return m_Records;
    }

    // How many of the last pass's pairs were looked up in the index rather than found where
    // the pass before listed them.
    size_t GetLastLookups() const { return m_nLastLookups; }

private:
    // A pass's pair as given, and its record at the time: a record, null where the pair has
    // none, or kUnknown where that was not settled.
    struct MatchedPair {
        const Collider* a;
        const Collider* b;
        ContactRecord* record;
    };
    static ContactRecord* const kUnknown;

    ContactRecord* NewRecord(const ContactRecord& from);
    // The collider's thread, emptied first when it is stale (from before the last Clear, or
    // another list's).
    Collider::ContactThread& Thread(const Collider* collider);
    // Puts the record first in both colliders' threads / takes it out of them.
    void Link(ContactRecord* record);
    void Unlink(ContactRecord* record);
    // Deletes the records marked removed, in one pass over the list (not during delivery).
    void DropRemoved();
    void DeleteRecord(ContactRecord* record);
    // The record's pair, where the last pass lists it, now has none.
    void ForgetPairSlot(const ContactRecord* record);
    // The pair's record, from where the last pass listed the pairs (they mostly come in the same
    // order, with a few coming and going), else from the index.
    ContactRecord* FindMatched(const Collider* a, const Collider* b, size_t& cursor);

    std::vector<ContactRecord*> m_Records;
    // The records live in blocks, so that the passes over every record each frame read memory
    // that lies together.
    static constexpr size_t kRecordBlock = 256;
    std::vector<std::unique_ptr<ContactRecord[]>> m_RecordBlocks; // slots not handed out are poisoned
    std::vector<ContactRecord*> m_FreeRecords;
    ContactIndex m_Index;
    // The last pass's pairs and the ones before; the record pointers in them are kept true as
    // records come and go, so that a pair found again where it was is not looked up.
    std::vector<MatchedPair> m_Matched;
    std::vector<MatchedPair> m_PrevMatched;
    size_t m_nLastLookups = 0;
    size_t m_nRemoved = 0; // records marked removed and still in m_Records
    uint64_t m_nGeneration;
    bool m_bDelivering = false;
};
