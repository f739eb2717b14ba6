/*
 * Turns the live parameters into a patch tree and back, with each layer's parameters stored under
 * its own node without the layer prefix, so that a node can be loaded into either layer.
 * getParameterDataFromTreeState writes that tree; restoreParameters reads it and passes each layer
 * node to loadLayer, which sets the parameters and lets setCurrentLayer record where the layer
 * came from. Library selections arrive in nodeSelected and load a whole patch or one layer.
 * pendingPatchPath has to be set before a patch load starts, because restoreParameters falls back
 * on it when the data has no metadata.
 */
#include "PatchManager.h"

#include <constants/ParameterIds.h>
#include <parameters/InternalParameters.h>
#include <parameters/Parameters.h>

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBase.h>
#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

#include <set>

namespace torvane
{
namespace vornIds = kelvra::vorn::Identifiers;
using Ids = LibraryManager::Identifiers;

namespace
{
    const juce::Identifier parameterIdID { "id" };
    const juce::Identifier parameterValueID { "value" };

    bool isLayer (int layer)
    {
        return layer >= 1 && layer <= PatchManager::numLayers;
    }

    // A relative or empty path gives an empty File, since juce::File expects an absolute path.
    juce::File fileOfPath (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    // Compares without regard to case; an unset path matches nothing, not even another unset one.
    bool sameFile (const juce::String& a, const juce::String& b)
    {
        return a.isNotEmpty() && b.isNotEmpty()
            && fileOfPath (a).getFullPathName().equalsIgnoreCase (fileOfPath (b).getFullPathName());
    }
} // namespace

PatchManager::PatchManager (Parameters& parametersToUse, Locations locations, std::unique_ptr<LibraryManager> library)
    : kelvra::vorn::PatchManager (*parametersToUse.mainState, std::move (locations), std::move (library)),
      parameters (parametersToUse)
{
    // The base restored the state from its own defaults; now this class's defaults exist too.
    perUserState = restorePerUserState();
}

PatchManager::~PatchManager() = default;

// callListeners hands out the base listener type, so the cast picks the listeners that also take
// the layer callbacks and passes over the others.
void PatchManager::callInstrumentListeners (const std::function<void (Listener&)>& callback)
{
    callListeners (
        [&callback] (kelvra::vorn::PatchManager::Listener& listener)
        {
            if (auto* instrumentListener = dynamic_cast<Listener*> (&listener))
                callback (*instrumentListener);
        });
}

// Returns a reference, so a bad layer number gets a static invalid tree; properties read from it
// come out empty or 0.
const juce::ValueTree& PatchManager::getCurrentLayer (int layer) const
{
    static const juce::ValueTree none;
    return isLayer (layer) ? currentLayers[static_cast<size_t> (layer) - 1] : none;
}

int PatchManager::getEditedLayer() const noexcept
{
    return parameters.activeLayerManager.selectedLayer.load();
}

// An empty result means that the id is not a parameter of this layer. The prefix alone is not
// enough: the rest must be a layered id too.
juce::String PatchManager::layerBaseId (const juce::String& id, int layer) const
{
    const auto prefix = Parameters::getLayerPrefix (layer);
    if (! id.startsWith (prefix))
        return {};

    const auto base = id.substring (prefix.length());
    return parameters.isLayeredParamId (base) ? base : juce::String();
}

//======================================================================================================
juce::ValueTree PatchManager::getParameterDataFromTreeState()
{
    const auto mainCopy = parameters.mainState->copyState();
    const auto internalCopy = parameters.internalState->copyState();

    juce::ValueTree data { vornIds::paramDataID };
    juce::ValueTree internal { InternalParameters::StateNode };
    std::set<juce::String> taken;

    for (int layer = 1; layer <= numLayers; ++layer)
    {
        for (const auto* copy : { &mainCopy, &internalCopy })
        {
            for (const auto& child : *copy)
            {
                const auto id = child[parameterIdID].toString();
                // Parameters of either layer wait for the layer nodes below. The set of taken ids
                // keeps each id to one entry over all rounds of the loops, and the main state,
                // read first, wins over the internal one.
                if (layerBaseId (id, 1).isNotEmpty() || layerBaseId (id, 2).isNotEmpty() || ! taken.insert (id).second)
                    continue;

                (copy == &mainCopy ? data : internal).appendChild (child.createCopy(), nullptr);
            }
        }
    }
    data.appendChild (internal, nullptr);

    for (int layer = 1; layer <= numLayers; ++layer)
    {
        const auto& current = getCurrentLayer (layer);
        juce::ValueTree node { Ids::paramLayerId };
        node.setProperty (Ids::layerId, layer, nullptr);
        node.setProperty (Ids::layerCategoryId, current[Ids::layerCategoryId].toString(), nullptr);
        node.setProperty (Ids::layerEmptyId, static_cast<bool> (current.getProperty (Ids::layerEmptyId, false)), nullptr);

        const auto sourcePath = current[Ids::sourceLayerPath].toString();
        // A layer is the patch's own only if both file and number match. With the current patch's
        // layer 1 loaded into B, the node for layer 2 keeps the path and source id 1. With the
        // patch's layer 2 there, the path is blank and the id 0, which restoreParameters turns
        // back into the patch's path and 2.
        const auto belongsToCurrentPatch = sameFile (sourcePath, getCurrentPatchFile().getFullPathName())
            && static_cast<int> (current[Ids::sourceLayerId]) == layer;

        if (saving || belongsToCurrentPatch)
        {
            node.setProperty (Ids::sourceLayerPath, juce::String(), nullptr);
            node.setProperty (Ids::sourceLayerId, 0, nullptr);
        }
        else
        {
            node.setProperty (Ids::sourceLayerPath, getCurrentLayerPatchPath (layer), nullptr);
            node.setProperty (Ids::sourceLayerId, static_cast<int> (current[Ids::sourceLayerId]), nullptr);
            if (current.hasProperty (Ids::sourceLayerName))
                node.setProperty (Ids::sourceLayerName, current[Ids::sourceLayerName], nullptr);
        }

        data.appendChild (node, nullptr);

        for (const auto* copy : { &mainCopy, &internalCopy })
        {
            for (const auto& child : *copy)
            {
                if (const auto base = layerBaseId (child[parameterIdID].toString(), layer); base.isNotEmpty())
                {
                    auto parameter = child.createCopy();
                    parameter.setProperty (parameterIdID, base, nullptr);
                    node.appendChild (parameter, nullptr);
                }
            }
        }
    }

    return data;
}

//======================================================================================================
void PatchManager::restoreParameters (juce::ValueTree parameterData)
{
    // An undo or redo replays its recorded changes; loading on top would overwrite them.
    if (isUndoingOrRedoing())
        return;

    juce::String patchPath = pendingPatchPath;
    juce::String patchCategory;
    if (const auto metadata = parameterData.getChildWithName (vornIds::metaDataID); metadata.isValid())
    {
        patchPath = metadata[vornIds::pathID].toString();
        patchCategory = metadata[vornIds::categoryID].toString();
    }

    for (auto child : parameterData)
    {
        if (child.hasType (Ids::paramLayerId))
        {
            const auto layer = static_cast<int> (child[Ids::layerId]);
            const auto sourceLayer = static_cast<int> (child[Ids::sourceLayerId]);
            const auto sourcePath = child[Ids::sourceLayerPath].toString();
            const auto isEmpty = static_cast<bool> (child.getProperty (Ids::layerEmptyId, false));
            // The gaps are filled in on the node itself, which loadLayer then records as the
            // layer's source. A node with id 2, source id 0 and no path becomes layer 2 of the
            // patch at patchPath; a node with both set still points to the patch it names.
            const auto path = sourcePath.isNotEmpty() ? sourcePath : patchPath;

            if (sourcePath.isEmpty() && path.isNotEmpty())
                child.setProperty (Ids::sourceLayerPath, path, nullptr);
            if (child[Ids::sourceLayerName].toString().isEmpty() && path.isNotEmpty())
                child.setProperty (Ids::sourceLayerName, getPatchNameFromFile (path), nullptr);
            if (sourceLayer <= 0)
                child.setProperty (Ids::sourceLayerId, layer, nullptr);
            if (child[Ids::layerCategoryId].toString().isEmpty() && patchCategory.isNotEmpty())
                child.setProperty (Ids::layerCategoryId, patchCategory, nullptr);
            child.setProperty (Ids::layerEmptyId, isEmpty, nullptr);

            if (! isLayer (layer))
                continue;

            // A layer without a source id is the patch's own layer of that number.
            getLibrary().selectLayer (layer, path, sourceLayer > 0 ? sourceLayer : layer, false);
            // selectLayer above only marks the library entry, as notify is false; the values are
            // loaded here. The source properties are complete by now, hence keepSource.
            loadLayer (child, layer, path, isEmpty, true);
        }
        else if (child.hasType (InternalParameters::StateNode))
        {
            // The two effect slots constrain each other and are set as a pair. The loop below
            // skips them, since writing them singly would bypass those checks.
            handleFxSlotLoad (child);
            for (const auto& parameter : child)
            {
                const auto id = parameter[parameterIdID].toString();
                if (id != parameter::ids::fx::Slot1 && id != parameter::ids::fx::Slot2)
                    setInternalParameter (id, static_cast<float> (parameter[parameterValueID]));
            }
        }
        else
        {
            setParameter (child[parameterIdID].toString(), static_cast<float> (child[parameterValueID]));
        }
    }
}

void PatchManager::setInternalParameter (const juce::String& id, float value)
{
    setParameterIn (*parameters.internalState, id, value);
}

// Works out both slots before writing either, so that the load does not put one effect into both
// and a locked slot keeps its own. The value 0 may be in both.
void PatchManager::handleFxSlotLoad (const juce::ValueTree& internalParameters) const
{
    auto& state = *parameters.internalState;
    const auto& slot1Id = parameter::ids::fx::Slot1;
    const auto& slot2Id = parameter::ids::fx::Slot2;
    auto* slot1 = state.getParameter (slot1Id);
    auto* slot2 = state.getParameter (slot2Id);
    if (slot1 == nullptr || slot2 == nullptr)
        return;

    const auto stored = [&internalParameters] (const juce::String& id)
    {
        for (const auto& child : internalParameters)
            if (child[parameterIdID].toString() == id)
                return static_cast<int> (child[parameterValueID]);
        return -1;
    };

    auto a = stored (slot1Id);
    auto b = stored (slot2Id);
    // Both numbers are needed; a missing one, read as -1, leaves the slots as they are.
    if (a < 0 || b < 0)
        return;

    // Stored numbers past the last effect would both land on it.
    const auto lastEffect = static_cast<int> (slot1->getNormalisableRange().end);
    a = juce::jmin (a, lastEffect);
    b = juce::jmin (b, lastEffect);

    const auto locked1 = kelvra::isParameterLocked (slot1);
    const auto locked2 = kelvra::isParameterLocked (slot2);
    auto value1 = state.getParameterAsValue (slot1Id);
    auto value2 = state.getParameterAsValue (slot2Id);

    // A locked slot keeps its live effect and the other gives way: with slot 1 locked on 3 and the
    // numbers 1 and 3 stored, the slots end as 3 and 0. A lock on slot 2 works the other way
    // round, and with both locked nothing is written.
    if (locked1)
    {
        a = static_cast<int> (value1.getValue());
        if (a == b)
            b = 0;
    }
    if (locked2)
    {
        b = static_cast<int> (value2.getValue());
        if (b == a)
            a = 0;
    }
    // A file naming one effect for both slots: the first slot keeps it.
    if (! locked1 && ! locked2 && a == b)
        b = 0;

    // Clear first, so the two slots never hold the same effect, not even between the two writes.
    if (! locked1)
        value1.setValue (0);
    if (! locked2)
        value2.setValue (0);
    // Going from 2 and 3 to 3 and 2 passes through 0 and 3, 0 and 0, then 3 and 0; writing slot 1
    // directly would give 3 and 3.
    if (! locked1)
        value1.setValue (a);
    if (! locked2)
        value2.setValue (b);
}

void PatchManager::loadLayer (juce::ValueTree& layerNode, int layer, juce::String path, bool isEmpty, bool keepSource)
{
    if (! isLayer (layer))
        return;

    const auto prefix = Parameters::getLayerPrefix (layer);
    for (const auto& child : layerNode)
        setParameter (prefix + child[parameterIdID].toString(), static_cast<float> (child[parameterValueID]));

    // The node's own id is still its number in the patch it was read from, so it serves as the
    // source id: layer 2 of a patch loaded into A is recorded as source 2.
    if (! keepSource)
    {
        layerNode.setProperty (Ids::sourceLayerPath, path, nullptr);
        layerNode.setProperty (Ids::sourceLayerId, layerNode[Ids::layerId], nullptr);
    }

    if (layerNode[Ids::sourceLayerName].toString().isEmpty())
        layerNode.setProperty (Ids::sourceLayerName, getPatchNameFromFile (path), nullptr);

    // setCurrentLayer uses the path only to recognise the init patch; an empty layer passes none
    // and so keeps its source properties.
    setCurrentLayer (layerNode, layer, isEmpty ? juce::String() : path);
}

void PatchManager::setCurrentLayer (juce::ValueTree& layerNode, int layer, juce::String path)
{
    if (! isLayer (layer))
        return;

    auto& current = currentLayers[static_cast<size_t> (layer) - 1];
    // The tree is made when first needed and then updated in place through the undo manager, so
    // that an undo can bring back the earlier source.
    if (! current.isValid())
        current = createPatchTemplate();

    // A layer of the init patch has no source to show.
    if (sameFile (path, getPathToInitPatch()))
        for (const auto* key : { &Ids::sourceLayerPath, &Ids::sourceLayerId, &Ids::sourceLayerName })
            layerNode.removeProperty (*key, nullptr);

    // Has to be read before the copy below replaces it.
    previousSourceIds[layer] = static_cast<int> (current[Ids::sourceLayerId]);
    current.copyPropertiesAndChildrenFrom (layerNode, undoManager);

    callInstrumentListeners ([layer] (Listener& listener) { listener.layerPatchChanged (layer); });
}

void PatchManager::copyLayerFromTreeState (int fromLayer, int toLayer)
{
    if (! isLayer (fromLayer) || ! isLayer (toLayer))
        return;

    const auto data = getParameterDataFromTreeState();
    juce::ValueTree node;
    for (const auto& child : data)
        if (child.hasType (Ids::paramLayerId) && static_cast<int> (child[Ids::layerId]) == fromLayer)
            node = child;

    if (! node.isValid())
        return;

    // One transaction covers the whole copy; selectLayer with notify false does not begin another.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    // The snapshot has a blank path and source id 0 for a layer that belongs to the current patch,
    // so the real source is read from the current layer. Copying such a layer 1 to B gives B the
    // patch's path and source id 1.
    const auto path = getCurrentLayerPatchPath (fromLayer);
    const auto sourceLayer = static_cast<int> (getCurrentLayer (fromLayer)[Ids::sourceLayerId]);
    const auto name = getCurrentLayerPatchName (fromLayer);

    getLibrary().selectLayer (toLayer, path, sourceLayer, false);

    auto copy = node.createCopy();
    copy.setProperty (Ids::layerId, toLayer, nullptr);
    copy.setProperty (Ids::sourceLayerPath, path, nullptr);
    copy.setProperty (Ids::sourceLayerId, sourceLayer, nullptr);
    copy.setProperty (Ids::sourceLayerName, name, nullptr);

    loadLayer (copy, toLayer, path, false, true);
    // Comes after the layerPatchChanged call made inside loadLayer.
    callInstrumentListeners ([toLayer] (Listener& listener) { listener.layerCopied (toLayer); });
}

juce::String PatchManager::getCurrentLayerPatchPath (int layer) const
{
    const auto path = getCurrentLayer (layer)[Ids::sourceLayerPath].toString();
    if (const auto file = fileOfPath (path); file != juce::File())
        return file.getFullPathName();
    return path;
}

// Falls back to opening the patch file when no name is recorded, so the call can read from disk.
juce::String PatchManager::getCurrentLayerPatchName (int layer) const
{
    if (const auto name = getCurrentLayer (layer)[Ids::sourceLayerName].toString(); name.isNotEmpty())
        return name;
    return getPatchNameFromFile (getCurrentLayerPatchPath (layer));
}

// The name stored in the patch wins; a missing, unreadable or nameless file gives the file name
// without its extension.
juce::String PatchManager::getPatchNameFromFile (juce::String path) const
{
    if (path.isEmpty())
        return {};

    const auto file = fileOfPath (path);
    if (file.existsAsFile())
        if (const auto xml = libraryManager->getPatchFromFile (file))
            if (const auto* metadata = xml->getChildByName (vornIds::metaDataID))
                if (const auto name = metadata->getStringAttribute (vornIds::nameID); name.isNotEmpty())
                    return name;

    return file != juce::File() ? file.getFileNameWithoutExtension()
                                : juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension();
}

//======================================================================================================
void PatchManager::nodeSelected (juce::ValueTree& node)
{
    // An undo restores a patch's layer marks along with its selection; the selection is what it reports
    // then, so the current file still follows it.
    const auto isLayerSelection =
        node.hasProperty (Ids::loadLayerId) && ! (isUndoingOrRedoing() && static_cast<bool> (node[vornIds::selectedID]));

    if (! isLayerSelection)
    {
        pendingPatchPath = node[vornIds::pathID].toString();
        handlePatchLoad (pendingPatchPath);
        return;
    }

    const auto layer = static_cast<int> (node[Ids::loadLayerId]);
    if (! isLayer (layer))
        return;

    // The mark names the key to read: load_layer_id 1 leads to selected_patch_layer_id_1, and a 2
    // there asks for the patch's layer 2. A missing key reads as 0 and stops the load.
    const auto sourceLayer = static_cast<int> (node[Ids::selectedPatchLayerId[static_cast<size_t> (layer) - 1]]);
    const auto path = node[vornIds::pathID].toString();
    const auto file = fileOfPath (path);
    if (sourceLayer <= 0 || ! file.existsAsFile())
        return;

    const auto xml = libraryManager->getPatchFromFile (file);
    // In an undo or redo the layer's recorded changes come back through the undo manager, so
    // nothing is loaded here.
    if (xml == nullptr || isUndoingOrRedoing())
        return;

    // The chosen layer goes into the layer being edited, whichever layer the entry was marked for.
    const auto editedLayer = parameters.activeLayerManager.selectedLayer.load();
    const auto patch = juce::ValueTree::fromXml (*xml);
    for (auto child : patch.getChildWithName (vornIds::paramDataID))
        if (child.hasType (Ids::paramLayerId) && static_cast<int> (child[Ids::layerId]) == sourceLayer)
            loadLayer (child, editedLayer, path, false, false);
}

bool PatchManager::savePatch (juce::ValueTree metadata, juce::String directory, bool quickSave)
{
    const auto target = getSaveTarget (metadata, directory, quickSave);
    if (target == juce::File())
        return false;

    pendingPatchPath = target.getFullPathName();

    // The layers' sources change only with a patch that was written.
    const auto previousLayers = currentLayers;
    // A copied ValueTree shares its node with the original. Each layer therefore gets a node of
    // its own before it is edited; otherwise previousLayers would change too and could not restore
    // the sources after a failed save.
    for (auto& layer : currentLayers)
    {
        if (! layer.isValid())
            layer = juce::ValueTree { Ids::paramLayerId };
        else
            layer = layer.createCopy();
    }

    const auto mode = static_cast<int> (parameters.getValue (parameter::ids::layers::Mode));
    for (int layer = 1; layer <= numLayers; ++layer)
    {
        auto& node = currentLayers[static_cast<size_t> (layer) - 1];
        node.setProperty (Ids::layerCategoryId, metadata[vornIds::categoryID].toString(), nullptr);
        // Layer 1 is marked empty in mode LayerB and layer 2 in mode LayerA; in other modes
        // neither is.
        node.setProperty (Ids::layerEmptyId, layer == 1 ? mode == Parameters::Enums::LayerB : mode == Parameters::Enums::LayerA,
                          nullptr);
        node.setProperty (Ids::sourceLayerPath, juce::String(), nullptr);
        node.setProperty (Ids::sourceLayerName, juce::String(), nullptr);
        node.setProperty (Ids::sourceLayerId, 0, nullptr);
    }

    // While this is set, getParameterDataFromTreeState writes both layers as the patch's own,
    // wherever they were loaded from.
    saving = true;
    const auto saved = kelvra::vorn::PatchManager::savePatch (metadata, directory, quickSave);
    saving = false;

    if (! saved)
    {
        currentLayers = previousLayers;
        return false;
    }

    // Reads the saved file back, so it has to follow the write.
    updateLayersMetadataForSavedPatch (pendingPatchPath);
    return true;
}

void PatchManager::updateLayersMetadataForSavedPatch (const juce::String& path)
{
    auto& layers = getLibrary().layersMetadata;
    // Counts down so that a removal does not shift the entries still to be checked.
    for (int i = layers.getNumChildren(); --i >= 0;)
        if (layers.getChild (i)[Ids::layerPathId].toString() == path)
            layers.removeChild (i, nullptr);

    // The old entries are gone by now, so a file that yields no layers, for instance one without a
    // collection, leaves the patch without layer entries. Only the tree in memory changes here.
    const auto entries = getLibrary().getLayersMetadataFromFile (path, [] (int id) { return isLayer (id); });
    for (const auto& entry : entries)
        layers.appendChild (entry.createCopy(), nullptr);
}

void PatchManager::restoreStateInformation (juce::ValueTree& state)
{
    // Set before the base class restores, so that the path is in place for restoreParameters. A
    // state without a stored path clears it.
    pendingPatchPath = state.getChildWithName (vornIds::metaDataID)[vornIds::pathID].toString();
    kelvra::vorn::PatchManager::restoreStateInformation (state);
}

std::shared_ptr<juce::ValueTree> PatchManager::generateDefaultPerUserState()
{
    auto state = kelvra::vorn::PatchManager::generateDefaultPerUserState();
    state->appendChild (juce::ValueTree { Ids::layerSortStateId, { { parameterIdID, 1 } } }, nullptr);
    return state;
}
} // namespace torvane
