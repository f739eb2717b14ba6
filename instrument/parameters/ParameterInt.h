#pragma once

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterInt.h>
#include <parameters/ParameterBase.h>

#include <functional>

namespace torvane
{
/** An integer instrument parameter; the engine takes a change whole at the next sub-block. */
class ParameterInt : public kelvra::ProcessorParameterInt, public ParameterBase
{
public:
    ParameterInt (const juce::String& parameterId, const juce::String& parameterName, int minimum, int maximum,
                  int defaultIntValue, const std::function<juce::String (int, int)>& textFromValue = nullptr,
                  const std::function<int (const juce::String&)>& valueFromText = nullptr);
    ~ParameterInt() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    /** The value whose own text was typed (ignoring case and outer spaces), else the text as read before. */
    float getValueForText (const juce::String& text) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterInt)
};

/** An integer parameter that reports itself to hosts as a meta parameter (it moves others). */
class MetaParameterInt : public ParameterInt
{
public:
    using ParameterInt::ParameterInt;

    bool isMetaParameter() const override { return true; }
};
} // namespace torvane
