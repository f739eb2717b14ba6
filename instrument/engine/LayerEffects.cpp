/*
 * Runs one layer's audio through two selectable effect slots, then the delay and the reverb, in
 * place on one buffer. The unit for a slot is looked up from the slot's parameter on each call, so
 * process, isResting and skip go by the same selection and none is stored. skip stands in for
 * process only while isResting returns true and the input is silent.
 */
#include "LayerEffects.h"

#include <parameters/ParameterBase.h>
#include <parameters/Parameters.h>

#include <initializer_list>
#include <utility>

namespace torvane::synth
{
LayerEffects::LayerEffects (Parameters& parameters, dsp::DawSyncHandler& dawSyncHandler, InstanceSettings& instanceSettings,
                            int layer)
    : chorus (parameters),
      phaser (parameters, dawSyncHandler),
      filterFx (parameters),
      distortion (parameters),
      compressor (parameters),
      tremolo (parameters, dawSyncHandler),
      delay (parameters, dawSyncHandler),
      reverb (parameters, instanceSettings),
      bindings (resolveBindings<ParameterBase> (parameters, bindingRows, layer))
{
}

float LayerEffects::value (Binding binding) const noexcept
{
    // The enum value is the index, and the pointer is used unchecked, so each row must have
    // resolved to a parameter.
    return bindings[static_cast<size_t> (binding)]->getEngineValue();
}

void LayerEffects::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (auto* unit :
         std::initializer_list<dsp::MasterFxBase*> { &chorus, &phaser, &filterFx, &distortion, &compressor, &tremolo })
        unit->prepare (spec);

    delay.prepare (spec);
    reverb.prepare (spec);
}

void LayerEffects::reset()
{
    chorus.reset();
    distortion.reset();
    filterFx.reset();
    tremolo.resetPhase();
    compressor.reset();
    delay.reset();
    reverb.reset();
}

dsp::MasterFxBase* LayerEffects::getSlotEffect (int type) noexcept
{
    // The numbers do not follow the order of the members: 3 is the distortion and 4 the filter
    // effect, which the class declares the other way round. Zero or a number above 6 leaves the
    // slot empty.
    switch (type)
    {
        case 1: return &chorus;
        case 2: return &phaser;
        case 3: return &distortion;
        case 4: return &filterFx;
        case 5: return &tremolo;
        case 6: return &compressor;
        default: return nullptr;
    }
}

void LayerEffects::process (juce::AudioBuffer<float>& buffer, int numSamples)
{
    // A slot unit runs every block while its slot selects it, switched on or not, so it can fade out; when
    // both slots select one unit it runs twice, with each slot's switch.
    for (const auto& [type, onSwitch] : { std::pair { Slot1Type, Slot1Switch }, std::pair { Slot2Type, Slot2Switch } })
    {
        // Slot 2 takes the output of slot 1: with 4 and 1 selected, the filter effect feeds the
        // chorus.
        if (auto* unit = getSlotEffect (static_cast<int> (value (type))))
        {
            unit->setSwitch (value (onSwitch) != 0.0f);
            juce::dsp::AudioBlock<float> block (buffer);
            unit->process (juce::dsp::ProcessContextReplacing<float> (block));
        }
    }

    delay.process (buffer, 0, numSamples, value (DelaySwitch));
    reverb.process (buffer, 0, numSamples, value (ReverbSwitch));
}

bool LayerEffects::isResting()
{
    if (! delay.isResting() || ! reverb.isResting())
        return false;

    // A unit that neither slot selects is not asked, whatever it still holds.
    for (const auto type : { Slot1Type, Slot2Type })
        if (auto* unit = getSlotEffect (static_cast<int> (value (type))); unit != nullptr && ! unit->restsInSilence())
            return false;

    return true;
}

void LayerEffects::skip (int numSamples)
{
    // A unit both slots select is skipped twice, as it would run twice.
    for (const auto type : { Slot1Type, Slot2Type })
        if (auto* unit = getSlotEffect (static_cast<int> (value (type))))
            unit->skipSilence (numSamples);

    delay.skip (numSamples);
    reverb.skip (numSamples);
}
} // namespace torvane::synth
