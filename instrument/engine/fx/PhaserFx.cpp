/*
 * Runs two phaser cores, one per channel, over a block in place, between beginWet and endWet. Each
 * process call first copies the bound parameters into plain members whose addresses both cores
 * were given at construction, so the two channels work from one set of values. The rate is either
 * free or derived from the tempo. The sample rate must reach both cores through prepare before
 * audio runs.
 */
#include "PhaserFx.h"

#include "Bindings.h"

#include <constants/ParameterIds.h>
#include <utils/Ranges.h>

namespace torvane::dsp
{
namespace ids = parameter::ids::phaser;

namespace
{
    using PhaserRate = utils::RangeBaseLinear<PhaserFx::Range, PhaserFx::PhaserBeatDivisions>;
    constexpr float secondsPerMinute = 60.0f;
} // namespace

PhaserFx::PhaserFx (Parameters& parameters, DawSyncHandler& tempoSource)
    : tempoHandler (&tempoSource),
      depthParameter (bind<float> (parameters, ids::Depth)),
      polesParameter (bind<bool> (parameters, ids::Poles)),
      centreParameter (bind<float> (parameters, ids::Centre)),
      resonanceParameter (bind<float> (parameters, ids::Res)),
      syncParameter (bind<bool> (parameters, ids::Sync)),
      rateParameter (bind<float> (parameters, ids::Rate)),
      mixParameter (bind<float> (parameters, ids::Mix))
{
    PhaserRate::beatDivisions();
    tempoHandler->addListener (this);

    const SMPhaser::Settings settings { &resonance, &rate, &mix, &centre, &depth, &twelvePoles };
    left = std::make_unique<SMPhaser> (settings);
    right = std::make_unique<SMPhaser> (settings);

    updateParameters();
    level = 1.0f;
}

PhaserFx::~PhaserFx()
{
    // Taken off the handler's list here, so that it cannot call a destroyed object.
    tempoHandler->removeListener (this);
}

void PhaserFx::updateParameters()
{
    for (auto* binding : { &depthParameter, &centreParameter, &resonanceParameter, &rateParameter, &mixParameter })
        binding->update();

    polesParameter.update();
    syncParameter.update();

    depth = depthParameter.value;
    twelvePoles = polesParameter.value ? 1.0f : 0.0f;
    centre = centreParameter.value;
    resonance = resonanceParameter.value;
    mix = mixParameter.value;

    if (! syncParameter.value)
    {
        rate = PhaserRate::denormalise (rateParameter.value, false);
    }
    else
    {
        // Beats become seconds, then cycles per second: at 120 beats a minute, 2 beats last 1
        // second and give rate 1, half a beat gives 4. Zero beats or a zero tempo ends in rate 0.
        const auto beats = PhaserRate::denormalise (rateParameter.value, true);
        const auto seconds = beats * (secondsPerMinute / static_cast<float> (getTempo()));
        rate = seconds > 0.0f ? 1.0f / seconds : 0.0f;
    }
}

void PhaserFx::prepare (const juce::dsp::ProcessSpec& spec)
{
    MasterFxBase::prepare (spec);
    left->setSampleRate (static_cast<float> (spec.sampleRate));
    right->setSampleRate (static_cast<float> (spec.sampleRate));
}

void PhaserFx::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    updateParameters();

    auto& block = context.getOutputBlock();

    if (! beginWet (block))
        return;

    const auto numSamples = static_cast<unsigned> (block.getNumSamples());

    // The cores take at most 64 samples a call; the layer passes at most 32.
    for (unsigned start = 0; start < numSamples; start += SMPhaser::maximumBlock)
    {
        // With a maximum of 64, a block of 150 samples runs as 64, 64 and 22.
        const auto count = juce::jmin (SMPhaser::maximumBlock, numSamples - start);
        auto* channel0 = block.getChannelPointer (0) + start;
        left->Process (channel0, channel0, count);

        // With one channel the right core is not run and keeps its state.
        if (block.getNumChannels() >= 2)
        {
            auto* channel1 = block.getChannelPointer (1) + start;
            right->Process (channel1, channel1, count);
        }
    }

    endWet (block);
}
} // namespace torvane::dsp
