/*
 * Implements an on/off parameter for the host, with its state kept as an atomic float. New values
 * enter through setValue, which refuses them while the parameter is locked, stores the accepted
 * ones and then calls valueChanged. Text goes both ways through two functions that the constructor
 * takes or fills with defaults.
 */
#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBool.h>

namespace kelvra
{
namespace
{
    constexpr int parameterVersionHint = 1;

    std::function<bool (const juce::String&)> makeDefaultBoolFromString()
    {
        // Translated once per parameter, when it is built.
        const juce::StringArray onWords { TRANS ("on"), TRANS ("yes"), TRANS ("true") };
        const juce::StringArray offWords { TRANS ("off"), TRANS ("no"), TRANS ("false") };

        // The word lists are captured by copy, so reading a text needs no translation lookup and
        // the words stay those of the language in use at construction.
        return [onWords, offWords] (const juce::String& text)
        {
            const auto lowercaseText = text.toLowerCase();

            if (onWords.contains (lowercaseText))
                return true;

            if (offWords.contains (lowercaseText))
                return false;

            // Other text is read as a whole number: "2" is on, while "0.7" and words without a
            // number read as 0 and are off.
            return text.getIntValue() != 0;
        };
    }
} // namespace

ProcessorParameterBool::ProcessorParameterBool (const juce::String& parameterId, const juce::String& parameterName,
                                                bool defaultState, const juce::String& label,
                                                std::function<juce::String (bool, int)> stringFromBoolFunction,
                                                std::function<bool (const juce::String&)> boolFromStringFunction)
    : juce::RangedAudioParameter (juce::ParameterID { parameterId, parameterVersionHint }, parameterName,
                                  juce::AudioProcessorParameterWithIDAttributes().withLabel (label)),
      value (defaultState ? 1.0f : 0.0f),
      defaultValue (defaultState ? 1.0f : 0.0f),
      stringFromBool (std::move (stringFromBoolFunction)),
      boolFromString (std::move (boolFromStringFunction))
{
    // The defaults replace missing functions here because getText and getValueForText call them
    // unchecked, and an empty std::function throws. The default text is translated at each call
    // and ignores the maximum length.
    if (stringFromBool == nullptr)
        stringFromBool = [] (bool state, int) { return state ? TRANS ("On") : TRANS ("Off"); };

    if (boolFromString == nullptr)
        boolFromString = makeDefaultBoolFromString();
}

ProcessorParameterBool::~ProcessorParameterBool() = default;

float ProcessorParameterBool::getValue() const
{
    return value.load();
}

void ProcessorParameterBool::setValue (float newValue)
{
    if (! acceptsNewValue (newValue))
        return;

    // JUCE limits the value to 0 to 1 and snaps it to the range before it is stored. valueChanged
    // follows the store and runs even when the state stays the same.
    value = convertFrom0to1 (newValue);
    valueChanged (get());
}

float ProcessorParameterBool::getDefaultValue() const
{
    return defaultValue;
}

int ProcessorParameterBool::getNumSteps() const
{
    return 2;
}

bool ProcessorParameterBool::isDiscrete() const
{
    return true;
}

bool ProcessorParameterBool::isBoolean() const
{
    return true;
}

juce::String ProcessorParameterBool::getText (float normalisedValue, int maximumLength) const
{
    return stringFromBool (isOn (normalisedValue), maximumLength);
}

float ProcessorParameterBool::getValueForText (const juce::String& text) const
{
    return boolFromString (text) ? 1.0f : 0.0f;
}

const juce::NormalisableRange<float>& ProcessorParameterBool::getNormalisableRange() const
{
    return range;
}

void ProcessorParameterBool::valueChanged (bool)
{
}
} // namespace kelvra
