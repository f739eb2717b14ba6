#pragma once

#include "RingHistory.h"

#include <array>

/** One channel of the delay: a 2^18-sample line whose read head glides to a new time (a tape-like pitch
    bend) instead of jumping, a slowly modulated read speed, and damping, high-pass and (ping-pong) cross
    feed in the feedback path. */
struct InterpDelay
{
    static constexpr int bufferSize = 1 << 18;
    static constexpr int longestDelay = bufferSize - 1;
    static constexpr int sineSize = 2048;
    static constexpr double minimumDelaySeconds = 0.01;
    static constexpr float defaultGlideLength = 6000.0f;
    static constexpr double defaultDamping = 0.3;
    static constexpr double lfoFrequencyOffset = 0.05;
    static constexpr double modulationScale = 0.006;
    static constexpr double modulationFrequencyScale = 1.0 / 70.0;
    static constexpr double maximumFeedback = 0.97;
    static constexpr int prefetchDistance = 64;
    /** Quieter than this (200 dB down) in every slot of the line for a whole ring, and in the feedback
        path's filters, the echo counts as silence: the high-pass at 0 integrates its rounding into a
        constant that would otherwise circle in the line for ever. */
    static constexpr double restLimit = 1.0e-10;

    InterpDelay();

    void prepare (double newSampleRate);
    /** A free time in seconds: the head glides there, or jumps when the move is too far. */
    void setFreeTime (float seconds);
    /** A time in samples computed from beats: the head jumps there. */
    void setSyncedTime (float samples);
    /** Puts the head on its target at once. */
    void jumpToTarget();
    void setModulationFrequency (double hertz);
    void setFeedbackAmount (double amount, bool pingPong);
    void setDamping (double coefficient);
    void setHighPass (float amount);
    /** Silences the memory and the feedback path and restarts the modulation. Nothing is zeroed here, so switching the echo on
        costs the audio thread no pass over the whole line: what was written before reads as silence until
        it is written again. */
    void clear() noexcept;

    /** One sample: adds the line's output into *output. */
    void render (const float* input, float* output) noexcept;
    /** numSamples samples of each line, sample by sample across the lines, so that each one's cross-feed
        reads the other's latest output: adds them into the outputs. */
    static void renderLines (InterpDelay* lines, int numLines, const float* const* inputs, float* const* outputs,
                             int numSamples) noexcept;

    double currentDelay() const noexcept;

    /** The line reads nothing but silence and its filters are empty: silence in writes silence and
        reads silence, and only the head moves. */
    bool isSilent() const noexcept { return silent; }
    /** numSamples of silence on a silent line: the head moves as numSamples rendered samples would move
        it. Nothing is written; what the line held reads as silence, as it did. */
    void skipSilence (int numSamples) noexcept;

    double sampleRate = 44100.0;
    double dampingMinimum = 0.0, dampingMaximum = 1.0;
    std::array<double, bufferSize> buffer {};
    /** What was written since the last clear. */
    torvane::dsp::RingHistory history { bufferSize };
    double readPosition = 0.0;
    int writeIndex = 10;
    double nominalDelay = 10.0;
    double minimumDelay = 441.0;
    double lowPassState = 0.0;
    double feedback = 0.0;
    double damping = defaultDamping, dampingInput = 1.0 - defaultDamping, dampingState = defaultDamping;
    float glideLength = defaultGlideLength;
    float glideCounter = 0.0f;
    double readIncrement = 1.0;
    double targetPosition = 0.0;
    double lfoPhase = 0.0, lfoPhaseIncrement = 0.0;
    double modulationDepth = 0.0;
    double modulationFrequency = 0.1;
    std::array<double, sineSize> sine {};
    double outputGain = 1.0;
    double lastOutput = 0.0;
    const double* crossSource = &lastOutput;
    double crossfeed = 0.0;
    bool pingPong = false;
    double highPassY = 0.0, highPassX = 0.0;
    double highPassB0 = 1.0, highPassB1 = -1.0, highPassA1 = 1.0;
    /** The loudest write of the block so far. */
    double loudest = 0.0;
    /** Writes in a row below restLimit, counted a block at a time up to the ring's length. */
    int quietRun = bufferSize;
    bool silent = true;

private:
    /** What a sample changes, held in locals through a block. */
    struct Head
    {
        double readPosition, readIncrement, lfoPhase, lastOutput, lowPassState, highPassX, highPassY, loudest;
        float glideCounter;
        int writeIndex;
        torvane::dsp::RingHistory history;
    };

    /** A free time in whole samples, raised to the minimum and capped at the longest delay. */
    void setFreeDelay (double samples);
    double wrapped (double position) const noexcept;
    Head loadHead() const noexcept;
    void storeHead (const Head& head) noexcept;
    /** One sample of the line with the head's state; the cross-feed reads the line's own latest output or
        the given one. Reads what was not written since the last clear as silence; a line settled (written
        all round since the clear) stays so and reads without the check. */
    template <bool settled>
    void step (Head& head, bool ownCross, double otherCross, const float* input, float* output) noexcept;
    /** The samples of one or two lines (the second may be null), with their states in locals. */
    template <bool settled>
    static void renderHeads (InterpDelay& first, Head& firstHead, bool firstOwn, InterpDelay* second, Head* secondHead,
                             bool secondOwn, const float* const* inputs, float* const* outputs, int numSamples) noexcept;
    /** What a sample moves besides the line and its filters: the read head, its glide and its LFO. */
    void moveHead (Head& head) const noexcept;
    /** After a block: counts its quiet writes, and once the whole line and the filters are below
        restLimit, empties them so the line is silent. */
    void finishBlock (int numSamples) noexcept;
};
