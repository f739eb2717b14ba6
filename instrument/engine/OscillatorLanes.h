#pragma once

namespace torvane::dsp
{
/** Free-running oscillators whose pitch and pulse width hold for the block (the usual case), for one
    oscillator (scalar) or for a layer's oscillators at once, one oscillator per SIMD lane (four per SSE2
    vector, eight per AVX vector where the CPU has it). Each sample of an oscillator depends on the one
    before through its phase and its triangle, so one oscillator at a time leaves the processor waiting;
    side by side, the polyBLEP branches become selects and the waiting is shared.

    Every path computes the same operations in the same order (a select where the scalar path branches),
    so they agree to the last bit on every x86-64 build (no fused multiply-add). Each oscillator's state
    stays with it: the lanes load it, run, and store it back. */
namespace oscillatorLanes
{
    /** The waveforms' state between samples. */
    struct State
    {
        float phase = 0.0f;
        float shiftedPhase = 0.0f;
        float sawValue = 0.0f;
        float shiftedSawValue = 0.0f;
        float pulseValue = 0.0f;
        float triangleValue = 0.0f;
        float triangleState = 0.0f;
    };

    /** Phase (before the advance) and frequency of one sample, for an oscillator synced to this one. */
    struct PhaseRecord
    {
        float phase = 0.0f;
        float frequency = 0.0f;
    };

    /** The switched waveforms' sum for the output and for poly-mod. */
    struct Mix
    {
        float level = 0.0f;
        float triangleGain = 0.0f;
        float sawSwitch = 0.0f;
        float pulseSwitch = 0.0f;
        float triangleSwitch = 0.0f;
        bool pulseOn = false;

        float output (float saw, float pulse, float triangle) const noexcept
        {
            return level * (saw * sawSwitch + pulse * pulseSwitch + triangle * triangleGain * triangleSwitch);
        }

        float modulation (float saw, float pulse, float triangle, float width) const noexcept
        {
            return triangle * triangleGain * triangleSwitch + (saw + 1.0f) * sawSwitch + (pulseOn ? 2.0f * width - pulse : 0.0f);
        }
    };

    /** One oscillator's block: its state, the held increment, width and frequency, the mix, and where its
        samples go (from the block's first sample on; no phase record where records is null). */
    struct Run
    {
        State* state = nullptr;
        float increment = 0.0f;
        float width = 0.5f;
        float frequency = 0.0f;
        Mix mix;
        float* output = nullptr;
        float* modulation = nullptr;
        PhaseRecord* records = nullptr;
    };

    /** Both oscillators of a layer's ten voices: the most a layer hands over at once. */
    constexpr int maximumRuns = 20;

    /** numSamples samples of one oscillator, one at a time. */
    void generateScalar (const Run& run, int numSamples) noexcept;

    /** numSamples samples of numRuns oscillators, side by side in SIMD lanes where the build has SSE2 (in
        passes of up to twelve or sixteen), else one by one. */
    void generateSideBySide (const Run* runs, int numRuns, int numSamples) noexcept;

    /** Whether generateSideBySide runs SIMD lanes in this build. */
    bool hasSimdLanes() noexcept;
    /** Whether this build and CPU have eight-lane AVX vectors; generateSideBySide then uses them. */
    bool hasAvxLanes() noexcept;
    /** Chooses AVX (where there is AVX) or SSE2 lanes; both give the same results. For tests. */
    void useAvxLanes (bool use) noexcept;
} // namespace oscillatorLanes
} // namespace torvane::dsp
