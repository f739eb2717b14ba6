/*
 * Checks the layer side of the patch library: the names its properties are stored under, and how
 * its lists follow the patch files. The library tests write patches into a folder of the test's
 * own home, rescan it, and then look at the metadata trees, the selection marks, the reported
 * selections and the saved library files. Patches must be written before the rescan, and entries
 * are found by the full path of their file.
 */
#include <modules/KV_Shared_Lib/vorn/PatchFixtures.h>
#include <support/ScopedTestHome.h>

#include <KV_Shared_Lib/utils/KV_GzipHandler.h>
#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <LibraryManager.h>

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
    // The texts are spelled out because they name nodes and properties in saved trees: a constant
    // with a changed text would no longer find what is already on disk.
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
    };

    for (const auto& k : keys)
        EXPECT_EQ (k.constant.toString(), k.stored);

    // The index is the instrument layer minus one, so [1] is the mark of layer 2 and its text ends
    // in 2.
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

//======================================================================================================
namespace
{
namespace vornIds = kelvra::vorn::Identifiers;

// Keeps the path of each reported entry in order, repeats included, so a test can tell how often
// and when a selection was announced.
struct SelectionRecorder : kelvra::vorn::MDL_Manager::Listener
{
    void nodeSelected (juce::ValueTree& entry) override { selected.add (entry[vornIds::pathID].toString()); }
    juce::StringArray selected;
};

struct LayerLibraryTest : ::testing::Test
{
    LayerLibraryTest()
    {
        folder.createDirectory();
        directories = { folder };
        // The library gets a pointer, not a copy: a test can assign other folders before a rescan,
        // and the array has to outlive the library.
        library.patchDirectories = &directories;
        library.listeners.add (&recorder);
    }
    // The recorder is declared after the library and so destroyed before it; without this the
    // library would be left with a dangling listener.
    ~LayerLibraryTest() override { library.listeners.remove (&recorder); }

    // Returns the full path, the key for finding the patch's entries. The file name is independent
    // of the name inside the patch.
    juce::String writePatch (const juce::String& name, const juce::ValueTree& patch)
    {
        const auto file = folder.getChildFile (name + ".xml");
        EXPECT_TRUE (library.writePatchToFile (patch, file));
        return file.getFullPathName();
    }

    // Fills both mdLib and layersMetadata from the patches in `directories`.
    void rescan()
    {
        juce::Array<juce::File> files;
        std::function<bool (juce::File)> noSkip;
        library.rescanFromPatchFiles (nullptr, files, noSkip);
    }

    // Gives an invalid tree when no entry has this path. A valid result refers to the library's
    // own node, so changes made through it reach the library.
    juce::ValueTree entryOf (const juce::String& path) const
    {
        return library.mdLib.getChildWithProperty (vornIds::pathID, path);
    }

    // The order of these members matters: JUCE starts first, the home exists before paths are
    // taken from it, and the undo manager and files are ready before the library receives them.
    // Destruction runs the other way.
    juce::ScopedJuceInitialiser_GUI juce;
    torvane::test::ScopedTestHome home;
    juce::File folder = home.getFolder().getChildFile ("patches");
    juce::File patchLibraryFile = home.getFolder().getChildFile ("config/VORN_md_lib.kelvra");
    juce::File layerLibraryFile = home.getFolder().getChildFile ("config/VORN_lmd_lib.kelvra");
    juce::Array<juce::File> directories;
    juce::UndoManager undoManager;
    torvane::LibraryManager library { &undoManager, patchLibraryFile, layerLibraryFile };
    SelectionRecorder recorder;
};
} // namespace

TEST_F (LayerLibraryTest, EveryPatchGivesOneEntryPerInstrumentLayer)
{
    auto withThirdLayer = torvane::test::makePatch ("Stack", "Factory");
    // A copy is needed because a tree node can have only one parent. With its ID set to 3 it
    // becomes a layer that the rescan must leave out.
    auto extra = withThirdLayer.getChildWithName (vornIds::paramDataID).getChild (2).createCopy();
    extra.setProperty (LayerIds::layerId, 3, nullptr);
    withThirdLayer.getChildWithName (vornIds::paramDataID).appendChild (extra, nullptr);
    const auto stack = writePatch ("Stack", withThirdLayer);

    auto unnamed = torvane::test::makePatch ("", "Factory");
    // Without a name in the metadata, the file name is expected to take its place: "Nameless
    // Keys.xml" is listed as "Nameless Keys".
    unnamed.getChildWithName (vornIds::metaDataID).setProperty (vornIds::nameID, "", nullptr);
    const auto unnamedPath = writePatch ("Nameless Keys", unnamed);

    rescan();

    // Two patches with two instrument layers each give 4 entries; the added third layer does not
    // count.
    ASSERT_EQ (library.layersMetadata.getNumChildren(), 4);
    for (const auto& entry : library.layersMetadata)
    {
        EXPECT_EQ (entry.getType(), LayerIds::layerMetadataId);
        EXPECT_EQ (entry[vornIds::collectionID].toString(), "Factory");
        EXPECT_EQ (entry[LayerIds::layerCategoryId].toString(), "Pad");
        EXPECT_TRUE (entry.hasProperty (LayerIds::layerEmptyId));
        const auto expectedName = entry[LayerIds::layerPathId].toString() == stack ? "Stack" : "Nameless Keys";
        EXPECT_EQ (entry[LayerIds::sourceLayerName].toString(), expectedName);
        EXPECT_EQ (entry[vornIds::ListDataID].toString(), expectedName);
        EXPECT_NE ((int) entry[LayerIds::layerId], 3);
    }
    // The loop would also pass if all entries came from "Stack", so this shows that the nameless
    // patch is listed too.
    EXPECT_TRUE (library.layersMetadata.getChildWithProperty (LayerIds::layerPathId, unnamedPath).isValid());

    // The layer library file holds the tree as it is.
    EXPECT_TRUE (KV_GzipHandler::getValueTreeFromFile (layerLibraryFile).isEquivalentTo (library.layersMetadata));

    // A patch without collection has no layers.
    auto noCollection = torvane::test::makePatch ("Loose", "");
    EXPECT_EQ (library.getLayersMetadataFromFile (writePatch ("Loose", noCollection), {}).getNumChildren(), 0);
    EXPECT_FALSE (library.getLayersMetadataFromFile (folder.getChildFile ("none.xml").getFullPathName(), {}).isValid());
}

TEST_F (LayerLibraryTest, SelectingALayerMovesItsMarksAsOneUndoableStep)
{
    const auto first = writePatch ("First", torvane::test::makePatch ("First", "Factory"));
    const auto second = writePatch ("Second", torvane::test::makePatch ("Second", "Factory"));
    rescan();

    // Instrument layer 2 takes layer 1 of the patch: the mark at index 2 - 1 holds the patch's
    // layer, 1, and loadLayerId holds the instrument layer to fill, 2.
    library.selectLayer (2, first, 1, true);
    EXPECT_EQ ((int) entryOf (first)[LayerIds::selectedPatchLayerId[1]], 1);
    EXPECT_EQ ((int) entryOf (first)[LayerIds::loadLayerId], 2);
    EXPECT_EQ (recorder.selected, juce::StringArray { first });
    // Comparing value trees with == tests for the same node, not equal content, so the library
    // must hand out its own entry rather than a copy.
    EXPECT_EQ (library.findSelectedPatch (2), entryOf (first));
    EXPECT_FALSE (library.findSelectedPatch (1).isValid());

    library.selectLayer (2, second, 2, true);
    EXPECT_FALSE (entryOf (first).hasProperty (LayerIds::selectedPatchLayerId[1]));
    EXPECT_FALSE (entryOf (first).hasProperty (LayerIds::loadLayerId));
    EXPECT_EQ ((int) entryOf (second)[LayerIds::selectedPatchLayerId[1]], 2);
    EXPECT_EQ (recorder.selected, (juce::StringArray { first, second }));

    // The two selections must be separate undo steps: if they shared one, this would take back the
    // first as well. Restoring the mark also reports the first patch again, which gives the third
    // entry.
    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ ((int) entryOf (first)[LayerIds::selectedPatchLayerId[1]], 1);
    EXPECT_EQ (recorder.selected, (juce::StringArray { first, second, first }));

    // Without loading: marked, nothing reported.
    library.selectLayer (1, second, 2, false);
    EXPECT_EQ ((int) entryOf (second)[LayerIds::selectedPatchLayerId[0]], 2);
    EXPECT_EQ (recorder.selected.size(), 3);

    // A whole-patch selection clears the layer load mark first, so the patch loads whole.
    library.selectPatch (first, true);
    EXPECT_FALSE (entryOf (first).hasProperty (LayerIds::loadLayerId));
    EXPECT_TRUE ((bool) entryOf (first)[vornIds::selectedID]);
}

TEST_F (LayerLibraryTest, LoadingTheLibrariesDropsTheLayersOfDeletedPatches)
{
    writePatch ("Stays", torvane::test::makePatch ("Stays", "Factory"));
    const auto goes = writePatch ("Goes", torvane::test::makePatch ("Goes", "Factory"));
    rescan();
    ASSERT_EQ (library.layersMetadata.getNumChildren(), 4);
    ASSERT_TRUE (juce::File (goes).deleteFile());

    // A second manager on the same files shows what loading does, while `library` still holds the
    // entries of both patches.
    torvane::LibraryManager reloaded { &undoManager, patchLibraryFile, layerLibraryFile };
    reloaded.populateVTFromFile();

    EXPECT_EQ (reloaded.mdLib.getNumChildren(), 1);
    EXPECT_EQ (reloaded.layersMetadata.getNumChildren(), 2);
    EXPECT_FALSE (reloaded.layersMetadata.getChildWithProperty (LayerIds::layerPathId, goes).isValid());
    // The files must shrink as well as the lists in memory, or the next load would meet the
    // deleted patch again.
    EXPECT_EQ (KV_GzipHandler::getValueTreeFromFile (patchLibraryFile).getNumChildren(), 1);
    EXPECT_EQ (KV_GzipHandler::getValueTreeFromFile (layerLibraryFile).getNumChildren(), 2);
}

TEST_F (LayerLibraryTest, ARescanListsWhatReadingEachPatchWholeGives)
{
    // A rescan reads the patches without their parameter values; the lists must not tell.
    auto crafted = torvane::test::makePatch ("Crafted", "Mine");
    // The notes and the category below contain text that looks like markup, to catch a reader that
    // skips parameters by searching for tags without regard to attribute values.
    crafted.getChildWithName (vornIds::metaDataID).setProperty (vornIds::notesID, "<PARAM id=\"x\"/> stays text", nullptr);
    auto layer = crafted.getChildWithName (vornIds::paramDataID).getChild (2);
    layer.setProperty (LayerIds::layerCategoryId, "Lead/>", nullptr);
    // PARAMS starts like PARAM but is a different element, so it must not be skipped as a
    // parameter.
    layer.appendChild (juce::ValueTree ("PARAMS").setProperty ("id", "kept", nullptr), nullptr);
    writePatch ("Crafted", crafted);
    directories = { juce::File (TORVANE_FACTORY_PATCHES_DIR), folder };

    rescan();

    // One crafted patch plus 100 from the factory folder; the number has to follow when factory
    // patches are added or removed.
    ASSERT_EQ (library.mdLib.getNumChildren(), 101);
    for (const auto& entry : library.mdLib)
    {
        const auto path = entry[vornIds::pathID].toString();
        // The expected entry is parsed from the whole patch, so a mismatch points to something the
        // rescan's shorter reading lost.
        const auto whole = juce::ValueTree::fromXml (*library.getPatchFromFile (juce::File (path)));
        EXPECT_TRUE (entry.isEquivalentTo (kelvra::vorn::MDL_Manager::parsePatchMetadata (whole, path))) << path;

        const auto layers = library.getLayersMetadataFromFile (path, [] (int id) { return id == 1 || id == 2; });
        ASSERT_EQ (layers.getNumChildren(), 2) << path;
        for (const auto& expected : layers)
        {
            // The lookup finds only the first entry with this path. If that is layer 1 and layer 2
            // is expected, the next sibling is taken, which relies on a patch's two entries
            // standing side by side.
            auto listed = library.layersMetadata.getChildWithProperty (LayerIds::layerPathId, path);
            if (listed[LayerIds::layerId] != expected[LayerIds::layerId])
                listed = listed.getSibling (1);
            EXPECT_TRUE (listed.isEquivalentTo (expected)) << path;
        }
    }
}
