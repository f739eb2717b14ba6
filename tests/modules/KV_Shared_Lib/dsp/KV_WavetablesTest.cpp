/*
 * Checks the lookup tables of Wavetables, whose getters return null until the matching generate
 * call has run. Shapes are compared at points where the exact value is known, while the noise
 * tables are judged by repeatability, statistics and spectrum. One table holds tableSize points,
 * so fractions of size serve as phases.
 */
#include <KV_Shared_Lib/dsp/KV_Wavetables.h>

#include "support/SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int size = kelvra::Wavetables::tableSize;

TEST (Wavetables, EmptyUntilGenerated)
{
    kelvra::Wavetables tables;
    EXPECT_EQ (tables.getSine(), nullptr);
    EXPECT_EQ (tables.getTriangle(), nullptr);

    tables.generateSine();
    EXPECT_NE (tables.getSine(), nullptr);
    EXPECT_EQ (tables.getSaw(), nullptr);
}

TEST (Wavetables, ShapesHaveTheirDefiningPoints)
{
    kelvra::Wavetables tables;
    tables.generateAll();

    const auto* sine = tables.getSine();
    EXPECT_FLOAT_EQ (sine[0], 0.0f);
    EXPECT_FLOAT_EQ (sine[size / 4], 1.0f);
    EXPECT_NEAR (sine[size / 2], 0.0f, 1e-6f);

    const auto* halfSine = tables.getHalfSine();
    EXPECT_FLOAT_EQ (halfSine[0], 0.0f);
    // The last point lies a hair below 1, which single precision rounds to 1.
    EXPECT_FLOAT_EQ (halfSine[size - 1], 1.0f);
    // The table covers only the rising quarter of a sine, so its middle is sin 45 degrees =
    // 0.70711, and the values never fall along the way.
    EXPECT_FLOAT_EQ (halfSine[size / 2], std::sqrt (0.5f));
    EXPECT_TRUE (std::is_sorted (halfSine, halfSine + size));

    EXPECT_FLOAT_EQ (tables.getSaw()[0], -1.0f);
    EXPECT_FLOAT_EQ (tables.getSaw()[size / 2], 0.0f);

    // The step lies exactly at half the table: index size / 2 - 1 is still high and size / 2 is
    // already low.
    EXPECT_FLOAT_EQ (tables.getBipolarSquare()[size / 2 - 1], 1.0f);
    EXPECT_FLOAT_EQ (tables.getBipolarSquare()[size / 2], -1.0f);
    EXPECT_FLOAT_EQ (tables.getUnipolarSquare()[size / 2 - 1], 1.0f);
    EXPECT_FLOAT_EQ (tables.getUnipolarSquare()[size / 2], 0.0f);

    const auto* triangle = tables.getTriangle();
    EXPECT_FLOAT_EQ (triangle[0], 1.0f);
    EXPECT_FLOAT_EQ (triangle[size / 4], 0.0f);
    EXPECT_FLOAT_EQ (triangle[size / 2], -1.0f);
    EXPECT_FLOAT_EQ (triangle[3 * size / 4], 0.0f);
}

TEST (Wavetables, WhiteNoiseIsRepeatableAndHasItsDeviation)
{
    kelvra::Wavetables first, second;
    first.generateNoise();
    second.generateNoise();

    // Two separate objects must agree point for point, so the noise cannot depend on how many
    // tables were generated before.
    EXPECT_TRUE (std::equal (first.getWhiteNoise(), first.getWhiteNoise() + size, second.getWhiteNoise()));
    EXPECT_TRUE (std::equal (first.getPinkNoise(), first.getPinkNoise() + size, second.getPinkNoise()));

    EXPECT_NEAR (torvane::test::mean (first.getWhiteNoise(), size), 0.0, 0.002);
    EXPECT_NEAR (torvane::test::standardDeviation (first.getWhiteNoise(), size), 0.1, 0.002);
}

TEST (Wavetables, PinkNoiseFallsThreeDecibelsPerOctave)
{
    kelvra::Wavetables tables;
    tables.generateNoise();
    constexpr double rate = 48000.0;

    // Equal-width bands an octave apart: pink energy per hertz halves per octave.
    const auto low = torvane::test::bandEnergy (tables.getPinkNoise(), size, rate, 1000.0, 1500.0);
    const auto high = torvane::test::bandEnergy (tables.getPinkNoise(), size, rate, 4000.0, 4500.0);
    // From 1 to 4 kHz pink energy drops to about a quarter. The square root turns that energy
    // ratio into an amplitude ratio of about 2, which is 6 dB.
    EXPECT_NEAR (torvane::test::toDecibels (std::sqrt (low / high)), 6.0, 1.5);
}
} // namespace
