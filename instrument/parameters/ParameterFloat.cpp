#include <parameters/ParameterFloat.h>

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>

#include <cmath>

namespace torvane
{
namespace
{
    constexpr int parameterVersionHint = 1;

    int rampLengthFor (float sampleRate, float rampTime)
    {
        return static_cast<int> (std::floor (sampleRate * rampTime));
    }
} // namespace

ParameterFloat::ParameterFloat (const juce::String& parameterId, const juce::String& parameterName,
                                const juce::NormalisableRange<float>& normalisableRange, float defaultRealValue,
                                const std::function<juce::String (float, int)>& textFromValue,
                                const std::function<float (const juce::String&)>& valueFromText)
    : kelvra::ProcessorParameterFloat (juce::ParameterID { parameterId, parameterVersionHint }, parameterName, normalisableRange,
                                       defaultRealValue,
                                       juce::AudioParameterFloatAttributes()
                                           .withStringFromValueFunction (textFromValue)
                                           .withValueFromStringFunction (valueFromText)),
      targetValue (getDefaultValue()),
      ramp { getDefaultValue(), getDefaultValue(), 0.0f, 0, rampLengthFor (initialSampleRate, rampTimeSeconds) }
{
    addListener (static_cast<ParameterBase*> (this));
}

ParameterFloat::~ParameterFloat()
{
    removeListener (static_cast<ParameterBase*> (this));
}

void ParameterFloat::prepare (float newSampleRate)
{
    sampleRate = newSampleRate;
    rampTime = rampTimeSeconds;
    rampSampleRate = newSampleRate;
    ramp.length = rampLengthFor (newSampleRate, rampTime);
    ramp.jumpTo (targetValue.load());
    changed = true;
}

void ParameterFloat::parameterValueChanged (int, float newValue)
{
    // A notification may carry a value the parameter refused (a NaN, or anything while it is locked: the
    // framework's setValueNotifyingHost tells its listeners either way); the engine takes none of them.
    if (! acceptsNewValue (newValue))
        return;

    targetValue = newValue;
    changed = true;
    markForUpdate();
}

void ParameterFloat::advanceRamp (int numSamples) noexcept
{
    if (changed.exchange (false))
    {
        const auto newTarget = targetValue.load();

        if (! kelvra::approximatelyEqual (newTarget, ramp.target))
        {
            // Nothing to ramp for a change back to exactly the point reached (which would otherwise keep
            // the parameter queued with no progress); a ramp shorter than a sample jumps too.
            if (newTarget == ramp.current)
                ramp.jumpTo (newTarget);
            else
                ramp.headFor (newTarget, ramp.length);
        }
    }

    if (ramp.current != ramp.target)
        ramp.skip (numSamples);
}

void ParameterFloat::tick (int numSamples)
{
    advanceRamp (numSamples);

    setCurrentValue (convertFrom0to1 (ramp.current));

    if (ramp.remaining > 0)
        markForUpdate();
}
} // namespace torvane
