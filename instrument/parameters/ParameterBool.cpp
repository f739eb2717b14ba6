#include <parameters/ParameterBool.h>

#include <cmath>

namespace torvane
{
ParameterBool::ParameterBool (const juce::String& parameterId, const juce::String& parameterName, bool defaultState,
                              const std::function<juce::String (bool, int)>& textFromValue,
                              const std::function<bool (const juce::String&)>& valueFromText)
    : kelvra::ProcessorParameterBool (parameterId, parameterName, defaultState, {}, textFromValue, valueFromText)
{
    addListener (static_cast<ParameterBase*> (this));
}

ParameterBool::~ParameterBool()
{
    removeListener (static_cast<ParameterBase*> (this));
}

void ParameterBool::parameterValueChanged (int, float newValue)
{
    if (! acceptsNewValue (newValue))
        return;

    pendingValue = convertFrom0to1 (newValue);
    markForUpdate();
}

float ParameterBool::getValueForText (const juce::String& text) const
{
    // Shown names are no numbers (read as one, "Stack" gave 0 and "1/2" gave 1): a typed shown name lands on its value.
    const auto typed = text.trim();
    const auto& range = getNormalisableRange();

    for (auto value = range.start; value <= range.end; value += 1.0f)
    {
        const auto normalised = convertTo0to1 (value);
        if (getText (normalised, 0).trim().equalsIgnoreCase (typed))
            return normalised;
    }

    return kelvra::ProcessorParameterBool::getValueForText (text);
}
} // namespace torvane
