#include "Components/Core/ContactList.h"

#include <functional>
#include <memory>

#include "Components/Core/Collider.h"
#include "World/GameObj.h"

size_t ContactList::PairHash::operator()(const PairKey& k) const
{
    const auto a = reinterpret_cast<uintptr_t>(k.lo);
    const auto b = reinterpret_cast<uintptr_t>(k.hi);
    return std::hash<uintptr_t>()(a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2)));
}

ContactList::PairKey ContactList::KeyOf(const Collider* a, const Collider* b)
{
    return std::less<const Collider*>()(a, b) ? PairKey{a, b} : PairKey{b, a};
}

ContactRecord* ContactList::NewRecord(const ContactRecord& from)
{
    if (m_FreeRecords.empty()) {
        constexpr size_t kBlock = 256;
        m_RecordBlocks.push_back(std::make_unique<ContactRecord[]>(kBlock));
        // Lowest address taken first: records made one after another lie one after another.
        for (size_t i = kBlock; i-- > 0;)
            m_FreeRecords.push_back(&m_RecordBlocks.back()[i]);
    }
    ContactRecord* record = m_FreeRecords.back();
    m_FreeRecords.pop_back();
    *record = from;
    return record;
}

void ContactList::DeleteRecord(ContactRecord* record)
{
    if (!record->removed)
        m_Index.erase(KeyOf(record->a, record->b));
    *record = ContactRecord();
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
        m_RecordBlocks.clear();
    }
    m_Index.clear();
}

void ContactList::Remove(const Collider* collider)
{
    if (m_bDelivering) {
        for (ContactRecord* r : m_Records)
            if (!r->removed && (r->a == collider || r->b == collider)) {
                m_Index.erase(KeyOf(r->a, r->b));
                r->removed = true;
            }
    } else {
        std::erase_if(m_Records, [&](ContactRecord* r) {
            if (r->a != collider && r->b != collider)
                return false;
            DeleteRecord(r);
            return true;
        });
    }
}

void ContactList::Match(const std::vector<std::pair<Collider*, Collider*>>& pairs)
{
    // A record that touched last pass exits unless it is found touching again below. An enter
    // counts as a touch too: a one-frame touch then exits, and the next touch enters again.
    for (ContactRecord* r : m_Records)
        if (r->state == eContactState_Stay || r->state == eContactState_Enter)
            r->state = eContactState_Exit;
    for (const auto& [a, b] : pairs) {
        if (!a->IsEnabled() || !b->IsEnabled())
            continue;
        auto it = m_Index.find(KeyOf(a, b));
        if (it != m_Index.end()) {
            if (it->second->Test())
                it->second->state = eContactState_Stay;
            continue;
        }
        ContactRecord probe;
        probe.a = a;
        probe.b = b;
        if (!probe.Test())
            continue;
        probe.state = eContactState_Enter;
        ContactRecord* record = NewRecord(probe);
        m_Records.push_back(record);
        m_Index.emplace(KeyOf(a, b), record);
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
        const CollisionInfo toA = {r->b->GetOwner(), r->pointA[0], r->pointA[1], r->vectorA[0], r->vectorA[1],
            r->pointB[0], r->pointB[1], r->vectorB[0], r->vectorB[1]};
        const CollisionInfo toB = {r->a->GetOwner(), r->pointB[0], r->pointB[1], r->vectorB[0], r->vectorB[1],
            r->pointA[0], r->pointA[1], r->vectorA[0], r->vectorA[1]};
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
}
