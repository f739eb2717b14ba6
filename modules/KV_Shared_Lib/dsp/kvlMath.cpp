#include "kvlMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace kelvra
{
namespace
{
    // Exponents from here on cannot be split into a whole count of squarings.
    constexpr float largestWholeExponent = 4294967296.0f;
} // namespace

float Maths::fastPow (float base, float exponent) noexcept
{
    if (std::isnan (base) || std::isnan (exponent))
        return std::numeric_limits<float>::quiet_NaN();

    if (exponent < 0.0f)
        return 1.0f / fastPow (base, -exponent);

    if (exponent >= largestWholeExponent)
        return std::pow (base, exponent);

    auto remaining = static_cast<std::uint32_t> (exponent);
    const auto fractionalPart = exponent - static_cast<float> (remaining);

    auto result = 1.0f;
    auto runningPower = base;

    while (remaining != 0)
    {
        if ((remaining & 1u) != 0)
            result *= runningPower;

        runningPower *= runningPower;
        remaining >>= 1;
    }

    if (fractionalPart == 0.0f)
        return result;

    if (base == 0.0f)
        return 0.0f;

    return result * fastPow2 (std::log2 (base) * fractionalPart);
}

float Maths::intPow (float base, std::uint32_t exponent) noexcept
{
    if (exponent == 0)
        return 1.0f;

    if (exponent == 1)
        return base;

    const auto half = intPow (base, exponent / 2);
    return ((exponent & 1u) != 0 ? base : 1.0f) * half * half;
}

float Maths::fastLog (float y) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &y, sizeof (bits));

    constexpr std::uint32_t exponentMask = 0x7f800000u;
    constexpr std::uint32_t mantissaMask = 0x007fffffu;
    constexpr std::uint32_t exponentOfOne = 0x3f800000u;
    constexpr int exponentBias = 127;
    constexpr int mantissaBits = 23;

    const auto exponent = static_cast<int> ((bits & exponentMask) >> mantissaBits) - exponentBias;
    const auto mantissaBitsOfOneToTwo = (bits & mantissaMask) | exponentOfOne;

    float mantissaAsFloat;
    std::memcpy (&mantissaAsFloat, &mantissaBitsOfOneToTwo, sizeof (mantissaAsFloat));
    const auto m = static_cast<double> (mantissaAsFloat);

    const auto polynomial = (((-0.056570851 * m + 0.44717955) * m - 1.4699568) * m + 2.8212026) * m - 1.7417939;
    return static_cast<float> (exponent * 0.6931471806 + polynomial);
}
} // namespace kelvra
