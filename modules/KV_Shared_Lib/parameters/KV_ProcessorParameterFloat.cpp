/*
 * Keeps a parameter's real value in an atomic and shows it to the host as a normalised 0..1
 * number. A write passes acceptsNewValue first, is then mapped and snapped by the range, stored,
 * and reported through valueChanged. Text runs through two stored functions, which the constructor
 * fills with defaults when the attributes carry none.
 */
#include <KV_Shared_Lib/parameters/KV_ProcessorParameterFloat.h>

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>

#include <cmath>

namespace kelvra
{
namespace
{
    constexpr int maximumDecimalPlaces = 7;
}

// Scales the interval to a whole number and strips trailing zeros: 0.25 becomes 2500000, loses
// five zeros, and leaves 7 - 5 = 2 places.
int ProcessorParameterFloat::getDefaultDecimalPlaces (float interval)
{
    // A continuous range must be caught here, as the whole-number test below would give it no
    // decimals.
    if (interval == 0.0f)
        return maximumDecimalPlaces;

    if (approximatelyEqual (std::abs (interval - std::floor (interval)), 0.0f))
        return 0;

    auto places = maximumDecimalPlaces;
    auto scaled = std::abs (juce::roundToInt (interval * std::pow (10.0, maximumDecimalPlaces)));

    // The bound on places also ends the loop when scaled is 0, which stays divisible by ten.
    while (scaled % 10 == 0 && places > 0)
    {
        --places;
        scaled /= 10;
    }

    return places;
}

ProcessorParameterFloat::ProcessorParameterFloat (const juce::ParameterID& parameterId, const juce::String& parameterName,
                                                  juce::NormalisableRange<float> normalisableRange, float defaultRealValue,
                                                  const juce::AudioParameterFloatAttributes& attributes)
    : juce::RangedAudioParameter (parameterId, parameterName, attributes.getAudioProcessorParameterWithIDAttributes()),
      range (std::move (normalisableRange)),
      value (defaultRealValue),
      defaultValue (defaultRealValue),
      stringFromValue (attributes.getStringFromValueFunction()),
      valueFromString (attributes.getValueFromStringFunction())
{
    if (stringFromValue == nullptr)
    {
        // Captures only the decimal count, worked out once. A maximumLength of 0 or less means no
        // limit.
        stringFromValue = [decimals = getDefaultDecimalPlaces (range.interval)] (float realValue, int maximumLength)
        {
            juce::String text (realValue, decimals);
            return maximumLength > 0 ? text.substring (0, maximumLength) : text;
        };
    }

    if (valueFromString == nullptr)
        valueFromString = [] (const juce::String& text) { return text.getFloatValue(); };
}

ProcessorParameterFloat::~ProcessorParameterFloat() = default;

float ProcessorParameterFloat::getValue() const
{
    return convertTo0to1 (value.load());
}

void ProcessorParameterFloat::setValue (float newValue)
{
    // A refused write leaves the value alone and calls no hook.
    if (! acceptsNewValue (newValue))
        return;

    value = convertFrom0to1 (newValue);
    // The hook gets the snapped real value, not the normalised input.
    valueChanged (value.load());
}

float ProcessorParameterFloat::getDefaultValue() const
{
    return convertTo0to1 (defaultValue);
}

int ProcessorParameterFloat::getNumSteps() const
{
    // The framework's default count, not one derived from the interval.
    return juce::AudioProcessorParameter::getNumSteps();
}

juce::String ProcessorParameterFloat::getText (float normalisedValue, int maximumLength) const
{
    return stringFromValue (convertFrom0to1 (normalisedValue), maximumLength);
}

float ProcessorParameterFloat::getValueForText (const juce::String& text) const
{
    const auto realValue = valueFromString (text);

    // Checked before the conversion, since clamping does not remove a NaN.
    if (! std::isfinite (realValue))
        return getValue();

    return convertTo0to1 (realValue);
}

bool ProcessorParameterFloat::isAutomatable() const
{
    return automatable;
}

const juce::NormalisableRange<float>& ProcessorParameterFloat::getNormalisableRange() const
{
    return range;
}

void ProcessorParameterFloat::valueChanged (float)
{
}
} // namespace kelvra
