/*
 * Computes powers and logarithms by splitting a float into a part handled exactly or by squaring
 * and a remainder left to a small polynomial. fastPow squares its way through the whole exponent
 * and leaves the fraction to fastPow2. fastPow2Each repeats fastPow2's operations on four values
 * at once, so a change to one has to be made in the other to keep their bits equal.
 */
#include "kvlMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
#endif

namespace kelvra
{
namespace
{
    // Exponents from here on cannot be split into a whole count of squarings.
    constexpr float largestWholeExponent = 4294967296.0f;
} // namespace

float Maths::fastPow (float base, float exponent) noexcept
{
    // NaN would slip past the comparisons below and reach the integer cast, which is undefined for
    // it.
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

    // For 5, binary 101, the result takes base and then base^4. The last squaring may overflow,
    // but it is not used.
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

    // 4 to the power 2.5 is 16 * 2^(2 * 0.5) = 32. A negative base gives NaN here through log2;
    // with a whole exponent it has already returned.
    return result * fastPow2 (std::log2 (base) * fractionalPart);
}

float Maths::intPow (float base, std::uint32_t exponent) noexcept
{
    if (exponent == 0)
        return 1.0f;

    if (exponent == 1)
        return base;

    // Exponent 5 becomes base * base^2 * base^2. The order of the products decides the rounding.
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

    // For 8 the exponent is 3 and the mantissa 1. The sign bit is masked off, so -8 reads as 8,
    // and zero gives about -88.03.
    const auto exponent = static_cast<int> ((bits & exponentMask) >> mantissaBits) - exponentBias;
    const auto mantissaBitsOfOneToTwo = (bits & mantissaMask) | exponentOfOne;

    float mantissaAsFloat;
    std::memcpy (&mantissaAsFloat, &mantissaBitsOfOneToTwo, sizeof (mantissaAsFloat));
    const auto m = static_cast<double> (mantissaAsFloat);

    const auto polynomial = (((-0.056570851 * m + 0.44717955) * m - 1.4699568) * m + 2.8212026) * m - 1.7417939;
    return static_cast<float> (exponent * 0.6931471806 + polynomial);
}

void Maths::fastPow2Each (const float* in, float* out, int count) noexcept
{
    int i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    constexpr float safeRange = 100.0f; // whole parts well inside -125 .. 127, where the power's bits are built

    for (; i + 4 <= count; i += 4)
    {
        const auto y = _mm_loadu_ps (in + i);
        // Clearing the sign bit gives |y|. NaN fails the comparison, so a single such lane sends
        // its group through fastPow2.
        const auto inside = _mm_cmplt_ps (_mm_andnot_ps (_mm_set1_ps (-0.0f), y), _mm_set1_ps (safeRange));

        if (_mm_movemask_ps (inside) != 0xF)
        {
            for (int j = i; j < i + 4; ++j)
                out[j] = fastPow2 (in[j]);

            continue;
        }

        // Truncates toward zero like the scalar cast: -1.5 splits into -1 and -0.5.
        const auto whole = _mm_cvttps_epi32 (y);
        const auto part = _mm_sub_ps (y, _mm_cvtepi32_ps (whole));
        const auto ln2 = _mm_set1_pd (0.6931471805599453);
        // The product is taken in double, two lanes at a time, as in fastPow2; in float it could
        // round differently.
        const auto low = _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (part), ln2));
        const auto high = _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (part, part)), ln2));
        const auto x = _mm_movelh_ps (low, high);
        const auto one = _mm_set1_ps (1.0f);

        auto t = _mm_add_ps (one, _mm_div_ps (x, _mm_set1_ps (5.0f)));
        t = _mm_add_ps (one, _mm_mul_ps (_mm_mul_ps (x, _mm_set1_ps (0.25f)), t));
        t = _mm_add_ps (one, _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (0.333f), x), t));
        t = _mm_add_ps (one, _mm_mul_ps (_mm_mul_ps (x, _mm_set1_ps (0.5f)), t));
        t = _mm_add_ps (one, _mm_mul_ps (x, t));

        // Builds 2^whole from its exponent bits: a whole part of 3 gives 130 << 23, the float 8.
        const auto scale = _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (whole, _mm_set1_epi32 (127)), 23));
        _mm_storeu_ps (out + i, _mm_mul_ps (t, scale));
    }
#endif
    // Takes the last one to three values, or the full run where SSE2 is absent.
    for (; i < count; ++i)
        out[i] = fastPow2 (in[i]);
}
} // namespace kelvra
