#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

/** Phase clocks that count up by a float increment and wrap at a power of two, stepped one sample at a
    time or moved many steps at once to the same bits. */
namespace torvane::dsp::clockSteps
{
/** One clock step as the per-sample loop takes it: a float add, and a wrap that subtracts exactly. */
inline bool stepOnce (float& phase, float increment, float span) noexcept
{
    phase += increment;

    if (! (phase >= span))
        return false;

    phase -= span;
    return true;
}

inline std::uint32_t bitsOf (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

/** The phase after `steps` clock steps, bit for bit as stepOnce would leave it, and whether it wrapped.
        Within one binade of the phase the float sum moves by the increment rounded to that binade's grid,
        the same every step (unless the increment falls on a half step, whose rounding goes by parity), so
        a run of steps that stays inside is a multiplication. The wrap (span) is at a power of two, so only the
        steps across a binade's top are taken one at a time. */
inline bool advance (float& phase, float increment, float span, int steps) noexcept
{
    constexpr int fractionBits = std::numeric_limits<float>::digits - 1;
    constexpr std::uint32_t hiddenBit = 1u << fractionBits;
    constexpr std::uint32_t fractionMask = hiddenBit - 1;
    constexpr int exponentMask = 0xff;
    constexpr std::int64_t binadeUnits = std::int64_t { 1 } << (fractionBits + 1);

    const auto incrementBits = bitsOf (increment);
    const auto incrementExponent = static_cast<int> (incrementBits >> fractionBits);
    const auto incrementUnits = static_cast<std::int64_t> ((incrementBits & fractionMask) | hiddenBit);
    const auto normalIncrement = incrementExponent > 0 && incrementExponent < exponentMask;
    auto wrapped = false;

    while (steps > 0)
    {
        // The phase and the increment in units of the phase's grid (a positive normal phase only).
        const auto phaseBits = bitsOf (phase);
        const auto exponent = static_cast<int> (phaseBits >> fractionBits);
        const auto units = static_cast<std::int64_t> ((phaseBits & fractionMask) | hiddenBit);
        const auto shift = exponent - incrementExponent;
        std::int64_t step = 0;

        if (normalIncrement && exponent > 0 && exponent < exponentMask && shift > -fractionBits && shift <= fractionBits)
        {
            if (shift <= 0)
            {
                step = incrementUnits << -shift;
            }
            else
            {
                const auto half = std::int64_t { 1 } << (shift - 1);
                const auto remainder = incrementUnits & ((half << 1) - 1);
                step = remainder == half ? 0 : (incrementUnits >> shift) + (remainder > half ? 1 : 0);
            }
        }

        const auto run = step > 0 ? std::min (static_cast<std::int64_t> (steps), (binadeUnits - 1 - units) / step) : 0;

        if (run <= 0)
        {
            wrapped = stepOnce (phase, increment, span) || wrapped;
            --steps;
            continue;
        }

        const auto moved = static_cast<std::uint32_t> (units + run * step) & fractionMask;
        const auto movedBits = (static_cast<std::uint32_t> (exponent) << fractionBits) | moved;
        std::memcpy (&phase, &movedBits, sizeof (phase));
        steps -= static_cast<int> (run);
    }

    return wrapped;
}
} // namespace torvane::dsp::clockSteps
