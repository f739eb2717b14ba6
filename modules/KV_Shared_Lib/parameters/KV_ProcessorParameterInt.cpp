/*
 * Holds an integer parameter as a whole-numbered float, so that it fits the framework's float
 * range and normalised 0..1 values. The range built by makeIntegerRange does the clamping and
 * rounding for both directions. setValue asks acceptsNewValue before it stores the snapped value
 * and calls valueChanged with the integer.
 */
#include <KV_Shared_Lib/parameters/KV_ProcessorParameterInt.h>

#include <algorithm>

namespace kelvra
{
// The third function does the snapping: over 0..4 a proportion of 0.3 maps to 1.2 and snaps to 1,
// which getValue reports as 0.25.
juce::NormalisableRange<float> ProcessorParameterInt::makeIntegerRange (int minimum, int maximum)
{
    juce::NormalisableRange<float> integerRange {
        static_cast<float> (minimum), static_cast<float> (maximum),
        [] (float start, float end, float proportion) { return juce::jlimit (start, end, proportion * (end - start) + start); },
        [] (float start, float end, float realValue) { return juce::jlimit (0.0f, 1.0f, (realValue - start) / (end - start)); },
        [] (float start, float end, float realValue)
        { return static_cast<float> (juce::roundToInt (juce::jlimit (start, end, realValue))); }
    };
    // This constructor leaves the interval at 0; setting it tells readers of the range the step
    // size.
    integerRange.interval = 1.0f;
    return integerRange;
}

// The default is normalised through range, so range must stay declared before defaultValue.
ProcessorParameterInt::ProcessorParameterInt (const juce::ParameterID& parameterId, const juce::String& parameterName,
                                              int minimum, int maximum, int defaultIntValue,
                                              const juce::AudioParameterIntAttributes& attributes)
    : juce::RangedAudioParameter (parameterId, parameterName, attributes.getAudioProcessorParameterWithIDAttributes()),
      range (makeIntegerRange (minimum, maximum)),
      value (static_cast<float> (defaultIntValue)),
      defaultValue (convertTo0to1 (static_cast<float> (defaultIntValue))),
      stringFromInt (attributes.getStringFromValueFunction()),
      intFromString (attributes.getValueFromStringFunction())
{
    if (stringFromInt == nullptr)
        stringFromInt = [] (int intValue, int) { return juce::String (intValue); };

    if (intFromString == nullptr)
        intFromString = [] (const juce::String& text) { return text.getIntValue(); };
}

ProcessorParameterInt::~ProcessorParameterInt() = default;

float ProcessorParameterInt::getValue() const
{
    return convertTo0to1 (value.load());
}

void ProcessorParameterInt::setValue (float newValue)
{
    if (! acceptsNewValue (newValue))
        return;

    value = convertFrom0to1 (newValue);
    valueChanged (juce::roundToInt (value.load()));
}

float ProcessorParameterInt::getDefaultValue() const
{
    return defaultValue;
}

int ProcessorParameterInt::getNumSteps() const
{
    // Both ends count: 0..4 has 5 steps. A reversed range gives 1.
    return static_cast<int> (std::max (range.end, range.start) - range.start) + 1;
}

bool ProcessorParameterInt::isDiscrete() const
{
    return true;
}

juce::String ProcessorParameterInt::getText (float normalisedValue, int maximumLength) const
{
    // The cast loses nothing, because convertFrom0to1 has already snapped to a whole number.
    return stringFromInt (static_cast<int> (convertFrom0to1 (normalisedValue)), maximumLength);
}

float ProcessorParameterInt::getValueForText (const juce::String& text) const
{
    // Text without a number reads as 0 by default and is then clamped: over 1..8 it selects 1.
    return convertTo0to1 (static_cast<float> (intFromString (text)));
}

const juce::NormalisableRange<float>& ProcessorParameterInt::getNormalisableRange() const
{
    return range;
}

void ProcessorParameterInt::valueChanged (int)
{
}
} // namespace kelvra
