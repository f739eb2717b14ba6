#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>

namespace torvane::midi
{
/** What the controller mapping needs of the parameter set, which implements it: the parameters by ID and
    layer, the per-layer IDs, and the edited-layer and both-layer edit state. */
class MappingTargets
{
public:
    virtual ~MappingTargets() = default;

    /** The parameter of `id` on `layer` (below 1: the edited layer); null when there is none. Any thread. */
    virtual juce::RangedAudioParameter* findMappedParameter (juce::StringRef id, int layer) const = 0;
    /** Whether `baseId` names a parameter that exists once per layer. */
    virtual bool isPerLayerId (const juce::String& baseId) const = 0;
    /** The layered form of a per-layer base ID; any other ID unchanged. */
    virtual juce::String makeLayeredId (const juce::String& baseId, int layer) const = 0;
    /** The layer number and base ID of an ID; (0, id) without a layer prefix. */
    virtual std::pair<int, juce::String> splitLayeredId (const juce::String& id) const = 0;

    /** The layer being edited, 1 or 2. Read on the audio thread. */
    virtual int getEditedLayer() const noexcept = 0;
    /** Whether edits move both layers. Read on the audio thread. */
    virtual bool isEditingBothLayers() const noexcept = 0;
};
} // namespace torvane::midi
