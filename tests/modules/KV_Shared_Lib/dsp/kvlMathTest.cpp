#include <KV_Shared_Lib/dsp/kvlMath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using kelvra::Maths;

TEST (kvlMath, FastPowMatchesTheKnownRangeValues)
{
    struct Case
    {
        float base, exponent, expected, tolerance;
    };

    const Case cases[] {
        { 16389.244f, 0.5f, 128.0205f, 0.001f }, // the X-LFO rate's middle: 0.00781 s x this = 0.99984 s
        { 1280000.0f, 1.0f, 1280000.0f, 0.0f }, // whole exponents are exact
        { 2.0f, 10.0f, 1024.0f, 0.0f },
        { 1.5f, 3.0f, 3.375f, 0.0f },
        { 7.0f, 0.0f, 1.0f, 0.0f },
        { 0.0f, 0.0f, 1.0f, 0.0f },
        { 0.0f, 0.5f, 0.0f, 0.0f },
        { 0.0f, 2.0f, 0.0f, 0.0f },
        { 1.0f, 0.37f, 1.0f, 1.0e-6f },
        { 2.0f, -1.0f, 0.5f, 0.0f }, // negative exponents: the reciprocal
    };

    for (const auto& c : cases)
        EXPECT_NEAR (Maths::fastPow (c.base, c.exponent), c.expected, c.tolerance) << c.base << " ^ " << c.exponent;
}

TEST (kvlMath, FastPowStaysCloseToThePowerFunctionOverTheRangesItServes)
{
    for (auto base : { 0.3f, 1.25f, 1250.0f, 16389.244f, 1280000.0f })
        for (auto exponent = 0.0f; exponent <= 1.0f; exponent += 0.01f)
            EXPECT_NEAR (Maths::fastPow (base, exponent) / std::pow (base, exponent), 1.0f, 3.0e-4f) << base << " ^ " << exponent;
}

TEST (kvlMath, FastPow2AndIntPow)
{
    EXPECT_EQ (Maths::fastPow2 (0.0f), 1.0f);
    EXPECT_EQ (Maths::fastPow2 (3.0f), 8.0f);
    EXPECT_EQ (Maths::fastPow2 (-2.0f), 0.25f);
    EXPECT_NEAR (Maths::fastPow2 (3.5f), 11.313708f, 1.0e-3f);
    EXPECT_NEAR (Maths::fastPow2 (-0.5f), 0.70710678f, 1.0e-5f);
    EXPECT_EQ (Maths::fastPow2 (2000.0f), INFINITY);
    EXPECT_EQ (Maths::fastPow2 (-2000.0f), 0.0f);
    EXPECT_TRUE (std::isnan (Maths::fastPow2 (NAN)));

    EXPECT_EQ (Maths::intPow (3.0f, 0), 1.0f);
    EXPECT_EQ (Maths::intPow (3.0f, 1), 3.0f);
    EXPECT_EQ (Maths::intPow (2.0f, 10), 1024.0f);
    EXPECT_EQ (Maths::intPow (1.5f, 5), 7.59375f);
    EXPECT_EQ (Maths::intPow (-2.0f, 3), -8.0f);
}

TEST (kvlMath, FastPow2ScalesExactlyByEveryWholePower)
{
    // Whole exponents and their halves on both sides of the normal range's edges, where the scaling
    // changes from building the power to the library's exact scaling.
    for (int whole = -160; whole <= 130; ++whole)
    {
        EXPECT_EQ (Maths::fastPow2 (static_cast<float> (whole)), std::ldexp (1.0f, whole)) << whole;

        const auto half = static_cast<float> (whole) + (whole < 0 ? -0.5f : 0.5f);
        EXPECT_EQ (Maths::fastPow2 (half), std::ldexp (Maths::fastPow2 (half < 0.0f ? -0.5f : 0.5f), whole)) << half;
    }
}

TEST (kvlMath, FastLogFollowsTheNaturalLogarithm)
{
    for (auto y : { 0.001f, 0.5f, 1.0f, 1.5f, 2.0f, 10.0f, 1250.0f, 1280000.0f })
        EXPECT_NEAR (Maths::fastLog (y), std::log (y), 1.0e-4f) << y;
}

TEST (kvlMath, FastPow2EachGivesFastPow2sBitsForEveryValue)
{
    // Runs of four inside the vector path's range, runs straddling its edge and the power's own edges, and a
    // tail shorter than a vector.
    std::vector<float> in;
    for (float y = -130.0f; y <= 130.0f; y += 0.37f)
        in.push_back (y);
    for (const auto y : { 99.99f, 100.0f, -100.0f, 127.5f, -126.5f, 1024.0f, -1024.0f, 0.0f, -0.0f,
                          std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
        in.push_back (y);

    std::vector<float> out (in.size());
    Maths::fastPow2Each (in.data(), out.data(), static_cast<int> (in.size()));

    for (size_t i = 0; i < in.size(); ++i)
    {
        const auto expected = Maths::fastPow2 (in[i]);
        EXPECT_EQ (std::memcmp (&expected, &out[i], sizeof (float)), 0) << in[i];
    }
}
