/*
 * Runs a chorus engine at twice the host rate inside a bypassable effect slot. Parameter callbacks
 * feed the engine's setters; each block is oversampled into one interleaved array, processed into
 * a second one and brought back down over the input. When input and engine are both silent, the
 * audio path is skipped and only the LFOs are moved.
 */
#include "Chorus.h"

#include "Bindings.h"

#include <constants/ParameterIds.h>

#include <algorithm>

namespace torvane::dsp
{
namespace ids = parameter::ids::chorus;

Chorus::Chorus (Parameters& parameters)
    : depth (bind<float> (parameters, ids::Depth)),
      mode (bind<int> (parameters, ids::Mode)),
      rate (bind<float> (parameters, ids::Rate)),
      mix (bind<float> (parameters, ids::Mix))
{
    depth.setCallback ([this] (float v) { engine.SetDepth (v); });
    mode.setCallback ([this] (int v) { engine.SetMode (v); });
    rate.setCallback ([this] (float v) { engine.SetRate (v); });
    mix.setCallback ([this] (float v) { engine.SetMix (v); });
    level = 1.0f;
}

void Chorus::prepare (const juce::dsp::ProcessSpec& spec)
{
    MasterFxBase::prepare (spec);
    // Two channels at twice the rate make four floats a sample: a 512-sample block needs 2048.
    frameArrayLength = static_cast<size_t> (floatsPerSample) * spec.maximumBlockSize;
    // The rate must be set before the parameters are delivered in reset(), since the engine's
    // depth, rate and mix setters scale by it.
    engine.SetSampleRate (static_cast<float> (spec.sampleRate));

    inputFrames = std::make_unique<float[]> (frameArrayLength);
    outputFrames = std::make_unique<float[]> (frameArrayLength);
    reset();
}

void Chorus::reset()
{
    // The arrays do not exist until prepare() has run.
    if (inputFrames != nullptr)
    {
        std::fill (inputFrames.get(), inputFrames.get() + frameArrayLength, 0.0f);
        std::fill (outputFrames.get(), outputFrames.get() + frameArrayLength, 0.0f);
    }

    oversampler.reset();
    // Resume leaves the wet gain at 0 with no ramp, and SetMix is what starts one, so the
    // parameters follow it.
    engine.Resume();
    depth.deliver();
    mode.deliver();
    rate.deliver();
    mix.deliver();
}

bool Chorus::restsInSilence() const noexcept
{
    return isResting() || (mixer.hasSettled() && engine.isSilent() && oversampler.isSilent());
}

void Chorus::skipSilence (int numSamples) noexcept
{
    if (! isBypassSettled())
        engine.SkipSilence (static_cast<long> (numSamples));
}

void Chorus::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    depth.update();
    mode.update();
    rate.update();
    mix.update();

    auto& block = context.getOutputBlock();

    // Silence into a silent chorus comes out as the same silence: only its LFOs move.
    if (! isBypassSettled() && restsInSilence() && isPositiveSilence (block))
    {
        skipSilence (static_cast<int> (juce::jmin (block.getNumSamples(), frameArrayLength / floatsPerSample)));
        return;
    }

    if (! beginWet (block) || inputFrames == nullptr || block.getNumChannels() == 0)
        return;

    const auto numSamples = static_cast<int> (juce::jmin (block.getNumSamples(), frameArrayLength / floatsPerSample));
    const auto numChannels = static_cast<int> (juce::jmin (block.getNumChannels(), static_cast<size_t> (engineChannels)));
    auto* left = block.getChannelPointer (0);
    // A mono block uses its one channel for both pointers, and numChannels tells the oversampler
    // so.
    auto* right = numChannels > 1 ? block.getChannelPointer (1) : left;

    oversampler.up (left, right, numChannels, inputFrames.get(), numSamples);
    engine.Process (inputFrames.get(), outputFrames.get(), static_cast<long> (numSamples));
    oversampler.down (outputFrames.get(), left, right, numChannels, numSamples);
    endWet (block);
}
} // namespace torvane::dsp
