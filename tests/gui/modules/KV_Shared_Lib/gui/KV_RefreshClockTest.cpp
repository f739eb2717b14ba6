#include <KV_Shared_Lib/gui/KV_RefreshClock.h>
#include <support/MessagePump.h>

#include <gtest/gtest.h>

using kelvra::gui::RefreshClock;
using kelvra::gui::RefreshClockRegistration;
using torvane::test::MessagePump;

namespace
{
struct CountingClient : RefreshClock::Client
{
    void refresh() override { ++ticks; }
    int ticks = 0;
};

/** Ticks counted from now on: true once `count` more have come. */
bool ticksArrive (CountingClient& client, int count)
{
    const auto target = client.ticks + count;
    return MessagePump::runUntil ([&] { return client.ticks >= target; });
}
} // namespace

TEST (RefreshClock, RidesOnTheWindowsFramesWhileThereIsOneAndOnItsOwnTimerOtherwise)
{
    juce::ScopedJuceInitialiser_GUI juce;
    CountingClient client;
    RefreshClockRegistration registration (client);

    // No window yet: the clock's own timer ticks.
    registration.setActive (true);
    auto& clock = registration.getClock();
    EXPECT_TRUE (clock.isRunning());
    EXPECT_FALSE (clock.isFollowingFrames());
    EXPECT_TRUE (ticksArrive (client, 3));

    // A window comes up: its frames take the ticks over, and they still come.
    auto window = std::make_unique<juce::DocumentWindow> ("frames", juce::Colours::black, 0);
    window->setBounds (0, 0, 200, 100);
    window->setVisible (true);
    EXPECT_TRUE (MessagePump::runUntil ([&] { return clock.isFollowingFrames(); }));
    EXPECT_TRUE (ticksArrive (client, 3));

    // The window goes: the timer takes over again at once, with no window left to find.
    window.reset();
    EXPECT_FALSE (clock.isFollowingFrames());
    EXPECT_TRUE (ticksArrive (client, 3));

    // No client, no ticks from either source.
    auto second = std::make_unique<juce::DocumentWindow> ("frames", juce::Colours::black, 0);
    second->setBounds (0, 0, 200, 100);
    second->setVisible (true);
    EXPECT_TRUE (MessagePump::runUntil ([&] { return clock.isFollowingFrames(); }));
    registration.setActive (false);
    EXPECT_FALSE (clock.isRunning());
    EXPECT_FALSE (clock.isFollowingFrames());
    const auto ticksWhenStopped = client.ticks;
    MessagePump::run (100);
    EXPECT_EQ (client.ticks, ticksWhenStopped);
}
