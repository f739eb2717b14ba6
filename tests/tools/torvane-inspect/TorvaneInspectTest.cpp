/*
 * Runs the inspector as a separate process and compares its exit code and printed text, so the
 * output format itself is under test. The expected numbers describe one parameter set and hang
 * together across the tests: the count, the last valid index and the list's length change together
 * when a parameter is added.
 */
#include <juce_core/juce_core.h>

#include "support/RunTool.h"

#include <gtest/gtest.h>

#ifdef TORVANE_INSPECT_PATH

namespace
{
torvane::test::ToolResult inspect (const juce::StringArray& arguments)
{
    return torvane::test::runTool (TORVANE_INSPECT_PATH, arguments);
}

// Trims the end first, since a final newline would otherwise add an empty line. Empty output gives
// no lines at all, so a silent failure does not pass as a one-line message.
juce::StringArray lines (const juce::String& text)
{
    juce::StringArray result;
    result.addLines (text.trimEnd());
    return result;
}
} // namespace

TEST (TorvaneInspectTest, CountsTheWholeParameterSet)
{
    const auto result = inspect ({ "count" });
    EXPECT_EQ (result.exitCode, 0);
    // The figures check each other: 2418 + 5 = 2423 registered, and 97 times 22 gives the 2134 sub
    // parameters.
    EXPECT_EQ (result.output.trim(), "main=2418 internal=5 registered=2423 layered=792 xmod=97 sub=2134");
}

TEST (TorvaneInspectTest, AnswersOneLinePerQuestion)
{
    struct Case
    {
        juce::StringArray arguments;
        const char* expected;
    };

    // Text and parse run in opposite directions between normalised value and display. The two
    // Osc1Freq answers lie on one line, 0.5 + n/48: +12 belongs to 0.75 and +7 to 0.6458333.
    const Case cases[] {
        { { "index", "22" }, "MasterVolume" },
        { { "index", "2417" }, "L2PanSpread" },
        { { "info", "MasterVolume" }, "Master Volume|float|0|1|0.5011872|-6.00 dB" },
        { { "info", "L2ControlsPoly" }, "Layer B Polyphony|int|1|10|5|5" },
        { { "info", "FilterCutoff" }, "Layer A Cutoff|float|0|1|1|8800 Hz" },
        { { "info", "FxSlot1" }, "Fx Slot 1|int|0|6|1|Chorus" },
        { { "info", "GlobalRel" }, "Release|bool|0|1|1|On" },
        { { "info", "CompressorThreshold" }, "Compressor Threshold|float|-60|0|-6|-6.00 dB" },
        { { "info", "L2MixerOsc2Level" }, "Layer B Mixer Osc 2 Level|float|0|1|0.66892517|-3.00 dB" },
        { { "text", "L1Osc1Freq", "0.75" }, "+12" },
        { { "text", "L1ArpRate", "0.6" }, "1/8" },
        { { "parse", "L1ChordsMode", "maj7" }, "0.4705882" },
        { { "parse", "L1Osc1Freq", "+7" }, "0.6458333" },
    };

    for (const auto& c : cases)
    {
        const auto result = inspect (c.arguments);
        EXPECT_EQ (result.exitCode, 0) << c.arguments.joinIntoString (" ");
        EXPECT_EQ (result.output.trimEnd(), c.expected) << c.arguments.joinIntoString (" ");
    }
}

TEST (TorvaneInspectTest, ListsEveryIdInProcessorOrder)
{
    const auto result = inspect ({ "list" });
    const auto ids = lines (result.output);

    EXPECT_EQ (result.exitCode, 0);
    // Indices count from 0, so 2418 entries end at 2417, the index asked for above.
    ASSERT_EQ (ids.size(), 2418);
    EXPECT_EQ (ids[0], "MasterVolumeXlfoRtrg");
    EXPECT_EQ (ids[22], "MasterVolume");
    EXPECT_EQ (ids[ids.size() - 1], "L2PanSpread");
}

TEST (TorvaneInspectTest, RejectsUnknownIdsAndBadArgumentsWithOneLine)
{
    // Covers both edges of the index, -1 and 2418 (one past the last), a normalised value above 1,
    // text that is no number, a surplus argument, an unknown command and no command.
    for (const auto& arguments :
         { juce::StringArray { "info", "NoSuchParameter" }, juce::StringArray { "text", "L1Osc1Freq", "1.5" },
           juce::StringArray { "text", "L1Osc1Freq", "abc" }, juce::StringArray { "index", "2418" },
           juce::StringArray { "index", "-1" }, juce::StringArray { "count", "extra" }, juce::StringArray { "frobnicate" },
           juce::StringArray {} })
    {
        const auto result = inspect (arguments);
        EXPECT_NE (result.exitCode, 0) << arguments.joinIntoString (" ");
        EXPECT_EQ (lines (result.output).size(), 1) << arguments.joinIntoString (" ");
        EXPECT_TRUE (result.output.startsWith ("torvane-inspect: ")) << result.output;
    }
}

#endif
