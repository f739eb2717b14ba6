#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace kelvra
{
/** A timer that runs `callback` at every tick until the callback returns true.

    An empty callback stops the timer at its first tick. */
class Timer : public juce::Timer
{
public:
    Timer() = default;
    ~Timer() override = default;

    std::function<bool()> callback;

    void timerCallback() override
    {
        if (! callback || callback())
            stopTimer();
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Timer)
};
} // namespace kelvra
