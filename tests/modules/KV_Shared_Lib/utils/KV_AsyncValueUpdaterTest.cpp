/*
 * Checks an updater that carries one float to a callback on the message thread. The sender sets
 * value and then triggers; the message loop later calls handleAsyncUpdate, which passes on
 * whatever value holds at that moment. Triggers that come before the loop runs therefore merge
 * into one call.
 */
#include <KV_Shared_Lib/utils/KV_AsyncValueUpdater.h>

#include <support/MessagePump.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
using torvane::test::MessagePump;

class AsyncValueUpdaterTest : public ::testing::Test
{
protected:
    // Sets up JUCE's message manager, without which a triggered update could not be delivered.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
};

TEST_F (AsyncValueUpdaterTest, TwoTriggersDeliverOneCallWithTheLatestValue)
{
    AsyncValueUpdater updater;
    std::vector<float> delivered;
    updater.callback = [&] (float v) { delivered.push_back (v); };

    updater.value = 441.0f;
    updater.triggerAsyncUpdate();
    updater.value = 442.5f;
    // An update is already pending, so this trigger adds no second call. The callback still gets
    // 442.5, because value is read on delivery and not when triggered.
    updater.triggerAsyncUpdate();
    EXPECT_TRUE (delivered.empty()) << "nothing is delivered before the message loop runs";

    ASSERT_TRUE (MessagePump::runUntil ([&] { return ! delivered.empty(); }));
    // Runs on for a moment so that a second delivery would be noticed.
    MessagePump::run (30);
    EXPECT_EQ (delivered, std::vector<float> { 442.5f });
}

TEST_F (AsyncValueUpdaterTest, DirectCallDeliversAtOnceAndEmptyCallbackIsSkipped)
{
    AsyncValueUpdater updater;
    updater.value = 3.0f;
    // Calling an empty std::function would throw std::bad_function_call, so the handler has to
    // test it first.
    updater.handleAsyncUpdate(); // no callback yet: nothing happens

    float received = 0.0f;
    updater.callback = [&] (float v) { received = v; };
    updater.handleAsyncUpdate();
    EXPECT_EQ (received, 3.0f);
}

TEST_F (AsyncValueUpdaterTest, DestructionCancelsAPendingDelivery)
{
    int calls = 0;
    auto updater = std::make_unique<AsyncValueUpdater>();
    updater->callback = [&] (float) { ++calls; };
    updater->triggerAsyncUpdate();
    // Proves that there is something to cancel; without it the zero at the end could simply mean
    // that nothing was ever queued.
    EXPECT_TRUE (updater->isUpdatePending());
    updater.reset();

    MessagePump::run (50);
    EXPECT_EQ (calls, 0);
}

TEST_F (AsyncValueUpdaterTest, CancelledUpdateIsNotDelivered)
{
    AsyncValueUpdater updater;
    int calls = 0;
    updater.callback = [&] (float) { ++calls; };
    updater.triggerAsyncUpdate();
    updater.cancelPendingUpdate();
    // Gives the loop time to deliver, so that a count of 0 means the update was really withdrawn.
    MessagePump::run (50);
    EXPECT_EQ (calls, 0);
}
} // namespace
