/*
 * Snaps a number to the nearest entry of an ascending list by binary search, with the outer ends
 * settled beforehand so that the loop only sees targets between two entries.
 */
#include "KV_TimebaseProcessorParameterFloat.h"

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>

namespace kelvra
{
namespace
{
    // The <= sends ties upwards: 3 between 2 and 4 gives 4.
    float closerOf (float lower, float upper, float target) noexcept
    {
        return upper - target <= target - lower ? upper : lower;
    }
} // namespace

float TimebaseProcessorParameterFloat::findClosest (const std::vector<float>& values, float target) noexcept
{
    // Must come first, as front() and back() need an element.
    if (values.empty())
        return target;

    if (target <= values.front())
        return values.front();

    if (target >= values.back())
        return values.back();

    const auto n = values.size();
    std::size_t i = 0;
    std::size_t j = n;

    while (i < j)
    {
        const auto mid = (i + j) / 2;

        if (approximatelyEqual (values[mid], target))
            return values[mid];

        // Stops as soon as the target lies between two neighbours.
        if (target < values[mid])
        {
            if (mid > 0 && target > values[mid - 1])
                return closerOf (values[mid - 1], values[mid], target);

            j = mid;
        }
        else
        {
            if (mid < n - 1 && target < values[mid + 1])
                return closerOf (values[mid], values[mid + 1], target);

            i = mid + 1;
        }
    }

    return 0.0f; // only a NaN target gets here
}
} // namespace kelvra
