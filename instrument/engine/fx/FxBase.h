#pragma once

#include "BypassMixer.h"

#include <juce_dsp/juce_dsp.h>

namespace torvane::dsp
{
/** Whether every sample of the block is a positive zero: silence that adding silence leaves as it is. */
bool isPositiveSilence (const juce::dsp::AudioBlock<const float>& block) noexcept;

/** Base of the six effects of the two assignable slots. The layer sets the switch every block; the
    bypass mixer ramps between dry and wet over 50 ms, and once a switched-off effect has settled on the
    dry signal it does no work at all, so its input passes untouched. */
class MasterFxBase
{
public:
    MasterFxBase() = default;
    virtual ~MasterFxBase() = default;

    virtual void prepare (const juce::dsp::ProcessSpec& spec);
    virtual void process (const juce::dsp::ProcessContextReplacing<float>& context) = 0;

    /** The layer's per-block switch: off sets the bypass flag and a wet share of 0, on the effect's level. */
    void setSwitch (bool on);
    /** Bypassed and settled, every ramp arrived: another block with the same settings would change nothing
        and leave its input untouched. */
    virtual bool isResting() const noexcept { return isBypassSettled(); }
    /** Resting, or switched on with nothing but silence inside (no tail left, every ramp arrived): a block
        of silence through it would leave every sample, and every state but its clocks, as they are. */
    virtual bool restsInSilence() const noexcept { return isResting(); }
    /** numSamples of silence while restsInSilence: the clocks (LFOs) move as a processed block would move
        them, so the effect wakes exactly where it would have been. */
    virtual void skipSilence (int numSamples) noexcept { static_cast<void> (numSamples); }

    /** The wet share the effect asks for while switched on. */
    float level = 0.0f;
    bool bypassed = true;
    BypassMixer<float> mixer { 0 };

protected:
    bool isBypassSettled() const noexcept { return bypassed && mixer.hasSettled(); }
    /** True when the effect must process this block; the block is then kept as the dry signal. False when
        it is bypassed and settled, and the block must pass untouched. */
    bool beginWet (const juce::dsp::AudioBlock<float>& block);
    /** Mixes the processed block with the kept dry signal. */
    void endWet (juce::dsp::AudioBlock<float>& block);
    /** A level callback: follows the mix while switched on. */
    void setLevel (float newLevel);

private:
    JUCE_DECLARE_NON_COPYABLE (MasterFxBase)
};
} // namespace torvane::dsp

/** Base of the delay and the reverb, which run beside the dry signal: the wet signal is built in the work
    buffer and added times a gain that ramps over 50 ms whenever the layer's switch or the level moves. */
class AuxFxBase
{
public:
    static constexpr double defaultRampSeconds = 0.05;

    AuxFxBase() = default;
    virtual ~AuxFxBase() = default;

    virtual void prepare (const juce::dsp::ProcessSpec& spec);
    /** The gain jumps to its target and the work buffer is cleared. */
    virtual void reset();

    /** Applies the layer's switch: a change to on resets the effect; the gain heads for the level when
        on, for 0 when off. */
    void setSwitch (bool on);
    /** A new level: the gain heads for it while switched on. */
    void setLevel (float newLevel);
    /** Off and faded out: nothing left to do. */
    bool isIdle() const noexcept { return bypassed && ! gain.isSmoothing(); }

    juce::SmoothedValue<float> gain;
    double sampleRate = 0.0;
    double rampLength = defaultRampSeconds;
    juce::AudioBuffer<float> buffer;
    float level = 0.0f;
    bool bypassed = false;

protected:
    /** The work buffer's first numSamples times the gain, added into dest from startSample on. */
    void addWet (juce::AudioBuffer<float>& dest, int startSample, int numSamples);

private:
    JUCE_DECLARE_NON_COPYABLE (AuxFxBase)
};
