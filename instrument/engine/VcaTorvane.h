#pragma once

#include "AnalogEnvelope.h"

namespace torvane::dsp
{
/** The amplifier envelope; the voice multiplies each audio sample by its output. */
class Vca : public AnalogEnvelope
{
public:
    enum Stage
    {
        idle = 0,
        attackExponential = 1,
        decayLinear = 2,
        decayExponential = 3,
        sustain = 4,
        releaseLinear = 5,
        releaseExponential = 6,
        fastFade = 7
    };

    static const Model model;

    Vca() : AnalogEnvelope (model) {}
};
} // namespace torvane::dsp
