#pragma once

#include <algorithm>
#include <cmath>

namespace torvane::dsp
{
/** Hyperbolic tangent for the filter ladders' saturation, within 5e-7 of std::tanh everywhere: an odd
    rational x P(x^2) / Q(x^2), P quartic and Q cubic with P(0) = Q(0) = 1 (so exactly linear at 0), fitted
    for the least greatest error up to 8 and held at its value there beyond. */
/** Beyond this fastTanh holds its value there. */
constexpr float fastTanhSaturatedAbove = 8.0f;

/** P = 1 + a1 t + a2 t^2 + a3 t^3 + a4 t^4 and Q = 1 + b1 t + b2 t^2 + b3 t^3, t = x^2. */
namespace fastTanhFit
{
    constexpr float a1 = 0.12711664458903124f;
    constexpr float a2 = 0.0026957399810735357f;
    constexpr float a3 = 7.157679267587193e-06f;
    constexpr float a4 = -6.134338771360162e-09f;
    constexpr float b1 = 0.4604484644781037f;
    constexpr float b2 = 0.022847453648187285f;
    constexpr float b3 = 0.00019666038191695534f;
} // namespace fastTanhFit

constexpr float fastTanh (float x) noexcept
{
    using namespace fastTanhFit;
    const auto xc = std::clamp (x, -fastTanhSaturatedAbove, fastTanhSaturatedAbove);
    const auto x2 = xc * xc;
    const auto x4 = x2 * x2;

    // The ladders wait on five of these in turn per sample, so the depth of its dependent steps is theirs.
    // Each coefficient meets x before the powers of x do and the terms are summed in pairs, so both
    // polynomials are ready after five steps (six for a 13/6 fit of the same accuracy).
    const auto xp = ((xc + (a1 * xc) * x2) + (a2 * xc) * x4) + ((xc * x2) * x4) * (a3 + a4 * x2);
    const auto q = (1.0f + b1 * x2) + x4 * (b2 + b3 * x2);

    return xp / q;
}

/** fastTanh at and beyond its saturation point (the negative of it below minus that point). */
constexpr float fastTanhSaturated = fastTanh (fastTanhSaturatedAbove);
} // namespace torvane::dsp
