#pragma once

#include <array>

namespace torvane::components
{
/** One cycle of each X-LFO shape as the scope draws it while no values arrive, in the order of the Shape
    parameter's values: sine, triangle, ramp up, ramp down, square, unipolar square, brown noise, random
    sine. Shape s starts at offset length x s. */
struct XlfoWaveforms
{
    static constexpr int numShapes = 8;
    static constexpr int length = 1024;

    static const std::array<float, numShapes * length> waveforms;
};
} // namespace torvane::components
