#pragma once

#include "MappingTargets.h"

#include <KV_Shared_Lib/midi/KV_MidiCCManager.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace torvane::midi
{
/** The instrument's MIDI controller mapping, owned by the parameter set.

    A per-layer parameter is mapped once, under its base ID, so one assignment serves both layers: the
    controller moves the edited layer's copy, or both layers while offset editing is on (the other layer
    keeps its distance). A controller mapped to "SelectedLayer" switches the edited layer. */
class MidiCCManager : public kelvra::MidiCCManager
{
public:
    MidiCCManager (MappingTargets& parameters, juce::AudioProcessorValueTreeState& state, const juce::String& propertiesFilePath,
                   const juce::File& layoutsFolder);
    ~MidiCCManager() override;

    void createMapping (int ccNumber) override;
    void removeMapping (juce::String parameterID) override;
    int getCCNumberForParam (juce::String parameterID) override;
    void handleControllerMessage (int channel, int ccNumber, int value) noexcept override;
    void rebuildMappingTables() override;

    /** The ID a parameter's mapping is stored under: the base ID of a per-layer parameter, else the ID. */
    juce::String getMappingId (const juce::String& parameterID) const;

    /** An assignment table that nothing applies: the instrument's suggested controller numbers. */
    juce::ValueTree defaultState { StateNodes::Root };

protected:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    juce::RangedAudioParameter* findParameter (const juce::String& id) const override;

private:
    enum class Kind
    {
        selectedLayer,
        layered,
        other,
        unresolved
    };

    struct Entry
    {
        int ccNumber = 0;
        Kind kind = Kind::unresolved;
        /** The other parameter, or the layer selector. */
        juce::RangedAudioParameter* parameter = nullptr;
        /** A per-layer parameter's copies on layers 1 and 2. */
        std::array<juce::RangedAudioParameter*, 2> layerParameters {};
        /** Integer or on/off: both layers take the same value while offset editing. */
        bool stepped = false;
        /** Moved through its special handler, not as a parameter. */
        bool hasHandler = false;
    };

    void buildDefaultState();
    /** The first mapping stored under the mapping ID or under one of its layer IDs; invalid if none. */
    juce::ValueTree findMappingOf (const juce::String& mappingId) const;
    /** Removes every mapping of the mapping ID but `keep`, with the undo manager. */
    void removeMappingsOf (const juce::String& mappingId, const juce::ValueTree& keep);
    /** Tells the listeners again under the layer-1 and layer-2 IDs of a per-layer mapping. */
    template <typename Call>
    void repeatForLayers (const juce::String& mappingId, Call&& call);

    MappingTargets& parameters;
    kelvra::PublishedSnapshot<ControllerTable<Entry>> table;

    JUCE_DECLARE_NON_COPYABLE (MidiCCManager)
};
} // namespace torvane::midi
