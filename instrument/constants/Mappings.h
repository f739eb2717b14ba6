#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Item names of the choice parameters and menus. A choice parameter stores the 0-based index of its
    item, so the order of every list is part of the stored patches. */
namespace torvane::utils::mappings
{
namespace fx
{
    /** Effect types of the two assignable slots. The delay and the reverb have fixed slots of their own. */
    inline const juce::StringArray Types { "None", "Chorus", "Phaser", "Distortion", "Filter", "Tremolo", "Compressor" };
    inline const juce::StringArray ReverbPresets { "Slapback", "Small", "Medium", "Large", "Huge" };
    inline const juce::StringArray DistortionTypes { "Soft", "Hard", "Exponential", "Harmonic" };
    inline const juce::StringArray TremoloWaveforms { "Sine", "Triangle", "Ramp Up", "Ramp Down", "Square" };
    /** Index is the mode the filter effect receives. */
    inline const juce::StringArray FilterFxModes { "Low Pass", "Band Pass", "High Pass", "Notch" };

    /** Note lengths in quarter notes, ascending, that a tempo-synced delay time snaps to. */
    inline const std::vector<float> DelayTimeNotch { 1.0f / 8.0f, 1.0f / 6.0f, 1.0f / 4.0f, 1.0f / 3.0f, 3.0f / 8.0f,
                                                     1.0f / 2.0f, 2.0f / 3.0f, 3.0f / 4.0f, 1.0f,        4.0f / 3.0f,
                                                     3.0f / 2.0f, 2.0f,        3.0f,        4.0f };
} // namespace fx

namespace arp
{
    /** Arpeggiator rates, longest first (4 quarter notes down to 1/8). */
    inline const juce::StringArray Rate { "1/1",  "1/2D", "1/1T",  "1/2",  "1/4D", "1/2T",  "1/4",   "1/8D",
                                          "1/4T", "1/8",  "1/16D", "1/8T", "1/16", "1/32D", "1/16T", "1/32" };
    inline const juce::StringArray Mode { "Up", "Down", "Up/Down", "Random", "Assign" };
} // namespace arp

namespace chords
{
    inline const juce::StringArray Mode { "Major",        "Minor",          "Suspended 2nd",       "Suspended 4th",
                                          "Augmented",    "Diminished 7th", "Half-diminished 7th", "Dominant 7th",
                                          "Major 7th",    "Minor 7th",      "Major 6th",           "Minor 6th",
                                          "Dominant 9th", "Major 9th",      "Minor 9th",           "11th",
                                          "13th",         "Octave" };
} // namespace chords

/** Destinations of the expression sources, in the order of each source's amount list. */
namespace mod
{
    /** Velocity and pressure. */
    inline const juce::StringArray VelocityDestinations { "Filter Cutoff", "Amp",         "Filter Envelope Amount", "Osc 1 Level",
                                                          "Osc 2 Level",   "Noise Level", "Filter Resonance" };
    inline const juce::StringArray ReleaseVelocityDestinations {
        "Filter Cutoff", "Amp Envelope Release", "Filter Envelope Amount", "Osc 1 Level",
        "Osc 2 Level",   "Noise Level",          "Filter Resonance"
    };
    /** Aftertouch and timbre. */
    inline const juce::StringArray AftertouchTimbreDestinations {
        "Filter Cutoff", "LFO Amount",        "Poly-Mod Filt Env Amount", "Poly-Mod Osc 2 Amount", "LFO Frequency",
        "Source Mix",    "Osc 1 Pulse Width", "Osc 2 Pulse Width",        "Filter Resonance"
    };
} // namespace mod

namespace xmod
{
    inline const juce::StringArray XlfoShapes { "Sine",   "Triangle",        "Ramp Up",     "Ramp Down",
                                                "Square", "Unipolar Square", "Brown Noise", "Random Sine" };
} // namespace xmod
} // namespace torvane::utils::mappings
