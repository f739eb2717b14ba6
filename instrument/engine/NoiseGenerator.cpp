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
    const auto count = std::min (numSamples, block.getNumSamples());

    for (int i = 0; i < count; ++i)
    {
        out[i] = (table1[static_cast<size_t> (position1)] + table2[static_cast<size_t> (position2)]) * sumGain;

        if (++position1 >= table1Length)
            position1 = 0;

        if (++position2 >= table2Length)
            position2 = 0;
    }
}
} // namespace torvane::dsp
