#pragma once

#include "FxBase.h"
#include "SMPhaser.h"

#include <engine/DawSyncHandler.h>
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
    /** The phaser rate's free range: 0.1 + 4.9 x hertz. */
    struct Range
    {
        static constexpr float offset = 0.1f;
        static constexpr float scale = 4.9f;
    };

    /** Tempo-sync lengths of the phaser rate in beats. Stored patches index this list, so its order
        stays as it is: 1/4 before 1/3, and 7 beats where 8 might be expected. */
    struct PhaserBeatDivisions : juce::Array<float>
    {
        PhaserBeatDivisions() : juce::Array<float> (16.0f, 12.0f, 7.0f, 6.0f, 4.0f, 3.0f, 1.0f, 0.75f, 0.25f, 1.0f / 3.0f, 0.125f)
        {
        }
    };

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
