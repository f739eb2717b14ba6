#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace kelvra
{
/** Power and logarithm approximations shared by the engine and the parameter conversions.

    They trade a few bits of precision for speed and, more importantly, give the same result on
    every platform: value texts and tempo-synced ranges depend on their exact single-precision
    output. */
class Maths
{
public:
    /** base raised to exponent: the whole part by repeated squaring, the fraction through fastPow2.
        Meant for base >= 0 and exponent >= 0; a negative exponent gives 1 / fastPow (base, -exponent). */
    static float fastPow (float base, float exponent) noexcept;

    /** base raised to a whole exponent by recursive halving. */
    static float intPow (float base, std::uint32_t exponent) noexcept;

    /** 2 raised to y: the whole part exactly, the fraction by a fifth-order polynomial of e^x. Inline:
        the filters and oscillators take it per sample. */
    static float fastPow2 (float y) noexcept;

    /** fastPow2 of each of count values into out, the same bits, four at a time in vector lanes with its
        very operations where all four lie well inside its exact range, else one by one: for a run of
        powers each of which would otherwise wait on the one before. */
    static void fastPow2Each (const float* in, float* out, int count) noexcept;

    /** Natural logarithm from the float's binary exponent and a fourth-order polynomial of its
        mantissa, evaluated in double and rounded to float. Meant for positive, normal y. */
    static float fastLog (float y) noexcept;
};

inline float Maths::fastPow2 (float y) noexcept
{
    constexpr double ln2 = 0.6931471805599453;
    constexpr float polynomialThird = 0.333f;
    constexpr float largestWholePowerOf2 = 1024.0f; // beyond, the whole part leaves the float range anyway

    if (std::isnan (y))
        return y;

    if (y >= largestWholePowerOf2)
        return std::numeric_limits<float>::infinity();

    if (y <= -largestWholePowerOf2)
        return 0.0f;

    const auto whole = static_cast<int> (y); // toward zero
    const auto x = static_cast<float> (static_cast<double> (y - static_cast<float> (whole)) * ln2);

    // x / 2 and x / 4 as products: halving and quartering are exact either way, and a product is far
    // quicker than a division.
    const auto fraction =
        1.0f + x * (1.0f + (x * 0.5f) * (1.0f + polynomialThird * x * (1.0f + (x * 0.25f) * (1.0f + x / 5.0f))));

    // Scaling by a power of two is exact, so this equals multiplying by 2^whole for y > 0 and
    // dividing by 2^-whole otherwise. Where the result is surely a normal number the power is built
    // from its bits, which is the same product and far cheaper than the library call.
    constexpr int lowestNormalWhole = -125;
    constexpr int highestWhole = 127;

    if (whole >= lowestNormalWhole && whole <= highestWhole)
    {
        const auto bits = static_cast<std::uint32_t> (whole + 127) << 23;
        float scale;
        std::memcpy (&scale, &bits, sizeof (scale));
        return fraction * scale;
    }

    return std::ldexp (fraction, whole);
}
} // namespace kelvra
