#pragma once

#include <juce_core/juce_core.h>

namespace torvane::dsp
{
class LFO
{
public:
    struct Range
    {
        /** The layer LFO's tempo divisions in quarter notes, longest first. Each is the same float as
            its key in the beat-subdivision labels, so lookups may compare exactly. */
        struct BeatDivisions : juce::Array<float>
        {
            BeatDivisions()
                : juce::Array<float> (16.0f, 8.0f, 4.0f, 3.0f, 8.0f / 3.0f, 2.0f, 1.5f, 4.0f / 3.0f, 1.0f, 0.75f,
                                      2.0f / 3.0f, 0.5f, 0.375f, 1.0f / 3.0f, 0.25f, 0.1875f, 1.0f / 6.0f, 0.125f)
            {
            }
        };
    };
};
} // namespace torvane::dsp
