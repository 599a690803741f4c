// Pools that hand out slots of blocks they own keep AddressSanitizer blind to a stale pointer
// into a slot given back: the block is still allocated. These mark such a slot poisoned while
// the pool holds it, so that a read or write through an old pointer is reported as it would be
// for freed memory. Without the sanitizer they do nothing.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define QM_MEMORY_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_MEMORY_POISONING 1
#endif
#endif

#if defined(QM_MEMORY_POISONING)
#include <sanitizer/asan_interface.h>
#endif

inline void PoisonMemory([[maybe_unused]] const void* p, [[maybe_unused]] size_t size)
{
#if defined(QM_MEMORY_POISONING)
    ASAN_POISON_MEMORY_REGION(p, size);
#endif
}

inline void UnpoisonMemory([[maybe_unused]] const void* p, [[maybe_unused]] size_t size)
{
#if defined(QM_MEMORY_POISONING)
    ASAN_UNPOISON_MEMORY_REGION(p, size);
#endif
}

// Whether the sanitizer would report an access to the byte (always false without it).
inline bool IsMemoryPoisoned([[maybe_unused]] const void* p)
{
#if defined(QM_MEMORY_POISONING)
    return __asan_address_is_poisoned(p) != 0;
#else
    return false;
#endif
}

inline constexpr bool kMemoryPoisoning =
#if defined(QM_MEMORY_POISONING)
    true;
#else
    false;
#endif
