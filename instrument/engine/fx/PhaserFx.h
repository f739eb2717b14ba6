#pragma once

#include <juce_core/juce_core.h>

namespace torvane::dsp
{
class PhaserFx
{
public:
    /** The phaser rate's free range: 0.1 + 4.9 x hertz. */
    struct Range
    {
        static constexpr float offset = 0.1f;
        static constexpr float scale = 4.9f;
    };

    /** Tempo-sync lengths of the phaser rate in beats. Stored patches index this list, so its order
        stays as it is: 1/4 before 1/3, and 7 beats where 8 might be expected. */
    struct PhaserBeatDivisions : juce::Array<float>
    {
        PhaserBeatDivisions() : juce::Array<float> (16.0f, 12.0f, 7.0f, 6.0f, 4.0f, 3.0f, 1.0f, 0.75f, 0.25f, 1.0f / 3.0f, 0.125f)
        {
        }
    };
};
} // namespace torvane::dsp
