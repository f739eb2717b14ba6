/*
 * Pins the text lists behind the choice parameters, and the delay's list of synced lengths. Full
 * contents and order are compared first; the later tests state sizes, relations between lists and
 * absent items on their own, so an edit made to a list and its expected copy together can still
 * fail. A new item therefore needs a change in more than one test.
 */
#include <constants/Mappings.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
namespace mappings = torvane::utils::mappings;

// Pairs a live list with a separately typed copy of its items. The list is held by reference, so
// the case sees the real constant; the name only labels failures.
struct ListCase
{
    const char* name;
    const juce::StringArray& list;
    std::vector<const char*> items;
};
} // namespace

// A choice parameter stores the index of its item, so each list's order is part of the stored patches.
TEST (Mappings, ChoiceListsHoldTheirItemsInStoredOrder)
{
    // The position in the braces is the stored value. In arp::Rate, "1/16" is the thirteenth item
    // and so index 12; putting a new rate before it would make a stored 12 select a different
    // rate.
    const std::vector<ListCase> lists {
        { "fx::Types", mappings::fx::Types, { "None", "Chorus", "Phaser", "Distortion", "Filter", "Tremolo", "Compressor" } },
        { "fx::ReverbPresets", mappings::fx::ReverbPresets, { "Slapback", "Small", "Medium", "Large", "Huge" } },
        { "fx::DistortionTypes", mappings::fx::DistortionTypes, { "Soft", "Hard", "Exponential", "Harmonic" } },
        { "fx::TremoloWaveforms", mappings::fx::TremoloWaveforms, { "Sine", "Triangle", "Ramp Up", "Ramp Down", "Square" } },
        { "fx::FilterFxModes", mappings::fx::FilterFxModes, { "Low Pass", "Band Pass", "High Pass", "Notch" } },
        { "arp::Rate",
          mappings::arp::Rate,
          { "1/1", "1/2D", "1/1T", "1/2", "1/4D", "1/2T", "1/4", "1/8D", "1/4T", "1/8", "1/16D", "1/8T", "1/16", "1/32D", "1/16T",
            "1/32" } },
        { "arp::Mode", mappings::arp::Mode, { "Up", "Down", "Up/Down", "Random", "Assign" } },
        { "chords::Mode",
          mappings::chords::Mode,
          { "Major", "Minor", "Suspended 2nd", "Suspended 4th", "Augmented", "Diminished 7th", "Half-diminished 7th",
            "Dominant 7th", "Major 7th", "Minor 7th", "Major 6th", "Minor 6th", "Dominant 9th", "Major 9th", "Minor 9th", "11th",
            "13th", "Octave" } },
        { "mod::VelocityDestinations",
          mappings::mod::VelocityDestinations,
          { "Filter Cutoff", "Amp", "Filter Envelope Amount", "Osc 1 Level", "Osc 2 Level", "Noise Level", "Filter Resonance" } },
        { "mod::ReleaseVelocityDestinations",
          mappings::mod::ReleaseVelocityDestinations,
          { "Filter Cutoff", "Amp Envelope Release", "Filter Envelope Amount", "Osc 1 Level", "Osc 2 Level", "Noise Level",
            "Filter Resonance" } },
        { "mod::AftertouchTimbreDestinations",
          mappings::mod::AftertouchTimbreDestinations,
          { "Filter Cutoff", "LFO Amount", "Poly-Mod Filt Env Amount", "Poly-Mod Osc 2 Amount", "LFO Frequency", "Source Mix",
            "Osc 1 Pulse Width", "Osc 2 Pulse Width", "Filter Resonance" } },
        { "xmod::XlfoShapes",
          mappings::xmod::XlfoShapes,
          { "Sine", "Triangle", "Ramp Up", "Ramp Down", "Square", "Unipolar Square", "Brown Noise", "Random Sine" } },
    };

    for (const auto& l : lists)
    {
        SCOPED_TRACE (l.name);
        // The sizes must agree before the loop, which runs over the expected items only and would
        // miss extra ones at the end of the live list.
        ASSERT_EQ (static_cast<size_t> (l.list.size()), l.items.size());
        for (size_t i = 0; i < l.items.size(); ++i)
            EXPECT_EQ (l.list[static_cast<int> (i)], juce::String::fromUTF8 (l.items[i])) << "index " << i;

        // An index outside the list reads as no text.
        EXPECT_TRUE (l.list[l.list.size()].isEmpty());
    }
}

TEST (Mappings, ListSizesSetTheParameterRanges)
{
    // Literal sizes, not taken from the table above: appending an item moves the upper end of a
    // range, and that has to be accepted here as well.
    EXPECT_EQ (mappings::fx::Types.size(), 7);
    EXPECT_EQ (mappings::fx::ReverbPresets.size(), 5);
    EXPECT_EQ (mappings::fx::DistortionTypes.size(), 4);
    EXPECT_EQ (mappings::fx::TremoloWaveforms.size(), 5);
    EXPECT_EQ (mappings::fx::FilterFxModes.size(), 4);
    EXPECT_EQ (mappings::arp::Rate.size(), 16);
    EXPECT_EQ (mappings::arp::Mode.size(), 5);
    EXPECT_EQ (mappings::chords::Mode.size(), 18);
    EXPECT_EQ (mappings::mod::VelocityDestinations.size(), 7);
    EXPECT_EQ (mappings::mod::ReleaseVelocityDestinations.size(), 7);
    EXPECT_EQ (mappings::mod::AftertouchTimbreDestinations.size(), 9);
    EXPECT_EQ (mappings::xmod::XlfoShapes.size(), 8);
}

TEST (Mappings, DestinationListsShareTheirEnds)
{
    const auto& velocity = mappings::mod::VelocityDestinations;
    const auto& release = mappings::mod::ReleaseVelocityDestinations;

    // The two lists agree everywhere except at index 1, where one has "Amp" and the other "Amp
    // Envelope Release". The comparison must be true for every other index and false for that one,
    // so making the lists identical fails too.
    for (int i = 0; i < velocity.size(); ++i)
        EXPECT_EQ (velocity[i] == release[i], i != 1) << "index " << i;

    for (const auto* list : { &velocity, &release, &mappings::mod::AftertouchTimbreDestinations })
    {
        EXPECT_EQ ((*list)[0], "Filter Cutoff");
        // indexOf returns the first match, so equality with the last index also shows that the
        // item does not appear earlier.
        EXPECT_EQ (list->indexOf ("Filter Resonance"), list->size() - 1);
    }
}

TEST (Mappings, EffectTypesHaveNoFixedSlotEffects)
{
    EXPECT_FALSE (mappings::fx::Types.contains ("Delay"));
    EXPECT_FALSE (mappings::fx::Types.contains ("Reverb"));
}

TEST (Mappings, DelayNotchesAreTheSyncedLengthsAscending)
{
    // Written as fractions to show the pattern: 1/6 is two thirds of 1/4, and 3/8 is one and a
    // half times 1/4. Comparing the vectors checks count and order along with the values.
    const std::vector<float> expected { 1.0f / 8.0f, 1.0f / 6.0f, 1.0f / 4.0f, 1.0f / 3.0f, 3.0f / 8.0f, 1.0f / 2.0f, 2.0f / 3.0f,
                                        3.0f / 4.0f, 1.0f,        4.0f / 3.0f, 3.0f / 2.0f, 2.0f,        3.0f,        4.0f };

    // Exact float equality: a length computed elsewhere as the same fraction must find its notch.
    EXPECT_EQ (mappings::fx::DelayTimeNotch, expected);
    // The decimal rounds to the same float as 1.0f / 3.0f, so both spellings find the notch at
    // index 3.
    EXPECT_EQ (mappings::fx::DelayTimeNotch[3], 0.33333334f);
}
