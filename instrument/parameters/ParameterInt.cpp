/*
 * Hands integer changes from the host side to the engine. The parameter listens to itself from
 * construction to destruction; a notification it accepts is converted to the real value, stored,
 * then marked for update.
 */
#include <parameters/ParameterInt.h>

#include <cmath>

namespace torvane
{
namespace
{
    constexpr int parameterVersionHint = 1;
}

ParameterInt::ParameterInt (const juce::String& parameterId, const juce::String& parameterName, int minimum, int maximum,
                            int defaultIntValue, const std::function<juce::String (int, int)>& textFromValue,
                            const std::function<int (const juce::String&)>& valueFromText)
    : kelvra::ProcessorParameterInt (juce::ParameterID { parameterId, parameterVersionHint }, parameterName, minimum, maximum,
                                     defaultIntValue,
                                     juce::AudioParameterIntAttributes()
                                         .withStringFromValueFunction (textFromValue)
                                         .withValueFromStringFunction (valueFromText))
{
    addListener (static_cast<ParameterBase*> (this));
}

ParameterInt::~ParameterInt()
{
    removeListener (static_cast<ParameterBase*> (this));
}

void ParameterInt::parameterValueChanged (int, float newValue)
{
    if (! acceptsNewValue (newValue))
        return;

    // The notification carries a normalised value: in a range of 0 to 4, 0.75 becomes 3 here.
    pendingValue = convertFrom0to1 (newValue);
    markForUpdate();
}

float ParameterInt::getValueForText (const juce::String& text) const
{
    // Callers expect a normalised result, so a match is returned as it is, without
    // convertFrom0to1.
    if (const auto shown = findValueShownAs (*this, text))
        return *shown;

    return kelvra::ProcessorParameterInt::getValueForText (text);
}
} // namespace torvane
