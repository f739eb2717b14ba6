#pragma once

#include <algorithm>
#include <cmath>

namespace torvane::dsp
{
/** Hyperbolic tangent for the filter ladders' saturation, about twice as fast as std::tanh and within
    5e-7 of it everywhere (a 13/6 odd rational fit, held at its value for |x| = 7.9 beyond). */
/** Beyond this fastTanh holds its value there. */
constexpr float fastTanhSaturatedAbove = 7.90531110763549805f;

constexpr float fastTanh (float x) noexcept
{
    constexpr float saturatedAbove = fastTanhSaturatedAbove;

    const auto xc = std::clamp (x, -saturatedAbove, saturatedAbove);
    const auto x2 = xc * xc;

    // The polynomials in Estrin's form: the ladders wait on each tanh in turn, and pairs of terms taken
    // side by side halve the chain of dependent steps that Horner's form has.
    const auto x4 = x2 * x2;
    const auto p01 = 4.89352455891786e-03f + 6.37261928875436e-04f * x2;
    const auto p23 = 1.48572235717979e-05f + 5.12229709037114e-08f * x2;
    const auto p45 = -8.60467152213735e-11f + 2.00018790482477e-13f * x2;
    const auto p6 = -2.76076847742355e-16f;

    // x times the numerator polynomial, with x taken into each pair's power of x^4 beside the pairs rather
    // than after their sum: two steps off the chain.
    const auto x5 = xc * x4;
    const auto xp = (xc * p01 + x5 * p23) + (x5 * x4) * (p45 + p6 * x4);

    const auto q01 = 4.89352518554385e-03f + 2.26843463243900e-03f * x2;
    const auto q23 = 1.18534705686654e-04f + 1.19825839466702e-06f * x2;
    const auto q = q01 + q23 * x4;

    return xp / q;
}

/** fastTanh at and beyond its saturation point (the negative of it below minus that point). */
constexpr float fastTanhSaturated = fastTanh (fastTanhSaturatedAbove);
} // namespace torvane::dsp
