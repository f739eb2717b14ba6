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
} // namespace torvane::midi
