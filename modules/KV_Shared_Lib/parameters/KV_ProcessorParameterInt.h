#pragma once

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBase.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace kelvra
{
/** A ranged integer parameter that behaves like juce::AudioParameterInt and can be locked. */
class ProcessorParameterInt : public juce::RangedAudioParameter, public ProcessorParameterBase
{
public:
    ProcessorParameterInt (const juce::ParameterID& parameterId, const juce::String& parameterName, int minimum, int maximum,
                           int defaultIntValue, const juce::AudioParameterIntAttributes& attributes = {});
    ~ProcessorParameterInt() override;

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

    /** Called with the new value after each accepted setValue. */
    virtual void valueChanged (int newIntValue);

    /** The current value. */
    int get() const noexcept { return juce::roundToInt (value.load()); }

    /** A 0..1 mapping over [minimum, maximum] that snaps to whole numbers. */
    static juce::NormalisableRange<float> makeIntegerRange (int minimum, int maximum);

protected:
    juce::NormalisableRange<float> range;
    std::atomic<float> value;
    float defaultValue;
    std::function<juce::String (int, int)> stringFromInt;
    std::function<int (const juce::String&)> intFromString;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorParameterInt)
};
} // namespace kelvra
