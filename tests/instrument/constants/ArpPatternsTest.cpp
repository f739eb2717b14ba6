/*
 * Checks the table of arpeggiator rhythm patterns, in which 1 is a step that sounds and 0 is a
 * rest. The first test looks at the data alone: size, order, length, step values and repeats. The
 * second compares addresses, so the engine must step through this very table and not a copy of it.
 * The third plays each pattern through a rendered synth and compares the note-on times, in
 * samples, with times worked out from the table.
 */
#include "support/LayerSynthHarness.h"

#include <constants/ArpPatterns.h>
#include <constants/ParameterIds.h>
#include <engine/Arpeggiator.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

namespace
{
const auto& patterns = torvane::utils::mappings::arp::Patterns;

int soundingSteps (const std::vector<int>& pattern)
{
    return std::accumulate (pattern.begin(), pattern.end(), 0);
}

/** True when the pattern is a shorter pattern written out more than once. */
bool repeatsAShorterOne (const std::vector<int>& pattern)
{
    const auto length = pattern.size();
    // Only a divisor of the length can be a period. For { 1, 0, 1, 0 }, period 1 fails at index 1,
    // then period 2 matches at indexes 2 and 3, so the result is true. A one-step pattern never
    // enters the loop and returns false.
    for (size_t period = 1; period < length; ++period)
    {
        if (length % period != 0)
            continue;
        bool repeats = true;
        for (size_t i = period; i < length && repeats; ++i)
            repeats = pattern[i] == pattern[i % period];
        if (repeats)
            return true;
    }
    return false;
}
} // namespace

TEST (ArpPatterns, TwentyFiveDistinctCyclesGroupedByLengthThatStartOnASoundingStep)
{
    ASSERT_EQ (patterns.size(), 25u);
    EXPECT_EQ (patterns.front(), std::vector<int> { 1 }) << "the first plays every step";

    std::set<std::vector<int>> seen;
    size_t previousLength = 0;
    for (size_t p = 0; p < patterns.size(); ++p)
    {
        const auto& pattern = patterns[p];
        SCOPED_TRACE (testing::Message() << "pattern " << p + 1);
        // Stops here because front() on an empty vector is undefined.
        ASSERT_FALSE (pattern.empty());

        const std::set<size_t> lengths { 1, 2, 3, 4, 6, 8 };
        EXPECT_EQ (lengths.count (pattern.size()), 1u) << pattern.size();
        EXPECT_GE (pattern.size(), previousLength) << "the list runs from short cycles to long ones";
        previousLength = pattern.size();

        EXPECT_EQ (pattern.front(), 1);
        EXPECT_TRUE (std::all_of (pattern.begin(), pattern.end(), [] (int step) { return step == 0 || step == 1; }));
        if (p > 0)
        {
            EXPECT_LT (soundingSteps (pattern), static_cast<int> (pattern.size())) << "every later pattern rests";
        }

        EXPECT_FALSE (repeatsAShorterOne (pattern));
        EXPECT_TRUE (seen.insert (pattern).second) << "no pattern twice";
    }
}

TEST (ArpPatterns, TheArpeggiatorStepsTheListThePatternTextsDraw)
{
    EXPECT_EQ (&torvane::midi::Arp::Patterns, &patterns);
}

TEST (ArpPatterns, TheArpeggiatorPlaysExactlyTheSoundingStepsOfEachPattern)
{
    namespace ids = torvane::parameter::ids;
    constexpr int stepLength = 6000; // sixteenths at 120 BPM and 48 kHz
    constexpr int steps = 16; // two cycles of the longest pattern

    for (size_t p = 0; p < patterns.size(); ++p)
    {
        SCOPED_TRACE (testing::Message() << "pattern " << p + 1);
        torvane::test::LayerSynthHarness h { 48000.0 };
        std::vector<juce::int64> onsets;
        juce::int64 origin = 0;
        // Turns a position inside the block into a time counted from origin. The lambda captures
        // origin by reference, so the value assigned after the warm-up render is the one used for
        // the notes.
        h.onRenderedMidi = [&] (const juce::MidiBuffer& midi, juce::int64 start)
        {
            for (const auto metadata : midi)
                if (metadata.getMessage().isNoteOn())
                    onsets.push_back (start + metadata.samplePosition - origin);
        };

        h.setPlainPatch();
        h.set (ids::arp::Enable, 1.0f);
        h.set (ids::arp::Rate, 12.0f); // "1/16"
        h.set (ids::arp::GateLength, 0.5f);
        // The pattern value counts from 1, while the rate above is an index from 0.
        h.set (ids::arp::Pattern, static_cast<float> (p + 1));
        h.render (4800); // the float parameters finish their ramps
        origin = h.rendered;

        h.noteOn (60);
        // Ends at sample 95900, after step 15 at 90000 and before a seventeenth onset could fall
        // at 96000.
        h.render (stepLength * steps - 100);

        std::vector<juce::int64> expected;
        // The modulo wraps the pattern, so a six-step one is checked over two full cycles and four
        // more steps.
        for (int step = 0; step < steps; ++step)
            if (patterns[p][static_cast<size_t> (step) % patterns[p].size()] == 1)
                expected.push_back (static_cast<juce::int64> (step) * stepLength);
        EXPECT_EQ (onsets, expected);
    }
}
