#include "Distortion.h"

#include "Bindings.h"

#include <constants/ParameterIds.h>

#include <cmath>

namespace torvane::dsp
{
namespace ids = parameter::ids::distortion;

Distortion::Distortion (Parameters& parameters)
    : drive (bind<float> (parameters, ids::Drive)),
      type (bind<int> (parameters, ids::Type)),
      tone (bind<float> (parameters, ids::Tone)),
      mix (bind<float> (parameters, ids::Mix))
{
    drive.callback = [this] (float v) { driveChanged (v); };
    type.callback = [this] (int v) { typeChanged (v); };
    tone.callback = [this] (float v) { toneChanged (v); };
    mix.callback = [this] (float v) { setLevel (v); };
    reset();
}

void Distortion::driveChanged (float value)
{
    const auto amount = std::pow (value, driveCurve);

    for (int c = 0; c < driveBuffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill (driveBuffer.getWritePointer (c), amount, driveBuffer.getNumSamples());
}

void Distortion::typeChanged (int value)
{
    static constexpr int codes[] = { Ostmere::Distortion::Soft, Ostmere::Distortion::Hard, Ostmere::Distortion::Exponential,
                                     Ostmere::Distortion::Harmonic };

    if (value >= 0 && value < static_cast<int> (std::size (codes)))
        curveCode.exchange (codes[value]);
}

void Distortion::toneChanged (float value)
{
    const auto fourth = value * value * value * value;
    const auto cutoff = toneSpan * fourth + lowestTone;

    for (auto& channel : toneStages)
        for (auto& stage : channel)
            stage.coefficient = juce::jmin (highestToneCoefficient, juce::MathConstants<float>::pi * cutoff / stage.sampleRate);
}

void Distortion::prepare (const juce::dsp::ProcessSpec& spec)
{
    MasterFxBase::prepare (spec);
    engineA.prepare (spec.sampleRate);
    engineB.prepare (spec.sampleRate);

    toneStages.resize (spec.numChannels);

    for (auto& channel : toneStages)
    {
        channel.resize (toneStagesPerChannel);

        for (auto& stage : channel)
            stage.sampleRate = static_cast<float> (spec.sampleRate);
    }

    const auto channels = static_cast<int> (spec.numChannels);
    const auto samples = static_cast<int> (spec.maximumBlockSize);

    if (driveBuffer.getNumChannels() != channels || driveBuffer.getNumSamples() != samples)
        driveBuffer.setSize (channels, samples);

    reset();
}

void Distortion::reset()
{
    engineA.reset();
    engineB.reset();

    if (! driveBuffer.hasBeenCleared())
        driveBuffer.clear();

    drive.deliver();
    type.deliver();
    tone.deliver();
    mix.deliver();
}

void Distortion::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    drive.update();
    type.update();
    tone.update();
    mix.update();

    auto& block = context.getOutputBlock();

    if (! beginWet (block))
        return;

    const auto numSamples = static_cast<int> (block.getNumSamples());
    const auto curve = curveCode.load();
    const auto channels =
        juce::jmin (block.getNumChannels(), toneStages.size(), static_cast<size_t> (driveBuffer.getNumChannels()));

    if (channels >= 2)
        Ostmere::Distortion::processPair (engineA, engineB, curve, driveBuffer.getReadPointer (0), driveBuffer.getReadPointer (1),
                                          block.getChannelPointer (0), block.getChannelPointer (1), numSamples);
    else if (channels == 1)
        engineA.processBlock (block.getChannelPointer (0), curve, driveBuffer.getReadPointer (0), block.getChannelPointer (0),
                              numSamples);

    for (size_t c = 0; c < channels; ++c)
    {
        auto* data = block.getChannelPointer (c);
        auto& stages = toneStages[c];

        for (int i = 0; i < numSamples; ++i)
        {
            auto x = data[i];

            for (auto& stage : stages)
            {
                x = stage.coefficient * x + (1.0f - stage.coefficient) * stage.state;
                stage.state = x;
            }

            data[i] = x;
        }
    }

    endWet (block);
}
} // namespace torvane::dsp
