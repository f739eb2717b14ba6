#pragma once

#include "EngineBinding.h"
#include "fx/Chorus.h"
#include "fx/Compressor.h"
#include "fx/Delay.h"
#include "fx/Distortion.h"
#include "fx/FilterFx.h"
#include "fx/PhaserFx.h"
#include "fx/Reverb.h"
#include "fx/Tremolo.h"

#include <constants/ParameterIds.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

namespace torvane
{
class InstanceSettings;
class Parameters;
class ParameterBase;

namespace dsp
{
    class DawSyncHandler;
}
} // namespace torvane

namespace torvane::synth
{
/** The layer's effect chain: the unit each of the two slots selects, then the delay and the reverb, each
    switched on or off for this layer. */
class LayerEffects
{
public:
    LayerEffects (Parameters& parameters, dsp::DawSyncHandler& dawSyncHandler, InstanceSettings& instanceSettings, int layer);

    void prepare (const juce::dsp::ProcessSpec& spec);
    /** Clears every unit's memory, for a layer that starts afresh. */
    void reset();
    /** Runs the first numSamples of the layer's block through the chain, in place. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples);
    /** Whether a silent block would leave every unit in use as it is. */
    bool isResting();
    /** numSamples of silence while resting: the effects' clocks move as processed silence would move them. */
    void skip (int numSamples);

    /** The unit a slot value selects (1 chorus .. 6 compressor), or null for none. */
    dsp::MasterFxBase* getSlotEffect (int type) noexcept;
    dsp::FilterFx& getFilterFx() noexcept { return filterFx; }
    dsp::Delay& getDelay() noexcept { return delay; }
    dsp::Reverb& getReverb() noexcept { return reverb; }

private:
    enum Binding
    {
        Slot1Type,
        Slot1Switch,
        Slot2Type,
        Slot2Switch,
        DelaySwitch,
        ReverbSwitch,
        numBindings
    };

    // The effect switches exist once per layer under two IDs.
    inline static const std::array<BindingRow, numBindings> bindingRows { {
        { Slot1Type, parameter::ids::fx::Slot1 },
        { Slot1Switch, parameter::ids::fx::Slot1EnableA, &parameter::ids::fx::Slot1EnableB },
        { Slot2Type, parameter::ids::fx::Slot2 },
        { Slot2Switch, parameter::ids::fx::Slot2EnableA, &parameter::ids::fx::Slot2EnableB },
        { DelaySwitch, parameter::ids::fx::DelayEnableA, &parameter::ids::fx::DelayEnableB },
        { ReverbSwitch, parameter::ids::fx::ReverbEnableA, &parameter::ids::fx::ReverbEnableB },
    } };

    float value (Binding binding) const noexcept;

    dsp::Chorus chorus;
    dsp::PhaserFx phaser;
    dsp::FilterFx filterFx;
    dsp::Distortion distortion;
    dsp::Compressor compressor;
    dsp::Tremolo tremolo;
    dsp::Delay delay;
    dsp::Reverb reverb;

    const std::array<ParameterBase*, numBindings> bindings;
};
} // namespace torvane::synth
