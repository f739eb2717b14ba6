#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>

namespace torvane
{
/** The instrument's metadata library: the patch library and the layer library. */
class LibraryManager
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
        /** On the layer node selected last: the layer it is loaded into (0 = A, 1 = B). */
        inline static const juce::Identifier loadLayerId { "load_layer_id" };
        /** Entry 0 for layer A, entry 1 for layer B: the source layer's number in the selected patch. */
        inline static const std::array<juce::Identifier, 2> selectedPatchLayerId {
            juce::Identifier { "selected_patch_layer_id_1" }, juce::Identifier { "selected_patch_layer_id_2" }
        };
    };
};
} // namespace torvane
