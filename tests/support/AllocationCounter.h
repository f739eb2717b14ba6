#pragma once

#include <cstddef>

namespace torvane::test
{
/** Counts the heap allocations made on the calling thread while it lives (the test binary replaces
    the global operator new). Allocations on other threads are not counted. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    size_t getCount() const noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    bool wasCounting;
    size_t countAtStart;
};
} // namespace torvane::test
