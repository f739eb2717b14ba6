#pragma once

#include <vector>

namespace kelvra
{
class TimebaseProcessorParameterFloat
{
public:
    /** The element of an ascending list closest to target: the first element at or below it, the
        last at or above it, an element approximately equal to it, else the nearer neighbour (the
        upper one when both are equally near). A NaN target gives 0; an empty list snaps nothing
        and gives the target back. */
    static float findClosest (const std::vector<float>& values, float target) noexcept;
};
} // namespace kelvra
