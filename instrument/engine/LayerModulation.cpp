/*
 * Turns a layer's parameters and expression into settings, once per block, for the modulation
 * sources its voices share, then runs those sources. update comes before process, so that the LFO
 * runs the block with the new rate and waveforms; for a block the layer skips, skip takes the
 * place of process. updateVintage stands apart, since the vintage spread depends on two parameters
 * and not on the expression.
 */
#include "LayerModulation.h"

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBool.h>
#include <parameters/ParameterBase.h>

namespace torvane::synth
{
namespace
{
    constexpr float maximumVintage = 127.0f;

    float unit (float x) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, x);
    }
    bool isOn (float x) noexcept
    {
        return kelvra::ProcessorParameterBool::isOn (x);
    }
} // namespace

LayerModulation::LayerModulation (Parameters& parameters, dsp::DawSyncHandler& dawSyncHandler, InstanceSettings& instanceSettings,
                                  const ModulationDestinations& destinations, int layer)
    : wheelMod (dawSyncHandler),
      expression (destinations, instanceSettings, parameters, layer),
      bindings (resolveBindings<ParameterBase> (parameters, bindingRows, layer))
{
    // Layers count from 1, the array from 0. For a number outside the range the pointer stays null
    // and update publishes nothing.
    if (layer >= 1 && layer <= Parameters::numLayers)
        publishedValues = &parameters.midiModValues[static_cast<size_t> (layer - 1)];
}

float LayerModulation::value (Binding binding) const noexcept
{
    return bindings[static_cast<size_t> (binding)]->getEngineValue();
}

void LayerModulation::prepare (double sampleRate, int maximumBlockSize)
{
    noise.prepare (maximumBlockSize);
    expression.prepare (sampleRate);
    wheelMod.lfo.prepare (static_cast<float> (sampleRate), maximumBlockSize);
}

void LayerModulation::update (int numSamples)
{
    // This comes first, so that the amounts read below already include this block's step.
    expression.skip (numSamples);

    const auto sourceMixModulation = expression.amount (ModDestination::SourceMix);
    const auto lfoAmountModulation = expression.amount (ModDestination::LfoAmount);
    const auto lfoFrequencyModulation = expression.amount (ModDestination::LfoFrequency);

    if (publishedValues != nullptr)
    {
        (*publishedValues)[ModDestination::SourceMix].store (sourceMixModulation);
        (*publishedValues)[ModDestination::LfoAmount].store (lfoAmountModulation);
        (*publishedValues)[ModDestination::LfoFrequency].store (lfoFrequencyModulation);
    }

    // The modulation is added before the scaling and the sum is clamped, so a negative amount can
    // pull the level down to 0 but no further.
    wheelMod.sourceMix = unit ((sourceMixModulation + value (SourceMix)) * levelScale);
    wheelMod.frequency1 = isOn (value (WheelFreq1));
    wheelMod.frequency2 = isOn (value (WheelFreq2));
    wheelMod.pulseWidth1 = isOn (value (WheelPulseWidth1));
    wheelMod.pulseWidth2 = isOn (value (WheelPulseWidth2));
    wheelMod.filter = isOn (value (WheelFilter));
    wheelMod.lfoAmount = unit ((lfoAmountModulation + value (LfoInitialAmount)) * levelScale);

    auto& lfo = wheelMod.lfo;
    lfo.setRate (lfoFrequencyModulation + value (LfoFrequency), false);
    lfo.setSawtoothMode (static_cast<int> (value (LfoSawtooth)));
    lfo.setTriangle (isOn (value (LfoTriangle)));
    lfo.setSquare (isOn (value (LfoSquare)));
    lfo.setSampleAndHold (isOn (value (LfoSampleAndHold)));
    lfo.setSampleHoldRate (value (LfoSampleAndHoldRate), false);

    const auto sync = isOn (value (LfoSync));

    // setSync is called on a change alone, not with the same value every block.
    if (sync != lfo.isSynced())
        lfo.setSync (sync);
}

void LayerModulation::process (int numSamples)
{
    noise.process (numSamples);
    wheelMod.lfo.process (numSamples);
}

void LayerModulation::skip (int numSamples)
{
    noise.skip (numSamples);
    wheelMod.lfo.skip (numSamples);
}

void LayerModulation::updateVintage()
{
    vintage.setAmount (value (VintageAmount) * maximumVintage);
    // Clearing the lowest bit lets the mode value just above Stack count as stacked too; this
    // relies on Stack being even.
    vintage.stacked = (static_cast<int> (value (LayerMode)) & ~1) == Parameters::Enums::Stack;
}
} // namespace torvane::synth
