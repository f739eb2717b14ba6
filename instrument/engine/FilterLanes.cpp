#include "FilterLanes.h"

#include "FastTanh.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define TORVANE_FILTER_LANES_SSE2 1
#else
    #define TORVANE_FILTER_LANES_SSE2 0
#endif

// AVX and AVX-512 lanes are compiled alongside (GCC's per-function target) and chosen at run time where the
// CPU has them.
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

namespace
{
    /** One voice through its oversampler and ladder, base sample by base sample. */
    template <typename RunType, typename Ladder>
    void runScalar (const RunType& run, int numBaseSamples, Ladder&& ladder) noexcept
    {
        for (int n = 0; n < numBaseSamples; ++n)
        {
            float x[oversampling];
            Oversampler::upSample (*run.oversampler, run.input[n], x);

            for (auto& sample : x)
                sample = ladder (run.coefficientsAt (n), sample);

            run.output[n] = Oversampler::downSample (*run.oversampler, x);
        }

        Oversampler::snapToZero (*run.oversampler);
    }
} // namespace

void processScalar (const Rev12Run& run, int numBaseSamples, float dcCoefficient) noexcept
{
    runScalar (run, numBaseSamples,
               [&] (const Rev12Coefficients& c, float x) { return processRev12 (*run.state, c, x, dcCoefficient); });
}

void processScalar (const Rev3Run& run, int numBaseSamples, float dcCoefficient) noexcept
{
    runScalar (run, numBaseSamples,
               [&] (const Rev3Coefficients& c, float x) { return processRev3 (*run.state, c, x, dcCoefficient); });
}

#if TORVANE_FILTER_LANES_SSE2
namespace
{
    namespace sse
    {
    #define TORVANE_LANE_SET 1
    #include "LaneOps.h"

        struct Ops : BasicOps
        {
            static Vec selectPositive (Vec v, Vec up, Vec down) noexcept { return select (greater (v, zero()), up, down); }

            /** ratio where |x| <= limit, else top with x's sign. */
            static Vec saturate (Vec x, Vec ratio, Vec limit, Vec top) noexcept
            {
                const auto sign = splat (-0.0f);
                return select (greater (_mm_andnot_ps (sign, x), limit), _mm_or_ps (_mm_and_ps (sign, x), top), ratio);
            }

            /** v where |v| > tiny, else 0. */
            static Vec snap (Vec v, Vec tiny) noexcept
            {
                return _mm_and_ps (greater (_mm_andnot_ps (splat (-0.0f), v), tiny), v);
            }
        };

        constexpr int maximumVectors = 4;

    // The kernels use the oversampler's steps, so they come second.
    #include "OversamplerSteps.h"

    #include "FilterLanesKernels.h"
    } // namespace sse

    #if TORVANE_FILTER_LANES_AVX
        #pragma GCC push_options
        #pragma GCC target("avx")

    namespace avx
    {
        #define TORVANE_LANE_SET 2
        #include "LaneOps.h"

        struct Ops : BasicOps
        {
            static Vec selectPositive (Vec v, Vec up, Vec down) noexcept { return select (greater (v, zero()), up, down); }

            static Vec saturate (Vec x, Vec ratio, Vec limit, Vec top) noexcept
            {
                const auto sign = splat (-0.0f);
                return select (greater (_mm256_andnot_ps (sign, x), limit), _mm256_or_ps (_mm256_and_ps (sign, x), top), ratio);
            }

            static Vec snap (Vec v, Vec tiny) noexcept
            {
                return _mm256_and_ps (greater (_mm256_andnot_ps (splat (-0.0f), v), tiny), v);
            }
        };

        // Both layers' twenty voices in one pass.
        constexpr int maximumVectors = 3;

        #include "OversamplerSteps.h"

        #include "FilterLanesKernels.h"
    } // namespace avx

        #pragma GCC pop_options

        // AVX-512 brings fused multiply-add, which would round differently from the other paths.
        #pragma GCC push_options
        #pragma GCC target("avx512f")
        #pragma GCC optimize("fp-contract=off")

    namespace avx512
    {
        #define TORVANE_LANE_SET 3
        #include "LaneOps.h"

        struct Ops : BasicOps
        {
            static Vec selectPositive (Vec v, Vec up, Vec down) noexcept
            {
                return _mm512_mask_blend_ps (_mm512_cmp_ps_mask (v, _mm512_setzero_ps(), _CMP_GT_OQ), down, up);
            }

            static Vec saturate (Vec x, Vec ratio, Vec limit, Vec top) noexcept
            {
                // The zero-masked form with every lane kept: GCC 12's plain form warns of an undefined pass-through.
                const auto sign = _mm512_maskz_and_epi32 (0xFFFF, _mm512_castps_si512 (x), _mm512_set1_epi32 (INT32_MIN));
                const auto signedTop = _mm512_castsi512_ps (_mm512_or_epi32 (sign, _mm512_castps_si512 (top)));
                return _mm512_mask_blend_ps (_mm512_cmp_ps_mask (_mm512_abs_ps (x), limit, _CMP_GT_OQ), ratio, signedTop);
            }

            static Vec snap (Vec v, Vec tiny) noexcept
            {
                return _mm512_maskz_mov_ps (_mm512_cmp_ps_mask (_mm512_abs_ps (v), tiny, _CMP_GT_OQ), v);
            }
        };

        // One vector holds a layer's voices and two both layers': the chain of dependent steps is paid once.
        constexpr int maximumVectors = 2;

        #include "OversamplerSteps.h"

        #include "FilterLanesKernels.h"
    } // namespace avx512

        #pragma GCC pop_options

    bool cpuHas (LaneSet set) noexcept
    {
        __builtin_cpu_init();

        switch (set)
        {
            case LaneSet::avx: return __builtin_cpu_supports ("avx") != 0;
            case LaneSet::avx512: return __builtin_cpu_supports ("avx512f") != 0;
            case LaneSet::sse2: break;
        }

        return true;
    }
    #else
    bool cpuHas (LaneSet set) noexcept
    {
        return set == LaneSet::sse2;
    }
    #endif

    const LaneSet widest = cpuHas (LaneSet::avx512) ? LaneSet::avx512 : cpuHas (LaneSet::avx) ? LaneSet::avx : LaneSet::sse2;
    std::atomic<LaneSet> lanesInUse { widest };

    /** The kernel of the lane set in use. */
    template <typename RunType>
    void runSideBySide (const RunType* runs, int numRuns, int numBaseSamples, float dcCoefficient) noexcept
    {
        const auto run = [&] (auto kernel) { kernel (runs, numRuns, numBaseSamples, dcCoefficient); };
        constexpr auto rev12 = std::is_same_v<RunType, Rev12Run>;

    #if TORVANE_FILTER_LANES_AVX
        switch (lanesInUse.load (std::memory_order_relaxed))
        {
            case LaneSet::avx512:
                if constexpr (rev12)
                    return run (avx512::processRev12);
                else
                    return run (avx512::processRev3);
            case LaneSet::avx:
                if constexpr (rev12)
                    return run (avx::processRev12);
                else
                    return run (avx::processRev3);
            case LaneSet::sse2: break;
        }
    #endif

        if constexpr (rev12)
            run (sse::processRev12);
        else
            run (sse::processRev3);
    }
} // namespace

void processSideBySide (const Rev12Run* runs, int numRuns, int numBaseSamples, float dcCoefficient) noexcept
{
    runSideBySide (runs, numRuns, numBaseSamples, dcCoefficient);
}

void processSideBySide (const Rev3Run* runs, int numRuns, int numBaseSamples, float dcCoefficient) noexcept
{
    runSideBySide (runs, numRuns, numBaseSamples, dcCoefficient);
}

bool hasSimdLanes() noexcept
{
    return true;
}

bool hasLanes (LaneSet set) noexcept
{
    return cpuHas (set);
}

void useLanes (LaneSet set) noexcept
{
    lanesInUse.store (cpuHas (set) ? set : LaneSet::sse2);
}

LaneSet widestLanes() noexcept
{
    return widest;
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

bool hasLanes (LaneSet set) noexcept
{
    return set == LaneSet::sse2;
}

void useLanes (LaneSet) noexcept
{
}

LaneSet widestLanes() noexcept
{
    return LaneSet::sse2;
}

#endif
} // namespace torvane::dsp::lanes
