/*
 * Checks a float parameter's lock, its text conversion in both directions and its handling of
 * values that are not finite. The host side works with normalised values from 0 to 1, while get()
 * and the valueChanged hook work with real ones, so the tests convert through the parameter's
 * range wherever the two meet. A refused value leaves the stored one alone and does not reach the
 * hook.
 */
#include <KV_Shared_Lib/parameters/KV_ProcessorParameterFloat.h>

#include <gtest/gtest.h>

#include <limits>

namespace
{
kelvra::ProcessorParameterFloat makeFloat (juce::NormalisableRange<float> range, float defaultValue)
{
    // The braces build the parameter directly in the caller's variable, so the type needs no copy
    // or move constructor.
    return { juce::ParameterID { "Cutoff", 1 }, "Cutoff", range, defaultValue };
}
} // namespace

TEST (ProcessorParameterFloat, LockedParameterIgnoresNewValuesUntilUnlocked)
{
    auto parameter = makeFloat ({ 0.0f, 1.0f }, 0.25f);

    parameter.locked = true;
    parameter.setValue (0.7f);
    EXPECT_FLOAT_EQ (parameter.getValue(), 0.25f);

    parameter.locked = false;
    parameter.setValue (0.7f);
    EXPECT_FLOAT_EQ (parameter.getValue(), 0.7f);
}

TEST (ProcessorParameterFloat, DefaultTextDecimalsFollowTheInterval)
{
    struct Case
    {
        float interval;
        float realValue;
        const char* text;
    };

    // The interval sets the number of decimals: 0.01 and 0.25 need two, 0.1 needs one and whole
    // steps need none. An interval of 0 means continuous and gives seven.
    for (const auto& c : { Case { 0.01f, 0.5f, "0.50" }, Case { 0.0f, 0.5f, "0.5000000" }, Case { 1.0f, 3.0f, "3" },
                           Case { 5.0f, 10.0f, "10" }, Case { 0.25f, 0.5f, "0.50" }, Case { 0.1f, 0.5f, "0.5" } })
    {
        auto parameter = makeFloat ({ 0.0f, 20.0f, c.interval }, 0.0f);
        // getText takes a normalised value, so the real one is converted first; 0.5 in the range 0
        // to 20 is passed as 0.025.
        EXPECT_EQ (parameter.getText (parameter.convertTo0to1 (c.realValue), 0), juce::String (c.text))
            << "interval " << c.interval;
    }

    auto parameter = makeFloat ({ 0.0f, 1.0f, 0.0f }, 0.0f);
    // The second argument limits the length, so "0.5000000" is cut to three characters.
    EXPECT_EQ (parameter.getText (0.5f, 3), "0.5");
}

TEST (ProcessorParameterFloat, ReportsAutomatableWithTheFrameworkStepCount)
{
    auto parameter = makeFloat ({ 0.0f, 1.0f, 0.01f }, 0.0f);
    EXPECT_TRUE (parameter.isAutomatable());
    // The interval of 0.01 does not turn into a step count. The parameter reports JUCE's default,
    // the largest int, and so counts as continuous.
    EXPECT_EQ (parameter.getNumSteps(), 2147483647);
    EXPECT_FALSE (parameter.isDiscrete());
}

TEST (ProcessorParameterFloat, TextConvertsThroughTheRange)
{
    auto parameter = makeFloat ({ 20.0f, 20000.0f, 0.0f, 0.3f }, 1000.0f);
    // The range is skewed by 0.3, so the text is checked by a round trip back to the real value,
    // with a small tolerance for float error.
    EXPECT_NEAR (parameter.convertFrom0to1 (parameter.getValueForText ("440")), 440.0f, 0.01f);
    // Text beyond the range is limited to its end, here 20000.
    EXPECT_FLOAT_EQ (parameter.getValueForText ("100000"), 1.0f);
    EXPECT_FLOAT_EQ (parameter.getDefaultValue(), parameter.convertTo0to1 (1000.0f));
}

// Typing "nan" or "inf" used to move the knob (NaN straight through, infinity to the end of the range).
TEST (ProcessorParameterFloat, NonFiniteTextOrValueLeavesTheValueUnchanged)
{
    auto parameter = makeFloat ({ 0.0f, 10.0f }, 4.0f);
    const auto before = parameter.getValue();

    for (const auto* text : { "nan", "NaN", "inf", "-inf", "1e40", "-1e40" })
    {
        const auto normalised = parameter.getValueForText (text);
        // Text that is not a finite number yields the current normalised value, 0.4, so passing
        // the result on changes nothing. "1e40" belongs here too, because it is too large for a
        // float and becomes infinity.
        EXPECT_FLOAT_EQ (normalised, before) << text;
        parameter.setValueNotifyingHost (normalised);
        EXPECT_FLOAT_EQ (parameter.get(), 4.0f) << text;
    }

    for (auto value : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity() })
    {
        parameter.setValue (value);
        EXPECT_FLOAT_EQ (parameter.get(), 4.0f);
    }
}

TEST (ProcessorParameterFloat, ValueChangedHookHearsAcceptedValuesOnly)
{
    struct Hooked : kelvra::ProcessorParameterFloat
    {
        Hooked() : kelvra::ProcessorParameterFloat (juce::ParameterID { "Hooked", 1 }, "Hooked", { 0.0f, 10.0f, 1.0f }, 0.0f) {}
        void valueChanged (float newValue) override { heard.push_back (newValue); }
        std::vector<float> heard;
    } parameter;

    parameter.setValue (0.34f);
    parameter.locked = true;
    parameter.setValue (0.9f);

    ASSERT_EQ (parameter.heard.size(), 1u);
    // 0.34 * 10 is 3.4, and the interval of 1 snaps it to 3 before the hook is called. The 0.9
    // sent while locked is not heard.
    EXPECT_FLOAT_EQ (parameter.heard[0], 3.0f);
}
