#pragma once

#include <cstdint>

namespace torvane::midi
{
/** A held key: the record the note handling, arpeggiator, chord generator and layer router keep. */
struct Note
{
    std::int32_t note = 0;
    float velocity = 0.0f;
    std::int32_t channel = 1;
};

/** The channel a generated MIDI message goes out on: above 16 counts as 16, 0 or below as 1. */
constexpr int clampChannel (int channel) noexcept
{
    return channel < 1 ? 1 : (channel > 16 ? 16 : channel);
}
} // namespace torvane::midi
