#pragma once

#include "AnalogEnvelope.h"

namespace torvane::dsp
{
/** The filter envelope of the Rev3 filter model. */
class Rev3VcfEnv : public AnalogEnvelope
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
        releaseExponential = 7,
        fastFade = 8
    };

    static const Model model;

    Rev3VcfEnv() : AnalogEnvelope (model) {}
};
} // namespace torvane::dsp
