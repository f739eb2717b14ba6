/*
 * Checks the two random tables of the noise generator by their statistics, and its output by
 * recomputing single samples from those tables. Fixed seeds keep the statistical tests repeatable.
 * The render() helper prepares the generator once and joins its blocks into one signal.
 */
#include <engine/NoiseGenerator.h>

#include "support/SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using torvane::dsp::NoiseGenerator;

std::vector<float> render (NoiseGenerator& noise, int total, int blockSize)
{
    std::vector<float> result;
    result.reserve (static_cast<size_t> (total));
    noise.prepare (blockSize);

    while (static_cast<int> (result.size()) < total)
    {
        // The last block may be shorter, so exactly the requested total comes back.
        const auto n = std::min (blockSize, total - static_cast<int> (result.size()));
        noise.process (n);
        result.insert (result.end(), noise.getBlockData(), noise.getBlockData() + n);
    }

    return result;
}

TEST (NoiseGenerator, TablesAreGaussianWithTheirScaledDeviation)
{
    NoiseGenerator noise (12345u);
    const auto expectedDeviation = NoiseGenerator::deviation * NoiseGenerator::scale; // 0.821

    for (const auto* table : { &noise.getTable1(), &noise.getTable2() })
    {
        const auto n = static_cast<int> (table->size());
        // The mean of 21323 such values strays by about 0.0056, so 0.02 leaves more than three
        // times that.
        EXPECT_NEAR (torvane::test::mean (table->data(), n), 0.0, 0.02);
        EXPECT_NEAR (torvane::test::standardDeviation (table->data(), n), expectedDeviation, 0.015);

        // Gaussian, not uniform: about 4.55 % of the values lie beyond two deviations.
        const auto beyond =
            std::count_if (table->begin(), table->end(), [&] (float v) { return std::abs (v) > 2.0f * expectedDeviation; });
        EXPECT_NEAR (static_cast<double> (beyond) / n, 0.0455, 0.006);
    }

    EXPECT_EQ (noise.getTable1().size(), 32749u);
    EXPECT_EQ (noise.getTable2().size(), 21323u);
}

TEST (NoiseGenerator, BlocksSumBothTablesFromTheirStartPositions)
{
    NoiseGenerator noise (777u);
    const auto& t1 = noise.getTable1();
    const auto& t2 = noise.getTable2();
    const auto output = render (noise, 40000, 32);

    EXPECT_FLOAT_EQ (output[0], (t1[1000] + t2[2000]) * NoiseGenerator::sumGain);
    // Table 1 wraps after its last entry, table 2 earlier.
    const auto wrap1 = static_cast<size_t> (32749 - 1000);
    // Sample 31749 is the sixth of its block of 32, so the wrap is tested inside a block. Table 2
    // has wrapped by then and stands at 33749 - 21323 = 12426.
    EXPECT_FLOAT_EQ (output[wrap1], (t1[0] + t2[(2000 + wrap1) % 21323]) * NoiseGenerator::sumGain);

    // The sum keeps the tables' deviation and is white: equal energy in equal-width bands.
    EXPECT_NEAR (torvane::test::standardDeviation (output.data(), 40000), 0.821, 0.02);
    // Both bands are 2000 Hz wide, so white noise gives a ratio near 1.
    const auto low = torvane::test::bandEnergy (output.data(), 32768, 48000.0, 1000.0, 3000.0);
    const auto high = torvane::test::bandEnergy (output.data(), 32768, 48000.0, 15000.0, 17000.0);
    EXPECT_NEAR (low / high, 1.0, 0.25);
}

TEST (NoiseGenerator, EveryConstructionDrawsNewTables)
{
    NoiseGenerator first, second;
    EXPECT_NE (first.getTable1(), second.getTable1());

    // Equal seeds must repeat both tables exactly.
    NoiseGenerator seededA (5u), seededB (5u);
    EXPECT_EQ (seededA.getTable1(), seededB.getTable1());
    EXPECT_EQ (seededA.getTable2(), seededB.getTable2());
}
} // namespace
