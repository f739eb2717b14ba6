#pragma once

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterFloat.h>
#include <dsp/LinearRamp.h>
#include <parameters/ParameterBase.h>

#include <atomic>
#include <functional>

namespace torvane
{
/** A float instrument parameter. The engine value follows a change along a linear ramp of 50 ms in
    the normalised domain, advanced once per sub-block, so a knob turn never clicks. */
class ParameterFloat : public kelvra::ProcessorParameterFloat, public ParameterBase
{
public:
    static constexpr float rampTimeSeconds = 0.05f;
    static constexpr float initialSampleRate = 48000.0f;

    ParameterFloat (const juce::String& parameterId, const juce::String& parameterName,
                    const juce::NormalisableRange<float>& normalisableRange, float defaultRealValue,
                    const std::function<juce::String (float, int)>& textFromValue = nullptr,
                    const std::function<float (const juce::String&)>& valueFromText = nullptr);
    ~ParameterFloat() override;

    void prepare (float newSampleRate) override;
    void tick (int numSamples) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;

    /** Samples left in the running ramp; 0 when the engine value has arrived. */
    int getRampRemaining() const noexcept { return ramp.remaining; }
    int getRampLength() const noexcept { return ramp.length; }

    /** The normalised value the ramp has reached. */
    float getRampValue() const noexcept { return ramp.current; }

protected:
    /** Takes up a waiting change and advances the ramp by numSamples; the first half of tick, kept
        apart for parameters that add modulation on top of the ramped value. */
    void advanceRamp (int numSamples) noexcept;

    std::atomic<float> targetValue;
    std::atomic<bool> changed { true };
    dsp::LinearRamp ramp;
    float rampSampleRate = initialSampleRate;
    float rampTime = rampTimeSeconds;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterFloat)
};
} // namespace torvane
