/*
 * Draws random floats from one xoshiro128+ generator, created on first use, and once setSeed has
 * run also hands out seeds for generators built elsewhere. The seeds come from mixing a shared
 * atomic counter and never touch the generator, so drawing floats does not shift the seed
 * sequence.
 */
#include "KV_Random.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace XoshiroCpp
{
namespace
{
    std::uint64_t splitMix64 (std::uint64_t& x) noexcept
    {
        auto z = (x += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    constexpr std::uint32_t rotateLeft (std::uint32_t x, int k) noexcept
    {
        return (x << k) | (x >> (32 - k));
    }
} // namespace

Xoshiro128Plus::Xoshiro128Plus (std::uint64_t seed) noexcept
{
    // splitMix64 advances seed by reference, so each word comes from a different step.
    for (auto& word : state)
        word = static_cast<std::uint32_t> (splitMix64 (seed));
}

Xoshiro128Plus::result_type Xoshiro128Plus::operator()() noexcept
{
    const auto result = state[0] + state[3];
    // Taken before state[1] is overwritten; the steps below must keep their order, since later
    // ones read words changed by earlier ones.
    const auto t = state[1] << 9;

    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= t;
    state[3] = rotateLeft (state[3], 11);

    return result;
}
} // namespace XoshiroCpp

namespace kelvra::random
{
namespace
{
    constexpr int keptBits = 24;
    constexpr float scaleOfKeptBits = 1.0f / static_cast<float> (1u << keptBits);

    std::atomic<bool> fixedSeeding { false };
    std::atomic<std::uint64_t> fixedSeedState { 0 };

    XoshiroCpp::Xoshiro128Plus& generator() noexcept
    {
        static XoshiroCpp::Xoshiro128Plus rng (static_cast<std::uint64_t> (juce::Time::currentTimeMillis()));
        return rng;
    }
} // namespace

void setSeed (std::uint64_t seed) noexcept
{
    generator() = XoshiroCpp::Xoshiro128Plus (seed);
    // The counter is stored before the flag, so a thread that sees fixedSeeding set also sees the
    // new starting point.
    fixedSeedState.store (seed);
    fixedSeeding.store (true);
}

std::optional<std::uint64_t> nextFixedSeed() noexcept
{
    if (! fixedSeeding.load())
        return std::nullopt;

    // SplitMix64 over a shared counter: every caller gets its own well-mixed seed.
    auto z = fixedSeedState.fetch_add (0x9e3779b97f4a7c15ull) + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

float getFloat() noexcept
{
    // Shifting right by 8 keeps the top 24 bits, which a float holds exactly, so the largest
    // result is 1 - 2^-24 and never rounds up to 1.
    return static_cast<float> (generator()() >> (32 - keptBits)) * scaleOfKeptBits;
}

float getFloat (float min, float max) noexcept
{
    return min + (max - min) * getFloat();
}
} // namespace kelvra::random
