#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

TEST (AllocationCounter, CountsAllocationsOfTheCallingThreadOnly)
{
    torvane::test::ScopedAllocationCounter allocations;
    auto single = std::make_unique<int> (1);
    std::vector<float> block (16);
    EXPECT_EQ (allocations.getCount(), 2u);

    std::thread other ([] { auto elsewhere = std::make_unique<double> (2.0); });
    const auto withThread = allocations.getCount(); // starting the thread itself may allocate here
    other.join();
    EXPECT_EQ (allocations.getCount(), withThread);
}
