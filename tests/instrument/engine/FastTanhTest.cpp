#include <engine/FastTanh.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using torvane::dsp::fastTanh;
using torvane::dsp::fastTanhSaturated;
using torvane::dsp::ScaledTanh;

TEST (FastTanh, StaysWithinFiftyFourMillionthsOfTanhEverywhere)
{
    double worst = 0.0;

    for (double x = -12.0; x <= 12.0; x += 1.0e-4)
    {
        const auto input = static_cast<float> (x);
        worst = std::max (worst, std::abs (static_cast<double> (fastTanh (input)) - std::tanh (static_cast<double> (input))));
    }

    EXPECT_LT (worst, 5.4e-5);

    // Odd, saturating, and linear (to a few parts in ten million) near 0.
    EXPECT_EQ (fastTanh (-0.7f), -fastTanh (0.7f));
    EXPECT_NEAR (fastTanh (1.0e-5f), 1.0e-5f, 1.0e-11f);
    EXPECT_EQ (fastTanh (0.0f), 0.0f);
    EXPECT_NEAR (fastTanh (1.0e30f), 1.0f, 5.4e-5f);
    EXPECT_NEAR (fastTanh (-std::numeric_limits<float>::infinity()), -1.0f, 5.4e-5f);

    // The saturated value the SIMD lanes put in beyond the limit is the one computed there at run time.
    volatile float limit = torvane::dsp::fastTanhSaturatedAbove;
    EXPECT_EQ (fastTanh (limit), fastTanhSaturated);
    EXPECT_EQ (fastTanh (-limit), -fastTanhSaturated);
    EXPECT_EQ (fastTanh (std::nextafter (limit, 100.0f)), fastTanhSaturated);
}

TEST (FastTanh, AScaledOneIsTheGainTimesTheSaturatedProduct)
{
    // Unity is fastTanh to the bit; otherwise c fastTanh (a x) to a few roundings, held beyond the fitted
    // range with the sign of a x, and 0 for a of 0 (whose input the ladders keep bounded).
    for (float x = -20.0f; x <= 20.0f; x += 0.001f)
        ASSERT_EQ (ScaledTanh::of (1.0f, 1.0f) (x), fastTanh (x)) << x;

    struct Case
    {
        float a, c;
    };

    for (const auto [a, c] : { Case { 1.8f, 0.4f }, Case { 2.1f, 1.0f }, Case { -0.3f, 0.7f }, Case { 0.05f, 3.0f },
                               Case { 0.0f, 0.5f }, Case { 1.2f, -0.25f } })
    {
        SCOPED_TRACE ("a " + std::to_string (a) + ", c " + std::to_string (c));
        const auto scaled = ScaledTanh::of (a, c);
        double worst = 0.0;

        for (float x = -400.0f; x <= 400.0f; x += 0.0137f)
            worst = std::max (worst, (double) std::abs (scaled (x) - c * fastTanh (a * x)));

        EXPECT_LT (worst, 4.0e-7 * std::abs (c));

        if (a != 0.0f)
        {
            EXPECT_EQ (scaled (1.0e30f), (a > 0.0f ? c : -c) * fastTanhSaturated);
            EXPECT_EQ (scaled (-std::numeric_limits<float>::infinity()), (a > 0.0f ? -c : c) * fastTanhSaturated);
        }
        else
        {
            EXPECT_EQ (scaled (3.0f), 0.0f);
        }
    }
}
} // namespace
