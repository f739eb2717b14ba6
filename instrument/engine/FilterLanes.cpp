#include "FilterLanes.h"

#include "FastTanh.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>
#include <vector>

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
    // Each stage s + g (in - s) is taken as (1 - g) s + g in, and the first one's h (u - f) as h u - h f:
    // the chain from one stage to the next is then a product and a sum. The feedback's k and g h, and the
    // input's gains, are taken into their saturators' constants (the SIMD lanes build these once per
    // coefficient set), so the step from s4 round to s1 is a saturator and a difference.
    //
    // The feedback and stages 2 to 4 take the rational without its hold: their inputs stay within 2.2 of 0,
    // far inside the fitted range, as each state is a saturator's output (below 1), each of these stages
    // mixes (1 - g) s + g in with 0 <= g < 1, the asymmetry is a few thousandths and k at most 2.13.
    const auto gh = c.g * c.h;
    const auto keep = 1.0f - c.g;
    const auto f = ScaledTanh::of (c.k, gh).ratio (state.s4);
    const auto fed = keep * state.s1 + ScaledTanh::of (c.inputGain * c.drive, gh) (x);

    state.s1 = fastTanh (fed - f);
    state.s2 = fastTanhRatio (keep * state.s2 + c.g * state.s1);
    state.s3 = fastTanhRatio (keep * state.s3 + c.g * state.s2);

    const auto v = keep * state.s4 + c.g * state.s3;
    state.s4 = fastTanhRatio (v * (v > 0.0f ? c.asymmetryUp : c.asymmetryDown));

    const auto o = fastTanh (state.s4 * c.inverseDrive + c.bias) - c.bias;
    const auto y = o - state.dcInput + dcCoefficient * state.dcOutput;
    state.dcInput = o;
    state.dcOutput = y;
    return y * c.outputGain;
}

float processRev3 (Rev3State& state, const Rev3Coefficients& c, float x, float dcCoefficient) noexcept
{
    auto& s = state.s;
    // a u and a f, a = a[0], each in one saturator (see processRev12).
    const auto u = ScaledTanh::of (c.inputGainLevel * c.inputGainDrive, c.a[0]) (x);
    const auto f = ScaledTanh::of (c.k, c.a[0]) (s[3]);

    // Zero-delay one-pole cascade: each stage's output y = s + a (in - s) feeds the next within the same
    // sample, and its state becomes y + a (in - s) = 2 y - s. Taken as (1 - a) s + a in, with a (u - f) as
    // a u - a f and the last state as (1 - 2 a) s + 2 a in, the chain round the feedback is a product and a
    // sum per stage.
    const auto twice = c.a[3] + c.a[3];
    const auto y1 = ((1.0f - c.a[0]) * s[0] + u) - f;
    const auto y2 = (1.0f - c.a[1]) * s[1] + c.a[1] * y1;
    const auto y3 = (1.0f - c.a[2]) * s[2] + c.a[2] * y2;
    const auto y4 = (1.0f - c.a[3]) * s[3] + c.a[3] * y3;
    s[0] = (y1 + y1) - s[0];
    s[1] = (y2 + y2) - s[1];
    s[2] = (y3 + y3) - s[2];
    s[3] = (1.0f - twice) * s[3] + twice * y3;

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

            /** ratio where |x| <= limit, else top, its sign turned where x is negative. */
            static Vec saturate (Vec x, Vec ratio, Vec limit, Vec top) noexcept
            {
                const auto sign = splat (-0.0f);
                return select (greater (_mm_andnot_ps (sign, x), limit), _mm_xor_ps (_mm_and_ps (sign, x), top), ratio);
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
                return select (greater (_mm256_andnot_ps (sign, x), limit), _mm256_xor_ps (_mm256_and_ps (sign, x), top), ratio);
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
                const auto signedTop = _mm512_castsi512_ps (_mm512_xor_epi32 (sign, _mm512_castps_si512 (top)));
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

    /** A pass may hold both layers' runs of a model. */
    constexpr int maximumPassRuns = 2 * maximumRuns;

    /** Where the timing has not run yet: AVX where the CPU has it (AVX-512 is not faster everywhere). */
    const LaneSet untimed = cpuHas (LaneSet::avx) ? LaneSet::avx : LaneSet::sse2;

    /** The lane set for each voice count; a forced set (tests, benchmarks) overrides the whole table. */
    struct Choice
    {
        Choice() noexcept
        {
            for (auto& set : sets)
                set.store (untimed);
        }

        std::atomic<LaneSet> sets[maximumPassRuns + 1];
    } chosen;

    std::atomic<bool> forced { false };
    std::atomic<LaneSet> forcedSet { LaneSet::sse2 };

    LaneSet setFor (int numRuns) noexcept
    {
        if (forced.load (std::memory_order_relaxed))
            return forcedSet.load (std::memory_order_relaxed);

        return chosen.sets[std::clamp (numRuns, 0, maximumPassRuns)].load (std::memory_order_relaxed);
    }

    template <typename RunType>
    void runOn (LaneSet set, const RunType* runs, int numRuns, int numBaseSamples, float dcCoefficient) noexcept
    {
        const auto run = [&] (auto kernel) { kernel (runs, numRuns, numBaseSamples, dcCoefficient); };
        constexpr auto rev12 = std::is_same_v<RunType, Rev12Run>;

    #if TORVANE_FILTER_LANES_AVX
        switch (set)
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
    #else
        static_cast<void> (set);
    #endif

        if constexpr (rev12)
            run (sse::processRev12);
        else
            run (sse::processRev3);
    }

    /** Synthetic held voices of both models, resonant and driven, for timing the lane sets. */
    struct TimingVoices
    {
        static constexpr int numBaseSamples = 32;

        explicit TimingVoices (int count)
            : rev12States (static_cast<size_t> (count)),
              rev3States (static_cast<size_t> (count)),
              oversamplers (static_cast<size_t> (count)),
              samples (static_cast<size_t> (count * numBaseSamples))
        {
            rev12Coefficients.inputGain = 0.1f;
            rev12Coefficients.drive = 0.3f;
            rev12Coefficients.inverseDrive = 1.0f / 0.3f;
            rev12Coefficients.k = 1.8f;
            rev12Coefficients.g = 0.2f;
            rev12Coefficients.h = 2.0f;
            rev3Coefficients.a = { 0.2f, 0.2f, 0.2f, 0.2f };
            rev3Coefficients.k = 4.0f;
            rev3Coefficients.inputGainLevel = -0.138f;
            rev3Coefficients.inputGainDrive = 1.5f;

            for (int i = 0; i < count; ++i)
            {
                auto* block = samples.data() + i * numBaseSamples;
                rev12Runs.push_back ({ &rev12States[static_cast<size_t> (i)], &oversamplers[static_cast<size_t> (i)],
                                       &rev12Coefficients, block, block, 0 });
                rev3Runs.push_back ({ &rev3States[static_cast<size_t> (i)], &oversamplers[static_cast<size_t> (i)],
                                      &rev3Coefficients, block, block, 0 });
            }
        }

        /** Seconds one block of both models takes on a lane set. */
        double time (LaneSet set) noexcept
        {
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = (i & 8) != 0 ? 0.5f : -0.5f;

            const auto start = std::chrono::steady_clock::now();
            runOn (set, rev12Runs.data(), static_cast<int> (rev12Runs.size()), numBaseSamples, 0.9993f);
            runOn (set, rev3Runs.data(), static_cast<int> (rev3Runs.size()), numBaseSamples, 0.9993f);
            return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        std::vector<Rev12State> rev12States;
        std::vector<Rev3State> rev3States;
        std::vector<Oversampler::State> oversamplers;
        std::vector<float> samples;
        Rev12Coefficients rev12Coefficients;
        Rev3Coefficients rev3Coefficients;
        std::vector<Rev12Run> rev12Runs;
        std::vector<Rev3Run> rev3Runs;
    };

    /** The fastest lane set at a few voice counts, each count's choice serving the counts nearest it: the
        best of several interleaved rounds, so a busy machine's slow spells hit every set alike. */
    void timeLaneSets() noexcept
    {
        constexpr int counts[] = { 1, 10, 20, 32 };
        constexpr int rounds = 9;
        LaneSet sets[3] = { LaneSet::sse2 };
        int numSets = 1;

        for (const auto set : { LaneSet::avx, LaneSet::avx512 })
            if (cpuHas (set))
                sets[numSets++] = set;

        LaneSet fastest[std::size (counts)];

        for (size_t c = 0; c < std::size (counts); ++c)
        {
            TimingVoices voices (counts[c]);
            double best[3] = { std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::max() };

            for (int round = 0; round < rounds; ++round)
                for (int s = 0; s < numSets; ++s)
                    best[s] = std::min (best[s], voices.time (sets[s]));

            fastest[c] = sets[std::min_element (best, best + numSets) - best];
        }

        for (int numRuns = 0; numRuns <= maximumPassRuns; ++numRuns)
        {
            size_t nearest = 0;

            for (size_t c = 1; c < std::size (counts); ++c)
                if (std::abs (counts[c] - numRuns) < std::abs (counts[nearest] - numRuns))
                    nearest = c;

            chosen.sets[numRuns].store (fastest[nearest]);
        }
    }
} // namespace

void processSideBySide (const Rev12Run* runs, int numRuns, int numBaseSamples, float dcCoefficient) noexcept
{
    runOn (setFor (numRuns), runs, numRuns, numBaseSamples, dcCoefficient);
}

void processSideBySide (const Rev3Run* runs, int numRuns, int numBaseSamples, float dcCoefficient) noexcept
{
    runOn (setFor (numRuns), runs, numRuns, numBaseSamples, dcCoefficient);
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
    forcedSet.store (cpuHas (set) ? set : LaneSet::sse2);
    forced.store (true);
}

void useFastestLanes() noexcept
{
    forced.store (false);
}

void chooseFastestLanes()
{
    static const bool timed = []
    {
        timeLaneSets();
        return true;
    }();

    static_cast<void> (timed);
}

LaneSet lanesFor (int numRuns) noexcept
{
    return setFor (numRuns);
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

void useFastestLanes() noexcept
{
}

void chooseFastestLanes()
{
}

LaneSet lanesFor (int) noexcept
{
    return LaneSet::sse2;
}

#endif
} // namespace torvane::dsp::lanes
