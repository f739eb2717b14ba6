#pragma once

#include "FxBase.h"
#include "MatrixReverb.h"

#include <KV_Shared_Lib/utils/KV_ValueTreeListener.h>
#include <parameters/Parameter.h>

#include <array>

namespace torvane
{
class Parameters;
class InstanceSettings;
} // namespace torvane

namespace torvane::dsp
{
/** The layer's reverb, beside the dry signal: a feedback delay network per channel. Picking one of the
    five compiled-in presets (the instance setting "reverbPreset") sets all seven reverb parameters. */
class Reverb : public AuxFxBase
{
public:
    static constexpr int numPresets = 5;

    Reverb (Parameters& parameters, InstanceSettings& instanceSettings);
    ~Reverb() override;

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;

    /** One sub-block of the layer's buffer, of any length, with the layer's switch value. */
    void process (juce::AudioBuffer<float>& layer, int startSample, int numSamples, float switchValue);

    /** Switched off and faded, or on with nothing but silence in its rings: a block of silence through it
        changes no sample and no state but the LFO's. While the layer sleeps, skip keeps that LFO going. */
    bool isResting() const noexcept;
    /** numSamples of silence on a resting reverb, advanced as process would advance it. */
    void skip (int numSamples) noexcept;

    /** The parsed preset documents, index 0 to 4. */
    const juce::ValueTree& getPreset (int index) const { return presets[static_cast<size_t> (index)]; }
    /** Sets the parameters of a preset; values outside 0 to 4 change nothing (message thread). */
    void loadPreset (int index);

    /** While set, a change of "reverbPreset" loads nothing: a restore sets the reverb parameters itself. */
    bool ignoreReverbPresetChange = false;

private:
    /** A block of positive zeros into a silent reverb whose gain holds: it would add silence and keep its rings silent. */
    bool restsOn (const juce::AudioBuffer<float>& layer, int startSample, int numSamples) const noexcept;

    Parameters& parameters;
    InstanceSettings& settings;
    MatrixReverb engine;
    Parameter<float> preDelay;
    Parameter<float> size;
    Parameter<float> modulationFrequency;
    Parameter<float> modulationDepth;
    Parameter<float> decay;
    Parameter<float> filter;
    Parameter<float> levelParameter;
    kelvra::ValueTreeListener presetHandler;
    std::array<juce::ValueTree, numPresets> presets;
};
} // namespace torvane::dsp
