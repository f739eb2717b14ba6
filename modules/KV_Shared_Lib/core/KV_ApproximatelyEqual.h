#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace kelvra
{
/** Tolerant equality used wherever a changed setting is detected.

    Equal when either value is infinite and both are exactly equal, or when the difference is at most
    the smallest normal value of the type, or at most the type's epsilon times the larger magnitude.
    JUCE 7.0.5's juce::approximatelyEqual uses a different rule, so the project has its own. */
template <typename T>
inline bool approximatelyEqual (T a, T b) noexcept
{
    static_assert (std::is_floating_point_v<T>);

    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<T>::min()
        || difference <= std::numeric_limits<T>::epsilon() * std::max (std::abs (a), std::abs (b));
}
} // namespace kelvra
