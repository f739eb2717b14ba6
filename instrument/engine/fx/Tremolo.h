#pragma once

#include "FxBase.h"

#include <KV_Shared_Lib/dsp/KV_Wavetables.h>
#include <dsp/DawSyncHandler.h>
#include <dsp/RateRanges.h>
#include <parameters/Parameter.h>

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace torvane
{
class Parameters;
}

namespace torvane::dsp
{
/** A table LFO with one slewed output per channel, each channel a fixed phase offset further on. */
struct MultiChannelLFO
{
    static constexpr int maximumChannels = 16;
    static constexpr float tableLength = static_cast<float> (kelvra::Wavetables::tableSize);

    enum Waveform
    {
        Sine,
        Triangle,
        RampUp,
        RampDown,
        Square
    };

    struct Slew
    {
        float value = 0.0f;
        float coefficient = 1.0f;
    };

    /** Advances one sample and refreshes every channel's output. */
    void tick() noexcept;
    float valueAt (int position) const noexcept;

    const kelvra::Wavetables* tables = nullptr;
    std::vector<Slew> slews;
    float sampleRate = 44100.0f;
    int channelCount = 2;
    int waveform = Sine;
    float period = 0.0f;
    float phaseOffset = 0.0f;
    float increment = 0.0f;
    float phase = 0.0f;
    std::array<float, maximumChannels> outputs {};
    const float* sine = nullptr;
    const float* square = nullptr;
    const float* triangle = nullptr;
    const float* saw = nullptr;
};

/** The tremolo slot effect: a gain between 1 - depth and 1 swung by a five-waveform LFO, free or synced to
    the host tempo, with a phase offset between channels for stereo movement. */
class Tremolo : public MasterFxBase, public DawSyncHandler::Listener
{
public:
    using Range = TremoloRange;
    using TremoloBeatDivisions = dsp::TremoloBeatDivisions;

    static constexpr float lowestRate = 0.1f;
    static constexpr float rateSpan = 9.9f;
    static constexpr double slewSeconds = 0.0025;
    static constexpr double smoothingSeconds = 0.001;

    Tremolo (Parameters& parameters, DawSyncHandler& tempoSource);
    ~Tremolo() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    bool isResting() const noexcept override
    {
        return isBypassSettled() && ! depthSmoother.isSmoothing() && ! phaseSmoother.isSmoothing();
    }
    void timeInfoChanged (DawSyncHandler::TimeInfo) override;
    /** Restarts the LFO (the layer's reset). */
    void resetPhase() noexcept { lfo.phase = 0.0f; }

    const MultiChannelLFO& getLfo() const noexcept { return lfo; }
    /** Seconds per LFO cycle for a rate knob value, synced or free, at the given tempo. */
    static float periodFor (float rate, bool synced, double tempo) noexcept;

private:
    void derivePeriod() noexcept;

    DawSyncHandler& tempoHandler;
    MultiChannelLFO lfo;
    float lastRate = 0.0f;
    bool lastSync = false;
    bool periodDerived = false;
    juce::SmoothedValue<float> depthSmoother { 0.0f };
    juce::SmoothedValue<float> phaseSmoother { 0.0f };
    Parameter<int> waveform;
    Parameter<float> rate;
    Parameter<bool> sync;
    Parameter<float> depth;
    Parameter<float> phaseOffset;
};
} // namespace torvane::dsp
