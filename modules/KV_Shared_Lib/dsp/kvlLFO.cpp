/*
 * Plays a sine or square table through a 32-bit phase: the top 8 bits pick the entry and the low
 * 24 blend it with the next. Overflow of the phase is the wrap into the next cycle.
 */
#include "kvlLFO.h"

#include <cmath>

namespace kvl
{
LFO::LFO()
{
    for (int i = 0; i <= tableSize; ++i)
    {
        sine[i] = static_cast<float> (std::sin (2.0 * 3.14159265358979323846 * i / tableSize));
        square[i] = sine[i] > 0.0f ? 1.0f : 0.0f;
    }

    square[tableSize] = 1.0f;
}

void LFO::process (unsigned count) noexcept
{
    if (output == nullptr)
        return;

    const auto hertz = rate != nullptr ? *rate : 0.0f;
    // Table steps per sample in 8.24 form: 1 Hz at 44100 Hz gives 97391 after truncation.
    increment =
        static_cast<std::int32_t> (hertz * static_cast<float> (tableSize) / sampleRate * static_cast<float> (1u << fractionBits));
    const auto* table = shape == Square ? square : sine;
    constexpr float fractionScale = 1.0f / static_cast<float> (1u << fractionBits);
    constexpr std::uint32_t fractionMask = (1u << fractionBits) - 1u;

    for (unsigned n = 0; n < count; ++n)
    {
        const auto index = phase >> fractionBits;
        const auto fraction = static_cast<float> (phase & fractionMask) * fractionScale;
        // index is at most 255, so index + 1 needs the extra entry at tableSize.
        output[n] = table[index] + fraction * (table[index + 1] - table[index]);
        // Unsigned addition wraps modulo 2^32, so a negative increment runs the phase backwards.
        phase += static_cast<std::uint32_t> (increment);
    }
}
} // namespace kvl
