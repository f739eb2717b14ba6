/*
 * Fills the periodic tables by direct formula and the noise tables from generated normal values.
 * Each generate method first passes its table to renew, which replaces the storage, so a pointer
 * obtained from a getter is no longer valid once that table is generated again. White and pink
 * noise share one loop because each pink sample is filtered from the white samples up to the same
 * index.
 */
#include "KV_Wavetables.h"

#include <cmath>
#include <cstdint>

namespace kelvra
{
namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr int halfTable = Wavetables::tableSize / 2;
    constexpr float whiteNoiseDeviation = 0.1f;

    /** Minimal-standard linear congruential generator (Park and Miller, multiplier 48271). */
    class MinimalStandardGenerator
    {
    public:
        // The seed must not be a multiple of modulus: state would stay 0 for good, and uniformFrom
        // relies on outputs of at least 1.
        explicit MinimalStandardGenerator (std::uint32_t seed) noexcept : state (seed) {}

        std::uint32_t next() noexcept
        {
            // The product needs up to 47 bits, hence the 64-bit arithmetic. From seed 1 the first
            // outputs are 48271 and 182605794.
            state = static_cast<std::uint32_t> ((static_cast<std::uint64_t> (state) * multiplier) % modulus);
            return state;
        }

    private:
        static constexpr std::uint64_t multiplier = 48271;
        static constexpr std::uint64_t modulus = 2147483647;
        std::uint32_t state;
    };

    float uniformFrom (std::uint32_t generatorOutput) noexcept
    {
        // Maps 1 to -1 and 1073741825 to 0; the largest outputs round to exactly 1 in float.
        return 2.0f * static_cast<float> (generatorOutput - 1) / 2147483648.0f - 1.0f;
    }

    /** One normal value by the polar method; the second value of the pair is dropped. */
    float nextGaussian (MinimalStandardGenerator& generator) noexcept
    {
        for (;;)
        {
            const auto u = uniformFrom (generator.next());
            const auto v = uniformFrom (generator.next());
            const auto s = u * u + v * v;

            // Keeps only points inside the unit circle; s == 0 must go too, as the formula below
            // takes its logarithm and divides by it.
            if (s > 1.0f || s == 0.0f)
                continue;

            // For u = v = 0.5, s is 0.5, the root is about 1.665 and the result about 0.833.
            return u * std::sqrt (-2.0f * std::log (s) / s);
        }
    }
} // namespace

float* Wavetables::renew (Table& table)
{
    table.reset();
    table = std::make_unique<float[]> (tableSize);
    return table.get();
}

void Wavetables::generateAll()
{
    generateNoise();
    generateSine();
    generateHalfSine();
    generateSaw();
    generateBipolarSquare();
    generateUnipolarSquare();
    generateTriangle();
}

void Wavetables::generateNoise()
{
    auto* white = renew (whiteNoise);
    auto* pink = renew (pinkNoise);

    // Seeded afresh on every call so the tables never differ between runs.
    MinimalStandardGenerator generator (1);

    for (int i = 0; i < tableSize; ++i)
    {
        const auto w = nextGaussian (generator) * whiteNoiseDeviation;
        white[i] = w;

        // Six one-pole filters with different decay rates run side by side on the same white
        // sample; their sum shapes the pink spectrum.
        b0 = 0.99886f * b0 + 0.0555179f * w;
        b1 = 0.99332f * b1 + 0.0750759f * w;
        b2 = 0.969f * b2 + 0.153852f * w;
        b3 = 0.8665f * b3 + 0.3104856f * w;
        b4 = 0.55f * b4 + 0.5329522f * w;
        b5 = -0.7616f * b5 - 0.016898f * w;
        pink[i] = b0 + b1 + b2 + b3 + b4 + b5 + b6 + 0.5362f * w;
        // Updated after the sum, so b6 contributes the previous white sample, not the current one.
        b6 = 0.115926f * w;
    }
}

void Wavetables::generateSine()
{
    auto* table = renew (sine);

    // The end point is left out so the table wraps without a repeated value: index 16384 holds 1,
    // and index 65535 is one step before the next 0.
    for (int i = 0; i < tableSize; ++i)
        table[i] = static_cast<float> (std::sin (2.0 * pi * i / tableSize));
}

void Wavetables::generateHalfSine()
{
    auto* table = renew (halfSine);

    for (int i = 0; i < tableSize; ++i)
        table[i] = static_cast<float> (std::sin (0.5 * pi * i / tableSize));
}

void Wavetables::generateSaw()
{
    auto* table = renew (saw);

    for (int i = 0; i < tableSize; ++i)
        table[i] = 2.0f * static_cast<float> (i) / tableSize - 1.0f;
}

void Wavetables::generateBipolarSquare()
{
    auto* table = renew (bipolarSquare);

    for (int i = 0; i < tableSize; ++i)
        table[i] = i < halfTable ? 1.0f : -1.0f;
}

void Wavetables::generateUnipolarSquare()
{
    auto* table = renew (unipolarSquare);

    for (int i = 0; i < tableSize; ++i)
        table[i] = i < halfTable ? 1.0f : 0.0f;
}

void Wavetables::generateTriangle()
{
    auto* table = renew (triangle);
    constexpr float quarterTable = tableSize / 4;

    // Falls from 1 through 0 at index 16384 and rises again from 32768, where both formulas give
    // -1, so the halves join without a jump.
    for (int i = 0; i < tableSize; ++i)
        table[i] = i < halfTable ? 1.0f - static_cast<float> (i) / quarterTable : static_cast<float> (i) / quarterTable - 3.0f;
}
} // namespace kelvra
