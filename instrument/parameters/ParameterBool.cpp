/*
 * Joins a host-visible switch to the engine's update mechanism: a notification is checked,
 * converted to the real value, stored as pending and then marked for update. The parameter listens
 * to itself for this from construction to destruction.
 */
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

    // Stored before the mark, so that the tick which the mark leads to finds the new value.
    pendingValue = convertFrom0to1 (newValue);
    markForUpdate();
}

float ParameterBool::getValueForText (const juce::String& text) const
{
    if (const auto shown = findValueShownAs (*this, text))
        return *shown;

    return kelvra::ProcessorParameterBool::getValueForText (text);
}
} // namespace torvane
