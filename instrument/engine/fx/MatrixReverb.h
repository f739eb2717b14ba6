#pragma once

#include "RingHistory.h"

#include <memory>

/** A ring with four-point Hermite interpolated reads, for the reverb's modulated lines. The ring's ends
    are repeated beyond it, so the four neighbours of a read lie side by side in memory. */
struct SimpleDelay
{
    /** Slots in front of the ring holding its last slot, and behind it holding its first. */
    static constexpr int guardBefore = 1;
    static constexpr int guardAfter = 3;

    void setSampleRate (float sampleRate, float maximumSecondsToUse = 1.0f);
    /** Constant work: what was written before reads as silence until written again. */
    void reset() noexcept;
    /** Writes the input, then reads the line the given time back. */
    float processFrame (float input, float delaySeconds) noexcept;

    /** Writes slot writeIndex and its copy beyond the ring's end. */
    void write (float input) noexcept;
    /** The four slots from index - 1 on (index 0 to size), with silence for those not written since the reset. */
    void neighbours (int index, float* x) const noexcept;
    /** A delay in samples limited to the line; a value that is not a number gives no delay. */
    float clampedDelay (float samples) const noexcept;

    std::unique_ptr<float[]> buffer;
    int size = 0;
    int writeIndex = 0;
    float secondsToSamples = 44100.0f;
    int maximumDelaySamples = 0;
    float maximumSeconds = 1.0f;
    float lastOutput = 0.0f;
    torvane::dsp::RingHistory history;
};

/** One channel's tank: eight modulated lines fed back through an 8 x 8 Hadamard matrix; line 0 is
    band-limited by a high-pass and a low-pass and alone forms the output. */
class MatrixReverb8x8
{
public:
    static constexpr int numLines = 8;
    static constexpr float outputGain = 0.35f;

    void setSampleRate (float sampleRate);
    void reset() noexcept;
    /** input and output may be the same array. The last argument is not used. */
    void processBlock (const float* input, float size, float* feedback, float* modulation, float filter, float offset,
                       int numSamples, float* output, int) noexcept;

    /** Whether the last numSamples slots written into every line (all of a line, if fewer) are silence. */
    bool wroteSilence (int numSamples) const noexcept;
    /** Whether the last outputs and the first line's filter are silent: with silent lines, silence in
        gives silence out and leaves the tank as it is. */
    bool isStill() const noexcept;
    /** numSamples of silence into silent lines: only the heads move. */
    void skipSilence (int numSamples) noexcept;
    /** The slots of the longest line. */
    int getLongestLine() const noexcept;

    /** How the eight lines run: one after another through SimpleDelay::processFrame (which the vector lanes
        match to the bit), or all at once in SSE2 or AVX lanes. */
    enum class Lanes
    {
        oneByOne,
        sse,
        avx
    };

    /** Asks for a way of running the lines; one the build or the CPU lacks falls back to the next below. */
    void setLanes (Lanes wanted) noexcept;
    Lanes getLanes() const noexcept { return lanes; }
    /** The widest lanes the build and the CPU have. */
    static Lanes widestLanes() noexcept;

    /** One block as the lines take it. */
    struct Block
    {
        const float* input;
        const float* feedback;
        const float* modulation;
        float* output;
        float offset;
        float stretch;
        int numSamples;
    };

    /** Line 0's band limit: a one-pole smoother whose difference is the high-pass, then a one-pole low-pass. */
    struct FirstLineFilter
    {
        float lowPassState = 0.0f, lowPassCoefficient = 0.0f, lowPassFrequency = -1.0f;
        float lowPassFactor = 0.0f;
        float highPassState = 0.0f, highPassCoefficient = 0.0f, highPassFrequency = -1.0f, highPassFactor = 0.0f;

        float process (float y) noexcept
        {
            highPassState += (y - highPassState) * highPassCoefficient;
            lowPassState += ((y - highPassState) - lowPassState) * lowPassCoefficient;
            return lowPassState;
        }
    };

private:
    void processLinesOneByOne (const Block& block) noexcept;

    SimpleDelay lines[numLines];
    FirstLineFilter firstLineFilter;
    float matrixInputs[numLines] {};
    float newOutputs[numLines] {};
    alignas (32) float lastOutputs[numLines] {};
    float sizeScale = 1.0f;
    Lanes lanes = widestLanes();
};

/** The reverb engine: a pre-delay ring and a tank per channel, the two tanks offset by +-0.5 ms, with a
    shared sine LFO modulating every line's length. */
class MatrixReverb
{
public:
    static constexpr int defaultMaximumBlock = 16384;
    static constexpr int lfoTableSize = 2048;
    static constexpr float channelOffsetSeconds = 0.0005f;
    static constexpr float modulationSeconds = 0.001f;
    static constexpr float maximumFeedback = 0.35f;

    MatrixReverb();

    /** Allocates the rings and work arrays (message thread). */
    void setSampleRate (float sampleRate);
    void setMaximumBlock (int samples) noexcept;
    int getMaximumBlock() const noexcept { return maximumBlock; }
    /** Constant work, so the audio thread may call it when the reverb is switched on. */
    void reset() noexcept;
    void setLanes (MatrixReverb8x8::Lanes wanted) noexcept;

    struct Settings
    {
        float preDelay = 0.0f, size = 0.0f, modulationFrequency = 0.5f, modulationDepth = 0.0f, decay = 0.0f, filter = 0.0f;
    };

    /** In place on one or two channels, at most the maximum block. */
    void process (float* left, float* right, int numSamples, const Settings& settings) noexcept;

    /** Every ring holds only silence (a whole ring's length of silent writes since the last sound, or a
        reset) and the tanks are still: silence in would give silence out. The reverb then rests. */
    bool isSilent() const noexcept { return silentRun >= silentRunNeeded && leftTank.isStill() && rightTank.isStill(); }
    /** numSamples of silence on a silent reverb: only the LFO moves, as process would move it. Everything
        else would stay as it is but the rings' heads, which move on (every slot holds silence already). */
    void skipSilence (int numSamples, float modulationFrequency) noexcept;

private:
    struct PreDelay
    {
        std::unique_ptr<float[]> buffer;
        int size = 0;
        int writeIndex = 0;
        float sampleRate = 44100.0f;
        int currentDelay = 0;
        int maximumDelay = 0;
        torvane::dsp::RingHistory history;

        void setSampleRate (float rate);
        void reset() noexcept;
        void process (float* samples, int numSamples, float seconds) noexcept;
    };

    MatrixReverb8x8 leftTank, rightTank;
    float lfoPhase = 0.0f;
    float lfoPhaseStep = 1.0f / 44100.0f;
    float sine[lfoTableSize] {};
    PreDelay leftPreDelay, rightPreDelay;
    int maximumBlock = defaultMaximumBlock;
    std::unique_ptr<float[]> feedback;
    std::unique_ptr<float[]> modulation;
    /** Samples since the last sound in or in the rings, and how many make every ring silent. */
    int silentRun = 0;
    int silentRunNeeded = 0;

    void advanceLfo (float phaseIncrement) noexcept
    {
        lfoPhase += phaseIncrement;

        if (lfoPhase >= 1.0f)
            lfoPhase -= 1.0f;
        else if (lfoPhase < 0.0f)
            lfoPhase += 1.0f;
    }
};
