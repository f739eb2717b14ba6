#pragma once

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define TORVANE_PREWARP_SSE2 1
#endif

// Where the build is SSE2 only, eight-lane gains are compiled alongside (GCC's per-function target) and
// taken at run time where the CPU has AVX: the division each gain waits on goes through the divider eight
// lanes at a time as fast as four.
#if TORVANE_PREWARP_SSE2 && defined(__GNUC__) && ! defined(__AVX__) && (defined(__x86_64__) || defined(__i386__))
    #include <immintrin.h>
    #define TORVANE_PREWARP_AVX 1
#endif

/** The gain of a prewarped one-pole section, tan x / (1 + tan x), which both filter models take of their
    cutoff every base sample that X-Mod or the envelope moves it. */
namespace torvane::dsp::prewarp
{
/** Arguments up to this give the fast gain; the models' widest at 44.1 kHz is about 0.71. */
constexpr float fastLimit = 1.5f;

namespace detail
{
    constexpr float quarterPi = 0.78539816f, halfPi = 1.57079633f;
    constexpr float p1 = 105.0f, p0 = 945.0f, q2 = 15.0f, q1 = 420.0f;
} // namespace detail

/** tan x / (1 + tan x) for 0 <= x <= fastLimit, within a few float roundings of the exact value: tan of
    the nearer of x and pi/2 - x from its 5/4 Pade approximant (under 1.4e-8 off up to pi/4), so the
    division into the gain is the only one. */
inline float fastGain (float x) noexcept
{
    using namespace detail;
    const auto complement = halfPi - x;
    const bool reflected = x > quarterPi;
    const auto y = reflected ? complement : x;
    const auto y2 = y * y;
    const auto p = y * ((y2 - p1) * y2 + p0); // tan y = p / q
    const auto q = (q2 * y2 - q1) * y2 + p0;
    return (reflected ? q : p) / (q + p); // tan x is q / p when reflected
}

#if TORVANE_PREWARP_SSE2
/** fastGain of four arguments with its very operations, so each lane gives its bits. */
inline __m128 fastGain (__m128 x) noexcept
{
    using namespace detail;
    const auto reflected = _mm_cmpgt_ps (x, _mm_set1_ps (quarterPi));
    const auto y = _mm_or_ps (_mm_and_ps (reflected, _mm_sub_ps (_mm_set1_ps (halfPi), x)), _mm_andnot_ps (reflected, x));
    const auto y2 = _mm_mul_ps (y, y);
    const auto p = _mm_mul_ps (y, _mm_add_ps (_mm_mul_ps (_mm_sub_ps (y2, _mm_set1_ps (p1)), y2), _mm_set1_ps (p0)));
    const auto q =
        _mm_add_ps (_mm_mul_ps (_mm_sub_ps (_mm_mul_ps (_mm_set1_ps (q2), y2), _mm_set1_ps (q1)), y2), _mm_set1_ps (p0));
    const auto numerator = _mm_or_ps (_mm_and_ps (reflected, q), _mm_andnot_ps (reflected, p));
    return _mm_div_ps (numerator, _mm_add_ps (q, p));
}
#endif

#if TORVANE_PREWARP_AVX
/** The CPU runs the eight-lane gains. */
inline const bool hasEightLanes = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
}();

/** fastGain of eight arguments with its very operations, so each lane gives its bits. */
[[gnu::target ("avx")]] inline __m256 fastGain (__m256 x) noexcept
{
    using namespace detail;
    const auto reflected = _mm256_cmp_ps (x, _mm256_set1_ps (quarterPi), _CMP_GT_OS);
    const auto y =
        _mm256_or_ps (_mm256_and_ps (reflected, _mm256_sub_ps (_mm256_set1_ps (halfPi), x)), _mm256_andnot_ps (reflected, x));
    const auto y2 = _mm256_mul_ps (y, y);
    const auto p =
        _mm256_mul_ps (y, _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (y2, _mm256_set1_ps (p1)), y2), _mm256_set1_ps (p0)));
    const auto q = _mm256_add_ps (
        _mm256_mul_ps (_mm256_sub_ps (_mm256_mul_ps (_mm256_set1_ps (q2), y2), _mm256_set1_ps (q1)), y2), _mm256_set1_ps (p0));
    const auto numerator = _mm256_or_ps (_mm256_and_ps (reflected, q), _mm256_andnot_ps (reflected, p));
    return _mm256_div_ps (numerator, _mm256_add_ps (q, p));
}

/** fastGain of the first arguments eight at a time; returns how many it took (a multiple of eight). */
[[gnu::target ("avx")]] inline int fastGainsByEight (const float* in, float* out, int count) noexcept
{
    int i = 0;

    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps (out + i, fastGain (_mm256_loadu_ps (in + i)));

    return i;
}
#endif

/** fastGain of each of count arguments, eight or four at a time where the CPU and the build have vector
    lanes. in and out may be the same. */
inline void fastGains (const float* in, float* out, int count) noexcept
{
    int i = 0;
#if TORVANE_PREWARP_AVX
    if (hasEightLanes)
        i = fastGainsByEight (in, out, count);
#endif
#if TORVANE_PREWARP_SSE2
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps (out + i, fastGain (_mm_loadu_ps (in + i)));
#endif
    for (; i < count; ++i)
        out[i] = fastGain (in[i]);
}

/** The gain as std::tan gives it, for arguments past fastLimit. */
inline float exactGain (float x) noexcept
{
    const auto t = std::tan (x);
    return t / (1.0f + t);
}
} // namespace torvane::dsp::prewarp
