/*
 * Produces the random values that the noise oscillators hold between ticks. White noise draws once
 * per do_tick, while filtered noise counts samples and feeds a draw per DrawInterval through its
 * low-pass stages. updateFilter reads rate and period from the accumulator, so the setters store
 * them there first.
 */
#include "kvlLfoOscNoise.h"

#include <algorithm>
#include <cmath>

namespace kelvra::vusk::dsp
{
void LfoOscNoiseWhite::do_tick (long numSamples)
{
    accumulator.tick (numSamples);
    seed = lfo::nextSeed (seed);
    value = static_cast<float> (static_cast<double> (seed) * lfo::TwoToMinus30 - 1.0);
}

void LfoOscNoiseWhite::do_clear_buffers()
{
    value = 0.0f;
    // A cleared generator restarts the same sequence whatever seed it was built with; its first
    // draw is about 0.0277.
    seed = 1;
}

template <int Stages>
void LfoOscFilteredNoise<Stages>::do_set_sample_freq (float sampleFreq)
{
    accumulator.setSampleFreq (sampleFreq);
    updateFilter();
}

template <int Stages>
void LfoOscFilteredNoise<Stages>::do_set_period (float period)
{
    accumulator.setPeriod (period);
    updateFilter();
}

template <int Stages>
void LfoOscFilteredNoise<Stages>::updateFilter() noexcept
{
    // The filter runs at the draw rate; its corner follows the period, kept below that rate's Nyquist.
    static constexpr double maxCornerRatio = 0.4375;
    static constexpr double twoPi = 6.283185307179586;

    const auto drawRate = static_cast<double> (accumulator.sampleFreq) / DrawInterval;
    const auto corner = std::min (1.0 / static_cast<double> (accumulator.period), maxCornerRatio * drawRate);
    const auto k = 2.0 - std::cos (twoPi * corner / drawRate);
    // k is at least 1, so the root is real, and the coefficient stays below 1. At 44100 Hz and a
    // period of 1 it is about 0.0358.
    coefficient = static_cast<float> (std::sqrt (k * k - 1.0) + 1.0 - k);
    // A lower corner lets less noise through and the gain rises to make up for it; 2^-30 scales
    // the centred draw to about -1 to 1.
    gain = static_cast<float> (std::sqrt (drawRate / (2.0 * corner)) * lfo::TwoToMinus30);
}

template <int Stages>
void LfoOscFilteredNoise<Stages>::do_tick (long numSamples)
{
    static constexpr std::int64_t centre = 1073741823;

    accumulator.tick (numSamples);
    sampleCounter += numSamples;

    // Leftover samples carry over: 600 from zero give two draws and leave 88.
    while (sampleCounter >= DrawInterval)
    {
        sampleCounter -= DrawInterval;
        seed = lfo::nextSeed (seed);
        const auto white = static_cast<float> (static_cast<std::int64_t> (seed) - centre) * gain;

        if constexpr (Stages == 1)
        {
            y += (white - y) * coefficient;
        }
        else
        {
            z += (white - z) * coefficient;
            y += (z - y) * coefficient;
        }
    }
}

template <int Stages>
void LfoOscFilteredNoise<Stages>::do_clear_buffers()
{
    y = 0.0f;
    z = 0.0f;
    sampleCounter = 0;
    seed = 1;
}

template class LfoOscFilteredNoise<1>;
template class LfoOscFilteredNoise<2>;
} // namespace kelvra::vusk::dsp
