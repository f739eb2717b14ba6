#pragma once

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBool.h>
#include <parameters/ParameterBase.h>

#include <functional>

namespace torvane
{
/** A switch of the instrument; the engine takes a change at the next sub-block. */
class ParameterBool : public kelvra::ProcessorParameterBool, public ParameterBase
{
public:
    ParameterBool (const juce::String& parameterId, const juce::String& parameterName, bool defaultState,
                   const std::function<juce::String (bool, int)>& textFromValue = nullptr,
                   const std::function<bool (const juce::String&)>& valueFromText = nullptr);
    ~ParameterBool() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    /** The value whose own text was typed (ignoring case and outer spaces), else the text as read before. */
    float getValueForText (const juce::String& text) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterBool)
};

/** A switch that reports itself to hosts as a meta parameter (it moves others). */
class MetaParameterBool : public ParameterBool
{
public:
    using ParameterBool::ParameterBool;

    bool isMetaParameter() const override { return true; }
};
} // namespace torvane
