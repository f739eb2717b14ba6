#pragma once

#include <KV_Shared_Lib/dsp/kvlLfoModule.h>
#include <dsp/DawSyncHandler.h>
#include <utils/XmodRanges.h>
#include <xmod/DisplayFeed.h>
#include <xmod/Prefetch.h>

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace torvane::xmod
{
/** The low-frequency oscillator of one X-Mod parameter. Reads its ten settings through pointers to
    the sub-parameters' current values and gives one bipolar value per sub-block: free or
    tempo-synced rate, eight shapes, a fade-in after each note start, phase restart, sample and
    hold and added noise. Runs on the audio thread; until connected it outputs 0. */
class Xlfo : public torvane::dsp::DawSyncHandler::Listener
{
public:
    enum Inlets
    {
        Retrigger = 0,
        Sync,
        Amount,
        Rate,
        Shape,
        Intro,
        SampleAndHold,
        Noise,
        Phase,
        PhaseLock,
        NumInlets
    };

    struct Ranges
    {
        using Rate = ranges::XlfoRate;
        using Intro = ranges::XlfoIntro;
    };
    using XlfoRateBeatDivisions = ranges::XlfoRateBeatDivisions;
    using XlfoIntroBeatDivisions = ranges::XlfoIntroBeatDivisions;

    static constexpr int ScopeFeedCapacity = 1024;
    using ScopeFeed = DisplayFeed<ScopeFeedCapacity>;

    /** Shape value to waveform number in the older numbering. */
    static constexpr std::array<int, 8> ShapeMap { 0, 1, 3, 5, 2, 11, 8, 7 };
    /** "Brown Noise" is much louder than the periodic shapes. */
    static constexpr int BrownNoiseShape = 6;
    static constexpr float BrownNoiseGain = 0.35f;
    /** The fade-in starts at this gain and reaches 1 after the intro time. */
    static constexpr float IntroStartGain = 0.001f;
    static constexpr float DefaultSampleRate = 44100.0f;
    /** Normalised rate and intro the oscillator starts with. */
    static constexpr float InitialRate = 0.5f;
    static constexpr float InitialIntro = 0.0001f;

    explicit Xlfo (torvane::dsp::DawSyncHandler& handler);
    ~Xlfo() override;

    /** Points an inlet at the real value that the sound engine reads from its sub-parameter. */
    void connect (Inlets inlet, const float* value) noexcept;
    /** Every inlet has its value. */
    bool isConnected() const noexcept { return connected; }

    /** Once per sub-block before producing a value. */
    void updateParameters() { updateParameters (0); }
    /** The same, where inletsGeneration is a count that moves whenever an inlet's value changes (0: unknown):
        inlets read at the same count hold what was read then, and are not read again. */
    void updateParameters (std::uint32_t inletsGeneration);
    /** Advances numSamples samples without producing a value. */
    void skip (int numSamples);
    /** One output sample in -1..1. */
    float processSample();
    /** One sub-block: updateParameters, then numSamples - 1 samples skipped and the last one's value. */
    float run (int numSamples, std::uint32_t inletsGeneration = 0);
    /** A note start: restart the fade (and the phase with Retrigger) at the next sub-block. */
    void noteOn() noexcept { restartPending = true; }
    void prepare (float sampleRate);
    /** Asks the cache for what a sub-block touches: the whole state (the feed's slots lie elsewhere). */
    void prefetch() const noexcept { prefetchLines (this, this + 1); }

    void timeInfoChanged (torvane::dsp::DawSyncHandler::TimeInfo info) override;

    ScopeFeed& getScopeFeed() noexcept { return scopeFeed; }

    float getPeriod() const noexcept { return period; }
    float getIntroTime() const noexcept { return lastIntroTime; }
    double getIntroGain() const noexcept { return introGain; }
    float getTempo() const noexcept { return tempo; }
    int getShape() const noexcept { return shape; }
    const kelvra::vusk::dsp::LfoModule& getModule() const noexcept { return module; }

private:
    void readInlets();
    void applyShape (int newShape);
    void updateIntroFactor() noexcept;
    /** The next value of the noise sequence in 0..1, as juce::Random::nextFloat gives it. */
    float nextNoise() noexcept;
    void updatePeriod (float rate);
    void updateIntro (float intro);
    float syncedSeconds (float beats) const noexcept;

    /** What the period and the intro time are computed from. */
    struct TimeInputs
    {
        float rate = -1.0f, intro = -1.0f, tempo = 0.0f;
        bool sync = false;

        bool operator== (const TimeInputs& other) const noexcept
        {
            return rate == other.rate && intro == other.intro && tempo == other.tempo && sync == other.sync;
        }
    };

    std::array<const float*, NumInlets> inlets {};
    bool connected = false; // kept by connect(), read every sub-block
    std::uint32_t inletsReadAt = 0;
    TimeInputs lastTimeInputs;
    bool retrigger = false;
    bool sync = false;
    float period = 0.0f;
    int shape = 0;
    float amount = 0.0f;
    float introTime = 0.0f;
    float noise = 0.0f;
    float phase = 0.0f;
    bool restartPending = false;
    float shapeSign = 1.0f;
    /** shapeSign times the shape's gain: the sign is exact, so one product gives what the two did. */
    float shapeScale = 1.0f;
    float tempo = static_cast<float> (torvane::dsp::DawSyncHandler::DefaultTempo);
    kelvra::vusk::dsp::LfoModule module;
    float sampleRate = DefaultSampleRate;
    float lastIntroTime = 0.0f;
    double introGain = 1.0;
    double introFactor = 1.0;
    /** The added noise's sequence: juce::Random's, stepped here inline where its value is used. */
    std::uint64_t noiseSeed = 0;
    /** The sequence's next value, drawn a sub-block ahead so that the output does not wait on its steps. */
    float pendingNoise = 0.0f;
    torvane::dsp::DawSyncHandler& dawSyncHandler;
    ScopeFeed scopeFeed;

    JUCE_DECLARE_NON_COPYABLE (Xlfo)
};
} // namespace torvane::xmod
