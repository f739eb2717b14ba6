#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace torvane::test
{
/** Runs the message loop of a headless test for a bounded time. Needs a
    juce::ScopedJuceInitialiser_GUI alive on the calling thread, which is then the message thread. */
struct MessagePump
{
    static constexpr int sliceMilliseconds = 5;
    static constexpr int defaultTimeoutMilliseconds = 2000;

    /** Dispatches messages for the given time. */
    static void run (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    /** Dispatches messages until the condition holds or the time is up; returns the condition. */
    static bool runUntil (const std::function<bool()>& condition, int timeoutMilliseconds = defaultTimeoutMilliseconds)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() >= deadline)
                return false;

            run (sliceMilliseconds);
        }

        return true;
    }
};
} // namespace torvane::test
