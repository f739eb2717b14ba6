#pragma once

#include <cstdint>

namespace kvl
{
/** A table LFO: 8.24 fixed-point phase over 256-entry sine and square tables with linear interpolation,
    rate read through a pointer each block, output written into a buffer the owner supplies. */
class LFO
{
public:
    static constexpr int tableSize = 256;
    static constexpr int fractionBits = 24;

    enum Shape
    {
        Sine,
        Square
    };

    LFO();
    virtual ~LFO() = default;

    /** Fills count values of the output buffer at the current rate and advances the phase. */
    void process (unsigned count) noexcept;

    float sampleRate = 44100.0f;
    const float* rate = nullptr;
    float* output = nullptr;
    std::uint32_t phase = 0;
    std::int32_t increment = 0;
    float sine[tableSize + 1] {};
    int shape = Sine;
    float square[tableSize + 1] {};
};
} // namespace kvl
