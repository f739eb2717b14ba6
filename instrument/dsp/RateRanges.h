#pragma once

#include <juce_core/juce_core.h>

namespace torvane::dsp
{
/** Rate ranges and tempo divisions that both the sound and the knobs' value texts read, so the two
    cannot drift. The units that run them name these as their own nested ranges. */

/** The layer LFO's synced rate. */
struct LfoRange
{
    /** The layer LFO's tempo divisions in quarter notes, longest first. Each is the same float as
        its key in the beat-subdivision labels, so lookups may compare exactly. */
    struct BeatDivisions : juce::Array<float>
    {
        BeatDivisions()
            : juce::Array<float> (16.0f, 8.0f, 4.0f, 3.0f, 8.0f / 3.0f, 2.0f, 1.5f, 4.0f / 3.0f, 1.0f, 0.75f, 2.0f / 3.0f, 0.5f,
                                  0.375f, 1.0f / 3.0f, 0.25f, 0.1875f, 1.0f / 6.0f, 0.125f)
        {
        }
    };
};

/** The phaser rate's free range: 0.1 + 4.9 x hertz. */
struct PhaserRange
{
    static constexpr float offset = 0.1f;
    static constexpr float scale = 4.9f;
};

/** Tempo-sync lengths of the phaser rate in beats. Stored patches index this list, so its order
    stays as it is: 1/4 before 1/3, and 7 beats where 8 might be expected. */
struct PhaserBeatDivisions : juce::Array<float>
{
    PhaserBeatDivisions() : juce::Array<float> (16.0f, 12.0f, 7.0f, 6.0f, 4.0f, 3.0f, 1.0f, 0.75f, 0.25f, 1.0f / 3.0f, 0.125f) {}
};

/** Tag of the tremolo rate's range; the tremolo computes its free rate itself. */
struct TremoloRange
{
};

/** Tempo-sync lengths of the tremolo rate in beats, longest first. */
struct TremoloBeatDivisions : juce::Array<float>
{
    TremoloBeatDivisions()
        : juce::Array<float> (32.0f, 16.0f, 8.0f, 4.0f, 3.0f, 2.0f, 1.5f, 4.0f / 3.0f, 1.0f, 0.75f, 2.0f / 3.0f, 0.5f, 0.375f,
                              1.0f / 3.0f, 0.25f, 1.0f / 6.0f, 0.125f)
    {
    }
};
} // namespace torvane::dsp
