#pragma once

#include "DisplayFeed.h"

#include <limits>

/** Delay-attack-decay-sustain-release envelope with an exponential curve per stage, advanced by any
    number of samples at once. Publishes the time elapsed since the note start for the editor's
    envelope display. Everything but the display feed's consumer side runs on the audio thread. */
class DADSR
{
public:
    enum Stage
    {
        idle = 0,
        delay,
        attack,
        decay,
        sustain,
        release
    };

    /** Capacity of the elapsed-time feed. */
    static constexpr int ElapsedFeedCapacity = 8192;
    using ElapsedFeed = torvane::xmod::DisplayFeed<ElapsedFeedCapacity>;

    /** Sustain changes glide over this time. */
    static constexpr float SustainRampSeconds = 0.01f;
    /** Below this curve amount a stage is linear. */
    static constexpr float LinearCurveThreshold = 0.01f;
    static constexpr float DefaultTime = 0.1f;
    static constexpr float DefaultCurve = 1.0f;
    /** Stage lengths are capped here (over three hours at 192 kHz) so sample counts and their sums
        stay within int. */
    static constexpr int MaxStageSamples = 1 << 29;

    DADSR() = default;

    void skip (int numSamples);
    float processSample();

    static float applyCurve (float value, float curve, Stage stage, float reference);

    void setSustain (float sustain);
    void setDelay (float seconds);
    void setAttack (float seconds);
    void setDecay (float seconds);
    void setRelease (float seconds);
    void setSampleRate (float sampleRate);

    void setAttackCurve (float curve) noexcept { attackCurve = curve; }
    void setDecayCurve (float curve) noexcept { decayCurve = curve; }
    void setReleaseCurve (float curve) noexcept { releaseCurve = curve; }
    void setLoop (bool shouldLoop) noexcept { loop = shouldLoop; }

    void noteOn();
    void noteOff();
    void reset();

    Stage getStage() const noexcept { return stage; }
    float getLevel() const noexcept { return level; }
    float getOutput() const noexcept { return output; }
    float getSustainCurrent() const noexcept { return sustainCurrent; }
    float getSustainTarget() const noexcept { return sustainTarget; }
    int getSustainRampLength() const noexcept { return rampLength; }
    float getAttackIncrement() const noexcept { return attackIncrement; }
    float getDecayIncrement() const noexcept { return decayIncrement; }
    float getReleaseDecrement() const noexcept { return releaseDecrement; }
    int getDelayLength() const noexcept { return delayLength; }
    int getDecayLength() const noexcept { return decayLength; }
    int getElapsedSamples() const noexcept { return elapsedSamples; }
    float getElapsedTime() const noexcept { return elapsedTime; }
    float getAttackCurve() const noexcept { return attackCurve; }
    float getDecayCurve() const noexcept { return decayCurve; }
    float getReleaseCurve() const noexcept { return releaseCurve; }
    bool isLooping() const noexcept { return loop; }

    ElapsedFeed& getElapsedFeed() noexcept { return elapsedFeed; }
    const ElapsedFeed& getElapsedFeed() const noexcept { return elapsedFeed; }

private:
    void advance (int numSamples, int lastLoopRestart);
    void recomputeDecay() noexcept;
    float releaseDecrementFrom (float startLevel) const noexcept;
    int elapsedAtReleaseStart() const noexcept;
    float curveFor (Stage s) const noexcept;
    void publishElapsed (float seconds) noexcept;

    float sampleRate = 0.0f;
    float delayTime = DefaultTime;
    float attackTime = DefaultTime;
    float decayTime = DefaultTime;
    float releaseTime = DefaultTime;

    float sustainCurrent = 1.0f;
    float sustainTarget = 1.0f;
    int rampRemaining = 0;
    float rampStep = 0.0f;
    int rampLength = 0;

    float level = 0.0f;
    float output = 0.0f;
    float releaseStartLevel = 0.0f;

    // Without a sample rate every stage is instant.
    float attackIncrement = std::numeric_limits<float>::infinity();
    float decayIncrement = 0.0f;
    float releaseDecrement = std::numeric_limits<float>::infinity();
    int delayLength = 0;
    int decayLength = 0;

    int elapsedSamples = 0;
    int samplesInStage = 0;
    Stage stage = idle;

    float attackCurve = DefaultCurve;
    float decayCurve = DefaultCurve;
    float releaseCurve = DefaultCurve;
    bool loop = false;

    float elapsedTime = 0.0f;
    // The count and rate the last elapsed time was taken of: the count holds through the sustain.
    int timedSamples = -1;
    float timedRate = 0.0f, timedSeconds = 0.0f;
    ElapsedFeed elapsedFeed;
};
