/*
 * Feeds the input plus resonance feedback through a chain of first-order allpass stages and adds
 * the result, scaled by mix, to the input. Process runs the LFO, turns its first value into one
 * set of coefficients, then filters each sample from the highest active stage down to stage 0.
 * Stage states and lastOutput carry over between calls.
 */
#include "SMPhaser.h"

#include <algorithm>
#include <cmath>

SMPhaser::SMPhaser (const Settings& settings) : parameters (settings)
{
    lfo.rate = settings.rate;
    lfo.output = lfoBuffer;
}

void SMPhaser::setSampleRate (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    lfo.sampleRate = newSampleRate;
    lfo.phase = 0;
    lfo.increment = 0;
}

float SMPhaser::sweepFrequency (float lfoValue) const noexcept
{
    const auto centre = *parameters.centre;
    const auto depth = *parameters.depth;

    if (depth == 0.0f)
        return centre;

    // With depth 1 and centre 1000, LFO values -1, 0 and 1 give 62.5, 1000 and 16000 before the
    // clamp.
    return std::clamp (centre * sweepBottom * std::pow (sweepRange, depth * (lfoValue + 1.0f) * 0.5f), lowestSweep, highestSweep);
}

void SMPhaser::Process (const float* input, float* output, unsigned count) noexcept
{
    // lfoBuffer holds maximumBlock values; output beyond that stays unwritten.
    count = std::min (count, maximumBlock);

    if (count == 0)
        return;

    lfo.process (count);

    const auto w = sweepFrequency (lfoBuffer[0]) / sampleRate;

    for (int k = 0; k < maximumStages; ++k)
    {
        const auto half = static_cast<float> (k) * w * 0.5f;
        stages[k].coefficient = (1.0f - half) / (1.0f + half);
    }

    const auto resonance = *parameters.resonance;
    const auto mix = *parameters.mix;
    const auto top = *parameters.twelvePoles != 0.0f ? maximumStages - 1 : fewStages - 1;

    for (unsigned n = 0; n < count; ++n)
    {
        const auto in = input[n];
        auto x = in + lastOutput * resonance;

        for (int k = top; k >= 0; --k)
        {
            auto& stage = stages[k];
            auto y = stage.state - stage.coefficient * x;

            if (std::abs (y) < denormalFloor)
                y = 0.0f;

            stage.state = stage.coefficient * y + x;
            x = y;
        }

        lastOutput = x;
        output[n] = in + mix * x;
    }
}
