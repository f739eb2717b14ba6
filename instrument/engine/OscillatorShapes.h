#pragma once

#include "OscillatorLanes.h"

#include <cmath>

/** The oscillator's per-sample waveform arithmetic, shared by the oscillator's own paths and the scalar
    lane path so that every one computes the same operations in the same order. */
namespace torvane::dsp::oscillatorShapes
{
/** Band-limited step correction for a phase t in 0..1 at increment dt. */
inline float polyBlep (float t, float dt) noexcept
{
    if (t < dt)
    {
        const auto u = t / dt;
        return 2.0f * u - u * u - 1.0f;
    }

    if (t > 1.0f - dt)
    {
        const auto u = (t - 1.0f) / dt;
        return u * u + 2.0f * u + 1.0f;
    }

    return 0.0f;
}

inline float bipolar (float phase) noexcept
{
    return 2.0f * phase - 1.0f;
}

/** Into [0, 1): one added 1 for every whole cycle below 0. */
inline float wrapNegative (float q) noexcept
{
    return q < 0.0f ? q - std::floor (q) : q;
}

/** Into (0, 1]: one subtracted 1 for every whole cycle above 1, so exactly 1 stays 1. */
inline float wrapAboveOne (float q) noexcept
{
    if (q <= 1.0f)
        return q;

    q -= std::floor (q);
    return q == 0.0f ? 1.0f : q;
}

/** One free-running step: the saw, the saw half a width later, their pulse and the integrated triangle,
    then the phase advance. */
inline void step (oscillatorLanes::State& s, float dt, float width) noexcept
{
    const auto p = s.phase;
    s.sawValue = bipolar (p) - polyBlep (p, dt);

    const auto p2 = wrapNegative (p - width);
    s.shiftedPhase = p2;
    s.shiftedSawValue = bipolar (p2) - polyBlep (p2, dt);
    s.pulseValue = s.sawValue - s.shiftedSawValue;

    // A square from two saws half a cycle apart, integrated into the triangle.
    const auto p3 = wrapAboveOne (p + 0.5f);
    const auto square = s.sawValue - (bipolar (p3) - polyBlep (p3, dt));
    s.triangleValue = square * dt + (1.0f - dt) * s.triangleState;
    s.triangleState = s.triangleValue;

    s.phase = wrapAboveOne (p + dt);
}
} // namespace torvane::dsp::oscillatorShapes
