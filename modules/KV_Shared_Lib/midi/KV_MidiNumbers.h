#pragma once

#include <cstdint>

/** The MIDI numbers the instrument reads and writes, each named once. */
namespace kelvra::midi
{
/** The top of a 7-bit data byte. */
constexpr int dataMaximum = 127;

/** 14-bit values (pitch bend, MPE pressure and timbre): the top and the centre, which means "no bend". */
constexpr int fourteenBitMaximum = 16383;
constexpr int fourteenBitCentre = 8192;

namespace controllers
{
    constexpr int modWheel = 1;
    constexpr int allSoundOff = 120;
    constexpr int allNotesOff = 123;
} // namespace controllers

/** Status bytes of channel messages with the channel nibble clear, and the first system status. */
namespace status
{
    constexpr std::uint8_t noteOff = 0x80;
    constexpr std::uint8_t noteOn = 0x90;
    constexpr std::uint8_t controlChange = 0xB0;
    constexpr std::uint8_t pitchBend = 0xE0;
    constexpr std::uint8_t firstSystem = 0xF0;
    /** Masks a status byte down to its message kind. */
    constexpr std::uint8_t kindMask = 0xF0;
} // namespace status
} // namespace kelvra::midi
