#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>

namespace torvane::dsp
{
/** A voice's place in the stereo field: by note ("Centre", spread fanned across the unison voices) or
    one random position per voice ("Random"), scaled by the spread and offset by the layer pan. */
class VoicePanner
{
public:
    static constexpr float rampTime = 0.05f;
    static constexpr float centreNote = 60.0f;
    static constexpr float noteSpan = 24.0f;

    enum Mode
    {
        centre = 0,
        randomPosition = 1
    };

    explicit VoicePanner (int voiceIndex);

    void prepare (double sampleRate, int maxBlockSize);

    /** Recomputes the pan offset from mode, note and unison, and clears the dirty flag. */
    void updatePanOffset();

    /** Sets the pan from offset, spread and layer pan; restarts the ramps when asked to. */
    void update() noexcept;

    /** Counts samples the panner has processed, for isSettled(). */
    void advance (int numSamples) noexcept { rampRemaining = std::max (0, rampRemaining - numSamples); }
    /** The panner's gain ramps have arrived at the current pan. */
    bool isSettled() const noexcept { return rampRemaining == 0; }
    int getRampRemaining() const noexcept { return rampRemaining; }

    /** Once the ramps have arrived the panner only multiplies by two gains: gives them and returns true,
        or returns false while it still ramps. */
    bool getSettledGains (float& left, float& right) noexcept;

    /** The rational tanh of the centre mode. */
    static float softClip (float x) noexcept;
    /** The unison fan of the centre mode, added to voice i's position. */
    static float unisonOffset (int voiceIndex) noexcept;

    int voiceIndex;
    juce::dsp::Panner<float> panner;
    juce::AudioBuffer<float> stereo;
    int mode = centre;
    bool unison = false;
    float note = centreNote;
    float panOffset = 0.0f;
    float spread = 0.0f;
    float layerPan = 0.0f;
    bool dirty = true;
    bool smoothingReset = false;
    juce::Random generator;
    double sampleRate = 44100.0;
    float pan = 0.0f;

private:
    int rampRemaining = 0; // samples until the gain ramps reach the last pan set
    float settledGains[2] {};
    float settledGainsPan = 0.0f;
    bool settledGainsValid = false;
};
} // namespace torvane::dsp
