/*
 * Runs kelvra::Timer on a live message loop and checks when it stops. A tick runs the callback,
 * whose return value decides: true stops the timer, false lets it go on. The tests turn the loop
 * until isTimerRunning() reports false, then compare the call counts.
 */
#include <KV_Shared_Lib/utils/KV_Timer.h>

#include <support/MessagePump.h>

#include <gtest/gtest.h>

#include <functional>

namespace
{
using torvane::test::MessagePump;

class TimerTest : public ::testing::Test
{
protected:
    // Sets up JUCE's message manager before a test body creates its timer.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
};

TEST_F (TimerTest, RunsUntilTheCallbackReturnsTrue)
{
    kelvra::Timer timer;
    int calls = 0;
    // Calls one to three return false and the fourth returns true, so the count ends at exactly 4.
    timer.callback = [&] { return ++calls == 4; };
    timer.startTimer (1);

    ASSERT_TRUE (MessagePump::runUntil ([&] { return ! timer.isTimerRunning(); }));
    EXPECT_EQ (calls, 4);

    // Stopped for good: further loop turns call nothing.
    MessagePump::run (30);
    EXPECT_EQ (calls, 4);
}

TEST_F (TimerTest, StopsAtTheFirstTickWithoutACallback)
{
    kelvra::Timer timer;
    timer.startTimer (1);
    EXPECT_TRUE (MessagePump::runUntil ([&] { return ! timer.isTimerRunning(); }));
}

TEST_F (TimerTest, CanBeRestartedWithANewCallback)
{
    kelvra::Timer timer;
    int first = 0, second = 0;
    timer.callback = [&]
    {
        ++first;
        return true;
    };
    timer.startTimer (1);
    ASSERT_TRUE (MessagePump::runUntil ([&] { return ! timer.isTimerRunning(); }));

    timer.callback = [&] { return ++second == 2; };
    timer.startTimerHz (500);
    ASSERT_TRUE (MessagePump::runUntil ([&] { return ! timer.isTimerRunning(); }));
    EXPECT_EQ (first, 1);
    EXPECT_EQ (second, 2);
}
} // namespace
