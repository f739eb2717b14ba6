#include "FilterLanes.h"

#include "FastTanh.h"

#include <algorithm>
#include <atomic>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define TORVANE_FILTER_LANES_SSE2 1
#else
    #define TORVANE_FILTER_LANES_SSE2 0
#endif

// AVX lanes are compiled alongside (GCC's per-function target) and chosen at run time where the CPU has them.
#if TORVANE_FILTER_LANES_SSE2 && defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
    #include <immintrin.h>
    #define TORVANE_FILTER_LANES_AVX 1
#else
    #define TORVANE_FILTER_LANES_AVX 0
#endif

namespace torvane::dsp::lanes
{
float processRev12 (Rev12State& state, const Rev12Coefficients& c, float x, float dcCoefficient) noexcept
{
    const auto u = fastTanh (x * c.inputGain * c.drive);
    const auto f = fastTanh (c.k * state.s4);
    const auto d = u - f;

    state.s1 = fastTanh (state.s1 + c.g * (c.h * d - state.s1));
    state.s2 = fastTanh (state.s2 + c.g * (state.s1 - state.s2));
    state.s3 = fastTanh (state.s3 + c.g * (state.s2 - state.s3));

    const auto v = state.s4 + c.g * (state.s3 - state.s4);
    state.s4 = v > 0.0f ? fastTanh (v * c.asymmetryUp) : fastTanh (v * c.asymmetryDown);

    const auto o = fastTanh (state.s4 * c.inverseDrive + c.bias) - c.bias;
    const auto y = o - state.dcInput + dcCoefficient * state.dcOutput;
    state.dcInput = o;
    state.dcOutput = y;
    return y * c.outputGain;
}

float processRev3 (Rev3State& state, const Rev3Coefficients& c, float x, float dcCoefficient) noexcept
{
    auto& s = state.s;
    const auto u = fastTanh (x * c.inputGainLevel * c.inputGainDrive);
    const auto d = u - fastTanh (c.k * s[3]);

    // Zero-delay one-pole cascade: each stage's output feeds the next within the same sample.
    const auto w1 = c.a[0] * (d - s[0]);
    const auto y1 = s[0] + w1;
    const auto w2 = c.a[1] * (y1 - s[1]);
    const auto y2 = s[1] + w2;
    const auto w3 = c.a[2] * (y2 - s[2]);
    const auto y3 = s[2] + w3;
    const auto w4 = c.a[3] * (y3 - s[3]);
    const auto y4 = s[3] + w4;
    s[0] = y1 + w1;
    s[1] = y2 + w2;
    s[2] = y3 + w3;
    s[3] = y4 + w4;

    auto o = y4 * c.inverseDrive;
    o = o > 0.0f ? fastTanh (o * c.asymmetryUp) : fastTanh (o * c.asymmetryDown);

    const auto y = o - state.dcInput + dcCoefficient * state.dcOutput;
    state.dcInput = o;
    state.dcOutput = y;
    return y;
}

void processScalar (const Rev12Run& run, int numBaseSamples, float dcCoefficient) noexcept
{
    for (int n = 0; n < numBaseSamples; ++n)
        for (int j = 0; j < oversampling; ++j)
        {
            auto& x = run.samples[n * oversampling + j];
            x = processRev12 (*run.state, run.coefficients[n], x, dcCoefficient);
        }
}

void processScalar (const Rev3Run& run, int numBaseSamples, float dcCoefficient) noexcept
{
    for (int n = 0; n < numBaseSamples; ++n)
        for (int j = 0; j < oversampling; ++j)
        {
            auto& x = run.samples[n * oversampling + j];
            x = processRev3 (*run.state, run.coefficients[n], x, dcCoefficient);
        }
}

#if TORVANE_FILTER_LANES_SSE2
namespace
{
    namespace sse
    {
        struct Ops
        {
            using Vec = __m128;
            static constexpr int size = 4;

            static Vec add (Vec a, Vec b) noexcept { return _mm_add_ps (a, b); }
            static Vec sub (Vec a, Vec b) noexcept { return _mm_sub_ps (a, b); }
            static Vec mul (Vec a, Vec b) noexcept { return _mm_mul_ps (a, b); }
            static Vec div (Vec a, Vec b) noexcept { return _mm_div_ps (a, b); }
            static Vec min (Vec a, Vec b) noexcept { return _mm_min_ps (a, b); }
            static Vec max (Vec a, Vec b) noexcept { return _mm_max_ps (a, b); }
            static Vec splat (float x) noexcept { return _mm_set1_ps (x); }
            static Vec zero() noexcept { return _mm_setzero_ps(); }
            static Vec load (const float* aligned) noexcept { return _mm_load_ps (aligned); }
            static void store (float* aligned, Vec v) noexcept { _mm_store_ps (aligned, v); }

            static Vec selectPositive (Vec v, Vec up, Vec down) noexcept
            {
                const auto positive = _mm_cmpgt_ps (v, _mm_setzero_ps());
                return _mm_or_ps (_mm_and_ps (positive, up), _mm_andnot_ps (positive, down));
            }

            /** Four samples from each lane's source into x[j] = sample j of every lane. */
            static void loadTransposed (const float* const* sources, Vec (&x)[oversampling]) noexcept
            {
                for (int lane = 0; lane < size; ++lane)
                    x[lane] = _mm_loadu_ps (sources[lane]);

                _MM_TRANSPOSE4_PS (x[0], x[1], x[2], x[3]);
            }

            static void storeTransposed (const Vec (&y)[oversampling], float* const* targets, int numLanes) noexcept
            {
                Vec t[oversampling] = { y[0], y[1], y[2], y[3] };
                _MM_TRANSPOSE4_PS (t[0], t[1], t[2], t[3]);

                for (int lane = 0; lane < numLanes; ++lane)
                    _mm_storeu_ps (targets[lane], t[lane]);
            }
        };

        constexpr int maximumVectors = 4;

    #include "FilterLanesKernels.h"
    } // namespace sse

    #if TORVANE_FILTER_LANES_AVX
        #pragma GCC push_options
        #pragma GCC target("avx")

    namespace avx
    {
        struct Ops
        {
            using Vec = __m256;
            static constexpr int size = 8;

            static Vec add (Vec a, Vec b) noexcept { return _mm256_add_ps (a, b); }
            static Vec sub (Vec a, Vec b) noexcept { return _mm256_sub_ps (a, b); }
            static Vec mul (Vec a, Vec b) noexcept { return _mm256_mul_ps (a, b); }
            static Vec div (Vec a, Vec b) noexcept { return _mm256_div_ps (a, b); }
            static Vec min (Vec a, Vec b) noexcept { return _mm256_min_ps (a, b); }
            static Vec max (Vec a, Vec b) noexcept { return _mm256_max_ps (a, b); }
            static Vec splat (float x) noexcept { return _mm256_set1_ps (x); }
            static Vec zero() noexcept { return _mm256_setzero_ps(); }
            static Vec load (const float* aligned) noexcept { return _mm256_load_ps (aligned); }
            static void store (float* aligned, Vec v) noexcept { _mm256_store_ps (aligned, v); }

            static Vec selectPositive (Vec v, Vec up, Vec down) noexcept
            {
                const auto positive = _mm256_cmp_ps (v, _mm256_setzero_ps(), _CMP_GT_OQ);
                return _mm256_or_ps (_mm256_and_ps (positive, up), _mm256_andnot_ps (positive, down));
            }

            /** Lanes 0-3 and 4-7 transposed as two halves of four. */
            static void loadTransposed (const float* const* sources, Vec (&x)[oversampling]) noexcept
            {
                __m128 low[oversampling], high[oversampling];

                for (int lane = 0; lane < 4; ++lane)
                {
                    low[lane] = _mm_loadu_ps (sources[lane]);
                    high[lane] = _mm_loadu_ps (sources[lane + 4]);
                }

                _MM_TRANSPOSE4_PS (low[0], low[1], low[2], low[3]);
                _MM_TRANSPOSE4_PS (high[0], high[1], high[2], high[3]);

                for (int j = 0; j < oversampling; ++j)
                    x[j] = _mm256_insertf128_ps (_mm256_castps128_ps256 (low[j]), high[j], 1);
            }

            static void storeTransposed (const Vec (&y)[oversampling], float* const* targets, int numLanes) noexcept
            {
                __m128 low[oversampling], high[oversampling];

                for (int j = 0; j < oversampling; ++j)
                {
                    low[j] = _mm256_castps256_ps128 (y[j]);
                    high[j] = _mm256_extractf128_ps (y[j], 1);
                }

                _MM_TRANSPOSE4_PS (low[0], low[1], low[2], low[3]);
                _MM_TRANSPOSE4_PS (high[0], high[1], high[2], high[3]);

                for (int lane = 0; lane < numLanes; ++lane)
                    _mm_storeu_ps (targets[lane], lane < 4 ? low[lane] : high[lane - 4]);
            }
        };

        constexpr int maximumVectors = 2;

        #include "FilterLanesKernels.h"
    } // namespace avx

        #pragma GCC pop_options

    bool cpuHasAvx() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx") != 0;
    }
    #else
    bool cpuHasAvx() noexcept
    {
        return false;
    }
    #endif

    const bool avxAvailable = cpuHasAvx();
    std::atomic<bool> avxInUse { avxAvailable };
} // namespace

void processSideBySide (const Rev12Run* runs, int numRuns, int numBaseSamples, float dcCoefficient) noexcept
{
    #if TORVANE_FILTER_LANES_AVX
    if (avxInUse.load (std::memory_order_relaxed))
        return avx::processRev12 (runs, numRuns, numBaseSamples, dcCoefficient);
    #endif

    sse::processRev12 (runs, numRuns, numBaseSamples, dcCoefficient);
}

void processSideBySide (const Rev3Run* runs, int numRuns, int numBaseSamples, float dcCoefficient) noexcept
{
    #if TORVANE_FILTER_LANES_AVX
    if (avxInUse.load (std::memory_order_relaxed))
        return avx::processRev3 (runs, numRuns, numBaseSamples, dcCoefficient);
    #endif

    sse::processRev3 (runs, numRuns, numBaseSamples, dcCoefficient);
}

bool hasSimdLanes() noexcept
{
    return true;
}

bool hasAvxLanes() noexcept
{
    return avxAvailable;
}

void useAvxLanes (bool use) noexcept
{
    avxInUse.store (use && avxAvailable);
}

#else

void processSideBySide (const Rev12Run* runs, int numRuns, int numBaseSamples, float dcCoefficient) noexcept
{
    for (int i = 0; i < numRuns; ++i)
        processScalar (runs[i], numBaseSamples, dcCoefficient);
}

void processSideBySide (const Rev3Run* runs, int numRuns, int numBaseSamples, float dcCoefficient) noexcept
{
    for (int i = 0; i < numRuns; ++i)
        processScalar (runs[i], numBaseSamples, dcCoefficient);
}

bool hasSimdLanes() noexcept
{
    return false;
}

bool hasAvxLanes() noexcept
{
    return false;
}

void useAvxLanes (bool) noexcept
{
}

#endif
} // namespace torvane::dsp::lanes
