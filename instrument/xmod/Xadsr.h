#pragma once

#include "Dadsr.h"
#include <dsp/DawSyncHandler.h>
#include <utils/XmodRanges.h>
#include <xmod/Prefetch.h>

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace torvane::xmod
{
/** The envelope of one X-Mod parameter: a DADSR read from twelve sub-parameter values through
    pointers, with free or tempo-synced stage times, curves, loop and velocity. Gives one value per
    sub-block: the curved level times Amount times a velocity factor. Runs on the audio thread;
    until connected it outputs 0. The owner registers it with the tempo handler; it removes itself
    when destroyed. */
class Xadsr : public torvane::dsp::DawSyncHandler::Listener
{
public:
    enum Inlets
    {
        Loop = 0,
        Sync,
        Amount,
        Velocity,
        Delay,
        Attack,
        AttackCurve,
        Decay,
        DecayCurve,
        Sustain,
        Release,
        ReleaseCurve,
        NumInlets
    };

    using Range = ranges::XadsrTime;
    using XadsrRangeBeatDivisions = ranges::XadsrBeatDivisions;

    /** Curve parameters run from -1 to 1; the envelope's curve amounts from -6 to 6. */
    static constexpr float CurveScale = 6.0f;

    explicit Xadsr (torvane::dsp::DawSyncHandler& handler);
    ~Xadsr() override;

    void connect (Inlets inlet, const float* value) noexcept;
    /** Every inlet has its value. */
    bool isConnected() const noexcept { return connected; }

    /** Once per sub-block before producing a value. */
    void updateParameters() { updateParameters (0); }
    /** The same, where inletsGeneration is a count that moves whenever an inlet's value changes (0: unknown):
        inlets read at the same count hold what was read then, and only the sustain is looked at again. */
    void updateParameters (std::uint32_t inletsGeneration);
    void updateTimeParameters();
    void skip (int numSamples) { envelope.skip (numSamples); }
    float processSample();
    /** One sub-block: updateParameters, then numSamples - 1 samples skipped and the last one's value. */
    float run (int numSamples, std::uint32_t inletsGeneration = 0);

    void noteOn (float velocity);
    void noteOff() { envelope.noteOff(); }
    void reset() { envelope.reset(); }
    void prepare (float sampleRate) { envelope.setSampleRate (sampleRate); }
    /** Asks the cache for what a sub-block touches: the whole state (the feed's slots lie elsewhere). */
    void prefetch() const noexcept { prefetchLines (this, this + 1); }

    void timeInfoChanged (torvane::dsp::DawSyncHandler::TimeInfo info) override;

    DADSR& getEnvelope() noexcept { return envelope; }
    const DADSR& getEnvelope() const noexcept { return envelope; }
    DADSR::ElapsedFeed& getElapsedFeed() noexcept { return envelope.getElapsedFeed(); }
    float getTempo() const noexcept { return tempo; }

private:
    void readInlets();

    std::array<const float*, NumInlets> inlets {};
    bool connected = false; // kept by connect(), read every sub-block
    std::uint32_t inletsReadAt = 0;
    bool syncChanged = false;
    bool tempoChanged = false;
    float lastDelay = -1.0f;
    float lastAttack = -1.0f;
    float lastDecay = -1.0f;
    float lastRelease = -1.0f;
    float amount = 0.0f;
    float velocityAmount = 0.0f;
    bool sync = false;
    float noteVelocity = 0.0f;
    float tempo = static_cast<float> (torvane::dsp::DawSyncHandler::DefaultTempo);
    torvane::dsp::DawSyncHandler& dawSyncHandler;
    DADSR envelope;

    JUCE_DECLARE_NON_COPYABLE (Xadsr)
};
} // namespace torvane::xmod
