#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <LibraryManager.h>
#include <browser/LayerLibrary.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
using LayerIds = torvane::LibraryManager::Identifiers;

struct KeyCase
{
    const juce::Identifier& constant;
    const char* stored;
};
} // namespace

TEST (LibraryManagerIdentifiers, EveryKeyIsTheStoredText)
{
    const std::vector<KeyCase> keys {
        { LayerIds::paramLayerId, "parameter_layer" },
        { LayerIds::layerId, "id" },
        { LayerIds::layerCategoryId, "category" },
        { LayerIds::layerEmptyId, "empty" },
        { LayerIds::sourceLayerId, "source_id" },
        { LayerIds::sourceLayerPath, "source_path" },
        { LayerIds::sourceLayerName, "source_name" },
        { LayerIds::layersMetadataId, "layers_metadata" },
        { LayerIds::layerMetadataId, "layer_metadata" },
        { LayerIds::layerPathId, "path" },
        { LayerIds::layerFavouriteId, "favourite" },
        { LayerIds::layerLibraryListItem, "layer_library_list_item" },
        { LayerIds::layerSortStateId, "layer_sort_state" },
        { LayerIds::loadLayerId, "load_layer_id" },
        { LayerIds::selectedPatchLayerId[0], "selected_patch_layer_id_1" },
        { LayerIds::selectedPatchLayerId[1], "selected_patch_layer_id_2" },
        { torvane::components::LayerLibrary::LayerValueTreeId, "LayerValueTree" },
    };

    for (const auto& k : keys)
        EXPECT_EQ (k.constant.toString(), k.stored);

    EXPECT_EQ (LayerIds::selectedPatchLayerId.size(), 2u);
}

TEST (LibraryManagerIdentifiers, KeysSharedWithThePatchLibraryCompareEqual)
{
    // A property written under one set's constant must be found under the other's.
    namespace vorn = kelvra::vorn::Identifiers;

    EXPECT_EQ (LayerIds::layerPathId, vorn::pathID);
    EXPECT_EQ (LayerIds::layerCategoryId, vorn::categoryID);
    EXPECT_EQ (LayerIds::layerFavouriteId, vorn::favID);

    juce::ValueTree node { LayerIds::layerMetadataId };
    node.setProperty (vorn::pathID, "/patches/Bass.xml", nullptr);
    EXPECT_EQ (node[LayerIds::layerPathId].toString(), "/patches/Bass.xml");
}
