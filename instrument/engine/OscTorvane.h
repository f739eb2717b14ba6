#pragma once

#include "OscillatorLanes.h"

#include <KV_Shared_Lib/dsp/KV_Wavetables.h>

#include <juce_core/juce_core.h>

#include <array>
#include <limits>
#include <memory>

namespace torvane::dsp
{
struct PolyModSource;
struct WheelMod;
class Vintage;

/** One of a voice's two analog-model oscillators: sawtooth, pulse and (oscillator 2) triangle, computed
    per sample with polyBLEP step corrections, with per-voice drift, pulse-width range and vintage detune,
    a level that falls with frequency, and hard sync of oscillator 1 to oscillator 2.

    The owning voice sets the public controls before each block; generateBlock then fills the audio
    output, the unipolar modulation output (oscillator 2's is the poly-mod source) and, while free running,
    the phase record a synced oscillator follows. */
class Oscillator
{
public:
    static constexpr int numVoices = 10;

    static constexpr std::array<float, numVoices> osc1DriftValues { 0.034f, -0.027f, -0.041f, 0.048f,  -0.023f,
                                                                    0.039f, -0.05f,  0.031f,  -0.046f, 0.029f };
    static constexpr std::array<float, numVoices> osc2DriftValues { -0.038f, 0.044f, -0.025f, -0.049f, 0.033f,
                                                                    -0.042f, 0.036f, -0.021f, 0.047f,  -0.03f };
    static constexpr std::array<float, numVoices> pwRangeMinValues { 0.0007f, 0.0011f, 0.0009f, 0.0013f, 0.001f,
                                                                     0.0009f, 0.0014f, 0.0012f, 0.0005f, 0.0008f };
    static constexpr std::array<float, numVoices> pwRangeMaxValues { 0.991f, 0.993f, 0.989f, 0.995f, 0.987f,
                                                                     0.99f,  0.992f, 0.988f, 0.996f, 0.994f };

    static constexpr float maximumFrequency = 11500.0f;
    static constexpr float levelIndexScale = 65535.0f / 11500.0f;
    static constexpr float triangleGain = -3.758374f;
    static constexpr float defaultReferenceTuning = 440.0f;

    /** Phase (before the advance) and frequency of one sample of a free-running oscillator. */
    using PhaseRecord = oscillatorLanes::PhaseRecord;

    /** Holds the half sine the shared level table is made from; the first oscillator built fills it. */
    static kelvra::Wavetables wavetables;

    /** oscIndex 0 (oscillator 1) or 1 (oscillator 2); voiceIndex 0..9. */
    Oscillator (int oscIndex, int voiceIndex);

    /** Sizes the buffers to the largest block and draws a new random start phase. */
    void prepare (float sampleRate, int maxBlockSize);

    /** Fills the outputs at startSample .. startSample + numSamples - 1. Oscillator 2 must be generated
        before a synced oscillator 1 for the same range. */
    void generateBlock (int startSample, int numSamples) noexcept;

    /** Where the block at startSample .. startSample + numSamples - 1 runs free with pitch and width held
        (no sync, no per-sample modulation), sets this block's frequency and level and describes it in
        `run` for the oscillator lanes, which then generate it in place of generateBlock; otherwise
        returns false and changes nothing. */
    bool beginHeldBlock (int startSample, int numSamples, oscillatorLanes::Run& run) noexcept;

    int getMaxBlockSize() const noexcept { return maxBlockSize; }
    float getFrequency() const noexcept { return frequency; }
    float getLevel() const noexcept { return level; }
    float getPhase() const noexcept { return wave.phase; }
    float getEffectivePulseWidth() const noexcept { return effectivePulseWidth; }
    int getOscillatorIndex() const noexcept { return oscillatorIndex; }
    int getVoiceIndex() const noexcept { return voiceIndex; }

    // Controls, set by the voice before each block.
    juce::Range<float> pulseWidthRange;
    std::unique_ptr<float[]> outputBuffer;
    std::unique_ptr<float[]> modulationBuffer;
    float notePitch = 0.0f;
    float frequencyKnob = 0.5f;
    float pulseWidth = 0.5f;
    float pitchOffset = 0.0f;
    float fineTune = 0.0f;
    bool sawOn = false;
    bool pulseOn = false;
    bool triangleOn = false;
    bool lowFrequency = false;
    bool keyboardTracking = true;
    bool sync = false;
    /** Whether blocks write the phase record; only a synced oscillator 1 reads oscillator 2's. */
    bool recordsPhase = true;
    float referenceTuning = defaultReferenceTuning;
    std::unique_ptr<PhaseRecord[]> phaseRecord;

    /** Oscillator 2's phase record, for oscillator 1; not read while sync is off. */
    const std::unique_ptr<PhaseRecord[]>* syncSource = nullptr;
    /** Oscillator 1 only. */
    const PolyModSource* polyModSource = nullptr;
    WheelMod* wheelMod = nullptr;
    const Vintage* vintage = nullptr;

private:
    static void initialiseWavetablesOnce();
    /** The waveform switches and the level, as the output and the poly-mod output sum them. */
    oscillatorLanes::Mix currentMix() const noexcept;

    bool blockFits (int startSample, int numSamples) const noexcept;
    /** The block's pitch in octaves from A4, before per-sample modulation. */
    float computeBlockPitch() const noexcept;
    float computeCoarsePitch() const noexcept;
    float computeVintageOffset() const noexcept;
    float computePulseWidth (int sample) noexcept;
    /** Frequency, phase increment and level for a pitch in octaves from A4. */
    void updateFrequency (float pitch) noexcept;
    void generateSynced (int sample, float increment, float width) noexcept;

    oscillatorLanes::State wave;
    float frequency = 0.0f;
    float phaseIncrement = 0.0f;
    float drift = 0.0f;
    float effectivePulseWidth = 0.5f;
    float pitchModulation = 0.0f;
    float level = 0.0f;
    int oscillatorIndex = 0;
    int voiceIndex = 0;
    float sampleRate = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
    /** What frequency, phaseIncrement and level were last computed from (never equal before the first). */
    struct FrequencyInputs
    {
        float pitch = std::numeric_limits<float>::quiet_NaN();
        float tuning = 0.0f;
        float inverseRate = 0.0f;
    } frequencyInputs;
    float masterFrequency = 0.0f;
    float masterPhase = 0.0f;
    int maxBlockSize = 0;
};
} // namespace torvane::dsp
