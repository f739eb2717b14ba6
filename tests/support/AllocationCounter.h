#pragma once

#include <cstddef>

namespace torvane::test
{
/** Counts the heap allocations made on the calling thread while it exists.

    Backed by replacements of the global operator new in AllocationCounter.cpp and, on glibc builds
    without a sanitizer, of malloc, calloc, realloc, aligned_alloc, posix_memalign and memalign too, so
    JUCE containers that allocate with the C functions are seen as well. Used to show that audio-thread
    code does not allocate. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    std::size_t getCount() const noexcept;
    /** Calls of write (how a message posted to the message thread wakes it) and of pthread_mutex_lock
        (every JUCE lock) on this thread; counted where the C allocations are. */
    std::size_t getWriteCount() const noexcept;
    std::size_t getLockCount() const noexcept;

    /** True where the C allocation functions are counted too; false under a sanitizer, which
        intercepts them itself, and off glibc. */
    static bool countsCAllocations() noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    std::size_t startCount;
    std::size_t startWrites;
    std::size_t startLocks;
};
} // namespace torvane::test
