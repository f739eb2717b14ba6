/*
 * Checks that an on/off parameter stores exactly 0 or 1, converts to and from text, and refuses
 * new values while locked. Values and text share one convention, with 1 for on and 0 for off, and
 * text functions passed to the constructor take the place of the built-in words.
 */
#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBool.h>

#include <gtest/gtest.h>

TEST (ProcessorParameterBool, DefaultTextsReadWordsThenNumbers)
{
    kelvra::ProcessorParameterBool parameter ("Switch", "Switch", false);

    // The switch point belongs to the upper side: 0.5 is already on.
    EXPECT_EQ (parameter.getText (0.5f, 0), "On");
    EXPECT_EQ (parameter.getText (0.49f, 0), "Off");

    struct Case
    {
        const char* text;
        float normalised;
    };

    // Words match whatever their case. Other text is read as a number, so "2" is on, and "maybe",
    // which holds no number, is off.
    for (const auto& c :
         { Case { "YES", 1.0f }, Case { "on", 1.0f }, Case { "True", 1.0f }, Case { "off", 0.0f }, Case { "No", 0.0f },
           Case { "false", 0.0f }, Case { "2", 1.0f }, Case { "0", 0.0f }, Case { "maybe", 0.0f } })
    {
        EXPECT_EQ (parameter.getValueForText (c.text), c.normalised) << c.text;
    }
}

TEST (ProcessorParameterBool, StoresZeroOrOneAndHonoursTheLock)
{
    kelvra::ProcessorParameterBool parameter ("Switch", "Switch", true);
    EXPECT_EQ (parameter.getDefaultValue(), 1.0f);
    EXPECT_EQ (parameter.getNumSteps(), 2);
    EXPECT_TRUE (parameter.isBoolean());
    EXPECT_EQ (parameter.getParameterID(), "Switch");
    // An ID given as a plain string gets version hint 1.
    EXPECT_EQ (parameter.getVersionHint(), 1);

    parameter.setValue (0.3f);
    EXPECT_EQ (parameter.getValue(), 0.0f);

    parameter.locked = true;
    parameter.setValue (1.0f);
    // The refused 1.0 leaves the 0 stored just before, not the default of 1.
    EXPECT_EQ (parameter.getValue(), 0.0f);

    parameter.locked = false;
    parameter.setValue (0.6f);
    EXPECT_EQ (parameter.getValue(), 1.0f);
}

TEST (ProcessorParameterBool, GivenTextFunctionsReplaceTheDefaults)
{
    kelvra::ProcessorParameterBool parameter (
        "Mode", "Mode", false, {}, [] (bool state, int) { return state ? "Poly" : "Mono"; },
        [] (const juce::String& text) { return text == "Poly"; });
    EXPECT_EQ (parameter.getText (1.0f, 0), "Poly");
    EXPECT_EQ (parameter.getValueForText ("Poly"), 1.0f);
    // The default words are replaced, not extended, so "on" now means false.
    EXPECT_EQ (parameter.getValueForText ("on"), 0.0f);
}
