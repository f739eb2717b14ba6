#pragma once

#include "Vintage.h"
#include <dsp/CCLookupBase.h>
#include <dsp/ControlLaws.h>

namespace torvane::dsp
{
/** The analog contour generator behind the voice's amplifier and filter envelopes.

    Every segment is an optional short linear ramp followed by an exponential (RC-style) curve aimed
    beyond its target; segment times come from measured knob-to-seconds curves, and the layer's vintage
    spread offsets each voice's times and sustain level. The three envelopes differ only in their stage
    numbering and constants, which a Model supplies. */
class AnalogEnvelope : private Vintage::Listener
{
public:
    /** The segments an envelope may have; a model numbers the ones it has. */
    enum class Segment
    {
        idle,
        attackLinear,
        attackExponential,
        decayLinear,
        decayExponential,
        sustain,
        releaseLinear,
        releaseExponential,
        fastFade,
        numSegments
    };

    static constexpr int noStage = -1;
    /** Note start enters stage 1 in every envelope: the linear attack where there is one. */
    static constexpr int firstAttackStage = 1;
    static constexpr float minimumTime = 0.001f;
    static constexpr float fastFadeTime = 0.0075f;
    static constexpr float sustainScale = levelTravelScale;
    static constexpr float timeSpreadScale = 0.9375f;
    static constexpr float sustainSpreadScale = 2.125f;

    struct Model
    {
        /** Stage number of each segment, noStage where the model has no such segment. */
        int stageOf[static_cast<int> (Segment::numSegments)];
        float attackOvershoot;
        float decayOvershoot;
        float releaseOvershoot;
        /** Output level where a linear attack hands over to the exponential one. */
        float attackThreshold;
        float attackLinearFraction;
        float decayThresholdFactor;
        float decayLinearFraction;
        float releaseThresholdFactor;
        float releaseLinearFraction;
        const CCLookupBase* riseCurve;
        const CCLookupBase* fallCurve;
        Vintage::Depth vintageDepth;
        /** Filter envelopes reset their segment times to the minimum when a fast fade ends. */
        bool minimiseTimesAfterFastFade;
    };

    explicit AnalogEnvelope (const Model& model);
    ~AnalogEnvelope() override;

    AnalogEnvelope (const AnalogEnvelope&) = delete;
    AnalogEnvelope& operator= (const AnalogEnvelope&) = delete;

    /** Sample rate, idle at 0, and segment times recomputed for the new rate. */
    void prepare (float sampleRate);

    /** Normalised knob values 0..1; recomputed only when the value changes, unless forced. The voices set
        them every block, mostly unchanged, hence the inline check for the same value. */
    void setAttack (float value, bool force)
    {
        if (force || value != attackSetting)
            changeAttack (value, force);
    }
    void setDecay (float value, bool force)
    {
        if (force || value != decaySetting)
            changeDecay (value, force);
    }
    void setRelease (float value, bool force)
    {
        if (force || value != releaseSetting)
            changeRelease (value, force);
    }
    /** Stores a changed sustain setting, recomputes the sustain level and re-applies the decay. */
    void setSustain (float value)
    {
        if (value != sustainSetting)
            changeSustain (value);
    }

    /** One step of the contour. */
    float processSample() noexcept;

    /** Multiplies each sample by the next step of the contour; once the contour is stationary, by the one
        value it then holds, in a loop the compiler can vectorise. */
    void applyTo (float* samples, int numSamples) noexcept;

    /** Note start: the first attack stage; the output continues from where it is. */
    void startAttack() noexcept;
    /** Note release: from the current level, through the release segments (nothing while idle). */
    void startRelease() noexcept;
    /** Quick fall to 0 within the fast-fade time. */
    void startFastFade() noexcept;
    /** Idle with output 0 at once. */
    void reset() noexcept;

    /** The stage number in this envelope's numbering. */
    int getStage() const noexcept { return stageOf (segment); }
    /** Sets a stage by its number in this envelope's numbering; an unknown number means idle. */
    void setStage (int newStage) noexcept;
    Segment getSegment() const noexcept { return segment; }
    void setSegment (Segment newSegment) noexcept { segment = newSegment; }
    bool isIdle() const noexcept { return segment == Segment::idle; }
    /** Idle, or holding the sustain level exactly: further samples change nothing until a new call. */
    bool isStationary() const noexcept
    {
        return segment == Segment::idle || (segment == Segment::sustain && output == sustainLevel);
    }
    bool isReleasing() const noexcept;
    int stageOf (Segment segment) const noexcept { return model.stageOf[static_cast<int> (segment)]; }

    float getOutput() const noexcept { return output; }
    void setOutput (float newOutput) noexcept { output = newOutput; }
    float getSustainLevel() const noexcept { return sustainLevel; }
    float getReleaseStartLevel() const noexcept { return releaseStartLevel; }
    void setReleaseStartLevel (float level) noexcept { releaseStartLevel = level; }
    float getSampleRate() const noexcept { return sampleRate; }

    float getAttackSetting() const noexcept { return attackSetting; }
    float getDecaySetting() const noexcept { return decaySetting; }
    float getSustainSetting() const noexcept { return sustainSetting; }
    float getReleaseSetting() const noexcept { return releaseSetting; }

    /** Segment lengths in samples, as last computed. */
    float getAttackSamples() const noexcept { return attackSamples; }
    float getDecaySamples() const noexcept { return decaySamples; }
    float getReleaseSamples() const noexcept { return releaseSamples; }

    /** Binds the layer's vintage spread and this envelope's voice (0..9). */
    void setVintage (Vintage* vintageToUse, int voiceIndexToUse) noexcept;
    /** Joins the vintage listeners unless already there, then sets every segment to the minimum time. */
    void registerWithVintage();
    /** Leaves the vintage listeners and forgets the vintage. */
    void detachFromVintage();
    Vintage* getVintage() const noexcept { return vintage; }
    int getVoiceIndex() const noexcept { return voiceIndex; }

private:
    void vintageAmountChanged() override;

    void changeAttack (float value, bool force);
    void changeDecay (float value, bool force);
    void changeRelease (float value, bool force);
    void changeSustain (float value);
    void recomputeSustainLevel() noexcept;
    /** The spread offset of this voice, scaled by the vintage curve and this envelope's depth. */
    float spread() const noexcept;
    float segmentSamples (float value, const CCLookupBase& curve) const noexcept;

    const Model& model;

    float sampleRate = 44100.0f;
    Segment segment = Segment::idle;
    float output = 0.0f;
    float attackCoefficient = 0.0f;
    float decayCoefficient = 0.0f;
    float sustainLevel = 0.0f;
    float releaseCoefficient = 0.0f;
    float attackTerm = 0.0f;
    float decayTerm = 0.0f;
    float releaseTerm = 0.0f;
    float attackSetting = 0.0f;
    float decaySetting = 0.0f;
    float sustainSetting = 0.0f;
    float releaseSetting = 0.0f;
    float fastFadeStep = 0.0f;
    float attackLinearStep = 0.0f;
    float decayLinearStep = 0.0f;
    float releaseLinearStep = 0.0f;
    float releaseStartLevel = 0.0f;
    float attackSamples = 0.0f;
    float decaySamples = 0.0f;
    float releaseSamples = 0.0f;
    Vintage* vintage = nullptr;
    int voiceIndex = 0;
};
} // namespace torvane::dsp
