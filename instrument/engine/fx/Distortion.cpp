/*
 * Shapes a block with a drive amount and one of four curves, then smooths it with two one-pole
 * low-pass stages per channel. Parameter callbacks prepare what the audio loops read: a buffer
 * filled with the drive amount, an atomic curve code and the tone coefficients. process updates
 * these, lets beginWet decide whether to render, works on the block in place and closes with
 * endWet. prepare must come first, as it sizes the stages and the drive buffer before reset
 * delivers the settings into them.
 */
#include "Distortion.h"

#include "Bindings.h"

#include <constants/ParameterIds.h>

#include <cmath>
#include <type_traits>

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
    // The drive buffer and the tone stages are still empty here, so those two callbacks loop over
    // nothing; the reset at the end of prepare fills them.
    reset();
}

void Distortion::driveChanged (float value)
{
    // The power keeps 0 and 1 in place and lowers what lies between: 0.5 becomes about 0.33. The
    // engines read drive per sample, so the one amount fills the whole buffer.
    const auto amount = std::pow (value, driveCurve);

    for (int c = 0; c < driveBuffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill (driveBuffer.getWritePointer (c), amount, driveBuffer.getNumSamples());
}

void Distortion::typeChanged (int value)
{
    static constexpr int codes[] = { Ostmere::Distortion::Soft, Ostmere::Distortion::Hard, Ostmere::Distortion::Exponential,
                                     Ostmere::Distortion::Harmonic };

    // An index outside the table leaves the previous curve in force.
    if (value >= 0 && value < static_cast<int> (std::size (codes)))
        curveCode.exchange (codes[value]);
}

void Distortion::toneChanged (float value)
{
    // The fourth power spreads the low cutoffs over most of the knob: 0.5 gives 19800 * 0.0625 +
    // 200 = 1437.5 Hz, a coefficient of about 0.094 at 48 kHz.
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

        // A new stage starts with a rate of 1, so the real one has to be in place before reset
        // delivers the tone, which divides by it.
        for (auto& stage : channel)
            stage.sampleRate = static_cast<float> (spec.sampleRate);
    }

    const auto channels = static_cast<int> (spec.numChannels);
    const auto samples = static_cast<int> (spec.maximumBlockSize);

    // An unchanged shape keeps its memory; the old contents do not matter, because reset clears
    // and refills them.
    if (driveBuffer.getNumChannels() != channels || driveBuffer.getNumSamples() != samples)
        driveBuffer.setSize (channels, samples);

    reset();
}

void Distortion::reset()
{
    engineA.reset();
    engineB.reset();

    // Clearing has to come before the deliveries, since the drive callback writes its amount into
    // this buffer.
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
    // Loaded once, so the whole block uses one curve even if the code changes meanwhile.
    const auto curve = curveCode.load();
    // The smallest count bounds the loops below, so a block with more channels than prepare was
    // given does not index past the stages or the drive buffer.
    const auto channels =
        juce::jmin (block.getNumChannels(), toneStages.size(), static_cast<size_t> (driveBuffer.getNumChannels()));

    if (channels >= 2)
        Ostmere::Distortion::processPair (engineA, engineB, curve, driveBuffer.getReadPointer (0), driveBuffer.getReadPointer (1),
                                          block.getChannelPointer (0), block.getChannelPointer (1), numSamples);
    else if (channels == 1)
        engineA.processBlock (block.getChannelPointer (0), curve, driveBuffer.getReadPointer (0), block.getChannelPointer (0),
                              numSamples);

    // The tone stages of two channels at a time, in locals: the writes into the samples could otherwise change
    // them for all the compiler knows, and each stage's state would go to memory and back every sample.
    const auto shapeTone = [&] (size_t first, auto channelCount)
    {
        // The count comes in as a type, which makes the array sizes and loop bounds compile-time
        // constants.
        constexpr size_t count = decltype (channelCount)::value;
        constexpr size_t numStages = toneStagesPerChannel;
        float* data[count];
        float coefficient[count][numStages], state[count][numStages];

        for (size_t c = 0; c < count; ++c)
        {
            data[c] = block.getChannelPointer (first + c);

            for (size_t k = 0; k < numStages; ++k)
            {
                coefficient[c][k] = toneStages[first + c][k].coefficient;
                state[c][k] = toneStages[first + c][k].state;
            }
        }

        for (int i = 0; i < numSamples; ++i)
        {
            for (size_t c = 0; c < count; ++c)
            {
                auto x = data[c][i];

                for (size_t k = 0; k < numStages; ++k)
                {
                    // The second stage takes the first one's output: with both coefficients 0.25,
                    // empty states and an input of 1, the first gives 0.25 and the second 0.0625.
                    x = coefficient[c][k] * x + (1.0f - coefficient[c][k]) * state[c][k];
                    state[c][k] = x;
                }

                data[c][i] = x;
            }
        }

        // The states go back to the members so the next block carries on from them; otherwise the
        // filter would jump at block edges.
        for (size_t c = 0; c < count; ++c)
            for (size_t k = 0; k < numStages; ++k)
                toneStages[first + c][k].state = state[c][k];
    };

    // Every channel's stages were sized in prepare.
    for (size_t first = 0; first < channels; first += 2)
    {
        // Three channels run as one pair and then a single one.
        if (first + 1 < channels)
            shapeTone (first, std::integral_constant<size_t, 2>());
        else
            shapeTone (first, std::integral_constant<size_t, 1>());
    }

    endWet (block);
}
} // namespace torvane::dsp
