#include <engine/FastTanh.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
TEST (FastTanh, StaysWithinHalfAMillionthOfTanhEverywhere)
{
    double worst = 0.0;

    for (double x = -12.0; x <= 12.0; x += 1.0e-4)
    {
        const auto input = static_cast<float> (x);
        worst = std::max (
            worst, std::abs (static_cast<double> (torvane::dsp::fastTanh (input)) - std::tanh (static_cast<double> (input))));
    }

    EXPECT_LT (worst, 5.0e-7);

    // Odd, saturating, and linear (to a few parts in ten million) near 0.
    EXPECT_EQ (torvane::dsp::fastTanh (-0.7f), -torvane::dsp::fastTanh (0.7f));
    EXPECT_NEAR (torvane::dsp::fastTanh (1.0e-5f), 1.0e-5f, 1.0e-11f);
    EXPECT_EQ (torvane::dsp::fastTanh (0.0f), 0.0f);
    EXPECT_NEAR (torvane::dsp::fastTanh (1.0e30f), 1.0f, 1e-6f);
    EXPECT_NEAR (torvane::dsp::fastTanh (-std::numeric_limits<float>::infinity()), -1.0f, 1e-6f);

    // The saturated value the SIMD lanes put in beyond the limit is the one computed there at run time.
    volatile float limit = torvane::dsp::fastTanhSaturatedAbove;
    EXPECT_EQ (torvane::dsp::fastTanh (limit), torvane::dsp::fastTanhSaturated);
    EXPECT_EQ (torvane::dsp::fastTanh (-limit), -torvane::dsp::fastTanhSaturated);
    EXPECT_EQ (torvane::dsp::fastTanh (std::nextafter (limit, 100.0f)), torvane::dsp::fastTanhSaturated);
}
} // namespace
