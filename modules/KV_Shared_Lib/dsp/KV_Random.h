#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace XoshiroCpp
{
/** xoshiro128+ : four 32-bit state words, seeded through SplitMix64. Fast, small, and good enough
    for start phases and modulation noise (the low bits are weak, so callers use the high ones). */
class Xoshiro128Plus
{
public:
    using result_type = std::uint32_t;

    explicit Xoshiro128Plus (std::uint64_t seed) noexcept;

    result_type operator()() noexcept;

    std::array<std::uint32_t, 4> getState() const noexcept { return state; }

private:
    std::array<std::uint32_t, 4> state {};
};
} // namespace XoshiroCpp

namespace kelvra::random
{
/** A uniform value in [0, 1) from the one process-wide generator, seeded from the clock on first
    use. Shared without locking: only the audio thread and prepare calls draw from it. */
float getFloat() noexcept;

/** Makes every random source of the engine repeatable: restarts this generator from the seed and makes
    nextFixedSeed hand out a fixed sequence of seeds derived from it. Call before the engine is built. */
void setSeed (std::uint64_t seed) noexcept;

/** After setSeed: the next seed of the fixed sequence, for a generator of its own being built (message
    thread). Otherwise nothing, and the generator keeps its own seeding. */
std::optional<std::uint64_t> nextFixedSeed() noexcept;

/** A uniform value in [min, max). */
float getFloat (float min, float max) noexcept;
} // namespace kelvra::random
