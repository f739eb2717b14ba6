/*
 * Generates blocks of oscillators whose pitch and width hold still, either one run at a time in a
 * scalar loop or several runs side by side in SIMD lanes. The lane kernels are written once
 * against a small set of vector operations and included twice, for SSE2 and for AVX, each in its
 * own namespace. What was compiled in decides whether lanes exist at all; a flag then picks AVX or
 * SSE2 on each call. Without SSE2 the same functions fall back to the scalar loop.
 */
#include "OscillatorLanes.h"

#include "FilterLanes.h"
#include "OscillatorShapes.h"

#include <algorithm>
#include <atomic>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define TORVANE_OSCILLATOR_LANES_SSE2 1
#else
    // Selects the scalar versions of the public functions at the end.
    #define TORVANE_OSCILLATOR_LANES_SSE2 0
#endif

// AVX lanes are compiled alongside (GCC's per-function target) and chosen at run time where the CPU has them.
#if TORVANE_OSCILLATOR_LANES_SSE2 && defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
    #include <immintrin.h>
    #define TORVANE_OSCILLATOR_LANES_AVX 1
#else
    #define TORVANE_OSCILLATOR_LANES_AVX 0
#endif

namespace torvane::dsp::oscillatorLanes
{
void generateScalar (const Run& run, int numSamples) noexcept
{
    // The state stays in registers through the loop rather than going through memory beside the buffers.
    auto state = *run.state;
    const auto mix = run.mix;
    const auto dt = run.increment;
    const auto width = run.width;

    for (int n = 0; n < numSamples; ++n)
    {
        // The phase goes into the record before step moves it on, as in the oscillator's own
        // per-sample loop.
        if (run.records != nullptr)
            run.records[n] = { state.phase, run.frequency };

        oscillatorShapes::step (state, dt, width);
        run.output[n] = mix.output (state.sawValue, state.pulseValue, state.triangleValue);
        run.modulation[n] = mix.modulation (state.sawValue, state.pulseValue, state.triangleValue, width);
    }

    *run.state = state;
}

#if TORVANE_OSCILLATOR_LANES_SSE2
namespace
{
    namespace sse
    {
    #define TORVANE_LANE_SET 1
    #include "LaneOps.h"

        // Comparisons give a mask with all bits of a lane set or clear, which bitAnd and bitOr can
        // use to select values. A NaN compares false.
        struct Ops : BasicOps
        {
            static Vec bitAnd (Vec a, Vec b) noexcept { return _mm_and_ps (a, b); }
            static Vec bitOr (Vec a, Vec b) noexcept { return _mm_or_ps (a, b); }
            static bool any (Vec mask) noexcept { return _mm_movemask_ps (mask) != 0; }
            static Vec less (Vec a, Vec b) noexcept { return _mm_cmplt_ps (a, b); }
            static Vec lessEqual (Vec a, Vec b) noexcept { return _mm_cmple_ps (a, b); }
            static Vec equal (Vec a, Vec b) noexcept { return _mm_cmpeq_ps (a, b); }

            /** Exact below 2^31 in magnitude, which a phase never nears: the truncation, one lower where
                that rounded a negative value up. */
            static Vec floor (Vec x) noexcept
            {
                // SSE2 has no floor instruction. For -0.25 the truncation gives 0, which is
                // greater, so 1 comes off and the result is -1; 1.75 gives 1 and stays.
                const auto truncated = _mm_cvtepi32_ps (_mm_cvttps_epi32 (x));
                return _mm_sub_ps (truncated, _mm_and_ps (_mm_cmpgt_ps (truncated, x), _mm_set1_ps (1.0f)));
            }

            static void transpose (const Vec (&samples)[4], __m128 (&rows)[size]) noexcept
            {
                // The macro overwrites its arguments, so it works on copies. Afterwards each row
                // holds four consecutive samples of one lane, ready to go to that lane's buffer.
                auto r0 = samples[0], r1 = samples[1], r2 = samples[2], r3 = samples[3];
                _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
                rows[0] = r0;
                rows[1] = r1;
                rows[2] = r2;
                rows[3] = r3;
            }
        };

        constexpr int maximumVectors = 3;

    #include "OscillatorLanesKernels.h"
    } // namespace sse

    #if TORVANE_OSCILLATOR_LANES_AVX
        #pragma GCC push_options
        #pragma GCC target("avx")

    namespace avx
    {
        // Everything up to the matching pop is compiled for AVX and may run only on a CPU that has
        // it; generateSideBySide checks this before it calls in.
        #define TORVANE_LANE_SET 2
        #include "LaneOps.h"

        struct Ops : BasicOps
        {
            static Vec bitAnd (Vec a, Vec b) noexcept { return _mm256_and_ps (a, b); }
            static Vec bitOr (Vec a, Vec b) noexcept { return _mm256_or_ps (a, b); }
            static bool any (Vec mask) noexcept { return _mm256_movemask_ps (mask) != 0; }
            // The ordered, quiet predicates are false for NaN, like the SSE comparisons.
            static Vec less (Vec a, Vec b) noexcept { return _mm256_cmp_ps (a, b, _CMP_LT_OQ); }
            static Vec lessEqual (Vec a, Vec b) noexcept { return _mm256_cmp_ps (a, b, _CMP_LE_OQ); }
            static Vec equal (Vec a, Vec b) noexcept { return _mm256_cmp_ps (a, b, _CMP_EQ_OQ); }
            static Vec floor (Vec x) noexcept { return _mm256_floor_ps (x); }

            /** Within each 128-bit half as SSE's transpose; the upper half holds lanes 4 to 7. */
            static void transpose (const Vec (&samples)[4], __m128 (&rows)[size]) noexcept
            {
                // The unpacks pair up samples 0 with 1 and 2 with 3. Shuffle 0x44 joins the lower
                // pairs, giving lane 0's four samples, and 0xee the upper pairs, giving lane 1's.
                const auto t0 = _mm256_unpacklo_ps (samples[0], samples[1]);
                const auto t1 = _mm256_unpackhi_ps (samples[0], samples[1]);
                const auto t2 = _mm256_unpacklo_ps (samples[2], samples[3]);
                const auto t3 = _mm256_unpackhi_ps (samples[2], samples[3]);
                const Vec byLane[4] = { _mm256_shuffle_ps (t0, t2, 0x44), _mm256_shuffle_ps (t0, t2, 0xee),
                                        _mm256_shuffle_ps (t1, t3, 0x44), _mm256_shuffle_ps (t1, t3, 0xee) };

                for (int i = 0; i < 4; ++i)
                {
                    // byLane[i] carries lane i in its lower half and lane i + 4 in its upper half.
                    rows[i] = _mm256_castps256_ps128 (byLane[i]);
                    rows[i + 4] = _mm256_extractf128_ps (byLane[i], 1);
                }
            }
        };

        constexpr int maximumVectors = 3;

        #include "OscillatorLanesKernels.h"
    } // namespace avx

        #pragma GCC pop_options

    #endif

    // The filter lanes know what the CPU has.
    const bool avxAvailable = TORVANE_OSCILLATOR_LANES_AVX && lanes::hasLanes (lanes::LaneSet::avx);
    // Atomic, so the choice can be changed while another thread generates. It is declared after
    // avxAvailable because it is initialised from it.
    std::atomic<bool> avxInUse { avxAvailable };
} // namespace

void generateSideBySide (const Run* runs, int numRuns, int numSamples) noexcept
{
    // The kernels are entered with at least one run and one sample.
    if (numRuns < 1 || numSamples < 1)
        return;

    #if TORVANE_OSCILLATOR_LANES_AVX
    // Relaxed order is enough, as the flag guards no other data. It is read once per call, so a
    // block is not split between lane sets.
    if (avxInUse.load (std::memory_order_relaxed))
        return avx::generate (runs, numRuns, numSamples);
    #endif

    sse::generate (runs, numRuns, numSamples);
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
    // A request for AVX has no effect where it is not available, so the flag cannot lead to
    // instructions the CPU lacks.
    avxInUse.store (use && avxAvailable);
}

#else

void generateSideBySide (const Run* runs, int numRuns, int numSamples) noexcept
{
    // Each run has its own state and buffers, so going through them in turn replaces the lanes;
    // counts below 1 do nothing.
    for (int i = 0; i < numRuns; ++i)
        generateScalar (runs[i], numSamples);
}

bool hasSimdLanes() noexcept
{
    return false;
}

bool hasAvxLanes() noexcept
{
    return false;
}

// There is only the scalar loop here, so there is nothing to switch.
void useAvxLanes (bool) noexcept
{
}

#endif
} // namespace torvane::dsp::oscillatorLanes
