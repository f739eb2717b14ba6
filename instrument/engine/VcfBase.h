#pragma once

#include "AnalogEnvelope.h"
#include "Oversampler.h"
#include <dsp/ControlLaws.h>

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace torvane::dsp
{
struct PolyModSource;
struct WheelMod;
class Vintage;

/** What the two filter models share: the cutoff path (base cutoff from the control and vintage, its
    smoothing, the modulation sum of envelope, poly-mod and wheel, key tracking), Q compensation, the
    output DC blocker, the envelope buffer, the 4x oversampler, and the idle-time handling (skipped
    samples and clearing). Each model adds its own ladder. */
class VcfBase
{
public:
    static constexpr int numVoices = 10;
    static constexpr int oversamplingFactor = 4;
    static constexpr int numQCompModes = 8;
    static constexpr std::array<float, numQCompModes> qCompTable { 0.0f,      0.0f,      0.069045f, 0.309307f,
                                                                   0.511859f, 0.690309f, 0.851641f, 1.0f };
    static constexpr float qCompOffset = 0.28f;
    static constexpr float qCompSlope = 0.35f;
    static constexpr float dcCornerFrequency = 5.0f;
    /** Controls above this give the same cutoff. */
    static constexpr float maximumCutoffControl = levelTravelTop;
    /** The modulation exponent stops at this many octaves either way. */
    static constexpr float modulationLimit = 16.0f;
    static constexpr float modulationSmoothing = 0.9f;
    static constexpr float cutoffSmoothingTime = 0.001f;
    static constexpr float maximumCutoffIndex = 20000.0f;
    static constexpr int keyTrackingReferenceNote = 36;

    /** The constants that tune the shared cutoff path to one model. */
    struct Constants
    {
        float cutoffScale; // C: base cutoff at control 120/127 is C x 2^(E x (120/127 - 1))
        float cutoffExponent; // E, octaves over the control range
        float modulationScale; // S, octaves per unit of modulation sum
        float cutoffFloor; // lowest base cutoff once key tracking is applied (Hz)
        float clearResonance; // an idle model keeps its state from this resonance up
    };

    VcfBase (const Constants& constants, AnalogEnvelope& envelope);
    virtual ~VcfBase() = default;

    VcfBase (const VcfBase&) = delete;
    VcfBase& operator= (const VcfBase&) = delete;

    /** Rate, DC coefficient, a fresh oversampler, the envelope and a zeroed envelope buffer, then the
        model's own ladder (prepareLadder). */
    void prepare (float sampleRate, int maxBlockSize);

    void setVoiceIndex (int index) noexcept;
    int getVoiceIndex() const noexcept { return voiceIndex; }

    void setPolyModSource (const PolyModSource* source) noexcept { polyModSource = source; }
    void setWheelMod (WheelMod* wheel) noexcept { wheelMod = wheel; }
    /** Gives the vintage to the model and its envelope. */
    void setVintage (Vintage* vintageToUse) noexcept;

    // Set by the voice before each render.
    void setCutoffControl (float control) noexcept { cutoffControl = control; }
    /** Key note and key-tracking amount; the key factor is 2^((note - 36) x amount / 12). */
    void setKeyboard (int keyNote, float keyboardAmount) noexcept;
    /** The envelope amount, already scaled by this model's offset for the voice. */
    void setEnvelopeAmount (float amount) noexcept { envelopeAmount = amount; }
    void setQCompMode (int mode) noexcept { qCompMode = mode; }

    float getCutoffControl() const noexcept { return cutoffControl; }
    float getKeyFactor() const noexcept { return keyFactor; }
    float getKeyboardAmount() const noexcept { return keyboardAmount; }
    int getKeyNote() const noexcept { return keyNote; }
    float getEnvelopeAmount() const noexcept { return envelopeAmount; }
    int getQCompMode() const noexcept { return qCompMode; }

    /** Base cutoff (Hz) from the cutoff control and the vintage spread, before key tracking. */
    float computeBaseCutoffTarget() const noexcept;
    /** Note start without retrigger: the smoothed base cutoff jumps to its target. */
    void resetCutoffSmoothing() noexcept;

    /** Advances an unused or idle model by one sample: its envelope and base-cutoff smoothing only. */
    void prepareSkipSample() noexcept;
    void skipSamples (int numSamples) noexcept;

    /** An unused model that skipping would not change: envelope idle, base cutoff arrived, and cleared
        unless it resonates enough to keep its state. */
    virtual bool isStill() const noexcept;

    /** Clears the state of a model that ran no audio this call, unless it resonates enough to ring on. */
    void clearIfQuiet() noexcept;
    /** Zeroes the ladder and DC blocker, resets the oversampler and marks the model cleared. */
    void clearState() noexcept;
    bool isCleared() const noexcept { return cleared; }

    /** Resonance the idle-clearing rule compares: Rev1/2 the control, Rev3 the curved value. */
    virtual float getClearingResonance() const noexcept = 0;

    const float* getEnvelopeBuffer() const noexcept { return envelopeBuffer.get(); }
    float getCutoff() const noexcept { return cutoff; }
    unsigned long getCutoffIndex() const noexcept { return cutoffIndex; }
    float getSmoothedModulation() const noexcept { return smoothedModulation; }
    float getSmoothedBaseCutoff() const noexcept { return smoothedBaseCutoff; }
    float getQCompGain() const noexcept { return currentQCompGain; }
    float getSampleRate() const noexcept { return sampleRate; }
    float getDcCoefficient() const noexcept { return dcCoefficient; }
    Oversampler& getOversampler() noexcept { return oversampler; }

    /** Gain that offsets the level loss of resonance: 1 + (0.35 tri(r) + 0.28) x table[mode] for mode 1..7. */
    static float qCompensationTarget (int mode, float resonance) noexcept;

protected:
    /** The model's part of prepare, once the shared state is ready: its per-sample coefficients for
        maxBlockSize samples and its caches. */
    virtual void prepareLadder() = 0;

    /** Fixes the block's factors of the modulation sum (vintage spread, poly-mod switch and amounts,
        envelope amount), which hold for the whole block, and returns true when no per-sample term reaches
        the cutoff path this block: no poly-mod into the filter and no wheel modulation of it. */
    bool beginCutoffBlock() noexcept;

    /** The block's cutoff path: the envelope's steps into its buffer, then for each base sample the
        modulation sum, its smoothing and power and the base cutoff's smoothing, giving the sample's cutoff
        to step (n, cutoff), the model's part, which returns whether its own terms stood still. With inputs
        that hold, once a sample leaves everything where the one before left it (the envelope and Q
        compensation still, the model's terms too) every further sample would repeat it: the path stops
        and returns that sample, else numSamples. The state is held in locals for the loop, so the model's
        stores into its coefficient arrays do not make the compiler reload it. */
    template <typename ModelStep>
    int runCutoffPath (int startSample, int numSamples, float baseTarget, float maximumCutoff, bool inputsHold,
                       ModelStep&& step) noexcept;

    /** Applies the Q-compensation target for this render call and returns the gain of its samples. */
    float updateQCompGain (float resonance) noexcept;

    /** The end of a model's beginBlock, once runCutoffPath returned `settledAt`: a settled block fills the
        coefficient sets up to the settled sample's and the ladder repeats that one from there on (heldFrom).
        Returns the number of sets filled, whose gains the model computes. */
    int settleCoefficients (int settledAt, int numSamples) noexcept
    {
        if (settledAt >= numSamples)
            return numSamples;

        heldFrom = settledAt;
        return settledAt + 1;
    }

    /** Zeroes the ladder and the DC blocker, which each model keeps with its ladder state. */
    virtual void zeroLadder() noexcept = 0;

    /** Sets values that have decayed below audibility to exactly 0, once per block, so the state never
        drifts into subnormal numbers even where the flush-to-zero mode is unavailable. */
    static void flushTiny (float& value) noexcept
    {
        constexpr float tiny = 1.0e-20f;

        if (std::abs (value) < tiny)
            value = 0.0f;
    }

    /** The shared state's part of the per-block flush; each model adds its ladder and DC blocker. */
    void flushTinySharedState() noexcept { flushTiny (smoothedModulation); }

    const Constants& constants;
    AnalogEnvelope& envelope;
    int voiceIndex = 0;
    float sampleRate = 44100.0f;
    int maxBlockSize = 0;

    int qCompMode = 0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> qCompGain { 1.0f };
    float currentQCompGain = 1.0f;

    float keyFactor = 1.0f;
    float keyboardAmount = 0.0f;
    int keyNote = 60;
    float smoothedModulation = 0.0f;
    float modulationPowerInput = 0.0f, modulationPower = 1.0f; // the last smoothed value's power, 2^smoothedModulation
    // The base target's power for the last control it was taken of: the control moves far less often
    // than the sub-blocks that ask for it.
    mutable float baseTargetControl = std::numeric_limits<float>::quiet_NaN(), baseTarget = 0.0f;
    float cutoff = 0.0f;
    unsigned long cutoffIndex = 1;
    float cutoffControl = 0.0f;
    float envelopeAmount = 0.0f;

    float dcCoefficient = 0.0f;

    std::unique_ptr<float[]> envelopeBuffer;
    Oversampler oversampler;

    const PolyModSource* polyModSource = nullptr;
    WheelMod* wheelMod = nullptr;
    Vintage* vintage = nullptr;

    float smoothedBaseCutoff = 0.0f;
    float baseCutoffCoefficient = 1.0f;
    bool cleared = false;

    // Between a model's beginBlock and endBlock.
    float* blockSamples = nullptr; // the block beginBlock was given, filtered in place
    int heldFrom = std::numeric_limits<int>::max(); // the base sample whose coefficients the rest repeat

private:
    /** The modulation sum with every term, for a block whose sum does not hold. */
    float modulationSum (int sample, float env) noexcept;
    /** The envelope's steps of the block into its buffer; returns the first sample after whose step it is
        stationary (numSamples if none). Further steps would change nothing, so the rest repeat its value. */
    int stepEnvelope (int startSample, int numSamples) noexcept;
    /** The smoothed modulation of each of the block's samples and its power of two, each taken side by side
        with the others, into modulationValues and modulationPowers. With the sum holding, once the envelope
        is still and a sample repeats the one before, every later one repeats it too: the values stop there,
        and the sample they stop at (numSamples - 1 if none) is returned. */
    int smoothModulation (int startSample, int numSamples, int envelopeStillFrom) noexcept;

    std::unique_ptr<float[]> modulationValues, modulationPowers;
    // Set by beginCutoffBlock: no per-sample term reaches the sum this block.
    bool sumHolds = false;

    // The modulation sum's factors for the block, from beginCutoffBlock.
    float polyEnvelopeShare = 0.0f, polyOscillatorShare = 0.0f, envelopeShare = 0.0f;
};

template <typename ModelStep>
int VcfBase::runCutoffPath (int startSample, int numSamples, float baseTarget, float maximumCutoff, bool inputsHold,
                            ModelStep&& step) noexcept
{
    const auto stillFrom = stepEnvelope (startSample, numSamples);
    const auto lastMoving = smoothModulation (startSample, numSamples, stillFrom);
    const auto* values = modulationValues.get();
    const auto* powers = modulationPowers.get();

    auto base = smoothedBaseCutoff;
    // Once within rounding of its target, which holds for the block, the base cutoff stops.
    auto baseArrived = false;
    auto keyedBase = std::max (constants.cutoffFloor, base * keyFactor);
    auto sampleCutoff = cutoff;
    auto previousModulation = std::numeric_limits<float>::quiet_NaN(), previousBase = previousModulation;
    int last = numSamples - 1, settledAt = numSamples;

    for (int n = 0; n < numSamples; ++n)
    {
        const auto m = std::min (n, lastMoving);

        if (! baseArrived)
        {
            baseArrived = kelvra::approximatelyEqual (baseTarget, base);

            if (! baseArrived)
            {
                base += (baseTarget - base) * baseCutoffCoefficient;
                keyedBase = std::max (constants.cutoffFloor, base * keyFactor);
            }
        }

        sampleCutoff = std::min (maximumCutoff, powers[m] * keyedBase);
        const bool modelStill = step (n, sampleCutoff);

        if (inputsHold && modelStill && values[m] == previousModulation && base == previousBase && n >= stillFrom
            && ! qCompGain.isSmoothing())
        {
            last = settledAt = n;
            break;
        }

        previousModulation = values[m];
        previousBase = base;
    }

    const auto m = std::min (last, lastMoving);
    smoothedModulation = modulationPowerInput = values[m];
    modulationPower = powers[m];
    smoothedBaseCutoff = base;
    cutoff = sampleCutoff;
    return settledAt;
}
} // namespace torvane::dsp
