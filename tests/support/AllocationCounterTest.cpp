/*
 * Checks the allocation counter itself, since other tests can rely on its numbers only if each
 * allocation is counted once and on the right thread. Each test opens a counter, allocates a known
 * number of times and compares the difference since the counter was built. Expectations for the C
 * functions depend on countsCAllocations(), because some builds count only operator new.
 */
#include "support/AllocationCounter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Alignment of 64 exceeds what plain operator new guarantees on common platforms, so make_unique
// picks the overload taking std::align_val_t.
struct alignas (64) AlignedBlock
{
    float values[16];
};
} // namespace

TEST (AllocationCounter, CountsAllocationsOfTheCallingThreadOnly)
{
    torvane::test::ScopedAllocationCounter allocations;
    auto single = std::make_unique<int> (1);
    std::vector<float> block (16);
    EXPECT_EQ (allocations.getCount(), 2u);

    std::thread other ([] { auto elsewhere = std::make_unique<double> (2.0); });
    // Read after the constructor returns, so only an allocation wrongly credited from the other
    // thread could change the later count.
    const auto withThread = allocations.getCount(); // starting the thread itself may allocate here
    other.join();
    EXPECT_EQ (allocations.getCount(), withThread);
}

TEST (AllocationCounter, CountsTheCAllocationFunctionsAndJuceContainers)
{
    if (! torvane::test::ScopedAllocationCounter::countsCAllocations())
        GTEST_SKIP() << "C allocations are left to the sanitizer in this build";

    // Called through volatile pointers so the compiler cannot fold a malloc/free pair away.
    void* (*volatile cMalloc) (std::size_t) = std::malloc;
    void* (*volatile cCalloc) (std::size_t, std::size_t) = std::calloc;
    void* (*volatile cRealloc) (void*, std::size_t) = std::realloc;
    void* (*volatile cAlignedAlloc) (std::size_t, std::size_t) = std::aligned_alloc;
    void* (*volatile cMemalign) (std::size_t, std::size_t) = ::memalign;
    int (*volatile cPosixMemalign) (void**, std::size_t, std::size_t) = ::posix_memalign;
    void (*volatile cFree) (void*) = std::free;

    {
        torvane::test::ScopedAllocationCounter allocations;
        void* a = cMalloc (24);
        void* b = cCalloc (4, 8);
        // The block may move, so the old pointer must be replaced by the result.
        a = cRealloc (a, 4096);
        a = cRealloc (a, 8); // shrinking still counts
        void* c = cAlignedAlloc (64, 128);
        void* d = cMemalign (32, 40);
        void* e = nullptr;
        EXPECT_EQ (cPosixMemalign (&e, 64, 100), 0);
        // Seven is malloc, calloc, two reallocs, aligned_alloc, memalign and posix_memalign.
        EXPECT_EQ (allocations.getCount(), 7u);

        for (void* p : { a, b, c, d, e })
            cFree (p);
        EXPECT_EQ (allocations.getCount(), 7u); // freeing is not an allocation
    }

    {
        torvane::test::ScopedAllocationCounter allocations;
        juce::Array<int> grows;
        grows.add (1);
        juce::HeapBlock<float> block (16);
        asm volatile("" : : "r"(grows.data()), "r"(block.get()) : "memory"); // keep both alive
        // One allocation is the array's first growth, the other the heap block.
        EXPECT_EQ (allocations.getCount(), 2u);
    }
}

TEST (AllocationCounter, CountsEachOperatorNewOnce)
{
    torvane::test::ScopedAllocationCounter allocations;
    auto aligned = std::make_unique<AlignedBlock>();
    auto plain = std::make_unique<long>();
    // If operator new reached the counted C functions, each object would count twice, giving 4.
    EXPECT_EQ (allocations.getCount(), 2u);
}

TEST (AllocationCounter, AThreadsFirstAllocationIsCountedOnThatThread)
{
    std::size_t seenOnThread = 0;
    std::thread other (
        [&seenOnThread]
        {
            // The very first allocation on a fresh thread goes through the counter's thread-local.
            torvane::test::ScopedAllocationCounter allocations;
            void* (*volatile cMalloc) (std::size_t) = std::malloc;
            std::free (cMalloc (16));
            seenOnThread = allocations.getCount();
        });
    other.join();
    // join() comes first, so the thread's write to seenOnThread is complete and visible here.
    EXPECT_EQ (seenOnThread, torvane::test::ScopedAllocationCounter::countsCAllocations() ? 1u : 0u);
}
