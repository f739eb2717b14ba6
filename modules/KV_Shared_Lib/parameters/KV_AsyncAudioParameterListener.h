#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace kelvra
{
class ProcessorParameterBase;

/** Hands a parameter's real value to a function on the message thread, whatever thread changed it.

    Changes that arrive off the message thread are coalesced into one delivery of the latest value.
    Values of parameters that step by 1 arrive rounded; changes of a locked parameter are ignored.
    The listener must be destroyed before the parameter it listens to. */
class AsyncAudioParameterListener : public juce::AudioProcessorParameter::Listener, private juce::AsyncUpdater
{
public:
    AsyncAudioParameterListener() = default;
    ~AsyncAudioParameterListener() override;

    /** Binds to the parameter and calls the callback at once, on this thread, with its value. The
        flag is accepted for existing callers and has no effect. */
    void attachToValueTreeParameter (juce::RangedAudioParameter* parameterToFollow, std::function<void (float)> callbackToUse,
                                     bool unused = false);

    /** Follows another parameter with the same callback and delivers its current value, even when
        it is locked: directly on the message thread, otherwise asynchronously. */
    void swapAttachedParameter (juce::RangedAudioParameter* parameterToFollow);

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    /** Delivers the latest value to the callback. */
    void handleAsyncUpdate() override;

    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

protected:
    /** Turns a normalised value into the real value to deliver and stores it. */
    virtual void setValueInternal (float normalisedValue);

private:
    void bindTo (juce::RangedAudioParameter* parameterToFollow);
    void deliver();

    std::function<void (float)> callback;
    juce::RangedAudioParameter* parameter = nullptr;
    const ProcessorParameterBase* lockSource = nullptr;
    std::atomic<float> lastValue { 0.0f };
    bool roundToInteger = false;

    JUCE_DECLARE_NON_COPYABLE (AsyncAudioParameterListener)
};
} // namespace kelvra
