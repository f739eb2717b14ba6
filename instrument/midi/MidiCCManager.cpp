/*
 * Maps MIDI controllers to parameters, treating a per-layer parameter as one mapping whichever
 * layer's ID it is stored under. Edits go into the mapping tree through the undo manager, and the
 * tree callbacks repeat each change to the listeners under both layers' IDs. For playing, the tree
 * is flattened into a published table of resolved parameters. handleControllerMessage reads that
 * table to move the edited layer or both, and queues special handlers only after it has let go of
 * the table.
 */
#include "MidiCCManager.h"

#include <constants/ParameterIds.h>

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>
#include <KV_Shared_Lib/core/KV_ListenerListCall.h>
#include <KV_Shared_Lib/midi/KV_MidiNumbers.h>
#include <KV_Shared_Lib/parameters/KV_ProcessorParameterInt.h>

#include <set>
#include <utility>
#include <vector>

namespace torvane::midi
{
namespace
{
    constexpr int numLayers = 2;
    constexpr int controllerMiddle = 64;
    constexpr size_t fewRemovals = 16;
    constexpr float controllerMaximum = static_cast<float> (kelvra::midi::dataMaximum);
    const juce::String defaultLayoutFocus { "FilterCutoff" };

    /** The suggested assignments, in the order they are stored. */
    constexpr std::pair<const char*, int> defaultAssignments[] = {
        { "Osc1Freq", 3 },
        { "Osc1Sawtooth", 15 },
        { "Osc1Square", 20 },
        { "Osc1PulseWidth", 21 },
        { "Osc1Sync", 23 },
        { "MixerOsc1Level", 27 },
        { "MixerOsc2Level", 28 },
        { "MixerNoiseLevel", 29 },
        { "Osc2Freq", 9 },
        { "Osc2Fine", 14 },
        { "Osc2Sawtooth", 30 },
        { "Osc2Triangle", 52 },
        { "Osc2Square", 116 },
        { "Osc2PulseWidth", 22 },
        { "Osc2LowFreq", 24 },
        { "Osc2KeyboardTracking", 25 },
        { "ControlsVintage", 85 },
        { "ControlsGlide", 26 },
        { "ControlsUnison", 112 },
        { "FilterCutoff", 73 },
        { "FilterResonance", 31 },
        { "FilterEnvAmount", 89 },
        { "FilterKeyboard", 35 },
        { "FilterAttack", 103 },
        { "FilterDecay", 105 },
        { "FilterSustain", 107 },
        { "FilterRelease", 109 },
        { "AmplifierAttack", 104 },
        { "AmplifierDecay", 106 },
        { "AmplifierSustain", 108 },
        { "AmplifierRelease", 110 },
        { "LfoInitialAmount", 47 },
        { "LfoFrequency", 46 },
        { "LfoSawtooth", 117 },
        { "LfoTriangle", 118 },
        { "LfoSquare", 119 },
        { "PolyModVolume", 59 },
        { "PolyModOsc2Amount", 60 },
        { "PolyModFreq1", 61 },
        { "PolyModPulseWidth1", 62 },
        { "PolyModFilter", 63 },
        { "WheelModSourceMix", 53 },
        { "WheelModFreq1", 54 },
        { "WheelModFreq2", 55 },
        { "WheelModPulseWidth1", 56 },
        { "WheelModPulseWidth2", 57 },
        { "WheelModFilter", 58 },
        { "FilterRev", 41 },
        { "GlobalRel", 111 },
        { "ControlsDetune", 114 },
        { "VDAFilterEnvAmount", 90 },
        { "VDAAmp", 102 },
        { "ADAFilterCutoff", 86 },
        { "ADALfo", 87 },
    };

    // True only for a range from 0 to 1 in steps of 1, which is a switch. A continuous 0 to 1
    // range fails on its interval.
    bool isOnOffRange (const juce::NormalisableRange<float>& range) noexcept
    {
        return kelvra::approximatelyEqual (range.interval, 1.0f) && kelvra::approximatelyEqual (range.start, 0.0f)
            && kelvra::approximatelyEqual (range.end, 1.0f);
    }

    // Converts with the range of the parameter it is given, so the same controller value can be
    // applied to each layer's parameter in turn. The caller works out `continuousValue`, the value
    // as a fraction of the data maximum, once per message.
    void applyController (kelvra::MidiCCManager& manager, juce::RangedAudioParameter& parameter, int value,
                          float continuousValue) noexcept
    {
        manager.setParameterFromController (
            parameter, kelvra::MidiCCManager::convertControllerValue (parameter.getNormalisableRange(), value, continuousValue));
    }
} // namespace

//======================================================================================================
MidiCCManager::MidiCCManager (MappingTargets& parametersToUse, juce::AudioProcessorValueTreeState& stateToUse,
                              const juce::String& propertiesFilePath, const juce::File& layoutsFolder)
    : kelvra::MidiCCManager (stateToUse, propertiesFilePath, layoutsFolder),
      parameters (parametersToUse)
{
    buildDefaultState();
    // While the base class is being constructed, a virtual call cannot reach this class's
    // override, so the table is first filled here. Until a table is published,
    // handleControllerMessage ignores its messages.
    rebuildMappingTables();
}

MidiCCManager::~MidiCCManager() = default;

void MidiCCManager::buildDefaultState()
{
    defaultState.setProperty (StateNodes::Instrument, InstrumentName, nullptr);
    defaultState.setProperty (StateNodes::MidiLearn, 0, nullptr);
    defaultState.setProperty (StateNodes::FocussedParam, defaultLayoutFocus, nullptr);

    // The IDs carry no layer prefix, so one default mapping serves both layers. Nothing here goes
    // through an undo manager, so building the defaults leaves no undo step.
    for (const auto& [id, ccNumber] : defaultAssignments)
    {
        juce::ValueTree mapping (StateNodes::Mapping);
        mapping.setProperty (StateNodes::ParameterID, juce::String (id), nullptr);
        mapping.setProperty (StateNodes::MidiCCNumber, ccNumber, nullptr);
        defaultState.appendChild (mapping, nullptr);
    }
}

// The key by which mappings are compared. "FilterCutoff" and its layer 2 form both give
// "FilterCutoff", while an ID whose base is not per-layer comes back whole, prefix included.
juce::String MidiCCManager::getMappingId (const juce::String& parameterID) const
{
    auto baseId = parameters.splitLayeredId (parameterID).second;
    return parameters.isPerLayerId (baseId) ? baseId : parameterID;
}

juce::RangedAudioParameter* MidiCCManager::findParameter (const juce::String& id) const
{
    // Layer 0 asks for the edited layer, so a base ID resolves to whichever layer is being edited
    // at the time of the call.
    return parameters.findMappedParameter (id, 0);
}

//======================================================================================================
juce::ValueTree MidiCCManager::findMappingOf (const juce::String& mappingId) const
{
    // A layout may store a per-layer mapping under a layer's ID: it is the same mapping as the base ID's.
    for (const auto& mapping : state)
        if (mapping.hasType (StateNodes::Mapping) && getMappingId (mapping[StateNodes::ParameterID].toString()) == mappingId)
            return mapping;

    // An invalid tree has no properties, so the callers' hasProperty tests fail on it without a
    // separate validity check.
    return {};
}

// Removes the mappings of one parameter except `keep`. Trees are compared by identity, so a second
// mapping with the same contents as `keep` still goes, and an invalid `keep` spares none. Children
// of other types are left alone.
void MidiCCManager::removeMappingsOf (const juce::String& mappingId, const juce::ValueTree& keep)
{
    std::vector<juce::ValueTree> kept;
    std::vector<int> removed;
    kept.reserve (static_cast<size_t> (state.getNumChildren()));

    // The indices are only collected here, as removing a child inside the loop would shift those
    // still to be visited.
    for (int i = 0; i < state.getNumChildren(); ++i)
    {
        const auto mapping = state.getChild (i);

        if (mapping != keep && mapping.hasType (StateNodes::Mapping)
            && getMappingId (mapping[StateNodes::ParameterID].toString()) == mappingId)
            removed.push_back (i);
        else
            kept.push_back (mapping);
    }

    // A few go one by one, so that the editor hears of each. A layout may repeat one mapping thousands of
    // times: those go in one step, as each removal would rebuild the tables.
    if (removed.size() > fewRemovals)
    {
        // `kept` holds the children that stay, in their old order and with `keep` among them, so
        // it can replace the whole list.
        performReplaceMappings (std::move (kept));
        return;
    }

    // From the back, so that the indices still to come stay valid: with 2 and 5 to remove, taking
    // 2 first would move the other mapping to 4.
    for (auto i = removed.rbegin(); i != removed.rend(); ++i)
        state.removeChild (*i, undoManager);
}

// Maps the parameter named in the state's focussed-parameter property. Its existing mapping is
// given the new number, or a new mapping is appended. Mappings of other parameters to the same
// controller are not touched, so one controller can drive several parameters.
void MidiCCManager::createMapping (int ccNumber)
{
    const auto id = getMappingId (state[StateNodes::FocussedParam].toString());
    auto mapping = findMappingOf (id);

    // The same controller again is no edit, so it leaves no empty step to undo.
    if (mapping.hasProperty (StateNodes::MidiCCNumber) && static_cast<int> (mapping[StateNodes::MidiCCNumber]) == ccNumber)
        return;

    // Opened before the first change, so that removing repeats and setting the number are undone
    // together.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    if (mapping.isValid())
    {
        // Any other mapping of the parameter (a layout may hold several) would keep its old controller.
        removeMappingsOf (id, mapping);
        // Set after the removals: a single removal reports onMappingRemoved under this same ID, so
        // in the other order listeners would hear last that the mapping is gone.
        mapping.setProperty (StateNodes::MidiCCNumber, ccNumber, undoManager);
        return;
    }

    // Filled in before it joins the state, so the append is the only undoable action and
    // valueTreeChildAdded finds both the ID and the number.
    mapping = juce::ValueTree (StateNodes::Mapping);
    mapping.setProperty (StateNodes::ParameterID, id, nullptr);
    mapping.setProperty (StateNodes::MidiCCNumber, ccNumber, nullptr);
    state.appendChild (mapping, undoManager);
}

// Takes a base ID or either layer's ID, and removes the mapping for both layers along with its
// repeats.
void MidiCCManager::removeMapping (juce::String parameterID)
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    removeMappingsOf (getMappingId (parameterID), {});
}

int MidiCCManager::getCCNumberForParam (juce::String parameterID)
{
    const auto mapping = findMappingOf (getMappingId (parameterID));
    // -1 stands for no mapping, and also for a mapping that holds no number. With several
    // mappings, the first in the state counts.
    return mapping.hasProperty (StateNodes::MidiCCNumber) ? static_cast<int> (mapping[StateNodes::MidiCCNumber]) : -1;
}

//======================================================================================================
template <typename Call>
void MidiCCManager::repeatForLayers (const juce::String& mappingId, Call&& call)
{
    if (! parameters.isPerLayerId (mappingId))
        return;

    // The listeners all hear of layer 1's ID before any hears of layer 2's, so a control can match
    // the change against the full ID of its own parameter.
    for (int layer = 1; layer <= numLayers; ++layer)
    {
        const auto layeredId = parameters.makeLayeredId (mappingId, layer);
        kelvra::callListenersInOrder (listeners, [&] (Listener& l) { call (l, layeredId); });
    }
}

void MidiCCManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    kelvra::MidiCCManager::valueTreePropertyChanged (tree, property);

    // Only the number of a direct child of the state is a mapping change; the state's own
    // properties, such as the focussed parameter, stop here.
    if (tree.getParent() != state || property != StateNodes::MidiCCNumber)
        return;

    const auto ccNumber = static_cast<int> (tree[StateNodes::MidiCCNumber]);
    repeatForLayers (getMappingId (tree[StateNodes::ParameterID].toString()),
                     [ccNumber] (Listener& l, const juce::String& id) { l.onMappingChanged (id, ccNumber); });
}

void MidiCCManager::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    kelvra::MidiCCManager::valueTreeChildAdded (parent, child);

    if (parent != state)
        return;

    const auto ccNumber = static_cast<int> (child[StateNodes::MidiCCNumber]);
    repeatForLayers (getMappingId (child[StateNodes::ParameterID].toString()),
                     [ccNumber] (Listener& l, const juce::String& id) { l.onMappingCreated (id, ccNumber); });
}

void MidiCCManager::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index)
{
    kelvra::MidiCCManager::valueTreeChildRemoved (parent, child, index);

    // The removed child no longer has a parent, so the test uses the `parent` argument. Its
    // properties can still be read.
    if (parent != state)
        return;

    repeatForLayers (getMappingId (child[StateNodes::ParameterID].toString()),
                     [] (Listener& l, const juce::String& id) { l.onMappingRemoved (id); });
}

//======================================================================================================
void MidiCCManager::rebuildMappingTables()
{
    kelvra::MidiCCManager::rebuildMappingTables();

    // Resolves IDs to parameter pointers ahead of time, so that handling a message needs neither
    // the tree nor a lookup by ID. Mappings without a number, or with one outside 0 to
    // numControllers - 1, get no entry.
    std::vector<Entry> entries;
    entries.reserve (static_cast<size_t> (state.getNumChildren()));
    // A pair repeated (a layout may hold one mapping many times) would move its parameter once per copy.
    std::set<std::pair<int, juce::String>> pairs;

    for (const auto& mapping : state)
    {
        if (! mapping.hasType (StateNodes::Mapping) || ! mapping.hasProperty (StateNodes::MidiCCNumber))
            continue;

        Entry entry;
        entry.ccNumber = static_cast<int> (mapping[StateNodes::MidiCCNumber]);
        if (! juce::isPositiveAndBelow (entry.ccNumber, numControllers))
            continue;

        // A layered ID (from a layout file) counts as its base ID: it drives the edited layer.
        const auto id = mapping[StateNodes::ParameterID].toString();
        const auto baseId = parameters.splitLayeredId (id).second;
        const auto countsAsBase = baseId == parameter::ids::global::SelectedLayer || parameters.isPerLayerId (baseId);
        // With controller 73, "FilterCutoff" and its layer 2 form make the same pair (73,
        // "FilterCutoff"), so the second is skipped. The same parameter on 73 and 74 makes two
        // pairs and keeps both entries.
        if (! pairs.emplace (entry.ccNumber, countsAsBase ? baseId : id).second)
            continue;

        if (baseId == parameter::ids::global::SelectedLayer)
        {
            entry.kind = Kind::selectedLayer;
            entry.parameter = parameters.findMappedParameter (baseId, 0);
        }
        else if (parameters.isPerLayerId (baseId))
        {
            entry.kind = Kind::layered;
            // Both layers' parameters are stored because the choice between them is made for each
            // message, from the edited layer at that moment.
            for (int layer = 1; layer <= numLayers; ++layer)
                entry.layerParameters[static_cast<size_t> (layer) - 1] = parameters.findMappedParameter (baseId, layer);

            // Layer 1's parameter decides for both layers. Switches and integer parameters count
            // as stepped, which makes both-layer editing set them alike instead of keeping a
            // distance.
            if (const auto* first = entry.layerParameters[0])
                entry.stepped = isOnOffRange (first->getNormalisableRange())
                    || dynamic_cast<const kelvra::ProcessorParameterInt*> (first) != nullptr;
        }
        else
        {
            entry.parameter = parameters.findMappedParameter (id, 0);
            entry.hasHandler = hasSpecialHandler (id);
            // A handler is enough to make the entry usable, even when no parameter has this ID.
            entry.kind = entry.parameter != nullptr || entry.hasHandler ? Kind::other : Kind::unresolved;
        }

        entries.push_back (entry);
    }

    // The entries are complete before they are published, so no message is handled from a
    // half-filled table.
    table.publish (ControllerTable<Entry>::build (std::move (entries)));
}

// Moves the mapped parameters first, then ends in one of three ways: a layer switch stops there, a
// message with a per-layer mapping queues the special handlers, and any other message goes on to
// the base class.
void MidiCCManager::handleControllerMessage (int channel, int ccNumber, int value) noexcept
{
    bool layeredApplied = false;
    bool layerSelected = false;

    {
        // The enclosing block limits how long the snapshot is held: it is released before handlers
        // are queued or the base class is called.
        const kelvra::PublishedSnapshot<ControllerTable<Entry>>::Reader mappings (table);
        if (! mappings)
            return;

        // Anything but 2 counts as layer 1, which keeps the array indices below at 0 or 1. Layer
        // and edit mode are read once, so all entries of a message use the same ones.
        const auto editedLayer = parameters.getEditedLayer() == 2 ? 2 : 1;
        const auto otherLayer = editedLayer == 1 ? 2 : 1;
        const auto offsetEditing = parameters.isEditingBothLayers();
        const auto continuousValue = static_cast<float> (value) / controllerMaximum;

        mappings->forEachOf (
            ccNumber,
            [&] (const Entry& entry)
            {
                switch (entry.kind)
                {
                    case Kind::selectedLayer:
                    {
                        if (auto* selector = entry.parameter)
                        {
                            // Suits controllers that send 0 and 1 as well as those that use the
                            // whole range: 0 gives layer 1, 1 gives layer 2, 2 to 63 give layer 1,
                            // and 64 upwards gives layer 2.
                            const auto layer = value == 0 ? 1 : value == 1 ? 2 : value < controllerMiddle ? 1 : 2;
                            setParameterFromController (*selector, selector->convertTo0to1 (static_cast<float> (layer)));
                        }

                        // The layer switch ends the message: nothing after it moves, on either layer.
                        layerSelected = true;
                        return false;
                    }

                    case Kind::layered:
                    {
                        // Set even if the edited layer's parameter turns out to be null, so the
                        // message still takes the per-layer way out below.
                        layeredApplied = true;
                        auto* edited = entry.layerParameters[static_cast<size_t> (editedLayer) - 1];
                        auto* other = entry.layerParameters[static_cast<size_t> (otherLayer) - 1];

                        if (edited == nullptr)
                            return true;

                        if (! offsetEditing)
                        {
                            applyController (*this, *edited, value, continuousValue);
                            return true;
                        }

                        const auto keepsDistance = ! entry.stepped && other != nullptr;
                        // Must be read before the edited parameter moves. With edited at 0.3 and
                        // other at 0.5 the distance is 0.2: a controller that brings edited to 0.7
                        // takes other to 0.9, and one that brings it to 0.9 takes other to 1.0,
                        // where the limit holds it.
                        const auto distance = keepsDistance ? other->getValue() - edited->getValue() : 0.0f;

                        applyController (*this, *edited, value, continuousValue);

                        // The other layer's stepped parameter gets the controller value itself, so
                        // both switches end up in the same position even if they differed before.
                        if (entry.stepped && other != nullptr)
                            applyController (*this, *other, value, continuousValue);
                        else if (keepsDistance)
                            setParameterFromController (*other, juce::jlimit (0.0f, 1.0f, edited->getValue() + distance));

                        return true;
                    }

                    case Kind::other:
                        // A handler stands in for its parameter; it is queued below, once.
                        if (! entry.hasHandler && entry.parameter != nullptr)
                            applyController (*this, *entry.parameter, value, continuousValue);
                        // Returning true goes on to the next entry, so every parameter mapped to
                        // this controller gets its turn.
                        return true;

                    case Kind::unresolved: return true;
                }

                return true;
            });
    }

    if (layerSelected)
        return;

    // Queued once per message, however many per-layer entries the controller has.
    if (layeredApplied)
        queueSpecialHandlers (ccNumber, value);
    else
        kelvra::MidiCCManager::handleControllerMessage (channel, ccNumber, value);
}
} // namespace torvane::midi
