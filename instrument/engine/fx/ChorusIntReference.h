#pragma once

#include "RingHistory.h"

#include <cstdint>
#include <memory>

/** The chorus engine: a stereo bucket-brigade-style modulated delay at twice the layer rate. Its memory is
    a ring of 65,536 frames addressed by 16-bit frame numbers and 16.16 fixed-point tap positions that
    triangle LFOs move; the input is high-passed into the ring, the dry path gets a low-pass blend, and
    the delayed signals are crossed between the channels by mode. Frames are interleaved left, right per
    oversampled sample, four floats per layer sample. */
class ChorusIntReference
{
public:
    static constexpr int ringFrames = 65536;
    static constexpr int maximumSection = 128;
    static constexpr int numTaps = 4;
    static constexpr double fixedOne = 65536.0;
    static constexpr float secondLfoRatio = 1.21f;
    static constexpr float centreDelayMs = 9.5f;
    static constexpr float depthFloorMs = 0.2f;
    static constexpr float depthSpanMs = 1.8f;
    static constexpr float rampSeconds = 0.1f;
    static constexpr float smootherHz = 1.5f;
    static constexpr float stateFlush = 1.0e-16f;
    /** Filter states below this (400 dB down) are silence. */
    static constexpr float restLimit = 1.0e-20f;

    /** Tap order: LFO 1 right, LFO 1 left, LFO 2 right, LFO 2 left. */
    enum Tap
    {
        T1R,
        T1L,
        T2R,
        T2L
    };

    ChorusIntReference();

    void SetSampleRate (float newSampleRate);
    /** Clears every signal state and starts from dry; tap positions and LFO directions are kept. Constant
        work: the ring is not zeroed, what it held reads as silence until written again. */
    void Resume();
    void SetDepth (float value);
    void SetRate (float hertz);
    void SetMode (int newMode);
    /** Mix 0..1, applied in whole percent over a 100 ms ramp. */
    void SetMix (float value);

    /** n layer samples of interleaved frames; in and out may not overlap. */
    void Process (const float* in, float* out, long n);
    void ProcessSection (const float* in, float* out, long n);
    void ClearModMixDelta() {}
    void SetCutoffs();
    void SetDelay();

    /** The ring holds only silence (a whole ring of silent writes since the last sound, or a Resume), the
        filters are empty and no ramp runs: silence in would give silence out and move only the taps. */
    bool isSilent() const noexcept;
    /** n layer samples of silence on a silent engine: the taps and their smoothers move as Process would
        move them; nothing else would change (the ring's write position does not matter while it is silent). */
    void SkipSilence (long n);

    int getMix() const noexcept { return mix; }
    float getDryGain() const noexcept { return dryGain; }
    float getWetGain() const noexcept { return wetGain; }
    float getBlend() const noexcept { return blend; }
    std::uint64_t getAccumulator (int tap) const noexcept { return accumulators[tap]; }
    std::uint64_t getCentre() const noexcept { return centre; }
    bool isActive() const noexcept { return active; }

private:
    struct HighPass
    {
        float y1 = 0.0f, y2 = 0.0f, a1 = 0.0f, a2 = 0.0f, b0 = 1.0f;

        void tune (float frequency, float q, float sampleRate) noexcept;

        float process (float x) noexcept
        {
            const auto y = static_cast<float> (static_cast<double> (a1 * y1) - static_cast<double> (a2) * y2 + b0 * x);
            // Adding and taking away the tiny constant flushes what is too small to matter, without leaving it
            // behind as an offset: silence in stays silence out.
            const auto result = (y - 2.0f * y1 + y2 + stateFlush) - stateFlush;
            y2 = y1;
            y1 = y;
            return result;
        }

        void clear() noexcept { y1 = y2 = 0.0f; }
        void flush() noexcept;
    };

    struct LowPass
    {
        float state = 0.0f, coefficient = 0.0f;

        float process (float x) noexcept
        {
            const auto out = coefficient * state;
            state = state + x - coefficient * state;
            return out;
        }
    };

    struct Smoother
    {
        float state = 0.0f, coefficient = 0.0f;
    };

    void ProcessBlock (const float* in, float* out, long n);
    /** Whether every tap of the next n layer samples reads at least a few frames behind the frame written
        at its step and within the ring, so the block may write and read a step at a time. */
    bool tapsReadBehind (long n) const noexcept;
    /** ProcessBlock in one pass over the block: each step writes its frames, reads the taps and shapes the
        output, so the input's and the output's filter chains overlap. Same operations, same samples. */
    template <int layout, bool smoothed, bool settled>
    void processFused (const float* in, float* out, long n) noexcept;
    /** The triangles turn at block ends only. */
    void turnTriangles() noexcept;
    /** Whether the frames written since firstFrame (2n of them, downwards) are silence. */
    bool wroteSilence (std::uint16_t firstFrame, long n) const noexcept;
    void updateSlopes();
    float readTap (int channel, std::uint64_t position, bool settled) const noexcept;
    /** Whether a frame was written since the last Resume (the ring is written downwards). */
    bool holds (std::uint16_t frame) const noexcept;

    std::unique_ptr<float[]> ring;
    std::uint16_t writeIndex = 1;
    torvane::dsp::RingHistory history { ringFrames };
    float dryGain = 1.0f, dryStep = 0.0f;
    int mode = 1;
    HighPass outputHighPassA, outputHighPassB;
    HighPass inputHighPassLeft, inputHighPassRight;
    LowPass lowPassLeft, lowPassRight;
    Smoother smoothers[numTaps];
    float blend = 0.0f, blendStep = 0.0f;
    float rate = 0.0f;
    float wetGain = 0.0f, wetStep = 0.0f;
    float depth = 0.0f;
    int mix = 0;
    float sampleRate = 44100.0f;
    int rampCountdown = 0;
    int rampLength = 4410;
    float rampStep = 1.0f / 4410.0f;
    float crossGain = 0.21f;
    float blendScale = 1.0f;
    float inputHighPassHz = 180.0f, inputQ = 0.5f;
    float outputHighPassHz = 280.0f, outputQ = 0.5f;
    float lowPassHz = 3000.0f;
    float centreDelay = centreDelayMs;
    std::uint64_t centre = 0, upperBound = 0, lowerBound = 0;
    std::uint64_t accumulators[numTaps] {};
    std::int64_t slopes[numTaps] {};
    bool active = false;
    /** Layer samples since the last sound went into the ring, and how many fill it. */
    long silentRun = 0;
    static constexpr long silentRunNeeded = ringFrames / 2;
    float wetScratch[8 * maximumSection] {};
    float dryScratch[4 * maximumSection] {};
};
