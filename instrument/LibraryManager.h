#pragma once

#include <KV_Shared_Lib/vorn/KV_VORN_MDL_Manager.h>

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <functional>

namespace torvane
{
/** The instrument's metadata library: the patch library plus the layer library "layers_metadata", one entry
    per layer of each library patch, cached in the layer library file. Keeps on the patch library's entries
    which patch and source layer provide layers A and B, and starts single-layer loads through
    `nodeSelected` ("load_layer_id" turning true). */
class LibraryManager : public kelvra::vorn::MDL_Manager
{
public:
    /** Keys of the layer library "layers_metadata" (one "layer_metadata" node per layer of each patch)
        and of the "parameter_layer" children of a patch. "id", "path", "category" and "favourite" are
        the same keys the patch library uses. */
    struct Identifiers
    {
        inline static const juce::Identifier paramLayerId { "parameter_layer" };
        inline static const juce::Identifier layerId { "id" };
        inline static const juce::Identifier layerCategoryId { "category" };
        /** An empty layer shows no patch name. */
        inline static const juce::Identifier layerEmptyId { "empty" };
        inline static const juce::Identifier sourceLayerId { "source_id" };
        inline static const juce::Identifier sourceLayerPath { "source_path" };
        inline static const juce::Identifier sourceLayerName { "source_name" };
        inline static const juce::Identifier layersMetadataId { "layers_metadata" };
        inline static const juce::Identifier layerMetadataId { "layer_metadata" };
        inline static const juce::Identifier layerPathId { "path" };
        inline static const juce::Identifier layerFavouriteId { "favourite" };
        inline static const juce::Identifier layerLibraryListItem { "layer_library_list_item" };
        inline static const juce::Identifier layerSortStateId { "layer_sort_state" };
        /** On the patch entry selected last for a layer load: the layer it loads into (1 = A, 2 = B). */
        inline static const juce::Identifier loadLayerId { "load_layer_id" };
        /** Entry 0 for layer A, entry 1 for layer B: the source layer's number in the selected patch. */
        inline static const std::array<juce::Identifier, 2> selectedPatchLayerId {
            juce::Identifier { "selected_patch_layer_id_1" }, juce::Identifier { "selected_patch_layer_id_2" }
        };
    };

    LibraryManager (juce::UndoManager* undoManager, juce::File patchLibraryFile, juce::File layerLibraryFile);
    ~LibraryManager() override;

    bool writeToFile() override;
    void populateVTFromFile() override;
    void rescanFromPatchFiles (kelvra::TaskProgress* progress, juce::Array<juce::File>& files,
                               std::function<bool (juce::File)>& skip) override;
    void selectPatch (juce::String path, bool notify) override;
    /** The renamed patch's layer entries move to its new file and name. */
    void patchRenamed (const juce::String& oldPath, const juce::String& newPath, const juce::String& newName) override;
    /** The layer entries of the rewritten patches take the new collection too. */
    void collectionRenamed (const juce::StringArray& paths, const juce::String& collection) override;

    /** The layer entries of one patch file ("layers_metadata" holding "layer_metadata" children); only
        layers whose id `acceptLayer` (when set) accepts. Invalid when the file is missing or not XML. */
    juce::ValueTree getLayersMetadataFromFile (const juce::String& path, std::function<bool (int)> acceptLayer) const;
    /** Makes the patch entry with that path the provider of `layer` (1 = A, 2 = B) with its layer
        `sourceLayer`, as one undoable transaction; with `notify` the layer loads. */
    void selectLayer (int layer, juce::String path, int sourceLayer, bool notify);
    /** The first patch entry providing `layer`; invalid when none does. */
    juce::ValueTree findSelectedPatch (int layer) const;

    juce::ValueTree layersMetadata { Identifiers::layersMetadataId };

protected:
    bool isSelectionProperty (const juce::Identifier& property) const override;

private:
    /** The layer entries of every patch of a rescan, layers 1 and 2 only, in library order. */
    juce::ValueTree buildLayerLibrary (const RescanResult& rescan) const;
    /** The layer entries of `patch`, read from the file at `path`; see getLayersMetadataFromFile. */
    static juce::ValueTree getLayersMetadata (const juce::ValueTree& patch, const juce::String& path,
                                              const std::function<bool (int)>& acceptLayer);

    juce::File layerLibraryFile;
};
} // namespace torvane
