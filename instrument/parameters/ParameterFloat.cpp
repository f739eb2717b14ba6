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
      rampValue (getDefaultValue()),
      rampTarget (getDefaultValue()),
      rampLength (rampLengthFor (initialSampleRate, rampTimeSeconds))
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
    rampLength = rampLengthFor (newSampleRate, rampTime);

    rampValue = rampTarget = targetValue.load();
    rampRemaining = 0;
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

        if (! kelvra::approximatelyEqual (newTarget, rampTarget))
        {
            rampTarget = newTarget;

            if (rampLength < 1 || newTarget == rampValue)
            {
                // Nothing to ramp: a ramp shorter than a sample, or a change back to exactly the
                // point reached (which would otherwise keep the parameter queued with no progress).
                rampValue = newTarget;
                rampRemaining = 0;
            }
            else
            {
                rampRemaining = rampLength;
                rampStep = (newTarget - rampValue) / static_cast<float> (rampLength);
            }
        }
    }

    if (rampValue != rampTarget)
    {
        if (rampRemaining - numSamples > 0)
        {
            rampValue += static_cast<float> (numSamples) * rampStep;
            rampRemaining -= numSamples;
        }
        else
        {
            rampRemaining = 0;
            rampValue = rampTarget;
        }
    }
}

void ParameterFloat::tick (int numSamples)
{
    advanceRamp (numSamples);

    setCurrentValue (convertFrom0to1 (rampValue));

    if (rampRemaining > 0)
        markForUpdate();
}
} // namespace torvane
