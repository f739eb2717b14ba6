#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace torvane::dsp
{
/** Hyperbolic tangent for the filter ladders' saturation, within 5.3e-5 of std::tanh everywhere: an odd
    rational x P(x^2) / Q(x^2), P and Q quadratic with P(0) = Q(0) = 1 (so exactly linear at 0), fitted for the
    least greatest error up to 5 and held at its value there beyond. The ladders wait on five of these in turn
    per oversampled sample, so the fit is the shallowest that keeps the error near -86 dB: its polynomials are
    ready after four steps, and the division follows. */
constexpr float fastTanhSaturatedAbove = 5.0f;

/** P = 1 + a1 t + a2 t^2 and Q = 1 + b1 t + b2 t^2, t = x^2. */
namespace fastTanhFit
{
    constexpr float a1 = 0.1024913264987113f;
    constexpr float a2 = 0.0006718229631148762f;
    constexpr float b1 = 0.43555863178352516f;
    constexpr float b2 = 0.012836264721630417f;
} // namespace fastTanhFit

/** The rational alone, with no hold beyond the fitted range. Each coefficient meets x before the powers of x
    do, and the terms are summed in pairs. */
constexpr float fastTanhRatio (float x) noexcept
{
    using namespace fastTanhFit;
    const auto x2 = x * x;
    const auto x4 = x2 * x2;
    const auto xp = (x + (a1 * x) * x2) + (a2 * x) * x4;
    const auto q = (1.0f + b1 * x2) + b2 * x4;
    return xp / q;
}

/** fastTanh at and beyond its saturation point (the negative of it below minus that point). */
constexpr float fastTanhSaturated = fastTanhRatio (fastTanhSaturatedAbove);

constexpr float fastTanh (float x) noexcept
{
    if (x > fastTanhSaturatedAbove)
        return fastTanhSaturated;

    if (x < -fastTanhSaturatedAbove)
        return -fastTanhSaturated;

    return fastTanhRatio (x);
}

/** c x fastTanh (a x) as one rational in x: the numerator's constants carry c and the odd powers of a, the
    denominator's the even powers of a. A ladder stage's gain on its way in or out then costs the chain of
    dependent steps no product of its own. Where a may be 0, x must be bounded (the hold is then never taken). */
struct ScaledTanh
{
    float n0 = 1.0f, n1 = fastTanhFit::a1, n2 = fastTanhFit::a2, d1 = fastTanhFit::b1, d2 = fastTanhFit::b2;
    float limit = fastTanhSaturatedAbove, top = fastTanhSaturated;

    /** The SIMD lanes build theirs with the same products in the same order. */
    static ScaledTanh of (float a, float c) noexcept
    {
        using namespace fastTanhFit;
        const auto aa = a * a;
        const auto ca = c * a;
        const auto ca3 = ca * aa;
        const auto magnitude = a < 0.0f ? -a : a;

        ScaledTanh s;
        s.n0 = ca;
        s.n1 = ca3 * a1;
        s.n2 = (ca3 * aa) * a2;
        s.d1 = aa * b1;
        s.d2 = (aa * aa) * b2;
        s.limit = magnitude > 0.0f ? fastTanhSaturatedAbove / magnitude : std::numeric_limits<float>::infinity();
        s.top = a < 0.0f ? -(c * fastTanhSaturated) : c * fastTanhSaturated;
        return s;
    }

    float operator() (float x) const noexcept
    {
        if ((x < 0.0f ? -x : x) > limit)
            return x < 0.0f ? -top : top;

        return ratio (x);
    }

    /** The rational alone, for an x known to stay within the limit. */
    float ratio (float x) const noexcept
    {
        const auto x2 = x * x;
        const auto x4 = x2 * x2;
        const auto xp = (n0 * x + (n1 * x) * x2) + (n2 * x) * x4;
        const auto q = (1.0f + d1 * x2) + d2 * x4;
        return xp / q;
    }
};
} // namespace torvane::dsp
