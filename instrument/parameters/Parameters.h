#pragma once

// Included first: StateNode copies paramDataID, which must be initialised before it.
#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

#include <midi/MappingTargets.h>
#include <parameters/ActiveLayerManager.h>
#include <parameters/InternalProcessor.h>
#include <parameters/OffsetEditManager.h>
#include <parameters/Parameter.h>
#include <parameters/ParameterChangeQueue.h>
#include <parameters/ParameterSetLink.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace torvane
{
class InstanceSettings;
class UserSettings;
class XmoddedParameterBase;

namespace dsp
{
    class DawSyncHandler;
}

namespace midi
{
    class MidiCCManager;
}

namespace xmod
{
    class Xlfo;
}

/** The instrument's whole parameter set and the one door to it: the main tree state "parameter_data" on
    the audio processor (the stored sound parameters, per-layer ones under "L1"/"L2" IDs) and the internal
    tree state "internal_parameters" on a do-nothing processor (preset steps, edited layer, effect slot
    types). Hands out parameters by base or layered ID, locks them, owns the change queue, the edited-layer
    and both-layer edit state and the instrument's MIDI controller mapping. */
class Parameters : public midi::MappingTargets
{
public:
    /** Type of the main parameter tree: the same key as a patch's parameter child. */
    inline static const juce::Identifier StateNode { kelvra::vorn::Identifiers::paramDataID };
    /** Joins the parts of composed display names; also the main tree's group separator. */
    inline static const juce::String SubgroupSeparator { " " };

    struct Enums
    {
        /** A layer number as the engine and the editor receive it. */
        enum Layer
        {
            A = 1,
            B = 2
        };

        /** The values of "LayerMode". */
        enum LayerMode
        {
            LayerA = 0,
            LayerB = 1,
            Stack = 2,
            Split = 3,
            Alternate = 4
        };

        /** The values of "ControlsPolyMode". */
        enum PolyMode
        {
            Poly = 0,
            Mono = 1,
            Legato = 2
        };
    };

    static constexpr int numModDestinations = 15;
    static constexpr int numLayers = 2;

    Parameters (juce::AudioProcessor& processor, InstanceSettings& instanceSettings, UserSettings& userSettings,
                juce::UndoManager& undoManager, dsp::DawSyncHandler& dawSyncHandler);
    ~Parameters() override;

    //==================================================================================================
    /** The parameter with the layered form of `id` (layer below 1: the edited layer), from the main tree,
        else from the internal one; null when neither holds it. */
    juce::RangedAudioParameter* get (juce::StringRef id, int layer = 0) const;
    /** The real value the owning tree state caches for that parameter; 0 for an unknown ID. */
    float getValue (juce::StringRef id, int layer = 0) const;

    // The controller mapping's view of the set.
    juce::RangedAudioParameter* findMappedParameter (juce::StringRef id, int layer) const override { return get (id, layer); }
    bool isPerLayerId (const juce::String& baseId) const override { return isLayeredParamId (baseId); }
    juce::String makeLayeredId (const juce::String& baseId, int layer) const override
    {
        return getLayeredParamId (baseId, layer);
    }
    std::pair<int, juce::String> splitLayeredId (const juce::String& id) const override { return parseLayeredParamId (id); }
    int getEditedLayer() const noexcept override { return activeLayerManager.selectedLayer.load(); }
    bool isEditingBothLayers() const noexcept override { return offsetEditManager.isOffsetEditActive(); }

    /** "L" + layer + id for a per-layer base ID (layer below 1: the edited layer), else id unchanged. */
    juce::String getLayeredParamId (juce::String id, int layer) const;
    /** The layer number and base ID of a layered ID; (0, id) for an ID without a layer prefix. Textual:
        the set of per-layer IDs is not consulted. */
    static std::pair<int, juce::String> parseLayeredParamId (juce::String id);

    /** Locks or unlocks the parameter (resolved for the edited layer) and, for an X-Mod parameter, its 22
        sub-parameters. The pitch-bend ranges are locked on both layers together, so that switching layers
        while the lock is held cannot leave one layer locked for good. */
    void setLocked (juce::StringRef id, bool shouldBeLocked, int layer);

    juce::String getXlfoParamId (const juce::String& id, int inlet) const;
    juce::String getXadsrParamId (const juce::String& id, int inlet) const;

    /** Whether a control bound to `id` takes the accent colour of the edited layer. */
    bool shouldUseLayerAccentColour (const juce::String& id) const;
    /** The X-LFO that the X-Mod parameter `id` (edited layer) shows for its most recent voice; null when
        `id` names no X-Mod parameter. */
    xmod::Xlfo* getParameterXlfo (const juce::String& id, int layer) const;

    //==================================================================================================
    static juce::String getLayerPrefix (int layer);
    static juce::String getLayerNamePrefix (int layer);
    static LayerGroups createLayerGroups (const juce::String& id, const juce::String& name);

    /** Builds the main layout; registers per-layer base IDs as it goes. Called once, by the constructor. */
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    void addFx (juce::AudioProcessorValueTreeState::ParameterLayout& layout);
    void addDelay (kelvra::ProcessorParameterGroup& group);
    void addOsc1 (LayerGroups& groups);
    void addOsc2 (LayerGroups& groups);
    void addLfo (LayerGroups& groups);
    void addDestinationAmounts (const juce::String& namePrefix, const juce::StringArray& ids, const juce::StringArray& names,
                                LayerGroups& groups);

    /** Marks `baseId` as per-layer; used by the adders while the layout is built. */
    void addLayeredParamId (const juce::String& baseId) { layeredParamIds.insert (baseId); }
    bool isLayeredParamId (const juce::String& baseId) const { return layeredParamIds.count (baseId) > 0; }
    size_t getNumLayeredParamIds() const noexcept { return layeredParamIds.size(); }

    dsp::DawSyncHandler& getDawSyncHandler() const noexcept { return dawSyncHandler; }
    InstanceSettings& getInstanceSettings() const noexcept { return instanceSettings; }
    UserSettings& getUserSettings() const noexcept { return userSettings; }

    /** The change queue that the processor drains once per sub-block. */
    ParameterChangeQueue& getChangeQueue() const noexcept { return *changeQueue; }
    /** Every X-Mod parameter of the main tree, in layout order. */
    const std::vector<XmoddedParameterBase*>& getXmoddedParameters() const noexcept { return xmoddedParameters; }

    /** The processor's preparation, before any block and whenever it prepares again: prepares every
        parameter of both trees for the sample rate, then connects each X-Mod parameter's modulators to
        its sub-parameters and switches them on by their Amounts. While no block is processed. */
    void prepareXmod (double sampleRate);
    /** Then, with the two layer synthesisers: a Poly parameter hears the voices of its own layer, a
        Global or Master parameter those of both. Repeating it registers nothing twice. */
    void connectXmodToSynths (const juce::Synthesiser& layerA, const juce::Synthesiser& layerB);
    /** One layer's half of that (1 = A, 2 = B): its own Poly parameters and every Global or Master one. */
    void connectXmodToLayer (const juce::Synthesiser& voices, int layer);

    /** Shared with the objects that may outlive the parameter set (see ParameterSetLink). */
    std::shared_ptr<ParameterSetLink> getLink() const noexcept { return link; }

    /** Told by each X-Mod parameter as it is destroyed. When it belongs to the main tree, the processor is
        deleting its parameters before the parameter set: the set lets go of the main tree while the other
        parameters still exist. */
    void mainTreeParameterDestroyed (XmoddedParameterBase& parameter);
    /** True while the main tree state exists. */
    bool hasMainTree() const noexcept { return mainState != nullptr; }

    //==================================================================================================
    ActiveLayerManager activeLayerManager;
    OffsetEditManager offsetEditManager;

private:
    InstanceSettings& instanceSettings;
    UserSettings& userSettings;
    dsp::DawSyncHandler& dawSyncHandler;
    std::unordered_set<juce::String> layeredParamIds;
    std::shared_ptr<ParameterSetLink> link;
    std::vector<XmoddedParameterBase*> xmoddedParameters;

    helpers::InternalProcessor internalProcessor;

public:
    std::unique_ptr<juce::AudioProcessorValueTreeState> internalState;
    std::unique_ptr<juce::AudioProcessorValueTreeState> mainState;
    std::unique_ptr<midi::MidiCCManager> midiCCManager;

    /** Expression-modulation amount per layer and modulation destination; audio thread writes, editor reads. */
    std::array<std::array<std::atomic<float>, numModDestinations>, numLayers> midiModValues {};

    /** Controls that always take one layer's accent colour. */
    std::unordered_map<juce::String, int> fixedAccentLayers;

private:
    std::shared_ptr<ParameterChangeQueue> changeQueue;

    /** What `get` and `getValue` find for one ID, so that the audio thread (the MIDI mapping resolves
        IDs there) looks parameters up without building layered ID strings. */
    struct LookupEntry
    {
        juce::String id;
        bool layered = false;
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* value = nullptr;
        std::array<juce::RangedAudioParameter*, 2> layerParameters {};
        std::array<std::atomic<float>*, 2> layerValues {};
    };

    /** Sorted by ID: every parameter ID of both trees and every per-layer base ID. */
    std::vector<LookupEntry> lookup;

    void buildLookup();
    const LookupEntry* findEntry (juce::StringRef id) const noexcept;
    /** Index 0 or 1 into an entry's layer arrays; -1 for a layer that does not exist. */
    int layerSlot (int layer) const noexcept;

    juce::AudioProcessorValueTreeState::ParameterLayout createInternalLayout();
    void setDefaults();
    void registerParameters (juce::AudioProcessor& processor);
    /** Deletes an X-Mod parameter's modulators while the tempo handler they are registered with exists. */
    void releaseModulators (XmoddedParameterBase& parameter);

    void addGlobal (juce::AudioProcessorValueTreeState::ParameterLayout& layout);
    void addLayers (juce::AudioProcessorValueTreeState::ParameterLayout& layout);
    void addFilter (LayerGroups& groups);
    void addAmplifier (LayerGroups& groups);
    void addMixer (LayerGroups& groups);
    void addVoicing (LayerGroups& groups);
    void addPolyMod (LayerGroups& groups);
    void addWheelMod (LayerGroups& groups);
    void addModulation (LayerGroups& groups);
    void addArp (LayerGroups& groups);
    void addChords (LayerGroups& groups);
    void addControls (LayerGroups& groups);

    void setLockedForEditedLayer (const juce::String& id, bool shouldBeLocked);

    bool mainTreeReleased = false;

    JUCE_DECLARE_NON_COPYABLE (Parameters)
};
} // namespace torvane
