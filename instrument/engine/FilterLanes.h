#pragma once

#include "Oversampler.h"

#include <algorithm>
#include <array>
#include <limits>

namespace torvane::dsp
{
/** The oversampled ladders of the two filter models, for one voice (scalar) or for a layer's voices at
    once, one voice per SIMD lane (four per SSE2 vector; eight per AVX or sixteen per AVX-512 vector
    where the CPU has them, whichever of them runs fastest here). The ladder's chain of saturating stages depends on itself sample by sample, so one voice leaves the
    processor waiting on latency; voices side by side, in several independent vectors, run that chain
    once for all of them.

    Every path computes the same operations in the same order, so they agree to the last bit on every
    x86-64 build (no fused multiply-add); the tests hold them to that.
    Each voice's ladder state stays with its model: the lanes load it, run, and store it back. */
namespace lanes
{
    constexpr int width = 4;
    /** The most voices one pass runs on the widest lanes (four SSE vectors hold 16, three AVX vectors 24,
        two AVX-512 vectors 32): both layers' twenty voices in one pass on AVX or AVX-512. */
    constexpr int maximumRuns = 32;
    constexpr int oversampling = 4;

    /** Rev1/2: the values of one base sample, used for its four oversampled samples. */
    struct Rev12Coefficients
    {
        float inputGain = 0.0f, drive = 1.0f, k = 0.0f, g = 0.0f, h = 0.0f;
        float asymmetryUp = 1.0f, asymmetryDown = 1.0f; // 1 + asymmetry, 1 - asymmetry
        float inverseDrive = 0.0f, bias = 0.0f, outputGain = 1.0f;
    };

    struct Rev12State
    {
        float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
        float dcInput = 0.0f, dcOutput = 0.0f;
    };

    /** Rev3: the values of one base sample. */
    struct Rev3Coefficients
    {
        std::array<float, 4> a {};
        float k = 0.0f, inputGainLevel = 0.0f, inputGainDrive = 0.0f, inverseDrive = 1.0f;
        float asymmetryUp = 1.0f, asymmetryDown = 1.0f;
    };

    struct Rev3State
    {
        std::array<float, 4> s {};
        float dcInput = 0.0f, dcOutput = 0.0f;
    };

    /** One voice's run: its ladder and oversampler states, a coefficient set per base sample, and its
        base-rate input and output (which may be the same samples). Each base sample goes up to four
        oversampled samples, through the ladder and back down. From base sample heldFrom on the
        coefficients are those of heldFrom: a held note's settle within a sample or two, and the later
        sets are then neither written nor read. */
    template <typename State, typename Coefficients>
    struct Run
    {
        State* state = nullptr;
        Oversampler::State* oversampler = nullptr;
        const Coefficients* coefficients = nullptr;
        const float* input = nullptr;
        float* output = nullptr;
        int heldFrom = std::numeric_limits<int>::max();

        const Coefficients& coefficientsAt (int n) const noexcept { return coefficients[std::min (n, heldFrom)]; }
    };

    using Rev12Run = Run<Rev12State, Rev12Coefficients>;
    using Rev3Run = Run<Rev3State, Rev3Coefficients>;

    /** One oversampled sample of one voice. */
    float processRev12 (Rev12State& state, const Rev12Coefficients& c, float x, float dcCoefficient) noexcept;
    float processRev3 (Rev3State& state, const Rev3Coefficients& c, float x, float dcCoefficient) noexcept;

    /** numBaseSamples base samples of one voice, one sample at a time; the oversampler's state is flushed
        at the end as a block's is. */
    void processScalar (const Rev12Run& run, int numBaseSamples, float dcCoefficient) noexcept;
    void processScalar (const Rev3Run& run, int numBaseSamples, float dcCoefficient) noexcept;

    /** numBaseSamples base samples of numRuns voices, side by side in SIMD lanes, as many per pass as
        the lane set holds; the SIMD path where the build has SSE2, else the scalar one per voice. */
    void processSideBySide (const Rev12Run* runs, int numRuns, int numBaseSamples, float dcCoefficient) noexcept;
    void processSideBySide (const Rev3Run* runs, int numRuns, int numBaseSamples, float dcCoefficient) noexcept;

    /** Whether processSideBySide runs SIMD lanes in this build. */
    bool hasSimdLanes() noexcept;

    /** The vector widths processSideBySide can run. */
    enum class LaneSet
    {
        sse2,
        avx,
        avx512
    };

    /** Whether this build and CPU have a lane set; SSE2 wherever hasSimdLanes. */
    bool hasLanes (LaneSet set) noexcept;
    /** Times every lane set the CPU has on a short ladder workload at a few voice counts, once per
        process, and from then on runs each count on the set that was fastest nearest it: the widest set
        is not always the fastest (a wide division can cost more latency than the lanes it saves). All sets
        give the same results to the bit. Takes a few milliseconds; call it off the audio thread (the
        filter models' prepare does). */
    void chooseFastestLanes();
    /** Runs every count on one set this CPU has (else SSE2), for tests and benchmarks. */
    void useLanes (LaneSet set) noexcept;
    /** Back to the timed choice after useLanes. */
    void useFastestLanes() noexcept;
    /** The set processSideBySide runs numRuns voices on. */
    LaneSet lanesFor (int numRuns) noexcept;
} // namespace lanes
} // namespace torvane::dsp
