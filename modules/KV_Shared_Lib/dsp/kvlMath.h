#pragma once

#include <cstdint>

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

    /** 2 raised to y: the whole part exactly, the fraction by a fifth-order polynomial of e^x. */
    static float fastPow2 (float y) noexcept;

    /** Natural logarithm from the float's binary exponent and a fourth-order polynomial of its
        mantissa, evaluated in double and rounded to float. Meant for positive, normal y. */
    static float fastLog (float y) noexcept;
};
} // namespace kelvra
