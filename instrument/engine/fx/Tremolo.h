#pragma once

#include <juce_core/juce_core.h>

namespace torvane::dsp
{
class Tremolo
{
public:
    /** Tag of the tremolo rate's range; the tremolo computes its free rate itself. */
    struct Range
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
};
} // namespace torvane::dsp
