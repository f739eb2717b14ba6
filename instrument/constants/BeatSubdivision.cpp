/*
 * Builds two constant lookup tables during static initialisation: beat lengths to note labels, and
 * long display labels to short ones. The second is filled by a helper that generates the
 * arpeggiator keys through getPatternStringFromValue and adds the rest from paired lists. Code
 * that runs during another source file's static initialisation must not rely on either table being
 * ready.
 */
#include "BeatSubdivision.h"

#include "ArpPatterns.h"

namespace torvane::utils::mappings
{
namespace
{
    // Must match the size of arp::Patterns: a higher count would add an empty key, a lower one
    // would leave the last patterns without a short label.
    constexpr int numArpPatterns = 25;

    std::unordered_map<juce::String, juce::String> makeAbbreviations()
    {
        std::unordered_map<juce::String, juce::String> abbreviations;
        abbreviations.max_load_factor (1.0f);

        const auto addPairs = [&abbreviations] (const juce::StringArray& longLabels, const juce::StringArray& shortLabels)
        {
            // Checked in debug builds only; in a release build a missing short label would be read
            // as an empty string.
            jassert (longLabels.size() == shortLabels.size());

            for (int i = 0; i < longLabels.size(); ++i)
                abbreviations.emplace (longLabels[i], shortLabels[i]);
        };

        // The keys come from the function that makes the display labels, so they match its text
        // exactly: "4 ●○●" maps to "4".
        for (int pattern = 1; pattern <= numArpPatterns; ++pattern)
            abbreviations.emplace (arp::getPatternStringFromValue (pattern, 0), juce::String (pattern));

        // Labels pair by position, so an insertion must go at the same place in both lists:
        // "Dominant 7th" and "7" are both eighth.
        addPairs ({ "Major", "Minor", "Suspended 2nd", "Suspended 4th", "Augmented", "Diminished 7th", "Half-diminished 7th",
                    "Dominant 7th", "Major 7th", "Minor 7th", "Major 6th", "Minor 6th", "Dominant 9th", "Major 9th", "Minor 9th",
                    "11th", "13th", "Octave" },
                  { "Maj", "Min", "Sus2", "Sus4", "Aug", "Dim7", "m7b5", "7", "Maj7", "Min7", "Maj6", "Min6", "9", "Maj9", "Min9",
                    "11", "13", "Oct" });

        addPairs ({ "None", "Chorus", "Phaser", "Distortion", "Filter", "Tremolo", "Compressor", "Delay", "Reverb" },
                  { "NONE", "CHORUS", "PHASER", "DISTORT", "FILTER", "TREMOLO", "COMP", "DELAY", "REVERB" });

        addPairs ({ "Soft", "Hard", "Exponential", "Harmonic" }, { "SOFT", "HARD", "EXPO", "HARM" });

        addPairs ({ "Low Pass", "High Pass", "Band Pass", "Notch" }, { "LP", "HP", "BP", "NTCH" });

        addPairs ({ "Sine", "Triangle", "Ramp Up", "Ramp Down", "Square" }, { "SINE", "TRI", "RAMP UP", "RAMP DOWN", "SQR" });

        addPairs ({ "Slapback", "Small", "Medium", "Large", "Huge" }, { "SLAP", "SML", "MED", "LRG", "HUGE" });

        return abbreviations;
    }
} // namespace

// For example, 1/32 of a whole note is 1/8 beat, so "1/32D" is 1/8 x 3/2 = 3/16, and "1/8T" is 1/2
// x 2/3 = 1/3.
const std::map<float, juce::String> BeatSubdivision {
    { 0.0f, "0" },
    { 1.0f / 256.0f, "1/1024" },
    { 1.0f / 192.0f, "1/512T" },
    { 1.0f / 128.0f, "1/512" },
    { 1.0f / 96.0f, "1/256T" },
    { 1.0f / 64.0f, "1/256" },
    { 1.0f / 48.0f, "1/128T" },
    { 1.0f / 32.0f, "1/128" },
    { 1.0f / 24.0f, "1/64T" },
    { 1.0f / 16.0f, "1/64" },
    { 1.0f / 12.0f, "1/32T" },
    { 1.0f / 8.0f, "1/32" },
    { 1.0f / 6.0f, "1/16T" },
    { 3.0f / 16.0f, "1/32D" },
    { 1.0f / 4.0f, "1/16" },
    { 1.0f / 3.0f, "1/8T" },
    { 3.0f / 8.0f, "1/16D" },
    { 1.0f / 2.0f, "1/8" },
    { 2.0f / 3.0f, "1/4T" },
    { 3.0f / 4.0f, "1/8D" },
    { 1.0f, "1/4" },
    { 4.0f / 3.0f, "1/2T" },
    { 3.0f / 2.0f, "1/4D" },
    { 2.0f, "1/2" },
    { 8.0f / 3.0f, "1/1T" },
    { 3.0f, "1/2D" },
    { 4.0f, "1/1" },
    { 6.0f, "1 1/2" },
    { 7.0f, "7/4" },
    { 8.0f, "2/1" },
    { 12.0f, "3/1" },
    { 16.0f, "4/1" },
    { 24.0f, "6/1" },
    { 32.0f, "8/1" },
    { 48.0f, "12/1" },
    { 64.0f, "16/1" },
    { 96.0f, "24/1" },
    { 128.0f, "32/1" },
    { 192.0f, "48/1" },
    { 256.0f, "64/1" },
};

// Reads arp::Patterns while initialising, which works because the header defining that table is
// included above and so it is constructed first.
const std::unordered_map<juce::String, juce::String> Abbreviations = makeAbbreviations();
} // namespace torvane::utils::mappings
