/*
 * Checks the table that turns a length in quarter-note beats into its label, and the table that
 * shortens long texts. The beat table is tested by sample entries, then against the division lists
 * of the effects, the LFO and the X-Mod ranges, so a list that gains a length without a label
 * fails here.
 */
#include <constants/BeatSubdivision.h>
#include <engine/LFO.h>
#include <engine/fx/PhaserFx.h>
#include <engine/fx/Tremolo.h>
#include <utils/XmodRanges.h>

#include <gtest/gtest.h>

using torvane::utils::mappings::Abbreviations;
using torvane::utils::mappings::BeatSubdivision;

TEST (BeatSubdivision, LabelsOfLengths)
{
    // One beat is a quarter note. A dotted length is one and a half times the plain one, so 1/8D
    // is 0.5 * 1.5 = 0.75, and a triplet is two thirds of it, so 1/1T is 4 * 2 / 3.
    const std::pair<float, const char*> cases[] {
        { 1.0f, "1/4" }, { 0.75f, "1/8D" },       { 1.0f / 3.0f, "1/8T" },   { 6.0f, "1 1/2" },  { 0.0f, "0" },
        { 7.0f, "7/4" }, { 8.0f / 3.0f, "1/1T" }, { 3.0f / 16.0f, "1/32D" }, { 256.0f, "64/1" }, { 1.0f / 256.0f, "1/1024" },
    };

    for (const auto& [beats, label] : cases)
    {
        // Asserted first, because at() throws on a missing key.
        ASSERT_EQ (BeatSubdivision.count (beats), 1u) << beats;
        EXPECT_EQ (BeatSubdivision.at (beats), label) << beats;
    }

    // Lengths between the keys are not rounded to a neighbour; they are simply absent.
    EXPECT_EQ (BeatSubdivision.count (5.0f), 0u);
    EXPECT_EQ (BeatSubdivision.count (0.3f), 0u);
    EXPECT_EQ (BeatSubdivision.size(), 40u);
    EXPECT_EQ (BeatSubdivision.begin()->second, "0");
    EXPECT_EQ (BeatSubdivision.rbegin()->second, "64/1");
}

TEST (BeatSubdivision, EveryBeatDivisionOfEveryListHasALabel)
{
    // The synced texts look lengths up by exact comparison, so each list must hold the very floats
    // of the label keys.
    const auto expectLabelled = [] (const juce::Array<float>& divisions, const char* name, int expectedSize)
    {
        EXPECT_EQ (divisions.size(), expectedSize) << name;

        for (auto beats : divisions)
            EXPECT_EQ (BeatSubdivision.count (beats), 1u) << name << ": " << beats;
    };

    expectLabelled (torvane::dsp::LFO::Range::BeatDivisions(), "layer LFO", 18);
    expectLabelled (torvane::dsp::Tremolo::TremoloBeatDivisions(), "tremolo", 17);
    expectLabelled (torvane::dsp::PhaserFx::PhaserBeatDivisions(), "phaser", 11);
    expectLabelled (torvane::xmod::ranges::XadsrBeatDivisions(), "X-ADSR", 34);
    expectLabelled (torvane::xmod::ranges::XlfoIntroBeatDivisions(), "X-LFO intro", 35);
    expectLabelled (torvane::xmod::ranges::XlfoRateBeatDivisions(), "X-LFO rate", 31);

    // Spot checks of position as well as value, since the loop above would accept the same lengths
    // in another order.
    EXPECT_EQ (torvane::xmod::ranges::XlfoIntroBeatDivisions()[3], 1.0f / 96.0f);
    EXPECT_EQ (torvane::xmod::ranges::XlfoRateBeatDivisions()[0], 1.0f / 64.0f);
    EXPECT_EQ (torvane::dsp::LFO::Range::BeatDivisions().getFirst(), 16.0f);
    EXPECT_EQ (torvane::dsp::LFO::Range::BeatDivisions().getLast(), 0.125f);
}

TEST (Abbreviations, PairsAndSharedShortLabels)
{
    // Several long texts may share one short label, as the two that give "7" do, so the table
    // cannot be read backwards. The text with bytes above 127 goes through CharPointer_UTF8
    // because a plain char pointer is taken as ASCII.
    const std::pair<juce::String, const char*> cases[] {
        { "Half-diminished 7th", "m7b5" },
        { "Ramp Down", "RAMP DOWN" },
        { juce::CharPointer_UTF8 ("7 \xe2\x97\x8f\xe2\x97\x8f\xe2\x97\x8b\xe2\x97\x8b"), "7" },
        { "Dominant 7th", "7" },
        { "Octave", "Oct" },
        { "Notch", "NTCH" },
        { "Delay", "DELAY" },
        { "Reverb", "REVERB" },
        { "Huge", "HUGE" },
    };

    for (const auto& [longLabel, shortLabel] : cases)
    {
        ASSERT_EQ (Abbreviations.count (longLabel), 1u) << longLabel;
        EXPECT_EQ (Abbreviations.at (longLabel), shortLabel) << longLabel;
    }

    EXPECT_EQ (Abbreviations.size(), 70u);
    EXPECT_LE (Abbreviations.max_load_factor(), 1.0f);
}
