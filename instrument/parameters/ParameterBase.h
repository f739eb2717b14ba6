#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace torvane
{
class ParameterChangeQueue;

/** Two values with the same bits: a zero that changes sign differs, a NaN that stays does not. */
inline bool sameBits (float a, float b) noexcept
{
    std::uint32_t x, y;
    std::memcpy (&x, &a, sizeof (x));
    std::memcpy (&y, &b, sizeof (y));
    return x == y;
}

/** The normalised value of a stepped parameter whose shown text is `text` (trimmed, any case), if one is.
    Shown names are no numbers: read as one, "Stack" gave 0 and "1/2" gave 1. */
std::optional<float> findValueShownAs (const juce::RangedAudioParameter& parameter, const juce::String& text);

/** The audio face of every instrument parameter.

    The host face (the shared-library parameter) is set on any thread; its change notification lands
    here, stores the value and queues the parameter. The audio thread drains the queue once per
    sub-block and calls tick, which publishes the value the sound engine reads. */
class ParameterBase : public juce::AudioProcessorParameter::Listener
{
public:
    ParameterBase() = default;
    ~ParameterBase() override = default;

    void parameterValueChanged (int parameterIndex, float newValue) override = 0;
    void parameterGestureChanged (int, bool) override {}

    /** Called while no audio runs, before the first block and whenever the sample rate may change. */
    virtual void prepare (float newSampleRate);

    /** Applies the pending value; audio thread, from the queue drain, once per queued sub-block. */
    virtual void tick (int numSamples);

    /** Queues this parameter for the next drain; any thread. Does nothing until registered. */
    virtual void markForUpdate();

    /** The value the sound engine reads, written by tick. */
    float getEngineValue() const noexcept { return engineValue; }
    float getCurrentValue() const noexcept { return currentValue; }
    /** The current value as tick last published it, for readers on other threads (the editor's displays). */
    float getPublishedValue() const noexcept { return publishedValue.load (std::memory_order_relaxed); }
    /** Where tick publishes the current value: modulators read their settings through it. */
    const float* getCurrentValueAddress() const noexcept { return &currentValue; }
    float getSampleRate() const noexcept { return sampleRate; }

    ParameterChangeQueue* getOwner() const noexcept { return owner; }
    size_t getIndex() const noexcept { return index; }

    /** Counts every change of the current value's bits in `counter` (null: none), which its owner
        keeps as long as this parameter ticks: modulators that read the value through
        getCurrentValueAddress learn from it that they must read it again. Audio thread. */
    void countChangesIn (std::uint32_t* counter) noexcept { changeCounter = counter; }

    bool isXmodSubParameter() const noexcept { return xmodSubParameter; }
    void setXmodSubParameter (bool isSubParameter) noexcept { xmodSubParameter = isSubParameter; }

protected:
    /** Sets the current and engine values and publishes them to other threads; audio thread, from tick. */
    void setCurrentValue (float value) noexcept
    {
        if (changeCounter != nullptr && ! sameBits (value, currentValue))
            ++*changeCounter;

        currentValue = engineValue = value;
        publishedValue.store (value, std::memory_order_relaxed);
    }

    float sampleRate = 0.0f;
    float currentValue = 0.0f;
    std::uint32_t* changeCounter = nullptr;
    std::atomic<float> pendingValue { 0.0f };
    float engineValue = 0.0f;
    std::atomic<float> publishedValue { 0.0f };

private:
    friend class ParameterChangeQueue;

    ParameterChangeQueue* owner = nullptr;
    size_t index = 0;
    bool xmodSubParameter = false;

    JUCE_DECLARE_NON_COPYABLE (ParameterBase)
};
} // namespace torvane
