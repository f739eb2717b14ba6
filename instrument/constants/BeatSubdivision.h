#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <unordered_map>

namespace torvane::utils::mappings
{
/** Note lengths in quarter notes (beats) and their labels, in ascending order of length.

    A label a/b names a/b of a whole note, "D" is dotted (x 1.5) and "T" triplet (x 2/3). Keys are
    the floats of the fractions (one third is 1.0f / 3.0f), so a length computed elsewhere as the
    same fraction finds its label by exact comparison. */
extern const std::map<float, juce::String> BeatSubdivision;

/** Long display labels (arpeggiator patterns, chords, effect types and modes) to the short labels
    shown in their place and accepted as typed input. Several long labels share a short one ("7" is
    a pattern and a chord), so the map cannot be inverted. */
extern const std::unordered_map<juce::String, juce::String> Abbreviations;
} // namespace torvane::utils::mappings
