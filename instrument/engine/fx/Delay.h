#pragma once

#include "FxBase.h"
#include "InterpDelay.h"

#include <KV_Shared_Lib/dsp/TimeUnit.h>
#include <dsp/DawSyncHandler.h>
#include <parameters/Parameter.h>

#include <vector>

namespace torvane
{
class Parameters;
}

namespace torvane::dsp
{
/** The layer's stereo echo, beside the dry signal: one line per channel, times in seconds or in quarter
    notes of the host tempo, feedback or ping-pong cross-feed, modulation, damping and high-pass. */
class Delay : public AuxFxBase, public DawSyncHandler::Listener
{
public:
    static constexpr int numLines = 2;
    static constexpr float dampingKnee = 0.5f;
    static constexpr float dampingSlope = 0.2f;
    static constexpr float modulationDepthScale = 0.25f;
    static constexpr float secondsPerMinute = 60.0f;

    Delay (Parameters& parameters, DawSyncHandler& tempoSource);
    ~Delay() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void timeInfoChanged (DawSyncHandler::TimeInfo info) override;

    /** One sub-block of the layer's buffer, with the layer's switch value: the echoes are added to it. */
    void process (juce::AudioBuffer<float>& layer, int startSample, int numSamples, float switchValue);

    /** Switched off and faded, or on with nothing but silence in its lines: a block of silence through it
        changes no sample and no state but the heads'. While the layer sleeps, skip keeps the heads going. */
    bool isResting() const noexcept;
    /** numSamples of silence on a resting delay, advanced as process would advance it. */
    void skip (int numSamples) noexcept;

    const InterpDelay& getLine (int index) const noexcept { return lines[static_cast<size_t> (index)]; }
    const kelvra::vusk::mppi::TimeUnit& getTimeBase() const noexcept { return timeBase; }

private:
    void setTime (int line, float value);
    void feedbackChanged (float value);
    void crossfeedChanged (bool on);
    bool linesSilent() const noexcept;
    /** A block of positive zeros into silent lines whose gain holds: it would add silence and keep them silent. */
    bool restsOn (const juce::AudioBuffer<float>& layer, int startSample, int numSamples) const noexcept;

    DawSyncHandler& tempoHandler;
    std::vector<InterpDelay> lines;
    kelvra::vusk::mppi::TimeUnit timeBase;
    Parameter<float> timeLeft;
    Parameter<float> timeRight;
    Parameter<float> modulationFrequency;
    Parameter<float> modulationDepth;
    Parameter<float> highPass;
    Parameter<float> feedback;
    Parameter<float> levelParameter;
    Parameter<bool> sync;
    Parameter<bool> crossfeed;
    float lineSampleRate = 44100.0f;
    /** The lines the last block ran: a mono layer leaves the second one still. */
    int activeLines = numLines;
};
} // namespace torvane::dsp
