#pragma once

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBase.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace kelvra
{
/** A ranged float parameter that behaves like juce::AudioParameterFloat and can be locked. */
class ProcessorParameterFloat : public juce::RangedAudioParameter, public ProcessorParameterBase
{
public:
    ProcessorParameterFloat (const juce::ParameterID& parameterId, const juce::String& parameterName,
                             juce::NormalisableRange<float> normalisableRange, float defaultRealValue,
                             const juce::AudioParameterFloatAttributes& attributes = {});
    ~ProcessorParameterFloat() override;

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;

    /** Text typed by the user; a text that reads as NaN or infinity gives the current value back, so
        the parameter stays where it is. */
    float getValueForText (const juce::String& text) const override;
    bool isAutomatable() const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

    /** Called with the new real value after each accepted setValue. */
    virtual void valueChanged (float newRealValue);

    /** The current real value. */
    float get() const noexcept { return value.load(); }

    /** The number of decimals of the default value text for a range interval. */
    static int getDefaultDecimalPlaces (float interval);

protected:
    juce::NormalisableRange<float> range;
    std::atomic<float> value;
    float defaultValue;
    std::function<juce::String (float, int)> stringFromValue;
    std::function<float (const juce::String&)> valueFromString;
    bool automatable = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorParameterFloat)
};
} // namespace kelvra
