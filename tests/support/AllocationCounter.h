#pragma once

#include <cstddef>

namespace torvane::test
{
/** Counts the heap allocations made on the calling thread while it exists.

    Backed by replacements of the global operator new in AllocationCounter.cpp; used to show that
    audio-thread code does not allocate. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter();

    std::size_t getCount() const noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    std::size_t startCount;
};
} // namespace torvane::test
