#pragma once

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBase.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace kelvra
{
/** A switch that behaves like juce::AudioParameterBool and can be locked. */
class ProcessorParameterBool : public juce::RangedAudioParameter, public ProcessorParameterBase
{
public:
    ProcessorParameterBool (const juce::String& parameterId, const juce::String& parameterName, bool defaultState,
                            const juce::String& label = {},
                            std::function<juce::String (bool, int)> stringFromBoolFunction = nullptr,
                            std::function<bool (const juce::String&)> boolFromStringFunction = nullptr);
    ~ProcessorParameterBool() override;

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override;

    /** Called with the new state after each accepted setValue. */
    virtual void valueChanged (bool newState);

    /** The current state. */
    bool get() const noexcept { return isOn (value.load()); }

    /** The one rule by which a switch's value, normalised or real (both 0..1), reads as on. */
    static constexpr bool isOn (float switchValue) noexcept { return switchValue >= onThreshold; }
    static constexpr float onThreshold = 0.5f;

protected:
    juce::NormalisableRange<float> range { 0.0f, 1.0f, 1.0f, 1.0f };
    std::atomic<float> value;
    float defaultValue;
    std::function<juce::String (bool, int)> stringFromBool;
    std::function<bool (const juce::String&)> boolFromString;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorParameterBool)
};
} // namespace kelvra
