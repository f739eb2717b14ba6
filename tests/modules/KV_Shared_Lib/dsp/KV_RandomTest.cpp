/*
 * Pins the seeded generator to known numbers, then checks the range, spread and repeatability of
 * the free functions in kelvra::random. Those functions draw from shared state that setSeed
 * restarts, so a repeatable sequence needs a seed call directly before the draws.
 */
#include <KV_Shared_Lib/dsp/KV_Random.h>

#include <gtest/gtest.h>

#include <vector>

TEST (KV_Random, XoshiroFromAFixedSeedGivesTheReferenceSequence)
{
    // Reference values of SplitMix64 seeding and xoshiro128+ computed independently.
    XoshiroCpp::Xoshiro128Plus rng (12345);

    const std::array<std::uint32_t, 4> expectedState { 0xa9d111a0u, 0xf713f8edu, 0x80e6721du, 0x5c3f42cau };
    EXPECT_EQ (rng.getState(), expectedState);

    // The output is the sum of the first and last state words modulo 2^32: 0xa9d111a0 + 0x5c3f42ca
    // gives 0x0610546a. Each draw advances the state, so the state is compared before the first
    // one.
    EXPECT_EQ (rng(), 0x0610546au);
    EXPECT_EQ (rng(), 0x68cee8e0u);
    EXPECT_EQ (rng(), 0x66385b6du);
}

TEST (KV_Random, DrawsStayInTheirHalfOpenRanges)
{
    auto lowest = 1.0f, highest = 0.0f;

    for (int i = 0; i < 100000; ++i)
    {
        const auto unit = kelvra::random::getFloat();
        ASSERT_GE (unit, 0.0f);
        ASSERT_LT (unit, 1.0f);
        lowest = std::min (lowest, unit);
        highest = std::max (highest, unit);

        const auto ranged = kelvra::random::getFloat (-6.1f, 6.1f);
        ASSERT_GE (ranged, -6.1f);
        ASSERT_LT (ranged, 6.1f);
    }

    // A stuck or badly scaled generator would not spread over the whole interval.
    EXPECT_LT (lowest, 0.001f);
    EXPECT_GT (highest, 0.999f);
}

TEST (KV_Random, AFixedSeedRepeatsTheSequence)
{
    auto draw = []
    {
        std::vector<float> values;
        for (int i = 0; i < 16; ++i)
            values.push_back (kelvra::random::getFloat());
        return values;
    };

    kelvra::random::setSeed (7);
    const auto first = draw();
    kelvra::random::setSeed (7);
    EXPECT_EQ (draw(), first);
    kelvra::random::setSeed (8);
    EXPECT_NE (draw(), first);
}
