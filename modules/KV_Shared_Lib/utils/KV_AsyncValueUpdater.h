#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Hands a stored value to `callback` on the message thread.

    The owner writes `value` and then calls `triggerAsyncUpdate`; several triggers before the
    message thread runs give one call carrying the latest value. Destruction cancels a pending
    delivery. */
class AsyncValueUpdater : private juce::AsyncUpdater
{
public:
    AsyncValueUpdater() = default;
    ~AsyncValueUpdater() override = default;

    std::function<void (float)> callback;
    float value = 0.0f;

    using juce::AsyncUpdater::cancelPendingUpdate;
    using juce::AsyncUpdater::isUpdatePending;
    using juce::AsyncUpdater::triggerAsyncUpdate;

    /** Delivers `value` now; owners call it directly to apply an initial value. */
    void handleAsyncUpdate() override
    {
        if (callback)
            callback (value);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncValueUpdater)
};
