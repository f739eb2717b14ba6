/*
 * Draws Gaussian noise into two tables at construction, then plays them back as a block that sums
 * both, each read at its own position. prepare has to size the block before process is called,
 * since process and skip clamp to its length. It leaves the positions alone, so the noise carries
 * on where it was.
 */
#include "NoiseGenerator.h"

#include <KV_Shared_Lib/dsp/KV_Random.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace torvane::dsp
{
namespace
{
    constexpr std::uint32_t generatorModulus = 2147483647;

    std::uint32_t seedFromEntropy()
    {
        if (const auto seed = kelvra::random::nextFixedSeed())
            return static_cast<std::uint32_t> (*seed >> 32);

        // Construction throws where the named device is not supported; the default device takes
        // over then.
        try
        {
            std::random_device device ("/dev/urandom");
            return device();
        }
        catch (...)
        {
            std::random_device device;
            return device();
        }
    }

    /** Polar-method Gaussian source over the minimal-standard generator; keeps the pair's second value. */
    class GaussianSource
    {
    public:
        // The generator's state must stay within 1 to 2147483646, so a seed that reduces to 0,
        // such as 2147483647, becomes 1.
        explicit GaussianSource (std::uint32_t seed) : generator (seed % generatorModulus == 0 ? 1u : seed % generatorModulus) {}

        float next()
        {
            if (hasSpare)
            {
                hasSpare = false;
                return spare;
            }

            float u, v, s;

            do
            {
                u = uniform();
                v = uniform();
                s = u * u + v * v;
            } while (s > 1.0f || s == 0.0f);

            // With u = v = 0.5, s is 0.5 and factor about 1.665, so both values come out near
            // 0.833. The loop has already refused s = 0, which has no finite logarithm.
            const auto factor = std::sqrt (-2.0f * std::log (s) / s);
            spare = v * factor;
            hasSpare = true;
            return u * factor;
        }

    private:
        float uniform() { return 2.0f * static_cast<float> (generator() - 1) / 2147483646.0f - 1.0f; }

        std::minstd_rand generator;
        float spare = 0.0f;
        bool hasSpare = false;
    };
} // namespace

NoiseGenerator::NoiseGenerator() : NoiseGenerator (seedFromEntropy())
{
}

NoiseGenerator::NoiseGenerator (std::uint32_t seed)
{
    fillTables (seed);
}

void NoiseGenerator::fillTables (std::uint32_t seed)
{
    // table1Length is odd, so the last pair begun for table1 leaves its second value to open
    // table2.
    GaussianSource source (seed);
    table1.resize (table1Length);
    table2.resize (table2Length);

    // One source for both tables, without restarting between them.
    for (auto* table : { &table1, &table2 })
        for (auto& value : *table)
            value = (source.next() * deviation + 0.0f) * scale;
}

void NoiseGenerator::prepare (int maxBlockSize)
{
    block.setSize (1, std::max (1, maxBlockSize));
    block.clear();
}

void NoiseGenerator::process (int numSamples) noexcept
{
    auto* out = block.getWritePointer (0);
    const auto* first = table1.data();
    const auto* second = table2.data();
    auto remaining = std::min (numSamples, block.getNumSamples());

    // Runs up to the next wrap of either table, so the sums go through in vector lanes.
    while (remaining > 0)
    {
        // With position2 at 21300 and 64 samples to go, the first run is 23 samples; position2
        // then wraps to 0 and a second run does the other 41. Both positions stay below their
        // lengths, so a run is at least 1 and the loop ends.
        const auto run = std::min ({ remaining, table1Length - position1, table2Length - position2 });
        const auto* a = first + position1;
        const auto* b = second + position2;

        for (int i = 0; i < run; ++i)
            out[i] = (a[i] + b[i]) * sumGain;

        out += run;
        remaining -= run;
        position1 += run;
        position2 += run;

        if (position1 >= table1Length)
            position1 = 0;

        if (position2 >= table2Length)
            position2 = 0;
    }
}

void NoiseGenerator::skip (int numSamples) noexcept
{
    // The same clamp as in process, so that both move the positions equally far.
    const auto count = std::min (numSamples, block.getNumSamples());

    if (count > 0)
    {
        position1 = (position1 + count) % table1Length;
        position2 = (position2 + count) % table2Length;
    }
}
} // namespace torvane::dsp
