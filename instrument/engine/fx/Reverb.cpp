/*
 * Adds a reverb's wet signal to a layer and loads its presets. In process the switch and level are
 * set first, then the layer is copied chunk by chunk into a work buffer, the engine turns that
 * copy wet in place, and addWet mixes it back. When silence meets silent rings, the engine is only
 * advanced with skipSilence. Presets are parsed once at construction, and a change of the
 * instance's preset property writes the chosen one into the parameters, whose values process picks
 * up through its bindings.
 */
#include "Reverb.h"

#include "Bindings.h"

#include <TorvaneBinaryData.h>
#include <constants/Mappings.h>
#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <parameters/Parameters.h>

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBase.h>

namespace torvane::dsp
{
namespace ids = parameter::ids::reverb;

namespace
{
    const juce::Identifier presetParameter { "PARAM" };
    const juce::Identifier presetId { "id" };
    const juce::Identifier presetValue { "value" };

    juce::ValueTree parsePreset (const juce::String& name)
    {
        int size = 0;
        // A preset named Hall would be looked up as Hall_xml.
        const auto* data = TorvaneBinaryData::getNamedResource ((name + "_xml").toRawUTF8(), size);

        // An unknown name gives an invalid tree, as does XML that fails to parse. It has no
        // children, so loading such a preset changes nothing.
        if (data == nullptr)
            return {};

        if (auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (data, size)))
            return juce::ValueTree::fromXml (*xml);

        return {};
    }
} // namespace

Reverb::Reverb (Parameters& parametersToUse, InstanceSettings& instanceSettings)
    : parameters (parametersToUse),
      settings (instanceSettings),
      preDelay (bind<float> (parametersToUse, ids::PreDelay)),
      size (bind<float> (parametersToUse, ids::Size)),
      modulationFrequency (bind<float> (parametersToUse, ids::ModFrequency)),
      modulationDepth (bind<float> (parametersToUse, ids::ModDepth)),
      decay (bind<float> (parametersToUse, ids::Decay)),
      filter (bind<float> (parametersToUse, ids::Filter)),
      levelParameter (bind<float> (parametersToUse, ids::Level))
{
    // The rings are built in prepare, once the rate is known: until then the engine holds none and
    // processes nothing.
    const auto& names = utils::mappings::fx::ReverbPresets;

    // Bounded by both counts: with fewer names than slots, the remaining slots stay invalid trees.
    for (int i = 0; i < numPresets && i < names.size(); ++i)
        presets[static_cast<size_t> (i)] = parsePreset (names[i]);

    presetHandler.onPropertyChanged = [this] (juce::ValueTree& tree, const juce::Identifier& property)
    {
        // The tree reports changes of its other properties too, so they are filtered out here.
        if (property != InstanceSettings::ReverbPreset || ignoreReverbPresetChange)
            return;

        loadPreset (static_cast<int> (tree[property]));
    };

    presetHandler.tree = &settings.getTree();
    settings.getTree().addListener (&presetHandler);
}

Reverb::~Reverb()
{
    // The handler's callback captures this object, so it must leave the tree before the members
    // go.
    settings.getTree().removeListener (&presetHandler);
    presetHandler.tree = nullptr;
}

void Reverb::loadPreset (int index)
{
    if (index < 0 || index >= numPresets)
        return;

    for (const auto& child : presets[static_cast<size_t> (index)])
    {
        if (! child.hasType (presetParameter))
            continue;

        // A locked parameter keeps its value; setValueNotifyingHost would still tell its listeners of the refused one.
        if (auto* parameter = parameters.get (child[presetId].toString(), 0);
            parameter != nullptr && ! kelvra::isParameterLocked (parameter))
        {
            // The preset stores the parameter's own units, while the host call expects 0 to 1,
            // hence the conversion.
            const auto value = static_cast<float> (static_cast<double> (child[presetValue]));
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
    }
}

void Reverb::prepare (const juce::dsp::ProcessSpec& spec)
{
    AuxFxBase::prepare (spec);
    engine.setMaximumBlock (static_cast<int> (spec.maximumBlockSize));
    engine.setSampleRate (static_cast<float> (spec.sampleRate));
}

void Reverb::reset()
{
    AuxFxBase::reset();
    engine.reset();
}

bool Reverb::restsOn (const juce::AudioBuffer<float>& layer, int startSample, int numSamples) const noexcept
{
    // A ramping gain or sound left in the rings needs the full path. These two checks also spare
    // the scan of the input.
    if (gain.isSmoothing() || ! engine.isSilent())
        return false;

    // Positive zeros only: the wet silence added to them leaves every bit as it is.
    return isPositiveSilence (juce::dsp::AudioBlock<const float> (layer).getSubBlock (static_cast<size_t> (startSample),
                                                                                      static_cast<size_t> (numSamples)));
}

bool Reverb::isResting() const noexcept
{
    return isIdle() || (! gain.isSmoothing() && engine.isSilent());
}

void Reverb::skip (int numSamples) noexcept
{
    // When idle, process returns before it reaches the engine, so nothing is advanced here either.
    // No binding is updated, so the LFO moves at the frequency last read.
    if (! isIdle())
        engine.skipSilence (numSamples, modulationFrequency.value);
}

void Reverb::process (juce::AudioBuffer<float>& layer, int startSample, int numSamples, float switchValue)
{
    // Switch and level are set before the idle check, so a reverb being turned on is judged by its
    // new state in this same call.
    setSwitch (switchValue != 0.0f);

    for (auto* binding : { &preDelay, &size, &modulationFrequency, &modulationDepth, &decay, &filter, &levelParameter })
        binding->update();

    setLevel (levelParameter.value);

    if (isIdle())
        return;

    const MatrixReverb::Settings engineSettings { preDelay.value,        size.value,  modulationFrequency.value,
                                                  modulationDepth.value, decay.value, filter.value };
    const auto channels = juce::jmin (layer.getNumChannels(), buffer.getNumChannels(), 2);
    // A chunk must fit both the work buffer and the engine: limits of 512 and 256 give 256.
    const auto chunkLength = juce::jmin (buffer.getNumSamples(), engine.getMaximumBlock());

    // A zero chunk length would leave the loop below without progress, so it would never end.
    if (channels <= 0 || chunkLength <= 0)
        return;

    if (restsOn (layer, startSample, numSamples))
    {
        engine.skipSilence (numSamples, engineSettings.modulationFrequency);
        return;
    }

    // Any block length: the work buffer and the engine take it a chunk at a time.
    for (int done = 0; done < numSamples;)
    {
        // With chunks of 256, 600 samples run as 256, 256 and 88.
        const auto length = juce::jmin (chunkLength, numSamples - done);

        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, layer, c, startSample + done, length);

        // The engine overwrites only the copy, so the layer still holds the dry signal when addWet
        // adds to it. A single channel passes null for the right side.
        engine.process (buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr, length, engineSettings);
        addWet (layer, startSample + done, length);
        done += length;
    }
}
} // namespace torvane::dsp
