/*
 * Keeps the layer entries in layersMetadata in step with the base class's patch entries, joined to
 * them by the patch file's path. Saving, renaming and collection changes run in the base class
 * first and are then repeated on the layer entries; a rescan builds both from the patch files.
 * Which patch feeds layer A or B is marked on the patch entries: one key per layer holds the
 * source layer's number, and load_layer_id tells a single-layer load from a patch load.
 * selectLayer sets these marks, and selectPatch removes the second one.
 */
#include "LibraryManager.h"

#include <KV_Shared_Lib/utils/KV_GzipHandler.h>
#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

namespace torvane
{
namespace vornIds = kelvra::vorn::Identifiers;
using Ids = LibraryManager::Identifiers;

namespace
{
    constexpr int firstLayer = 1;
    constexpr int lastLayer = 2;

    bool isInstrumentLayer (int id)
    {
        return id >= firstLayer && id <= lastLayer;
    }

    // Out-of-range numbers are clamped, not rejected: 0 gives the key of layer 1 and 3 that of
    // layer 2, so the index stays 0 or 1.
    const juce::Identifier& selectedPatchLayerKey (int layer)
    {
        return Ids::selectedPatchLayerId[static_cast<size_t> (juce::jlimit (firstLayer, lastLayer, layer)) - 1];
    }
} // namespace

LibraryManager::LibraryManager (juce::UndoManager* undoManagerToUse, juce::File patchLibraryFile,
                                juce::File layerLibraryFileToUse)
    : MDL_Manager (undoManagerToUse, std::move (patchLibraryFile)),
      layerLibraryFile (std::move (layerLibraryFileToUse))
{
}

LibraryManager::~LibraryManager() = default;

// With load_layer_id counted as a selection, setting it on an entry can start a load; the layer
// numbers 1 and 2 it holds both read as true.
bool LibraryManager::isSelectionProperty (const juce::Identifier& property) const
{
    return MDL_Manager::isSelectionProperty (property) || property == Ids::loadLayerId;
}

//======================================================================================================
bool LibraryManager::writeToFile()
{
    // Both files are written before the results are combined, since a direct && would skip the
    // layer library whenever the patch library failed.
    const auto patchesWritten = MDL_Manager::writeToFile();
    const auto layersWritten = KV_GzipHandler::writeValueTreeToFile (layersMetadata, layerLibraryFile);
    return patchesWritten && layersWritten;
}

void LibraryManager::populateVTFromFile()
{
    layersMetadata.removeAllChildren (nullptr);

    kelvra::bounded::ReadStatus status;
    const auto stored = KV_GzipHandler::getValueTreeFromFile (layerLibraryFile, KV_GzipHandler::FileKind::library, status);
    // A missing file is not an error and leaves the layer library empty.
    const auto layersUnreadable = status != kelvra::bounded::ReadStatus::ok && status != kelvra::bounded::ReadStatus::missing;
    if (stored.isValid())
        layersMetadata.copyPropertiesAndChildrenFrom (stored, nullptr);

    // Walks the stored tree and removes from the live one, so the outer loop does not iterate over
    // children it is deleting. Entries go when their patch file is gone or they have no
    // collection; a lost patch with two layer entries comes round twice, and each round removes
    // one.
    for (const auto& entry : stored)
    {
        const auto path = entry[Ids::layerPathId].toString();
        if (namesExistingFile (path) && entry[vornIds::collectionID].toString().isNotEmpty())
            continue;

        for (const auto& live : layersMetadata)
        {
            if (live[Ids::layerPathId].toString() == path)
            {
                layersMetadata.removeChild (live, nullptr);
                break;
            }
        }
    }

    MDL_Manager::populateVTFromFile();
    libraryFileUnreadable = libraryFileUnreadable || layersUnreadable;
}

// Child i of the rescan's library and element i of its patches must describe the same patch: the
// path comes from the first, the layers from the second.
juce::ValueTree LibraryManager::buildLayerLibrary (const RescanResult& rescan) const
{
    jassert (static_cast<size_t> (rescan.library.getNumChildren()) == rescan.patches.size());

    juce::ValueTree layers (Ids::layersMetadataId);
    for (int i = 0; i < rescan.library.getNumChildren(); ++i)
    {
        const auto path = rescan.library.getChild (i)[vornIds::pathID].toString();
        const auto entries = getLayersMetadata (rescan.patches[static_cast<size_t> (i)], path, isInstrumentLayer);
        for (const auto& layer : entries)
            layers.appendChild (layer.createCopy(), nullptr);
    }
    return layers;
}

void LibraryManager::rescanFromPatchFiles (kelvra::TaskProgress* progress, juce::Array<juce::File>& files,
                                           std::function<bool (juce::File)>& skip)
{
    auto result = scanPatchDirectories (progress, files, skip);
    auto layers = buildLayerLibrary (result);

    // Only the swap and the write are left to the message thread; the patch files have been read
    // by now. The lambda refers to this method's locals, so it has to be finished before the
    // method returns.
    callOnMessageThread (
        [&]
        {
            adoptRescan (result);
            // Has to precede replaceChildren: the favourite marks are on the old entries, matched
            // by path and layer number.
            keepLibraryMarks (layersMetadata, layers, { Ids::layerPathId, Ids::layerId }, { Ids::layerFavouriteId });
            replaceChildren (layersMetadata, layers);
            libraryWriteFailed = ! writeToFile();
            // A library that could not be read stays flagged until a write has succeeded.
            libraryFileUnreadable = libraryFileUnreadable && libraryWriteFailed;
        },
        progress);
}

juce::ValueTree LibraryManager::getLayersMetadataFromFile (const juce::String& path, std::function<bool (int)> acceptLayer) const
{
    if (! namesExistingFile (path))
        return {};

    const juce::File file (path);
    const auto xml = getPatchFromFile (file);
    if (xml == nullptr)
        return {};

    return getLayersMetadata (juce::ValueTree::fromXml (*xml), path, acceptLayer);
}

juce::ValueTree LibraryManager::getLayersMetadata (const juce::ValueTree& patch, const juce::String& path,
                                                   const std::function<bool (int)>& acceptLayer)
{
    const auto parameterData = patch.getChildWithName (vornIds::paramDataID);
    const auto metadata = patch.getChildWithName (vornIds::metaDataID);

    auto patchName = metadata[vornIds::nameID].toString();
    if (patchName.isEmpty())
        patchName = juce::File (path).getFileNameWithoutExtension();

    juce::ValueTree layers (Ids::layersMetadataId);
    // A patch without a collection gets no layer entries, in line with populateVTFromFile, which
    // drops such entries. The result is then a valid tree without children, unlike the invalid one
    // for an unreadable file.
    if (! metadata.isValid() || metadata[vornIds::collectionID].toString().isEmpty())
        return layers;

    for (const auto& element : parameterData)
    {
        if (! element.hasType (Ids::paramLayerId))
            continue;

        // An unset function accepts every layer; a node without an id counts as layer 0.
        if (acceptLayer && ! acceptLayer (static_cast<int> (element[Ids::layerId])))
            continue;

        juce::ValueTree entry (Ids::layerMetadataId);
        for (int i = 0; i < element.getNumProperties(); ++i)
        {
            const auto name = element.getPropertyName (i);
            entry.setProperty (name, element[name], nullptr);
        }

        // Set after the copied properties, so path, name and collection come from the patch,
        // whatever the node itself stored.
        entry.setProperty (Ids::layerPathId, path, nullptr);
        entry.setProperty (Ids::sourceLayerName, patchName, nullptr);
        entry.setProperty (vornIds::ListDataID, patchName, nullptr);
        entry.setProperty (Ids::layerCategoryId, element[Ids::layerCategoryId], nullptr);
        entry.setProperty (vornIds::collectionID, metadata[vornIds::collectionID], nullptr);
        entry.setProperty (Ids::layerEmptyId,
                           element.hasProperty (Ids::layerEmptyId) ? element[Ids::layerEmptyId] : juce::var (false), nullptr);
        layers.appendChild (entry, nullptr);
    }

    return layers;
}

//======================================================================================================
void LibraryManager::patchRenamed (const juce::String& oldPath, const juce::String& newPath, const juce::String& newName)
{
    MDL_Manager::patchRenamed (oldPath, newPath, newName);
    for (auto entry : layersMetadata)
    {
        if (entry[Ids::layerPathId].toString() != oldPath)
            continue;
        entry.setProperty (Ids::layerPathId, newPath, nullptr);
        entry.setProperty (Ids::sourceLayerName, newName, nullptr);
        entry.setProperty (vornIds::ListDataID, newName, nullptr);
    }
}

void LibraryManager::collectionRenamed (const juce::StringArray& paths, const juce::String& collection)
{
    MDL_Manager::collectionRenamed (paths, collection);
    for (auto entry : layersMetadata)
        if (paths.contains (entry[Ids::layerPathId].toString()))
            entry.setProperty (vornIds::collectionID, collection, nullptr);
}

void LibraryManager::selectPatch (juce::String path, bool notify)
{
    // An entry that still has load_layer_id would be taken for a single-layer load in
    // PatchManager::nodeSelected, so the mark has to go before the base class selects the patch.
    for (auto entry : mdLib)
        if (entry[vornIds::pathID].toString() == path)
            entry.removeProperty (Ids::loadLayerId, nullptr);

    MDL_Manager::selectPatch (path, notify);
}

juce::ValueTree LibraryManager::findSelectedPatch (int layer) const
{
    const auto& key = selectedPatchLayerKey (layer);
    for (const auto& entry : mdLib)
        if (entry.hasProperty (key))
            return entry;
    return {};
}

void LibraryManager::selectLayer (int layer, juce::String path, int sourceLayer, bool notify)
{
    if (! isInstrumentLayer (layer))
        return;

    const auto& key = selectedPatchLayerKey (layer);

    juce::ValueTree target;
    for (const auto& entry : mdLib)
    {
        if (entry[vornIds::pathID].toString() == path)
        {
            target = entry;
            break;
        }
    }
    auto previous = findSelectedPatch (layer);

    // An unlisted path leaves the layer without a provider.
    if (! target.isValid())
    {
        if (previous.isValid())
        {
            previous.removeProperty (Ids::loadLayerId, undoManager);
            previous.removeProperty (key, undoManager);
        }
        return;
    }

    // A chosen layer is its own transaction; the patch manager's marks during a patch load or a layer copy
    // belong to the transaction already running, so undoing a patch selection undoes all of it.
    if (undoManager != nullptr && notify)
        undoManager->beginNewTransaction();

    // Done even when previous and target are the same entry. Setting a tree property to the value
    // it already has notifies nobody, so choosing the same layer twice would otherwise not load it
    // again.
    if (previous.isValid())
    {
        previous.removeProperty (Ids::loadLayerId, undoManager);
        previous.removeProperty (key, undoManager);
    }

    // The source number goes in first, unheard by this object, because the load that load_layer_id
    // starts reads it. Putting layer 2 of a patch into A stores selected_patch_layer_id_1 = 2 and
    // load_layer_id = 1.
    target.setPropertyExcludingListener (this, key, sourceLayer, undoManager);

    if (notify)
        target.setProperty (Ids::loadLayerId, layer, undoManager);
    else
        target.setPropertyExcludingListener (this, Ids::loadLayerId, layer, undoManager);
}
} // namespace torvane
