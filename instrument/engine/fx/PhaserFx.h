#pragma once

#include "FxBase.h"
#include "SMPhaser.h"

#include <dsp/DawSyncHandler.h>
#include <dsp/RateRanges.h>
#include <parameters/Parameter.h>

#include <juce_core/juce_core.h>

#include <memory>

namespace torvane
{
class Parameters;
}

namespace torvane::dsp
{
/** The phaser slot effect: six or twelve allpass stages with feedback per channel, swept by a sine LFO that
    runs free or in step with the host tempo. Its own mix knob scales the phased signal inside the cores. */
class PhaserFx : public MasterFxBase, public DawSyncHandler::Listener
{
public:
    using Range = PhaserRange;
    using PhaserBeatDivisions = dsp::PhaserBeatDivisions;

    PhaserFx (Parameters& parameters, DawSyncHandler& tempoSource);
    ~PhaserFx() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    /** Reads the seven settings into the block the cores read. */
    void updateParameters();

    float getRate() const noexcept { return rate; }
    const SMPhaser& getCore (int channel) const noexcept { return channel == 0 ? *left : *right; }

private:
    DawSyncHandler* tempoHandler;
    float rate = 0.0f;
    float depth = 0.0f;
    float centre = 0.0f;
    float resonance = 0.0f;
    float twelvePoles = 0.0f;
    float mix = 0.0f;
    Parameter<float> depthParameter;
    Parameter<bool> polesParameter;
    Parameter<float> centreParameter;
    Parameter<float> resonanceParameter;
    Parameter<bool> syncParameter;
    Parameter<float> rateParameter;
    Parameter<float> mixParameter;
    std::unique_ptr<SMPhaser> left;
    std::unique_ptr<SMPhaser> right;
};
} // namespace torvane::dsp
