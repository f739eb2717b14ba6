#pragma once

#include "KV_Random.h"

#include <cmath>
#include <cstdint>

/** Building blocks shared by the LFO oscillators: the phase accumulator, the polynomial sine and
    half cosine, the fast power of two and the noise generators' random sequence. */
namespace kelvra::vusk::dsp::lfo
{
static constexpr float DefaultSampleFreq = 44100.0f;
static constexpr float DefaultPeriod = 1.0f;

/** Cycle position advanced in double precision, so that very long periods still move. */
struct PhaseAccumulator
{
    double phase = 0.0;
    double increment = 1.0 / DefaultSampleFreq;
    float sampleFreq = DefaultSampleFreq;
    float period = DefaultPeriod;

    void updateIncrement() noexcept { increment = 1.0 / static_cast<double> (sampleFreq * period); }
    void setSampleFreq (float f) noexcept
    {
        sampleFreq = f;
        updateIncrement();
    }
    void setPeriod (float p) noexcept
    {
        period = p;
        updateIncrement();
    }

    void tick (long numSamples) noexcept
    {
        phase += static_cast<double> (numSamples) * increment;

        if (phase >= 1.0)
            phase -= std::floor (phase);
    }
};

/** Quarter sine cubic on 0..0.25: P(0) = 0, P(0.25) = 1, flat at 0.25. */
inline double quarterSine (double x) noexcept
{
    static constexpr double c1 = 6.283185307179586;
    static constexpr double c2 = -2.26548245743669;
    static constexpr double c3 = -27.46903508512662;
    return x * (c1 + x * (c2 + x * c3));
}

/** Sine over one cycle, 0 <= p < 1, from the quarter-wave cubic. */
inline float sine (double p) noexcept
{
    if (p < 0.25)
        return static_cast<float> (quarterSine (p));
    if (p < 0.5)
        return static_cast<float> (quarterSine (0.5 - p));
    if (p < 0.75)
        return static_cast<float> (-quarterSine (p - 0.5));
    return static_cast<float> (-quarterSine (1.0 - p));
}

/** Half cosine cubic on 0..0.5: H(0) = 0, H(0.5) = 1, flat at 0.5. */
inline double halfCosine (double x) noexcept
{
    static constexpr double c1 = 3.141592653589793;
    static constexpr double c2 = -0.5663706143591725;
    static constexpr double c3 = -3.4336293856408275;
    return x * (c1 + x * (c2 + x * c3));
}

/** 2^x from a quadratic of the fraction, the integer part added to the exponent. */
inline float fastPow2 (float x) noexcept
{
    const auto e = std::floor (x);
    const auto f = x - e;
    const auto mantissa = (0.33333334f * f + 0.6666667f) * f + 1.0f;
    return std::ldexp (mantissa, static_cast<int> (e));
}

/** The noise generators' linear congruential sequence over 0 .. 2^31 - 1. */
inline std::uint32_t nextSeed (std::uint32_t seed) noexcept
{
    return (seed * 1103515245u + 12345u) & 0x7fffffffu;
}

inline std::uint32_t seedFromAddress (const void* object) noexcept
{
    return static_cast<std::uint32_t> (reinterpret_cast<std::uintptr_t> (object)) & 0x7fffffffu;
}

/** Where an oscillator's noise sequence starts: the object's own address, unless the engine runs with a
    fixed seed, whose sequence then decides so that seeded renders repeat. */
inline std::uint32_t initialSeed (const void* object) noexcept
{
    if (const auto fixed = kelvra::random::nextFixedSeed())
        return static_cast<std::uint32_t> (*fixed >> 32) & 0x7fffffffu;

    return seedFromAddress (object);
}

static constexpr double TwoToMinus30 = 1.0 / 1073741824.0;
static constexpr double TwoToMinus31 = 1.0 / 2147483648.0;
} // namespace kelvra::vusk::dsp::lfo
