/*
 * Reads a sine at a phase offset that steps while the phase itself runs on. do_tick advances phase
 * and stepCounter by increments from recompute, which has to follow a change of rate, period or
 * variation. do_get_val adds the two parts.
 */
#include "kvlLfoOscNPhase.h"

#include <cmath>

namespace kelvra::vusk::dsp
{
void LfoOscNPhase::recompute() noexcept
{
    static constexpr float rateOctaves = 8.0f;
    static constexpr float countSpan = 6.0f;
    static constexpr float minCount = 2.0f;

    rateFactor = lfo::fastPow2 (rateOctaves * variationA);
    // Rounds to the nearest count: a variationB of 0.5 gives floor (5.5) = 5.
    count = static_cast<int> (std::floor (countSpan * variationB + minCount + 0.5f));
    inverseCount = 1.0 / count;
    const auto samplesPerPeriod = static_cast<double> (period) * static_cast<double> (sampleFreq);
    phaseIncrement = 1.0 / (count * samplesPerPeriod);
    stepIncrement = rateFactor / samplesPerPeriod;
}

void LfoOscNPhase::do_set_sample_freq (float f)
{
    sampleFreq = f;
    recompute();
}

void LfoOscNPhase::do_set_period (float p)
{
    period = p;
    recompute();
}

void LfoOscNPhase::do_set_phase (double p)
{
    phase = p;
    // A cycle lasts count periods of rateFactor steps, so p = 0.75 with count 2 and rateFactor 1
    // gives 1.5.
    stepCounter = count * static_cast<double> (rateFactor) * p;
}

void LfoOscNPhase::do_set_variation (int index, float value)
{
    if (index == 0)
        variationA = value;
    else if (index == 1)
        variationB = value;
    else
        return;

    recompute();
}

void LfoOscNPhase::do_tick (long numSamples)
{
    phase += static_cast<double> (numSamples) * phaseIncrement;

    if (phase >= 1.0)
        phase -= std::floor (phase);

    stepCounter += static_cast<double> (numSamples) * stepIncrement;

    // The fmod also brings the counter back into range after count has been lowered.
    if (stepCounter >= count)
        stepCounter = std::fmod (stepCounter, static_cast<double> (count));
}

float LfoOscNPhase::do_get_val() const
{
    // With stepCounter below count the sum is below 2, so one subtraction wraps it.
    auto a = std::floor (stepCounter) * inverseCount + phase;

    if (a >= 1.0)
        a -= 1.0;

    return lfo::sine (a);
}
} // namespace kelvra::vusk::dsp
