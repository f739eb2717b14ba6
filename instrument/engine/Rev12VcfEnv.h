#pragma once

#include "AnalogEnvelope.h"

namespace torvane::dsp
{
/** The filter envelope of the Rev1/2 filter model; its release is linear all the way to 0. */
class Rev12VcfEnv : public AnalogEnvelope
{
public:
    enum Stage
    {
        idle = 0,
        attackLinear = 1,
        attackExponential = 2,
        decayLinear = 3,
        decayExponential = 4,
        sustain = 5,
        releaseLinear = 6,
        fastFade = 7
    };

    static const Model model;

    Rev12VcfEnv() : AnalogEnvelope (model) {}
};
} // namespace torvane::dsp
