#pragma once

#include "EngineBinding.h"
#include "ModulationSource.h"
#include "NoiseGenerator.h"
#include "Vintage.h"
#include "WheelMod.h"

#include <constants/ParameterIds.h>
#include <dsp/ControlLaws.h>
#include <parameters/Parameters.h>

#include <array>
#include <atomic>

namespace torvane
{
class InstanceSettings;
class ParameterBase;

namespace dsp
{
    class DawSyncHandler;
}
} // namespace torvane

namespace torvane::synth
{
class ModulationDestinations;

/** The modulation sources the layer's voices share: the LFO and wheel modulation, the noise, the vintage
    spread and the layer's expression (velocity, aftertouch, timbre, pressure). The voices hold references
    to them, so they live as long as the layer. */
class LayerModulation
{
public:
    static constexpr float levelScale = dsp::levelTravelScale;

    LayerModulation (Parameters& parameters, dsp::DawSyncHandler& dawSyncHandler, InstanceSettings& instanceSettings,
                     const ModulationDestinations& destinations, int layer);

    void prepare (double sampleRate, int maximumBlockSize);

    /** Moves the expression on by a block and sets the LFO and wheel modulation from the parameters and
        the expression's amounts, which it also publishes for the editor. */
    void update (int numSamples);
    /** The noise and the LFO for the block. */
    void process (int numSamples);
    /** A block the layer skips: the free-running clocks move as process would move them. */
    void skip (int numSamples);
    /** The vintage spread from its knob and the layer mode. */
    void updateVintage();

    dsp::Vintage& getVintage() noexcept { return vintage; }
    dsp::WheelMod& getWheelMod() noexcept { return wheelMod; }
    dsp::NoiseGenerator& getNoise() noexcept { return noise; }
    ModulationSource& getExpression() noexcept { return expression; }

private:
    enum Binding
    {
        LayerMode,
        VintageAmount,
        SourceMix,
        WheelFreq1,
        WheelFreq2,
        WheelPulseWidth1,
        WheelPulseWidth2,
        WheelFilter,
        LfoInitialAmount,
        LfoFrequency,
        LfoSawtooth,
        LfoTriangle,
        LfoSquare,
        LfoSampleAndHold,
        LfoSampleAndHoldRate,
        LfoSync,
        numBindings
    };

    inline static const std::array<BindingRow, numBindings> bindingRows { {
        { LayerMode, parameter::ids::layers::Mode },
        { VintageAmount, parameter::ids::voicing::Vintage },
        { SourceMix, parameter::ids::wheelmod::SourceMix },
        { WheelFreq1, parameter::ids::wheelmod::Freq1 },
        { WheelFreq2, parameter::ids::wheelmod::Freq2 },
        { WheelPulseWidth1, parameter::ids::wheelmod::PulseWidth1 },
        { WheelPulseWidth2, parameter::ids::wheelmod::PulseWidth2 },
        { WheelFilter, parameter::ids::wheelmod::Filter },
        { LfoInitialAmount, parameter::ids::lfo::InitialAmount },
        { LfoFrequency, parameter::ids::lfo::Frequency },
        { LfoSawtooth, parameter::ids::lfo::Sawtooth },
        { LfoTriangle, parameter::ids::lfo::Triangle },
        { LfoSquare, parameter::ids::lfo::Square },
        { LfoSampleAndHold, parameter::ids::lfo::SampleAndHold },
        { LfoSampleAndHoldRate, parameter::ids::lfo::SampleAndHoldRate },
        { LfoSync, parameter::ids::lfo::Sync },
    } };

    float value (Binding binding) const noexcept;

    dsp::Vintage vintage;
    dsp::WheelMod wheelMod;
    dsp::NoiseGenerator noise;
    ModulationSource expression;
    std::array<std::atomic<float>, Parameters::numModDestinations>* publishedValues = nullptr;
    const std::array<ParameterBase*, numBindings> bindings;
};
} // namespace torvane::synth
