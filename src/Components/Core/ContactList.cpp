// Contacts kept across frames (ContactIndex, ContactList).
#include "Components/Core/ContactList.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "System/Common/MemoryPoison.h"

#include "Components/Core/Collider.h"
#include "World/GameObj.h"

namespace {

void Order(const Collider*& a, const Collider*& b)
{
    if (std::less<const Collider*>()(b, a))
        std::swap(a, b);
}

// Each list's threads are told apart from those of other lists and of its own before a Clear.
uint64_t NextGeneration()
{
    static uint64_t s_nGenerations = 0;
    return ++s_nGenerations;
}

// The collider's side of the record's thread links.
int Side(const ContactRecord* record, const Collider* collider)
{
    const Collider* other = record->a == collider ? record->b : record->a;
    return std::less<const Collider*>()(collider, other) ? 0 : 1;
}

} // namespace

// ---- ContactIndex

size_t ContactIndex::Home(const Collider* lo, const Collider* hi) const
{
    // Addresses share their low bits and their high ones: mix them all into the bits the mask
    // keeps.
    uint64_t x = reinterpret_cast<uintptr_t>(lo) * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<uintptr_t>(hi);
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    return static_cast<size_t>(x) & (m_Slots.size() - 1);
}

size_t ContactIndex::Probe(const Collider* lo, const Collider* hi) const
{
    const size_t mask = m_Slots.size() - 1;
    size_t i = Home(lo, hi);
    while (m_Slots[i].lo && (m_Slots[i].lo != lo || m_Slots[i].hi != hi))
        i = (i + 1) & mask;
    return i;
}

ContactRecord* ContactIndex::Find(const Collider* a, const Collider* b) const
{
    if (m_Slots.empty())
        return nullptr;
    Order(a, b);
    return m_Slots[Probe(a, b)].record;
}

void ContactIndex::Insert(const Collider* a, const Collider* b, ContactRecord* record)
{
    Order(a, b);
    if (2 * (m_nCount + 1) > m_Slots.size()) {
        std::vector<Slot> old(std::max<size_t>(64, 2 * m_Slots.size()));
        old.swap(m_Slots);
        for (const Slot& slot : old)
            if (slot.lo)
                m_Slots[Probe(slot.lo, slot.hi)] = slot;
    }
    m_Slots[Probe(a, b)] = {a, b, record};
    ++m_nCount;
}

void ContactIndex::Erase(const Collider* a, const Collider* b)
{
    if (m_Slots.empty())
        return;
    Order(a, b);
    size_t i = Probe(a, b);
    if (!m_Slots[i].lo)
        return;
    // Pull later slots of the run back into the hole when their home lies at or before it, so
    // that no look-up stops at the hole short of its pair.
    const size_t mask = m_Slots.size() - 1;
    for (size_t j = (i + 1) & mask; m_Slots[j].lo; j = (j + 1) & mask) {
        const size_t home = Home(m_Slots[j].lo, m_Slots[j].hi);
        const bool homeInHoleToJ = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (!homeInHoleToJ) {
            m_Slots[i] = m_Slots[j];
            i = j;
        }
    }
    m_Slots[i] = Slot();
    --m_nCount;
}

void ContactIndex::Clear()
{
    m_Slots.clear();
    m_nCount = 0;
}

// ---- ContactList

namespace {
ContactRecord g_UnknownRecord;
} // namespace

ContactRecord* const ContactList::kUnknown = &g_UnknownRecord;

ContactList::ContactList() : m_nGeneration(NextGeneration()) {}

Collider::ContactThread& ContactList::Thread(const Collider* collider)
{
    Collider::ContactThread& thread = collider->GetContactThread();
    if (thread.generation != m_nGeneration) {
        thread.generation = m_nGeneration;
        thread.first = nullptr;
    }
    return thread;
}

void ContactList::Link(ContactRecord* record)
{
    for (const Collider* c : {record->a, record->b}) {
        Collider::ContactThread& thread = Thread(c);
        const int side = Side(record, c);
        record->threadPrev[side] = nullptr;
        record->threadNext[side] = thread.first;
        if (thread.first)
            thread.first->threadPrev[Side(thread.first, c)] = record;
        thread.first = record;
    }
}

void ContactList::Unlink(ContactRecord* record)
{
    for (const Collider* c : {record->a, record->b}) {
        const int side = Side(record, c);
        ContactRecord* prev = record->threadPrev[side];
        ContactRecord* next = record->threadNext[side];
        if (prev)
            prev->threadNext[Side(prev, c)] = next;
        else
            Thread(c).first = next;
        if (next)
            next->threadPrev[Side(next, c)] = prev;
        record->threadPrev[side] = record->threadNext[side] = nullptr;
    }
}

ContactRecord* ContactList::NewRecord(const ContactRecord& from)
{
    if (m_FreeRecords.empty()) {
        m_RecordBlocks.push_back(std::make_unique<ContactRecord[]>(kRecordBlock));
        // Lowest address taken first: records made one after another lie one after another.
        for (size_t i = kRecordBlock; i-- > 0;)
            m_FreeRecords.push_back(&m_RecordBlocks.back()[i]);
        PoisonMemory(m_RecordBlocks.back().get(), kRecordBlock * sizeof(ContactRecord));
    }
    ContactRecord* record = m_FreeRecords.back();
    m_FreeRecords.pop_back();
    UnpoisonMemory(record, sizeof(ContactRecord));
    *record = from;
    return record;
}

void ContactList::ForgetPairSlot(const ContactRecord* record)
{
    if (record->pairSlot < m_Matched.size() && m_Matched[record->pairSlot].record == record)
        m_Matched[record->pairSlot].record = nullptr;
}

void ContactList::DeleteRecord(ContactRecord* record)
{
    ForgetPairSlot(record);
    // A removed record left its threads and the index when it was marked.
    if (!record->removed) {
        Unlink(record);
        m_Index.Erase(record->a, record->b);
    }
    *record = ContactRecord();
    // A stale pointer to the record is reported, as for freed memory.
    PoisonMemory(record, sizeof(ContactRecord));
    m_FreeRecords.push_back(record);
}

void ContactList::Clear()
{
    if (m_bDelivering) {
        // The walk still reads the list: mark now, delete at its end.
        for (ContactRecord* r : m_Records)
            r->removed = true;
    } else {
        m_Records.clear();
        m_FreeRecords.clear();
        for (const auto& block : m_RecordBlocks)
            UnpoisonMemory(block.get(), kRecordBlock * sizeof(ContactRecord));
        m_RecordBlocks.clear();
        m_nRemoved = 0;
    }
    // Every collider's thread goes stale at once, without visiting the colliders.
    m_nGeneration = NextGeneration();
    m_Index.Clear();
    m_Matched.clear();
    m_PrevMatched.clear();
}

void ContactList::Remove(const Collider* collider)
{
    Collider::ContactThread& thread = Thread(collider);
    while (ContactRecord* r = thread.first) {
        Unlink(r);
        ForgetPairSlot(r);
        m_Index.Erase(r->a, r->b);
        r->removed = true;
        ++m_nRemoved;
    }
}

void ContactList::DropRemoved()
{
    if (m_nRemoved == 0 || m_bDelivering)
        return;
    std::erase_if(m_Records, [&](ContactRecord* r) {
        if (!r->removed)
            return false;
        DeleteRecord(r);
        return true;
    });
    m_nRemoved = 0;
}

ContactRecord* ContactList::FindMatched(const Collider* a, const Collider* b, size_t& cursor)
{
    // A pair that stopped overlapping leaves a gap of a place or two in the walk's order.
    constexpr size_t kLookAhead = 4;
    const size_t count = m_PrevMatched.size();
    for (size_t k = 0; k < kLookAhead && cursor + k < count; ++k) {
        const MatchedPair& last = m_PrevMatched[cursor + k];
        if (last.a != a || last.b != b)
            continue;
        cursor += k + 1;
        if (last.record != kUnknown)
            return last.record;
        break;
    }
    ++m_nLastLookups;
    ContactRecord* record = m_Index.Find(a, b);
    // Found elsewhere in the last pass: the pairs after it likely follow it again.
    if (record && record->pairSlot < count && m_PrevMatched[record->pairSlot].record == record)
        cursor = record->pairSlot + 1;
    return record;
}

void ContactList::Match(const std::vector<std::pair<Collider*, Collider*>>& pairs)
{
    DropRemoved();
    // A record that touched last pass exits unless it is found touching again below. An enter
    // counts as a touch too: a one-frame touch then exits, and the next touch enters again.
    for (ContactRecord* r : m_Records)
        if (r->state == eContactState_Stay || r->state == eContactState_Enter)
            r->state = eContactState_Exit;
    m_PrevMatched.swap(m_Matched);
    m_Matched.clear();
    m_Matched.reserve(pairs.size());
    m_nLastLookups = 0;
    size_t cursor = 0;
    for (const auto& [a, b] : pairs) {
        const size_t slot = m_Matched.size();
        if (!a->IsEnabled() || !b->IsEnabled()) {
            // Not looked up: its record, if any, is as the last pass found it.
            const bool there =
                cursor < m_PrevMatched.size() && m_PrevMatched[cursor].a == a && m_PrevMatched[cursor].b == b;
            ContactRecord* record = there ? m_PrevMatched[cursor++].record : kUnknown;
            if (record && record != kUnknown)
                record->pairSlot = slot;
            m_Matched.push_back({a, b, record});
            continue;
        }
        if (ContactRecord* known = FindMatched(a, b, cursor)) {
            known->pairSlot = slot;
            m_Matched.push_back({a, b, known});
            if (known->Test())
                known->state = eContactState_Stay;
            continue;
        }
        ContactRecord probe;
        probe.a = a;
        probe.b = b;
        if (!probe.Test()) {
            m_Matched.push_back({a, b, nullptr});
            continue;
        }
        probe.state = eContactState_Enter;
        probe.pairSlot = slot;
        ContactRecord* record = NewRecord(probe);
        m_Records.push_back(record);
        m_Index.Insert(a, b, record);
        Link(record);
        m_Matched.push_back({a, b, record});
    }
}

void ContactList::Deliver()
{
    m_bDelivering = true;
    auto send = [](Collider* to, uint32_t state, const CollisionInfo& info) {
        if (!to->GetOwner()->IsActive() || !to->IsEnabled())
            return;
        if (state == eContactState_Enter)
            to->OnCollisionEnter(info);
        else if (state == eContactState_Stay)
            to->OnCollisionStay(info);
        else
            to->OnCollisionExit(info);
    };
    // By index: the list's length holds during the walk (removals only mark records).
    for (size_t i = 0; i < m_Records.size(); ++i) {
        ContactRecord* r = m_Records[i];
        if (r->removed || r->state == eContactState_None)
            continue;
        const CollisionInfo toA = {r->b->GetOwner(), r->pointA[0], r->pointA[1],  r->vectorA[0], r->vectorA[1],
                                   r->pointB[0],     r->pointB[1], r->vectorB[0], r->vectorB[1]};
        const CollisionInfo toB = {r->a->GetOwner(), r->pointB[0], r->pointB[1],  r->vectorB[0], r->vectorB[1],
                                   r->pointA[0],     r->pointA[1], r->vectorA[0], r->vectorA[1]};
        send(r->a, r->state, toA);
        if (r->removed) // A's handler removed a collider of the pair
            continue;
        send(r->b, r->state, toB);
    }
    m_bDelivering = false;
    std::erase_if(m_Records, [&](ContactRecord* r) {
        if (!r->removed && r->state != eContactState_Exit)
            return false;
        DeleteRecord(r);
        return true;
    });
    m_nRemoved = 0;
}
