// Fixed-size slots carved from 64 KiB chunks, one run of chunks per slot size (SlabAllocator).
#include "System/Common/SlabAllocator.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_ASAN 1
#endif
#endif

#if defined(QM_ASAN)
#include <sanitizer/asan_interface.h>
// Memory not handed out is poisoned, but for the word that links a freed slot to the next.
#define QM_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QM_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QM_POISON(p, n) ((void)(p), (void)(n))
#define QM_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// At the start of every chunk. Chunks are aligned to their size, so a slot finds its chunk by
// clearing the low bits of its address.
struct SlabAllocator::Chunk {
    Chunk* prev; // in the size's list of chunks with room
    Chunk* next;
    Chunk* allPrev; // in the list of every chunk
    Chunk* allNext;
    void* free; // freed slots, each holding the next one's address in its first word
    SlabAllocator* owner;
    uint32_t live; // slots in use
    uint32_t bump; // offset of the first slot never handed out
    uint16_t slot;
    uint16_t cls;
    bool listed; // in the size's list of chunks with room
};

namespace {

// The slots start a cache line into the chunk.
constexpr uint32_t kHeader = 64;

thread_local char t_ThreadMark;

} // namespace

static_assert(sizeof(void*) * 6 + 4 * 3 + 1 <= kHeader);
static_assert(SlabAllocator::kMaxSlot <= 0xFFFF);

SlabAllocator::SlabAllocator(Use use) : m_bShared(use == Use::Shared), m_pOwnerThread(&t_ThreadMark) {}

bool SlabAllocator::IsUsableHere() const { return m_bShared || m_pOwnerThread == &t_ThreadMark; }

SlabAllocator::~SlabAllocator()
{
    while (m_pAll) {
        Chunk* chunk = m_pAll;
        m_pAll = chunk->allNext;
        QM_UNPOISON(chunk, kChunkSize);
        std::free(chunk);
    }
}

SlabAllocator::Chunk* SlabAllocator::NewChunk(uint32_t cls)
{
    void* memory = std::aligned_alloc(kChunkSize, kChunkSize);
    if (!memory)
        throw std::bad_alloc();
    auto* chunk = static_cast<Chunk*>(memory);
    *chunk = {};
    chunk->owner = this;
    chunk->bump = kHeader;
    chunk->slot = static_cast<uint16_t>((cls + 1) * kGranule);
    chunk->cls = static_cast<uint16_t>(cls);
    QM_POISON(reinterpret_cast<char*>(chunk) + kHeader, kChunkSize - kHeader);
    chunk->allNext = m_pAll;
    if (m_pAll)
        m_pAll->allPrev = chunk;
    m_pAll = chunk;
    SizeClass& sizeClass = m_Classes[cls];
    chunk->next = sizeClass.room;
    if (sizeClass.room)
        sizeClass.room->prev = chunk;
    sizeClass.room = chunk;
    chunk->listed = true;
    ++sizeClass.chunks;
    ++sizeClass.empty;
    ++m_nChunks;
    return chunk;
}

void SlabAllocator::Unlink(SizeClass& sizeClass, Chunk* chunk)
{
    if (chunk->prev)
        chunk->prev->next = chunk->next;
    else
        sizeClass.room = chunk->next;
    if (chunk->next)
        chunk->next->prev = chunk->prev;
    chunk->prev = chunk->next = nullptr;
    chunk->listed = false;
}

void SlabAllocator::Release(Chunk* chunk)
{
    SizeClass& sizeClass = m_Classes[chunk->cls];
    if (chunk->listed)
        Unlink(sizeClass, chunk);
    if (chunk->allPrev)
        chunk->allPrev->allNext = chunk->allNext;
    else
        m_pAll = chunk->allNext;
    if (chunk->allNext)
        chunk->allNext->allPrev = chunk->allPrev;
    --sizeClass.chunks;
    --sizeClass.empty;
    --m_nChunks;
    QM_UNPOISON(chunk, kChunkSize);
    std::free(chunk);
}

[[gnu::always_inline]] inline void* SlabAllocator::TakeSlot(uint32_t cls)
{
    SizeClass& sizeClass = m_Classes[cls];
    Chunk* chunk = sizeClass.room ? sizeClass.room : NewChunk(cls);
    char* slot;
    if (chunk->free) {
        slot = static_cast<char*>(chunk->free);
        chunk->free = *reinterpret_cast<void**>(slot);
    } else {
        slot = reinterpret_cast<char*>(chunk) + chunk->bump;
        chunk->bump += chunk->slot;
    }
    QM_UNPOISON(slot, chunk->slot);
    if (chunk->live++ == 0)
        --sizeClass.empty;
    if (!chunk->free && chunk->bump + chunk->slot > kChunkSize)
        Unlink(sizeClass, chunk);
    ++m_nLive;
    return slot;
}

[[gnu::always_inline]] inline void SlabAllocator::FreeSlot(void* p)
{
    auto* chunk = reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(kChunkSize - 1));
    SizeClass& sizeClass = m_Classes[chunk->cls];
    --m_nLive;
    if (--chunk->live == 0) {
        // Empty: one per size stays for the next objects, handed out again from its start so
        // that they sit in the order they are made; any other goes back to the heap.
        if (++sizeClass.empty > 1) {
            Release(chunk);
            return;
        }
        chunk->free = nullptr;
        chunk->bump = kHeader;
        QM_POISON(reinterpret_cast<char*>(chunk) + kHeader, kChunkSize - kHeader);
    } else {
        *static_cast<void**>(p) = chunk->free;
        chunk->free = p;
        QM_POISON(static_cast<char*>(p) + sizeof(void*), chunk->slot - sizeof(void*));
    }
    if (!chunk->listed) {
        chunk->next = sizeClass.room;
        if (sizeClass.room)
            sizeClass.room->prev = chunk;
        sizeClass.room = chunk;
        chunk->listed = true;
    }
}

void* SlabAllocator::Allocate(size_t size)
{
    if (size > kMaxSlot)
        return ::operator new(size);
    const uint32_t cls = size == 0 ? 0 : static_cast<uint32_t>((size - 1) / kGranule);
    if (m_bShared) {
        Guard guard(*this);
        return TakeSlot(cls);
    }
    ApplyQueuedFrees();
    return TakeSlot(cls);
}

void SlabAllocator::Free(void* p, size_t size)
{
    if (!p)
        return;
    if (size > kMaxSlot) {
        ::operator delete(p);
        return;
    }
    if (m_bShared) {
        Guard guard(*this);
        FreeSlot(p);
        return;
    }
    if (m_pOwnerThread != &t_ThreadMark) {
        void* head = m_pQueued.load(std::memory_order_relaxed);
        do
            *static_cast<void**>(p) = head;
        while (!m_pQueued.compare_exchange_weak(head, p, std::memory_order_release, std::memory_order_relaxed));
        return;
    }
    ApplyQueuedFrees();
    FreeSlot(p);
}

void SlabAllocator::FreeHere(void* p)
{
    ApplyQueuedFrees();
    FreeSlot(p);
}

void SlabAllocator::FreeToOwner(void* p, size_t size)
{
    if (!p)
        return;
    if (size > kMaxSlot) {
        ::operator delete(p);
        return;
    }
    OwnerOf(p)->Free(p, size);
}

SlabAllocator* SlabAllocator::OwnerOf(const void* p)
{
    return reinterpret_cast<const Chunk*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(kChunkSize - 1))->owner;
}

void SlabAllocator::ApplyQueuedFreesSlow()
{
    void* p = m_pQueued.exchange(nullptr, std::memory_order_acquire);
    while (p) {
        void* next = *static_cast<void**>(p);
        FreeSlot(p);
        p = next;
    }
}

size_t SlabAllocator::GetChunkCount() const
{
    Guard guard(*this);
    return m_nChunks;
}

size_t SlabAllocator::GetLiveCount() const
{
    Guard guard(*this);
    return m_nLive;
}

#if defined(QM_ASAN)

void* AllocateObjectMemory(size_t size) { return ::operator new(size); }

void FreeObjectMemory(void* p, size_t) { ::operator delete(p); }

const SlabAllocator* GetObjectSlabs() { return nullptr; }

#else

namespace {

// Both never destroyed: objects may still be deleted while the process's statics go. The
// objects are made on the thread that makes the first one, the game's main thread, and those
// come from slabs it owns, with no lock; any other thread's from the shared slabs.
SlabAllocator& ObjectSlabs()
{
    static SlabAllocator* slabs = new SlabAllocator(SlabAllocator::Use::OwnThread);
    return *slabs;
}

SlabAllocator& SharedObjectSlabs()
{
    static SlabAllocator* slabs = new SlabAllocator(SlabAllocator::Use::Shared);
    return *slabs;
}

// The object slabs on the thread that owns them, null on any other: the owner's objects go
// straight to them, with no check of the thread or the slabs' making.
constinit thread_local SlabAllocator* t_pOwnObjectSlabs = nullptr;

} // namespace

void* AllocateObjectMemory(size_t size)
{
    if (SlabAllocator* slabs = t_pOwnObjectSlabs)
        return slabs->Allocate(size);
    SlabAllocator& slabs = ObjectSlabs();
    if (!slabs.IsUsableHere())
        return SharedObjectSlabs().Allocate(size);
    t_pOwnObjectSlabs = &slabs;
    return slabs.Allocate(size);
}

void FreeObjectMemory(void* p, size_t size)
{
    if (p && size <= SlabAllocator::kMaxSlot && t_pOwnObjectSlabs && SlabAllocator::OwnerOf(p) == t_pOwnObjectSlabs) {
        t_pOwnObjectSlabs->FreeHere(p);
        return;
    }
    SlabAllocator::FreeToOwner(p, size);
}

const SlabAllocator* GetObjectSlabs() { return &ObjectSlabs(); }

#endif
