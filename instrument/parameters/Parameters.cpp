/*
 * Builds two parameter trees, one on the audio processor and one on an internal processor, and
 * answers ID queries through a sorted table of pointers into both. The constructor's order
 * matters: the main layout fills the set of per-layer base IDs, the trees then take their
 * defaults, and get and getValue find nothing until buildLookup has run. A layer below 1 stands
 * for the edited layer. Teardown can start from the destructor or from the first main-tree
 * parameter to die; both paths drop the modulators, then the MIDI manager, then the tree.
 */
#include "Parameters.h"

#include "XmoddedParameter.h"

#include <constants/Mappings.h>
#include <constants/ParameterIds.h>
#include <dsp/DawSyncHandler.h>
#include <midi/MidiCCManager.h>
#include <parameters/InternalParameters.h>
#include <parameters/Scaling.h>
#include <utils/Paths.h>
#include <xmod/Xadsr.h>
#include <xmod/Xlfo.h>

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBase.h>

#include <map>

namespace torvane
{
namespace ids = parameter::ids;
namespace scaling = utils::scaling;

namespace
{
    // Shared by getLayerPrefix and parseLayeredParamId, so an ID built by one can be split by the
    // other.
    const juce::String layerPrefixLetter { "L" };
    const juce::String layerANamePrefix { "Layer A" };
    const juce::String layerBNamePrefix { "Layer B" };
} // namespace

//======================================================================================================
Parameters::Parameters (juce::AudioProcessor& processor, InstanceSettings& instanceSettingsToUse, UserSettings& userSettingsToUse,
                        juce::UndoManager& undoManager, dsp::DawSyncHandler& dawSyncHandlerToUse)
    : instanceSettings (instanceSettingsToUse),
      userSettings (userSettingsToUse),
      dawSyncHandler (dawSyncHandlerToUse),
      link (std::make_shared<ParameterSetLink> (*this)),
      changeQueue (std::make_shared<ParameterChangeQueue>())
{
    // Set before either layout is built, so that whatever a layout creates with this link already
    // finds the queue in it.
    link->changeQueue = changeQueue;

    internalState = std::make_unique<juce::AudioProcessorValueTreeState> (internalProcessor, &undoManager,
                                                                          InternalParameters::StateNode, createInternalLayout());

    // createParameterLayout also records the per-layer base IDs. Until it has run,
    // isLayeredParamId is false for any ID and getLayeredParamId returns its input unchanged.
    mainState =
        std::make_unique<juce::AudioProcessorValueTreeState> (processor, &undoManager, StateNode, createParameterLayout());

    midiCCManager = std::make_unique<midi::MidiCCManager> (
        *this, *mainState, utils::paths::getPluginPropertiesFile().getFullPathName(), juce::String());

    for (auto& layerValues : midiModValues)
        for (auto& value : layerValues)
            value.store (0.0f);

    // The keys are full IDs, so the two layers' volumes are separate entries. This has to follow
    // the main layout, which is what makes getLayeredParamId add the prefix.
    fixedAccentLayers[getLayeredParamId (ids::controls::Volume, 1)] = 1;
    fixedAccentLayers[getLayeredParamId (ids::controls::Volume, 2)] = 2;
    fixedAccentLayers[ids::layers::PanA] = 1;
    fixedAccentLayers[ids::layers::PanB] = 2;

    setDefaults();
    registerParameters (processor);
    buildLookup();

    // Goes through the lookup, so it has to come after buildLookup.
    if (auto* selectedLayer = get (ids::global::SelectedLayer))
        activeLayerManager.bindLayerParameter (selectedLayer);
}

Parameters::~Parameters()
{
    // Done first, while the bound parameter and its tree still exist.
    activeLayerManager.unbindLayerParameter();

    // The processor keeps the main tree's parameters after this: nothing they hold may lead back here.
    link->parameterSetDestroyed();
    // If the main tree was let go earlier, mainTreeParameterDestroyed has emptied this list and
    // the loop does nothing.
    for (auto* xmodded : xmoddedParameters)
        releaseModulators (*xmodded);
    fixedAccentLayers.clear();

    // The manager was built on a reference to the main state, so it has to go before that state.
    midiCCManager.reset();
    mainState.reset();
    internalState.reset();
}

juce::AudioProcessorValueTreeState::ParameterLayout Parameters::createInternalLayout()
{
    auto global =
        std::make_unique<kelvra::ProcessorParameterGroup> ("InternalGlobal", "Global", InternalParameters::SubgroupSeparator);
    Parameter<bool>::addToGroup (ids::global::PreviousPreset, "Previous Preset", false, *global);
    Parameter<bool>::addToGroup (ids::global::NextPreset, "Next Preset", false, *global);
    Parameter<int>::addParameterToGroup (ids::global::SelectedLayer, "Selected Layer", { 1, 2 }, 1, *global,
                                         scaling::controls::getLayerStringFromValue, nullptr, 0, false);

    // The choice values are list indices, so with n type names the range runs from 0 to n - 1.
    const auto lastFxType = utils::mappings::fx::Types.size() - 1;
    auto fx = std::make_unique<kelvra::ProcessorParameterGroup> ("InternalFx", "FX", InternalParameters::SubgroupSeparator);
    Parameter<int>::addParameterToGroup (ids::fx::Slot1, "Fx Slot 1", { 0, lastFxType }, 1, *fx,
                                         scaling::makeChoiceStringFromValue (utils::mappings::fx::Types), nullptr, 0, false);
    Parameter<int>::addParameterToGroup (ids::fx::Slot2, "Fx Slot 2", { 0, lastFxType }, 0, *fx,
                                         scaling::makeChoiceStringFromValue (utils::mappings::fx::Types), nullptr, 0, false);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::move (global));
    layout.add (std::move (fx));
    return layout;
}

void Parameters::setDefaults()
{
    for (auto* state : { mainState.get(), internalState.get() })
    {
        // Walks the child nodes of the state and finds each parameter by the node's "id" property;
        // a node without a matching parameter is skipped.
        for (const auto& child : state->state)
        {
            if (auto* parameter = state->getParameter (child.getProperty ("id").toString()))
            {
                // The default is the normalised one, 0 to 1, which is the form setValue takes.
                const auto defaultValue = parameter->getDefaultValue();
                parameter->setValue (defaultValue);
                // setValue alone tells no listener. The tree state listens to its parameters, so
                // this call is what brings its cached real values into line.
                parameter->sendValueChangedMessageToListeners (defaultValue);
            }
        }
    }
}

void Parameters::registerParameters (juce::AudioProcessor& processor)
{
    // Collected over both processors and handed to the queue in one call, main tree first. Both
    // trees must exist by now, because constructing a tree state is what adds its parameters to
    // the processor.
    std::vector<ParameterBase*> registry;

    for (auto* processorParameters : { &processor.getParameters(), &internalProcessor.getParameters() })
    {
        for (auto* parameter : *processorParameters)
        {
            if (auto* base = dynamic_cast<ParameterBase*> (parameter))
                registry.push_back (base);

            // Tested separately from the cast above, since one parameter can belong in both lists.
            if (auto* xmodded = dynamic_cast<XmoddedParameterBase*> (parameter))
                xmoddedParameters.push_back (xmodded);
        }
    }

    changeQueue->registerParameters (registry);
}

//======================================================================================================
void Parameters::mainTreeParameterDestroyed (XmoddedParameterBase& parameter)
{
    // The first main-tree parameter to die has already released the modulators of all the others,
    // so their own calls end here.
    if (mainTreeReleased)
        return;

    // Compares addresses only; nothing is read from the parameter that is being destroyed.
    if (std::find (xmoddedParameters.begin(), xmoddedParameters.end(), &parameter) == xmoddedParameters.end())
    {
        // Not one of the main tree's: only its own modulators have to go.
        releaseModulators (parameter);
        return;
    }

    // The processor deletes its parameters last to first, and the layout ends with an X-Mod parameter,
    // so every other parameter of the main tree still exists here.
    mainTreeReleased = true;
    // Runs before the list is cleared, since the list is the only way to reach the other
    // parameters' modulators from here.
    for (auto* xmodded : xmoddedParameters)
        releaseModulators (*xmodded);

    xmoddedParameters.clear();
    midiCCManager.reset();
    mainState.reset();
    // The old table still points into the main tree. Rebuilt without it, per-layer entries remain
    // but hold null pointers, so get returns null and getValue returns 0 for them.
    buildLookup();
}

// Safe to repeat: a second call finds both lists empty. Listeners are removed before the lists are
// cleared, so the handler keeps no pointer to a modulator that has gone.
void Parameters::releaseModulators (XmoddedParameterBase& parameter)
{
    // The processor deletes its parameters only after its own members, the tempo handler among them:
    // the modulators leave the handler and go while it still exists.
    for (auto* xlfo : parameter.xlfos)
        dawSyncHandler.removeListener (xlfo);

    for (auto* xadsr : parameter.xadsrs)
        dawSyncHandler.removeListener (xadsr);

    parameter.xadsrs.clear();
    parameter.xlfos.clear();
}

//======================================================================================================
void Parameters::buildLookup()
{
    // The map keeps the IDs sorted by character value, the same order findEntry searches with.
    // Another ordering here would break the binary search.
    std::map<juce::String, LookupEntry> entries;

    // The internal tree first, so that the main tree's parameter wins for an ID both would hold.
    for (auto* state : { internalState.get(), mainState.get() })
    {
        if (state == nullptr)
            continue;

        for (auto* parameter : state->processor.getParameters())
        {
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            {
                auto& entry = entries[ranged->getParameterID()];
                entry.parameter = ranged;
                // Points at the value the tree state keeps up to date, so it is valid only as long
                // as that state.
                entry.value = state->getRawParameterValue (ranged->getParameterID());
            }
        }
    }

    for (const auto& baseId : layeredParamIds)
    {
        // Adds an entry under the bare base ID, next to the entries for the full "L1" and "L2" IDs
        // found above.
        auto& entry = entries[baseId];
        entry.layered = true;

        if (mainState == nullptr)
            continue;

        for (int layer = 1; layer <= numLayers; ++layer)
        {
            const auto layeredId = getLayerPrefix (layer) + baseId;
            // Layers count from 1 and the arrays from 0: layer 2 fills index 1.
            entry.layerParameters[static_cast<size_t> (layer) - 1] = mainState->getParameter (layeredId);
            entry.layerValues[static_cast<size_t> (layer) - 1] = mainState->getRawParameterValue (layeredId);
        }
    }

    lookup.clear();
    lookup.reserve (entries.size());
    for (auto& [id, entry] : entries)
    {
        // The map's key is const and cannot be moved out, so the ID is copied into the entry
        // before the entry itself is moved.
        entry.id = id;
        lookup.push_back (std::move (entry));
    }
}

const Parameters::LookupEntry* Parameters::findEntry (juce::StringRef id) const noexcept
{
    // Binary search that compares characters in place and builds no string, which keeps it usable
    // on the audio thread.
    const auto found = std::lower_bound (lookup.begin(), lookup.end(), id,
                                         [] (const LookupEntry& entry, juce::StringRef key)
                                         { return juce::CharacterFunctions::compare (entry.id.getCharPointer(), key.text) < 0; });

    // lower_bound gives the first entry not below the ID, which may be a different one, so
    // equality is tested separately.
    if (found == lookup.end() || juce::CharacterFunctions::compare (found->id.getCharPointer(), id.text) != 0)
        return nullptr;

    return &*found;
}

int Parameters::layerSlot (int layer) const noexcept
{
    if (layer < 1)
        layer = activeLayerManager.selectedLayer.load();

    // With layer 2 edited, 0 gives slot 1, and layer 3 gives -1. A selected layer of 0 passes the
    // range test but still yields 0 - 1 = -1.
    return juce::isPositiveAndNotGreaterThan (layer, numLayers) ? layer - 1 : -1;
}

juce::RangedAudioParameter* Parameters::get (juce::StringRef id, int layer) const
{
    const auto* entry = findEntry (id);
    if (entry == nullptr)
        return nullptr;

    // A full ID such as "L2" plus a base ID has its own plain entry, so it names its layer itself
    // and the layer argument is ignored.
    if (! entry->layered)
        return entry->parameter;

    const auto slot = layerSlot (layer);
    return slot >= 0 ? entry->layerParameters[static_cast<size_t> (slot)] : nullptr;
}

float Parameters::getValue (juce::StringRef id, int layer) const
{
    const auto* entry = findEntry (id);
    if (entry == nullptr)
        return 0.0f;

    std::atomic<float>* value = entry->value;
    if (entry->layered)
    {
        const auto slot = layerSlot (layer);
        value = slot >= 0 ? entry->layerValues[static_cast<size_t> (slot)] : nullptr;
    }

    // An unknown ID, a layer out of range and a missing tree all read as 0, which a caller cannot
    // tell from a real value of 0.
    return value != nullptr ? value->load() : 0.0f;
}

juce::String Parameters::getLayeredParamId (juce::String id, int layer) const
{
    // An ID that already has its prefix is not in the set of base IDs, so it comes back unchanged
    // and is not prefixed twice.
    if (! isLayeredParamId (id))
        return id;

    if (layer < 1)
        layer = activeLayerManager.selectedLayer.load();

    // The layer has no upper check here, unlike in layerSlot: 3 gives an "L3" ID, which no layer
    // group carries.
    return getLayerPrefix (layer) + id;
}

std::pair<int, juce::String> Parameters::parseLayeredParamId (juce::String id)
{
    if (! id.startsWith (layerPrefixLetter))
        return { 0, id };

    // "L12Foo" gives (12, "Foo"), while "LayerMode" has no digit after its first letter and comes
    // back whole with layer 0. Reading at the end of the text gives a null character, which stops
    // the loop.
    int digits = 0;
    while (juce::CharacterFunctions::isDigit (id[1 + digits]))
        ++digits;

    if (digits == 0)
        return { 0, id };

    return { id.substring (1, 1 + digits).getIntValue(), id.substring (1 + digits) };
}

void Parameters::setLocked (juce::StringRef id, bool shouldBeLocked, int)
{
    const juce::String idText (id);
    const auto base = parseLayeredParamId (idText).second;

    // A lock held by one layer only would stay on after switching layers, with nothing left to clear it.
    if (base == ids::controls::PitchBendLower || base == ids::controls::PitchBendUpper)
    {
        // The explicit prefix makes get ignore the edited layer, so both layers are reached
        // whichever one is selected.
        for (int layer = 1; layer <= numLayers; ++layer)
            setLockedForEditedLayer (getLayerPrefix (layer) + base, shouldBeLocked);
        return;
    }

    setLockedForEditedLayer (idText, shouldBeLocked);
}

void Parameters::setLockedForEditedLayer (const juce::String& id, bool shouldBeLocked)
{
    // Null for an unknown ID; both casts below then give null and the call has no effect.
    auto* parameter = get (id, 0);

    if (auto* lockable = dynamic_cast<kelvra::ProcessorParameterBase*> (parameter))
        lockable->locked = shouldBeLocked;

    if (dynamic_cast<XmoddedParameterBase*> (parameter) == nullptr)
        return;

    const auto lockSubParameter = [this, shouldBeLocked] (const juce::String& subId)
    {
        // A sub-parameter that cannot be found is passed over.
        if (auto* lockable = dynamic_cast<kelvra::ProcessorParameterBase*> (get (subId, 0)))
            lockable->locked = shouldBeLocked;
    };

    for (int inlet = 0; inlet < XmodParameters::numLfoParameters; ++inlet)
        lockSubParameter (getXlfoParamId (id, inlet));

    for (int inlet = 0; inlet < XmodParameters::numAdsrParameters; ++inlet)
        lockSubParameter (getXadsrParamId (id, inlet));
}

juce::String Parameters::getXlfoParamId (const juce::String& id, int inlet) const
{
    return XmodParameters::getXlfoParamId (id, inlet);
}

juce::String Parameters::getXadsrParamId (const juce::String& id, int inlet) const
{
    return XmodParameters::getXadsrParamId (id, inlet);
}

bool Parameters::shouldUseLayerAccentColour (const juce::String& id) const
{
    if (id.isEmpty() || fixedAccentLayers.count (id) > 0)
        return false;

    auto base = parseLayeredParamId (id).second;
    // An ID made of the prefix alone, such as "L2", leaves an empty base, so the whole ID is
    // tested instead.
    if (base.isEmpty())
        base = id;

    return isLayeredParamId (base);
}

xmod::Xlfo* Parameters::getParameterXlfo (const juce::String& id, int) const
{
    if (mainState == nullptr)
        return nullptr;

    // Asks the main state directly, so a parameter in the internal tree is not found here.
    if (auto* xmodded = dynamic_cast<XmoddedParameterBase*> (mainState->getParameter (getLayeredParamId (id, 0))))
        return xmodded->getXlfo (xmodded->lastVoice.load());

    return nullptr;
}

//======================================================================================================
juce::String Parameters::getLayerPrefix (int layer)
{
    return layerPrefixLetter + juce::String (layer);
}

juce::String Parameters::getLayerNamePrefix (int layer)
{
    switch (layer)
    {
        case Enums::A: return layerANamePrefix;
        case Enums::B: return layerBNamePrefix;
        default: return juce::String (layer);
    }
}

LayerGroups Parameters::createLayerGroups (const juce::String& id, const juce::String& name)
{
    LayerGroups groups;

    // The layer prefix follows the group ID here, whereas in parameter IDs it leads: "Filter"
    // gives group "FilterL1", named "Layer A Filter".
    for (int layer = 1; layer <= numLayers; ++layer)
        groups[static_cast<size_t> (layer) - 1] = std::make_unique<kelvra::ProcessorParameterGroup> (
            id + getLayerPrefix (layer), getLayerNamePrefix (layer) + SubgroupSeparator + name, SubgroupSeparator);

    return groups;
}
} // namespace torvane
