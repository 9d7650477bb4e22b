/*
 * Replaces the program's global operators new and delete with versions over malloc, aligned_alloc
 * and free. Each operator new first adds one to a counter of the calling thread, then asks for
 * memory. The counter is never reset, so a test reads it before and after the code it watches and
 * uses the difference.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Counted per thread: JUCE's own threads (timers, message dispatch) allocate while a test runs,
// and what matters is what the thread that processes audio does.
thread_local long long allocations = 0;

void* allocate (std::size_t size)
{
    ++allocations;
    // malloc (0) may return null, which would pass for a failure here, so an empty request takes
    // one byte.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    ++allocations;
    const auto align = static_cast<std::size_t> (alignment);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc asks: 100 bytes at
    // 64 become (100 + 63) / 64 * 64 = 128.
    if (void* p = std::aligned_alloc (align, (size + align - 1) / align * align))
        return p;
    throw std::bad_alloc();
}
} // namespace

long long allocationCount() { return allocations; }

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
