// Fixed-size slots carved from 64 KiB chunks, one run of chunks per slot size (a multiple of 16
// bytes up to kMaxSlot). Objects of one size made one after another sit one after another in
// memory, so a walk over them in the order they were made reads memory in order. A chunk whose
// last slot is freed goes back to the general heap, except one spare per size, kept for the next
// objects; a freed slot is reused by the next object of its size. Sizes above kMaxSlot go to the
// general heap. Shared by threads under a lock, or owned by one thread and lock-free there.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>

class SlabAllocator {
public:
    // Held for a few dozen instructions, nearly always by the one thread that makes the
    // objects: a spin costs a fraction of a system mutex's lock and unlock on that path.
    class SpinLock {
    public:
        void lock()
        {
            while (m_bHeld.exchange(true, std::memory_order_acquire))
                while (m_bHeld.load(std::memory_order_relaxed))
                    std::this_thread::yield();
        }
        void unlock() { m_bHeld.store(false, std::memory_order_release); }

    private:
        std::atomic<bool> m_bHeld{false};
    };

    static constexpr size_t kChunkSize = 64 * 1024;
    static constexpr size_t kGranule = 16;
    static constexpr size_t kMaxSlot = 2048;

    // Who may use the allocator. Shared: any thread, each call under a lock. OwnThread: only
    // the thread that made it allocates, with no lock taken (the lock's atomic exchange is most
    // of an allocation's cost); any thread may free, and a free from another thread is queued
    // and applied by the owner at its next call.
    enum class Use { Shared, OwnThread };

    explicit SlabAllocator(Use use = Use::Shared);
    // Gives every chunk back, slots still in use or not.
    ~SlabAllocator();
    SlabAllocator(const SlabAllocator&) = delete;
    SlabAllocator& operator=(const SlabAllocator&) = delete;

    // Memory for an object of the size, aligned to 16 bytes; throws std::bad_alloc as new does.
    void* Allocate(size_t size);
    // Gives back what Allocate returned for the same size; null is ignored.
    void Free(void* p, size_t size);
    // Gives back what any allocator's Allocate returned for the size, to that allocator.
    static void FreeToOwner(void* p, size_t size);
    // The allocator a slot of at most kMaxSlot bytes came from.
    static SlabAllocator* OwnerOf(const void* p);
    // Free, on the thread that owns an OwnThread allocator, for a slot of at most kMaxSlot bytes.
    void FreeHere(void* p);
    // True on the thread that owns an OwnThread allocator; always for a shared one.
    bool IsUsableHere() const;

    // Chunks held now, in use or spare. On an OwnThread allocator, from its thread.
    size_t GetChunkCount() const;
    // Slots handed out and not freed yet; slots freed by other threads and not yet applied
    // still count.
    size_t GetLiveCount() const;

private:
    struct Chunk;
    struct SizeClass {
        Chunk* room = nullptr; // chunks with a free slot or untouched space, most recent first
        uint32_t chunks = 0;
        uint32_t empty = 0; // chunks with no slot in use
    };
    static constexpr size_t kClassCount = kMaxSlot / kGranule;

    // Takes the lock when shared.
    class Guard {
    public:
        explicit Guard(const SlabAllocator& slabs) : m_pLock(slabs.m_bShared ? &slabs.m_Mutex : nullptr)
        {
            if (m_pLock)
                m_pLock->lock();
        }
        ~Guard()
        {
            if (m_pLock)
                m_pLock->unlock();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        SpinLock* m_pLock;
    };

    Chunk* NewChunk(uint32_t cls);
    void Release(Chunk* chunk);
    static void Unlink(SizeClass& sizeClass, Chunk* chunk);
    // A slot of the size class; the caller holds the lock or owns the allocator.
    void* TakeSlot(uint32_t cls);
    // The slot back into its chunk; the caller holds the lock or owns the allocator.
    void FreeSlot(void* p);
    // Applies the frees other threads queued; on the owner's thread only.
    void ApplyQueuedFrees()
    {
        if (m_pQueued.load(std::memory_order_relaxed))
            ApplyQueuedFreesSlow();
    }
    void ApplyQueuedFreesSlow();

    const bool m_bShared;
    // Marks the owner's thread: the address of a thread-local variable, which differs per thread.
    const void* const m_pOwnerThread;
    // Slots freed by other threads, linked through their first word; OwnThread only.
    std::atomic<void*> m_pQueued{nullptr};
    mutable SpinLock m_Mutex;
    SizeClass m_Classes[kClassCount];
    Chunk* m_pAll = nullptr; // every chunk
    size_t m_nChunks = 0;
    size_t m_nLive = 0;
};

// The allocator the object model's classes (objects, components, animation players) come from,
// through their class-level operator new and delete. Sanitizer builds go to the general heap
// instead, so that use after free and leaks of those objects are still caught there. The
// thread that makes the first object owns the slabs and takes no lock; other threads' objects
// come from slabs they share. Any thread may free any object.
void* AllocateObjectMemory(size_t size);
void FreeObjectMemory(void* p, size_t size);
// The slabs the owning thread's objects come from; null in sanitizer builds.
const SlabAllocator* GetObjectSlabs();

// A base that gives a class, and every class derived from it, its memory from the object slabs.
// Over-aligned classes go to the general heap.
struct ObjectSlabAllocated {
    static void* operator new(std::size_t size) { return AllocateObjectMemory(size); }
    static void operator delete(void* p, std::size_t size) { FreeObjectMemory(p, size); }
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* p, std::size_t, std::align_val_t align) { ::operator delete(p, align); }
};

// A standard-library allocator over the object slabs, for the lists the objects keep.
template <class T>
struct ObjectSlabAllocator {
    typedef T value_type;

    ObjectSlabAllocator() = default;
    template <class U>
    ObjectSlabAllocator(const ObjectSlabAllocator<U>&)
    {
    }
    T* allocate(size_t n) { return static_cast<T*>(AllocateObjectMemory(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { FreeObjectMemory(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const ObjectSlabAllocator<U>&) const
    {
        return true;
    }
};
