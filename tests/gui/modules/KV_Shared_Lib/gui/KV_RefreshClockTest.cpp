#include <KV_Shared_Lib/gui/KV_RefreshClock.h>
#include <support/MessagePump.h>

#include <gtest/gtest.h>

#include <utility>

using kelvra::gui::RefreshClock;
using kelvra::gui::RefreshClockRegistration;
using kelvra::gui::ScopedWindowPacing;
using torvane::test::MessagePump;

namespace
{
struct CountingClient : RefreshClock::Client
{
    void refresh() override
    {
        ++ticks;
        if (onRefresh)
            onRefresh();
    }
    int ticks = 0;
    std::function<void()> onRefresh;
};

/** Ticks counted from now on: true once `count` more have come. */
bool ticksArrive (CountingClient& client, int count)
{
    const auto target = client.ticks + count;
    return MessagePump::runUntil ([&] { return client.ticks >= target; });
}

struct PaintCounter : juce::Component
{
    void paint (juce::Graphics&) override { ++paints; }
    int paints = 0;
};

/** A window on the desktop with a child that counts its paints. */
struct CountedWindow
{
    CountedWindow()
    {
        window.setBounds (0, 0, 200, 100);
        window.addAndMakeVisible (child);
        child.setBounds (10, 10, 50, 50);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    /** Asks for a repaint of the child: true once it has painted. */
    bool repaints()
    {
        const auto target = child.paints + 1;
        child.repaint();
        return MessagePump::runUntil ([&] { return child.paints >= target; });
    }

    /** Waits out the paints the window's mapping brings (the X server's exposures can come well after the
        first paint on a loaded machine): true once a fifth of a second has passed without one. */
    bool settles()
    {
        if (! MessagePump::runUntil ([&] { return child.paints > 0; }))
            return false;

        for (int slice = 0; slice < 20; ++slice)
        {
            const auto before = child.paints;
            MessagePump::run (200);
            if (child.paints == before)
                return true;
        }
        return false;
    }

    juce::Component window;
    PaintCounter child;
};

std::vector<std::optional<double>> displayRates()
{
    std::vector<std::optional<double>> rates;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        rates.push_back (display.verticalFrequencyHz);
    return rates;
}
} // namespace

TEST (RefreshClock, TicksItsClientsOnlyWhileItHasAny)
{
    juce::ScopedJuceInitialiser_GUI juce;
    CountingClient client;
    RefreshClockRegistration registration (client);
    auto& clock = registration.getClock();

    registration.setActive (true);
    EXPECT_TRUE (clock.isRunning());
    EXPECT_TRUE (ticksArrive (client, 3));

    // A window changes nothing: the ticks still come from the clock's own timer.
    CountedWindow window;
    EXPECT_TRUE (ticksArrive (client, 3));
    EXPECT_FALSE (clock.isPacingWindows());

    registration.setActive (false);
    EXPECT_FALSE (clock.isRunning());
    EXPECT_FALSE (clock.isFrameDue());
    const auto ticksWhenStopped = client.ticks;
    MessagePump::run (100);
    EXPECT_EQ (client.ticks, ticksWhenStopped);
}

TEST (RefreshClock, PacedWindowsPaintWhatIsAskedForWhileJucesOwnFramesRest)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto ownRates = displayRates();
    ASSERT_FALSE (ownRates.empty());

    auto pacing = std::make_unique<ScopedWindowPacing>();
    auto& clock = pacing->getClock();
    ASSERT_TRUE (clock.isPacingWindows());
    for (const auto& rate : displayRates())
        EXPECT_EQ (rate, std::optional<double> (RefreshClock::restingFramesPerSecond));

    auto window = std::make_unique<CountedWindow>();
    int juceFrames = 0;
    juce::VBlankAttachment frames (&window->window, [&] { ++juceFrames; });
    EXPECT_TRUE (MessagePump::runUntil ([&] { return window->window.getCachedComponentImage() != nullptr; }));
    EXPECT_TRUE (window->settles());

    // Asked for, a repaint has its frame due at once (not at JUCE's next resting frame) and reaches the screen;
    // then nothing is due while nothing changes.
    window->child.repaint();
    EXPECT_TRUE (clock.isFrameDue());
    EXPECT_TRUE (MessagePump::runUntil ([&] { return window->child.paints > 0 && ! clock.isFrameDue(); }));
    const auto paintsAtRest = window->child.paints;
    juceFrames = 0;
    MessagePump::run (500);
    EXPECT_EQ (window->child.paints, paintsAtRest);
    EXPECT_FALSE (clock.isFrameDue());
    // Half a second holds 30 frames or more at a display's rate, four resting.
    EXPECT_LE (juceFrames, RefreshClock::restingFramesPerSecond);

    // What a client's tick repaints is painted in that frame (or the next, where the last image is still on its
    // way to the server), not at JUCE's next resting frame, which comes once every eight ticks. Each round asks
    // one tick for a repaint and waits for it on screen, however slowly a loaded machine runs the rounds: had
    // JUCE's resting frames painted them, they would have come at least once a round.
    CountingClient client;
    bool repaintOnTick = false;
    client.onRefresh = [&]
    {
        if (std::exchange (repaintOnTick, false))
            window->child.repaint();
    };
    RefreshClockRegistration registration (client);
    registration.setActive (true);
    constexpr int rounds = 6;
    juceFrames = 0;

    for (int round = 0; round < rounds; ++round)
    {
        const auto painted = window->child.paints;
        repaintOnTick = true;
        EXPECT_TRUE (MessagePump::runUntil ([&] { return ! repaintOnTick && window->child.paints > painted; }))
            << "round " << round;
    }

    EXPECT_LT (juceFrames, rounds);
    EXPECT_GT (window->child.paints, paintsAtRest);
    registration.setActive (false);

    // A window that comes up later is watched too, and one that goes is forgotten.
    auto second = std::make_unique<CountedWindow>();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return second->window.getCachedComponentImage() != nullptr; }));
    EXPECT_TRUE (second->repaints());
    second.reset();
    EXPECT_TRUE (window->repaints());

    // Pacing over: the displays' own rates are back and the windows unwatched.
    pacing.reset();
    EXPECT_EQ (displayRates(), ownRates);
    EXPECT_EQ (window->window.getCachedComponentImage(), nullptr);
    EXPECT_TRUE (window->repaints());
}

TEST (RefreshClock, PacedClientsRestWhileTheyShowNothingNewAndWakeWhenTheyDoOrThePlayerActs)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ScopedWindowPacing pacing;
    CountedWindow window;
    CountingClient client;
    RefreshClockRegistration registration (client);
    auto& clock = registration.getClock();
    registration.setActive (true);

    EXPECT_FALSE (clock.areClientsResting());
    EXPECT_TRUE (MessagePump::runUntil ([&] { return clock.areClientsResting(); }));
    EXPECT_GE (client.ticks, RefreshClock::quietTicksBeforeResting);

    // A tick with something to show wakes them.
    bool showSomething = true;
    client.onRefresh = [&]
    {
        if (std::exchange (showSomething, false))
            window.child.repaint();
    };
    EXPECT_TRUE (MessagePump::runUntil ([&] { return ! clock.areClientsResting(); }));

    // So does a press in the window, at once.
    EXPECT_TRUE (MessagePump::runUntil ([&] { return clock.areClientsResting(); }));
    auto* peer = window.window.getPeer();
    ASSERT_NE (peer, nullptr);
    const juce::Point<float> inChild { 20.0f, 20.0f };
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inChild,
                            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f,
                            juce::Time::currentTimeMillis());
    EXPECT_FALSE (clock.areClientsResting());
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inChild, juce::ModifierKeys(), 1.0f, 0.0f,
                            juce::Time::currentTimeMillis());
}
