#include <xmod/DisplayFeed.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using torvane::xmod::DisplayFeed;

TEST (DisplayFeed, HoldsOneLessThanItsCapacityAndDropsWhenFull)
{
    DisplayFeed<8> feed;
    feed.push (1.0f);
    EXPECT_EQ (feed.getNumReady(), 0); // off until a display switches it on

    feed.setEnabled (true);
    for (int i = 0; i < 10; ++i)
        feed.push (static_cast<float> (i));
    EXPECT_EQ (feed.getNumReady(), 7);

    float out[8] {};
    EXPECT_EQ (feed.read (out, 3), 3);
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_EQ (out[2], 2.0f);

    // Switching off and on again starts empty.
    feed.setEnabled (false);
    feed.setEnabled (true);
    EXPECT_EQ (feed.getNumReady(), 0);
}

// The audio thread writes while the editor's timer reads and displays come and go.
TEST (DisplayFeedConcurrency, ProducerAndConsumerNeverSeeEachOthersSlots)
{
    DisplayFeed<64> feed;
    std::atomic<bool> running { true };

    std::thread audio (
        [&]
        {
            float value = 0.0f;
            while (running.load())
                feed.push (value += 1.0f);
        });

    std::vector<float> out (64);
    float last = 0.0f;
    for (int i = 0; i < 20000; ++i)
    {
        if (i % 1000 == 0)
        {
            feed.setEnabled (false);
            feed.setEnabled (true);
            last = 0.0f;
        }

        const auto n = feed.read (out.data(), 64);
        for (int k = 0; k < n; ++k)
        {
            // Values arrive in the order they were written.
            EXPECT_GT (out[static_cast<size_t> (k)], last);
            last = out[static_cast<size_t> (k)];
        }
    }

    running.store (false);
    audio.join();
}
