/*
 * Fills an 8192-slot queue, checks that the next write is refused, then drains it in order.
 */
#include <KV_Shared_Lib/utils/KV_LockFreeQueue.h>

#include <gtest/gtest.h>

#include <memory>

TEST (LockFreeQueue, HoldsOneItemLessThanItsSlotsAndDropsTheRest)
{
    auto queue = std::make_unique<kelvra::LockFreeQueue<int, 8192>>();
    EXPECT_EQ (queue->read(), 0) << "empty gives an empty item";

    // Counting starts at 1 because 0 is what an empty queue returns.
    for (int i = 1; i <= 8191; ++i)
        ASSERT_TRUE (queue->write (i)) << i;
    EXPECT_FALSE (queue->write (8192));
    EXPECT_EQ (queue->getNumWaiting(), 8191);

    for (int i = 1; i <= 8191; ++i)
        ASSERT_EQ (queue->read(), i);
    EXPECT_EQ (queue->getNumWaiting(), 0);
}
