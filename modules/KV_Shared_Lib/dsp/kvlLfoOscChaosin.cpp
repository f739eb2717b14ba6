/*
 * Plays a sine whose read position is pushed off its steady phase by an offset. do_tick moves the
 * phase, counts idle samples up to interval, has startExcursion draw a random course, then moves x
 * from -1 towards 1 and turns it into the offset. do_get_val adds that offset to the phase.
 */
#include "kvlLfoOscChaosin.h"

#include <algorithm>
#include <cmath>

namespace kelvra::vusk::dsp
{
namespace
{
    constexpr float idleFractionOfPeriod = 0.6666667f;
    constexpr int shiftModeMask = 0xF0;
    constexpr int shiftModeBelow = 0x50;
} // namespace

void LfoOscChaosin::updateInterval() noexcept
{
    // Rounded to whole samples: 44100 Hz and a period of 1 give 29400. Restarting the count keeps
    // idleCounter from lying beyond a shortened interval.
    interval = static_cast<std::int64_t> (std::floor (accumulator.sampleFreq * accumulator.period * idleFractionOfPeriod + 0.5f));
    idleCounter = 0;
}

void LfoOscChaosin::do_set_sample_freq (float f)
{
    accumulator.setSampleFreq (f);
    updateInterval();
}

void LfoOscChaosin::do_set_period (float p)
{
    accumulator.setPeriod (p);
    updateInterval();
}

float LfoOscChaosin::nextUnit() noexcept
{
    seed = lfo::nextSeed (seed);
    return static_cast<float> (seed * lfo::TwoToMinus31);
}

void LfoOscChaosin::startExcursion() noexcept
{
    active = true;

    // The excursion lasts q periods, q from 1/4 to 4.
    const auto q = lfo::fastPow2 (4.0f * nextUnit() - 2.0f);
    dx = 2.0f / (accumulator.period * accumulator.sampleFreq * q);
    x = -1.0f;

    seed = lfo::nextSeed (seed);
    // Five of the sixteen values of these bits, 0x00 to 0x40, pick the whole-cycle shift.
    mode = static_cast<int> (seed & shiftModeMask) < shiftModeBelow ? 1 : 0;

    if (mode == 0)
    {
        const auto u = nextUnit();
        depth = u * u;
        seed = lfo::nextSeed (seed);
        invert = static_cast<int> (seed & 1u);
    }
    else if (q < 1.0f)
    {
        invert = 0;
    }
    else
    {
        seed = lfo::nextSeed (seed);
        invert = static_cast<int> (seed & 1u);
    }
}

void LfoOscChaosin::do_tick (long numSamples)
{
    accumulator.tick (numSamples);

    const std::int64_t n = numSamples;
    std::int64_t used = 0;

    if (! active && n >= 1)
    {
        for (;;)
        {
            const auto step = std::min (n - used, interval - idleCounter);
            idleCounter += step;

            if (idleCounter >= interval)
            {
                startExcursion();
                idleCounter = 0;
                break;
            }

            used += step;

            if (used >= n)
                break;
        }
    }

    x += static_cast<float> (n - used) * dx;

    if (x > 1.0f)
    {
        // A zero offset fits the end of both courses: at x = 1 the shift is 1 * 2 / 4 + 0.5 = 1, a
        // full cycle, and the bend is 0. The zero dx holds x still while idle.
        active = false;
        idleCounter = 0;
        x = 0.0f;
        dx = 0.0f;
        offset = 0.0f;
        return;
    }

    if (! active)
        return;

    if (mode == 1)
        offset = x * (3.0f - x * x) / 4.0f + 0.5f;
    else
        offset = depth * (1.0f - x * x) * (1.0f - x * x);

    if (invert == 1)
        offset = -offset;
}

float LfoOscChaosin::do_get_val() const
{
    // The offset lies in -1 to 1, so the added 1 keeps the sum from going negative: -0.25 at phase
    // 0.1 ends as 0.85.
    auto a = (static_cast<double> (offset) + 1.0) + accumulator.phase;

    while (a >= 1.0)
        a -= 1.0;

    return lfo::sine (a);
}

void LfoOscChaosin::do_clear_buffers()
{
    active = false;
    idleCounter = 0;
    x = 0.0f;
    dx = 0.0f;
    offset = 0.0f;
}
} // namespace kelvra::vusk::dsp
