/*
 * Tests the layer browser as a whole: how it lists, sorts, filters and loads single layers, steps
 * through them, records favourites and lays itself out. Tests usually write patches first, then
 * call build, which rescans and creates the panel, so that files written before it appear in the
 * lists. One cutoff value is enough to tell which layer was loaded and that the other one stayed
 * put. The browser reads trees it shares with the patch manager and the main browser, so several
 * tests change those trees and check what follows.
 */
#include "LayerBrowserFixture.h"

#include <support/ParameterSetModel.h>
#include <support/ScopedTestHome.h>

namespace torvane::test
{
namespace
{
    namespace vornIds = kelvra::vorn::Identifiers;
    using Ids = LibraryManager::Identifiers;

    struct LayerLibraryTest : LayerBrowserFixture
    {
        juce::String twinPath, padPath, leadPath;

        /** "Twin" (two same-named layers), "Pad" (layer 2 empty), "Lead" in "User", "Loose" without a collection. */
        void writeLibrary()
        {
            // The third argument is the patch index in cutoffFor: Twin stores 0.18 and 0.21 for
            // layers 1 and 2, Pad 0.28, Lead 0.38 and 0.41.
            twinPath = writePatch ("Twin", "Factory", 1);
            padPath = writePatch ("Pad", "Factory", 2, 2);
            leadPath = writePatch ("Lead", "User", 3);
            writePatch ("Loose", "", 4);
        }

        void loadWholePatch (const juce::String& path) { patchManager.getLibraryManager().selectPatch (path, true); }

        void chooseSort (int sortType)
        {
            // Writes the stored sort type and calls nothing on the browser. The rows are read
            // straight afterwards without running messages, so the list must re-sort within this
            // property change.
            patchManager.getPerUserState()
                .getOrCreateChildWithName (Ids::layerSortStateId, nullptr)
                .setProperty ("id", sortType, nullptr);
        }
    };
} // namespace

// Four patches hold eight layers. Pad's empty layer and both layers of Loose, which has no
// collection, drop out, leaving five rows.
TEST_F (LayerLibraryTest, ListsEveryNonEmptyLayerOfPatchesWithACollectionAndSortsTwinsByLayer)
{
    writeLibrary();
    build();

    struct Case
    {
        int sortType;
        juce::StringArray expected;
    };
    // Type 2 is the exact reverse of type 1, down to Twin 2 before Twin 1. Types 3 and 4 give the
    // order of type 1 for this library.
    const std::vector<Case> cases {
        { 1, { "Lead 1", "Lead 2", "Pad 1", "Twin 1", "Twin 2" } },
        { 2, { "Twin 2", "Twin 1", "Pad 1", "Lead 2", "Lead 1" } },
        { 3, { "Lead 1", "Lead 2", "Pad 1", "Twin 1", "Twin 2" } },
        { 4, { "Lead 1", "Lead 2", "Pad 1", "Twin 1", "Twin 2" } },
    };
    for (const auto& c : cases)
    {
        chooseSort (c.sortType);
        EXPECT_EQ (rows(), c.expected) << "sort " << c.sortType;
    }

    // The stored order applies to a browser built later.
    chooseSort (2);
    // Destroying the old panel first matters: build's assignment would otherwise construct the new
    // one while the old still lives. The new browser can then take the order only from the stored
    // state.
    panel.reset();
    build();
    EXPECT_EQ (rows()[0], "Twin 2");
}

TEST_F (LayerLibraryTest, FiltersByCollectionSearchesNamesAndKeepsItsOwnKeys)
{
    writeLibrary();
    build();
    auto& library = layerLibrary();
    auto& state = *library.perInstanceState;
    // Gives the main browser's keys known values in the shared tree, so that a write by the layer
    // browser under the wrong key would show.
    state.setProperty (vornIds::SearchBarTextID, "main search", nullptr);
    state.setProperty (vornIds::CollectionListboxID, juce::Array<juce::var> { 0 }, nullptr);

    library.collectionList.selectRow (rowWithText (library.collectionList, "User"));
    EXPECT_EQ (rows(), juce::StringArray ({ "Lead 1", "Lead 2" }));

    // Moves off User before searching: its patch, Lead, does not contain "tw", so the search would
    // find nothing there.
    library.collectionList.selectRow (0);
    library.layerHeader.layerSearchBar.setText ("tw", true);
    ASSERT_TRUE (MessagePump::runUntil ([&] { return rows().size() == 2; }));
    EXPECT_EQ (rows(), juce::StringArray ({ "Twin 1", "Twin 2" }));

    // The main browser's search and selections stay as they were.
    EXPECT_EQ (state[components::LayerLibrary::SearchBarTextId].toString(), "tw");
    EXPECT_EQ (state[vornIds::SearchBarTextID].toString(), "main search");
    EXPECT_EQ (state[vornIds::CollectionListboxID], juce::var (juce::Array<juce::var> { 0 }));
    EXPECT_TRUE (state.hasProperty (components::LayerLibrary::CollectionListboxId));

    // A rebuilt browser starts from its own stored search.
    panel.reset();
    build();
    EXPECT_EQ (layerLibrary().layerHeader.layerSearchBar.getText(), "tw");
    ASSERT_TRUE (MessagePump::runUntil ([&] { return rows().size() == 2; }));
}

TEST_F (LayerLibraryTest, AClickedRowLoadsIntoTheEditedLayerOnlyAsOneUndoableStep)
{
    writeLibrary();
    build();
    selectLayer (2);
    openBrowser();
    const auto layerA = cutoffOf (1);
    const auto layerB = cutoffOf (2);

    // Source layer 1 goes into layer 2, so the numbers differ: 0.18 in layer 2 proves that the
    // clicked layer was loaded and not Twin's own layer 2, which holds 0.21.
    clickRow (rowOf ("Twin", 1));

    EXPECT_NEAR (cutoffOf (2), cutoffFor (1, 1), 1.0e-3f);
    EXPECT_EQ (cutoffOf (1), layerA);
    EXPECT_EQ (panel->layerDisplayB.getShownName(), "Twin");
    EXPECT_EQ (panel->layerDisplayB.getShownIcon(), 1);
    EXPECT_EQ (selectedRow(), "Twin 1");

    // A single undo has to bring back the value, name and icon together; if the load made several
    // steps, some of them would remain.
    undo();
    EXPECT_NEAR (cutoffOf (2), layerB, 1.0e-3f);
    EXPECT_EQ (cutoffOf (1), layerA);
    EXPECT_EQ (panel->layerDisplayB.getShownName(), "");
    EXPECT_EQ (panel->layerDisplayB.getShownIcon(), 0);

    redo();
    EXPECT_NEAR (cutoffOf (2), cutoffFor (1, 1), 1.0e-3f);
    EXPECT_EQ (panel->layerDisplayB.getShownName(), "Twin");
}

TEST_F (LayerLibraryTest, InitLayerLoadsTheInitPatchsLayerOfTheEditedNumber)
{
    writeLibrary();
    listFactoryPatches();
    build();
    // The Init patch holds the cutoff's default in both layers.
    const auto initCutoff = parameters.get (parameter::ids::filter::Cutoff, 1)->getDefaultValue();

    for (const auto layer : { 1, 2 })
    {
        selectLayer (layer);
        // Moves both layers to different values, 0.18 and 0.28, so a reset of the wrong layer, or
        // of both, can be seen.
        for (const auto l : { 1, 2 })
            setAndWait (parameter::ids::filter::Cutoff, l, realCutoffFor (l, 1));
        // 3 - layer is the other layer: 2 for 1, and 1 for 2.
        const auto other = cutoffOf (3 - layer);

        browser().getBottomBar().initPatchButton.triggerClick();
        EXPECT_TRUE (MessagePump::runUntil ([&] { return std::abs (cutoffOf (layer) - initCutoff) < 1.0e-3f; }))
            << "layer " << layer;
        EXPECT_EQ (cutoffOf (3 - layer), other);
        // The mark has one key per target layer, at index layer - 1, and its value is the source
        // layer: for layer 2, the key at index 1 holds 2.
        EXPECT_EQ ((int) patchManager.getLibrary().findSelectedPatch (layer)[Ids::selectedPatchLayerId[(size_t) layer - 1]],
                   layer);
    }
    EXPECT_EQ (browser().getAlertManager().getNumAlerts(), 0);
}

// Runs on a bare manager instead of the fixture, so the factory folder can be one that does not
// exist. Declaration order matters: the manager uses the model, and both browsers use the manager.
TEST (LayerBrowserInit, AMissingInitPatchWarnsAndChangesNothing)
{
    ParameterSetModel model;
    ScopedTestHome home;
    const auto folder = home.getFolder();
    // The folder named "No Factory" is not created here, which is what makes the Init patch
    // impossible to find.
    kelvra::vorn::PatchManager::Locations locations { folder.getChildFile ("props.kelvra"), folder.getChildFile ("No Factory"),
                                                      folder.getChildFile ("User") };
    PatchManager manager (model.parameters, locations,
                          std::make_unique<LibraryManager> (&model.undoManager, folder.getChildFile ("VORN_md_lib.kelvra"),
                                                            folder.getChildFile ("VORN_lmd_lib.kelvra")));
    components::PatchBrowser mainBrowser (manager);
    auto browser = std::make_unique<components::LayerBrowser> (manager, mainBrowser, model.userSettings);
    juce::Component window;
    window.setBounds (0, 0, 900, 600);
    window.addAndMakeVisible (*browser);
    const auto before = model.parameters.get (parameter::ids::filter::Cutoff, 1)->getValue();

    browser->getBottomBar().initPatchButton.triggerClick();
    ASSERT_TRUE (MessagePump::runUntil ([&] { return browser->getAlertManager().getNumAlerts() == 1; }));
    auto* alert = topAlert (browser->getAlertManager());
    EXPECT_EQ (alert->getTitle(), "WARNING");
    EXPECT_EQ (alert->getMessage(),
               "Could not find Init patch in the factory directory. Please make sure your chosen factory "
               "directory includes the Init patch. If you are unsure, please contact support.");
    EXPECT_TRUE (clickAlertButton (browser->getAlertManager(), "Close"));
    EXPECT_EQ (model.parameters.get (parameter::ids::filter::Cutoff, 1)->getValue(), before);
    browser.reset();
}

TEST_F (LayerLibraryTest, TemporarySelfLayerRowStandsForAnUnlistedLayerOfTheCurrentPatch)
{
    writeLibrary();
    const auto bare = writePatch ("Bare", "Factory", 6);
    const auto bareToo = writePatch ("Bare Too", "Factory", 7);
    build();
    openBrowser();

    // "Bare" has a collection but its layers are missing from the layer library.
    auto dropLayers = [this] (const juce::String& path)
    {
        auto& layers = patchManager.getLibrary().layersMetadata;
        // Counts down because removing a child shifts the later ones: after child 3 goes, the old
        // child 4 sits at 3 and has already been checked.
        for (int i = layers.getNumChildren(); --i >= 0;)
            if (layers.getChild (i)[Ids::layerPathId].toString() == path)
                layers.removeChild (i, nullptr);
        layerLibrary().updateListboxData();
    };

    struct Case
    {
        juce::String name;
        juce::String path;
        bool dropped;
        juce::String expectedTemporary;
    };
    // A temporary row is expected only when the layer is missing from the library and its patch
    // still has a collection; failing either condition gives none.
    const std::vector<Case> cases {
        { "listed layer", twinPath, false, "" },
        { "unlisted layer of a patch with a collection", bare, true, "Bare 1" },
        { "no collection", bareToo, true, "" },
    };
    for (const auto& c : cases)
    {
        selectLayer (1);
        if (c.dropped)
            dropLayers (c.path);
        // Clears the collection in the library entry alone; the patch file is not changed.
        if (c.path == bareToo)
            for (auto entry : patchManager.getLibraryManager().mdLib)
                if (entry[vornIds::pathID].toString() == bareToo)
                    entry.setProperty (vornIds::collectionID, "", nullptr);
        loadWholePatch (c.path);
        browser().refreshLists();
        const auto temporary = list().getTemporaryRow (1);
        EXPECT_EQ (temporary.isValid() ? rowText (temporary) : juce::String(), c.expectedTemporary) << c.name;
        if (c.expectedTemporary.isNotEmpty())
        {
            EXPECT_EQ (selectedRow(), c.expectedTemporary) << c.name;
            EXPECT_EQ (rows().indexOf (c.expectedTemporary), 0) << c.name << ": sorted in";
        }
        else
        {
            EXPECT_EQ (rows().size(), list().listTree.getNumChildren()) << c.name;
        }
    }

    // Switching the edited layer drops the other layer's temporary row.
    loadWholePatch (bare);
    browser().refreshLists();
    ASSERT_TRUE (list().getTemporaryRow (1).isValid());
    selectLayer (2);
    browser().refreshLists();
    EXPECT_FALSE (list().getTemporaryRow (1).isValid());
    EXPECT_EQ (rows().indexOf ("Bare 1"), -1);
}

TEST_F (LayerLibraryTest, PreviousAndNextWrapAndPreviousFromNothingTakesTheLastRow)
{
    writeLibrary();
    build();
    selectLayer (1);
    auto& layers = list();
    layers.deselectAllRows();
    // Nothing is marked for layer A yet when no patch was loaded.
    patchManager.getLibrary().selectLayer (1, "", 1, false);

    // With five rows, previous from none takes index 4. Next then wraps to 0, and previous wraps
    // back to 4.
    layers.selectPrev (false);
    EXPECT_EQ (selectedRow(), "Twin 2");
    layers.selectNext (false);
    EXPECT_EQ (selectedRow(), "Lead 1");
    layers.selectPrev (false);
    EXPECT_EQ (selectedRow(), "Twin 2");
    // 0.21 is Twin's layer 2, so stepping loads the layer as well as moving the selection.
    EXPECT_NEAR (cutoffOf (1), cutoffFor (1, 2), 1.0e-3f);
}

// No layer is selected here, so the test relies on layer 1 being the edited one in a new fixture.
TEST_F (LayerLibraryTest, ADoubleClickLoadsAndClosesTheBrowser)
{
    writeLibrary();
    build();
    openBrowser();
    const auto row = rowOf ("Lead", 2);
    list().scrollToEnsureRowIsOnscreen (row);
    mouse->pause();
    mouse->doubleClick (mouse->at (list(), list().getRowPosition (row, true).getCentre()));
    EXPECT_NEAR (cutoffOf (1), cutoffFor (3, 2), 1.0e-3f);
    EXPECT_TRUE (MessagePump::runUntil ([&] { return ! browser().isVisible(); }));
}

TEST_F (LayerLibraryTest, TheBarStepsAndDrawsThroughTheLayerList)
{
    writeLibrary();
    build();
    selectLayer (2);
    openBrowser();
    const auto patchBefore = patchManager.getCurrentPatchFile();
    const auto layerA = cutoffOf (1);
    auto& bar = browser().getBottomBar();
    clickRow (rowOf ("Lead", 2));

    // Each button's choice is loaded into the edited layer; the whole patch and layer A stay.
    const auto pressAndExpect = [&] (juce::Button& button, const juce::String& expected)
    {
        // triggerClick acts through a later message, hence the wait. The ASSERT leaves just this
        // lambda on failure, and the calls after it still run.
        button.triggerClick();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return selectedRow() == expected; })) << button.getButtonText();
        // Splits a row such as "Pad 1" into name and source layer, then maps the name to the index
        // used in writeLibrary. This works because the names have no spaces.
        const auto name = expected.upToFirstOccurrenceOf (" ", false, false);
        const auto index = name == "Twin" ? 1 : (name == "Pad" ? 2 : 3);
        EXPECT_NEAR (cutoffOf (2), cutoffFor (index, expected.getTrailingIntValue()), 1.0e-3f) << expected;
        EXPECT_EQ (cutoffOf (1), layerA);
        EXPECT_EQ (patchManager.getCurrentPatchFile(), patchBefore);
    };
    // From Lead 2 at index 1, next reaches Pad 1 at index 2; the two steps back pass Lead 2 and
    // end on Lead 1 at index 0.
    pressAndExpect (bar.nextButton, "Pad 1");
    pressAndExpect (bar.prevButton, "Lead 2");
    pressAndExpect (bar.prevButton, "Lead 1");

    bar.randomButton.triggerClick();
    // The draw must land on a row other than the current one, since a repeat of Lead 1 would make
    // this wait run out.
    ASSERT_TRUE (MessagePump::runUntil ([&] { return selectedRow() != "Lead 1" && selectedRow().isNotEmpty(); }));
    // The nearest other value is Lead 2's 0.41 against 0.38, so the tolerance cannot hide a change
    // of layer.
    EXPECT_GT (std::abs (cutoffOf (2) - cutoffFor (3, 1)), 1.0e-3f);
    EXPECT_EQ (browser().getLibraryPatchList().getNumSelectedRows(), 0);
}

TEST_F (LayerLibraryTest, FollowsEachRebuildOfTheMainLibraryAndRestoresTheLayerMarks)
{
    writeLibrary();
    build();
    selectLayer (1);
    openBrowser();
    // Layer 1 comes from Twin 2 and layer 2 from Lead 1, so target and source numbers differ in
    // both marks and a swap would be noticed.
    clickRow (rowOf ("Twin", 2));
    selectLayer (2);
    clickRow (rowOf ("Lead", 1));
    ASSERT_TRUE (mainBrowser->library.listeners.contains (&browser()));

    // A rescan brings a new patch and leaves the library entries without their layer marks.
    writePatch ("Fresh", "User", 5);
    rescan();
    auto& libraryManager = patchManager.getLibrary();
    // Strips the marks by hand, so the result does not depend on what the rescan keeps of them.
    for (auto entry : libraryManager.mdLib)
        for (const auto& key : Ids::selectedPatchLayerId)
            entry.removeProperty (key, nullptr);
    ASSERT_FALSE (libraryManager.findSelectedPatch (1).isValid());

    // Rebuilding the main library tells its listeners, the layer browser among them, which is how
    // the new rows and the marks arrive without a direct call.
    mainBrowser->library.updateListboxData();
    EXPECT_NE (rowOf ("Fresh", 1), -1);
    EXPECT_NE (rowOf ("Fresh", 2), -1);
    EXPECT_EQ (libraryManager.findSelectedPatch (1)[vornIds::pathID].toString(), twinPath);
    EXPECT_EQ ((int) libraryManager.findSelectedPatch (1)[Ids::selectedPatchLayerId[0]], 2);
    EXPECT_EQ (libraryManager.findSelectedPatch (2)[vornIds::pathID].toString(), leadPath);
    EXPECT_EQ ((int) libraryManager.findSelectedPatch (2)[Ids::selectedPatchLayerId[1]], 1);
    // Restoring the marks loads nothing.
    EXPECT_NEAR (cutoffOf (1), cutoffFor (1, 2), 1.0e-3f);
    EXPECT_NEAR (cutoffOf (2), cutoffFor (3, 1), 1.0e-3f);

    // A layer browser gone is no longer told.
    panel.reset();
    EXPECT_TRUE (mainBrowser->library.listeners.isEmpty());
    mainBrowser->library.updateListboxData();
}

TEST_F (LayerLibraryTest, TheLayerMarksComeBackAfterARebuildBeforeTheBrowserIsBuilt)
{
    writeLibrary();
    build();
    auto& libraryManager = patchManager.getLibrary();
    selectLayer (1);
    // Loads through the library and not by a row click, because calling browser() would build the
    // browser whose absence is tested.
    libraryManager.selectLayer (1, twinPath, 2, true);
    MessagePump::run (20);

    rescan();
    for (auto entry : libraryManager.mdLib)
        for (const auto& key : Ids::selectedPatchLayerId)
            entry.removeProperty (key, nullptr);
    mainBrowser->library.updateListboxData();

    EXPECT_EQ (panel->layerBrowser.getIfBuilt(), nullptr);
    EXPECT_EQ (libraryManager.findSelectedPatch (1)[vornIds::pathID].toString(), twinPath);
    EXPECT_EQ ((int) libraryManager.findSelectedPatch (1)[Ids::selectedPatchLayerId[0]], 2);
    EXPECT_NEAR (cutoffOf (1), cutoffFor (1, 2), 1.0e-3f);
}

TEST_F (LayerLibraryTest, ABrowserBuiltWhenFirstOpenedShowsWhatOneBuiltAtTheStartShows)
{
    // The editor builds the browser when the player first asks for it: by then patches and layers have
    // loaded and the main browser has rebuilt its lists, all of which a browser built at the start followed.
    writeLibrary();
    build();
    // Called for its side effect: it builds the early browser, which then follows the changes
    // below as they happen.
    browser();
    // A second window for the panel whose browser stays unbuilt. It is declared before the panel,
    // so the panel is destroyed first.
    helpers::TopLevel lateWindow;
    lateWindow.setSize (constants::layout::mainPanelWidth, constants::layout::mainPanelHeight);
    panels::LayersPanel late (parameters, processor.instanceSettings, patchManager, *mainBrowser, processor.userSettings);
    lateWindow.addAndMakeVisible (late);
    // Same bounds as build uses, because the comparison includes the browsers' position and width.
    late.setBounds (constants::layout::sections::layers);
    SyntheticMouse lateMouse (lateWindow);

    // Loads a whole patch, then puts Twin 1 into layer 2, so both the current patch and the layer
    // marks have moved on before the late browser exists.
    loadWholePatch (padPath);
    selectLayer (2);
    patchManager.getLibrary().selectLayer (2, twinPath, 1, true);
    MessagePump::run (20);
    writePatch ("Fresh", "User", 5);
    rescan();
    mainBrowser->library.updateListboxData();
    EXPECT_EQ (late.layerBrowser.getIfBuilt(), nullptr);
    // The rebuild lost the entries' layer marks; the slot put them back as the browser would.
    EXPECT_EQ (patchManager.getLibrary().findSelectedPatch (2)[vornIds::pathID].toString(), twinPath);

    // Turns a browser's state into text: rows, selected index, the filter lists with an asterisk
    // on selected row numbers, then x, y and width. Comparing text makes a mismatch readable.
    const auto describe = [] (components::LayerBrowser& shown)
    {
        juce::StringArray lines;
        for (const auto& row : shown.getLayerList().listTree)
            lines.add (rowText (row));
        lines.add ("selected " + juce::String (shown.getLayerList().getSelectedRow (0)));
        for (auto* filter : shown.getFilterLists())
        {
            juce::StringArray cells;
            for (const auto& row : filter->listTree)
                cells.add (row[vornIds::ListDataID].toString());
            for (const auto& selected : filter->getSelectedRowsAsInts())
                cells.add ("*" + selected.toString());
            lines.add (cells.joinIntoString (","));
        }
        lines.add (juce::String (shown.getX()) + " " + juce::String (shown.getY()) + " " + juce::String (shown.getWidth()));
        return lines.joinIntoString ("\n");
    };

    // The early one opens as a click on its display opens it (its window lies under the late one's).
    browser().refreshLists();
    browser().setVisible (true);
    lateMouse.click (lateMouse.centreOf (late.layerDisplayB.displayButton));
    ASSERT_NE (late.layerBrowser.getIfBuilt(), nullptr);
    EXPECT_TRUE (late.layerBrowser.isVisible());
    EXPECT_EQ (describe (*late.layerBrowser.getIfBuilt()), describe (browser()));
    EXPECT_EQ (selectedRow(), "Twin 1");
}

TEST_F (LayerLibraryTest, ShowsItsLibraryWhateverModeTheSharedStateHolds)
{
    writeLibrary();
    for (const auto& [saveMode, directoryMode] : { std::pair (true, false), std::pair (false, true), std::pair (true, true) })
    {
        SCOPED_TRACE (juce::String (saveMode ? "save" : "") + (directoryMode ? " directories" : ""));
        auto& state = *mainBrowser->perInstanceState;
        // Both flags are set before the panel is rebuilt, so the layer browser already meets them
        // while it is constructed.
        state.setProperty (vornIds::SaveMenuVisibleID, saveMode, nullptr);
        state.setProperty (vornIds::DirectoryMenuVisibleID, directoryMode, nullptr);
        panel.reset();
        build();
        openBrowser();

        auto& bar = browser().getBottomBar();
        // isShowing also takes the parents into account, while isVisible below reads a component's
        // own flag.
        EXPECT_TRUE (layerLibrary().isShowing());
        EXPECT_FALSE (browser().saveMenu.isVisible());
        EXPECT_FALSE (browser().directoryMenu.isVisible());
        for (auto* shown : std::initializer_list<juce::Component*> { &bar.initPatchButton, &bar.prevButton, &bar.nextButton,
                                                                     &bar.randomButton, &bar.closeButton })
            EXPECT_TRUE (shown->isVisible()) << shown->getName();
        for (auto* hidden : std::initializer_list<juce::Component*> {
                 &bar.saveButton, &bar.clearBoxesButton, &bar.progChangeButton, &bar.auditionComponent, &bar.addCollectionLabel })
            EXPECT_FALSE (hidden->isVisible()) << hidden->getName();
        // The main browser's mode record is its own.
        EXPECT_EQ ((bool) state[vornIds::SaveMenuVisibleID], saveMode);
        EXPECT_EQ ((bool) state[vornIds::DirectoryMenuVisibleID], directoryMode);
    }
}

TEST_F (LayerLibraryTest, LayerRowsLoadEvenWithTheMainBrowserInProgramChangeView)
{
    writeLibrary();
    mainBrowser->perInstanceState->setProperty (vornIds::ShowProgramChangeID, true, nullptr);
    build();
    openBrowser();
    clickRow (rowOf ("Twin", 2));
    EXPECT_NEAR (cutoffOf (1), cutoffFor (1, 2), 1.0e-3f);
}

//======================================================================================================
struct FavouriteCase
{
    const char* name;
    // Damages the file at the given path after the browser is open and before the mark is set, so
    // the list still shows a row for it.
    std::function<void (const juce::String& path)> spoil;
    // Whether the mark is expected to reach the file, the library, the filter results and the
    // stored library; if not, the file and both libraries must stay as they were.
    bool changes;
    // Separate from changes: a missing file fails silently, while an unparsable one raises an
    // alert.
    bool alerts;
};

TEST_F (LayerLibraryTest, AFavouriteIsWrittenIntoThePatchFileAndEveryCopyOrNowhere)
{
    writeLibrary();
    const std::vector<FavouriteCase> cases {
        { "writable file", [] (const juce::String&) {}, true, false },
        { "missing file", [] (const juce::String& path) { juce::File (path).deleteFile(); }, false, false },
        { "unparsable file", [] (const juce::String& path) { juce::File (path).replaceWithText ("no xml <<"); }, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The pass before may have marked, deleted or overwritten Twin, so it is written anew and
        // picked up by build's rescan.
        writePatch ("Twin", "Factory", 1);
        panel.reset();
        build();
        openBrowser();
        const auto layerLibraryFile = utils::paths::getLayersMetadataLibraryFile();
        const auto libraryBefore = KV_GzipHandler::getValueTreeFromFile (layerLibraryFile);
        const auto textBefore = juce::File (twinPath).existsAsFile() ? juce::File (twinPath).loadFileAsString() : juce::String();
        c.spoil (twinPath);
        const auto spoiled = juce::File (twinPath).existsAsFile() ? juce::File (twinPath).loadFileAsString() : juce::String();

        // ValueTree objects share their node, so setting the property here changes the list's own
        // row, and the browser responds to that change.
        auto row = list().listTree.getChild (rowOf ("Twin", 2));
        row.setProperty (Ids::layerFavouriteId, "1", nullptr);

        const auto entry =
            components::LayerBrowser::findLayerNodeByPathAndLayerId (patchManager.getLibrary().layersMetadata, twinPath, 2);
        if (c.changes)
        {
            const auto xml = juce::XmlDocument::parse (juce::File (twinPath));
            ASSERT_NE (xml, nullptr);
            auto* data = xml->getChildByName ("parameter_data");
            auto found = false;
            for (auto* layer : data->getChildWithTagNameIterator ("parameter_layer"))
                if (layer->getIntAttribute ("id") == 2)
                    found = layer->getStringAttribute ("favourite") == "1";
            EXPECT_TRUE (found);
            EXPECT_EQ (entry[Ids::layerFavouriteId].toString(), "1");
            for (auto* filtered : layerLibrary().getFilterResults())
                EXPECT_EQ (components::LayerBrowser::findLayerNodeByPathAndLayerId (*filtered, twinPath, 2)[Ids::layerFavouriteId]
                               .toString(),
                           "1");
            const auto stored = KV_GzipHandler::getValueTreeFromFile (layerLibraryFile);
            EXPECT_EQ (
                components::LayerBrowser::findLayerNodeByPathAndLayerId (stored, twinPath, 2)[Ids::layerFavouriteId].toString(),
                "1");
            // The other layer of the file keeps its mark.
            EXPECT_NE (
                components::LayerBrowser::findLayerNodeByPathAndLayerId (stored, twinPath, 1)[Ids::layerFavouriteId].toString(),
                "1");
        }
        else
        {
            EXPECT_NE (entry[Ids::layerFavouriteId].toString(), "1");
            // The row was set to 1 by the test itself, so it must have been put back when the
            // write failed.
            EXPECT_NE (row[Ids::layerFavouriteId].toString(), "1");
            // A missing file reads as an empty string, so this also fails if the attempt wrote the
            // file again.
            EXPECT_EQ (juce::File (twinPath).existsAsFile() ? juce::File (twinPath).loadFileAsString() : juce::String(), spoiled);
            EXPECT_TRUE (KV_GzipHandler::getValueTreeFromFile (layerLibraryFile).isEquivalentTo (libraryBefore));
        }

        EXPECT_EQ (browser().getAlertManager().getNumAlerts(), c.alerts ? 1 : 0);
        if (c.alerts)
        {
            auto* alert = topAlert (browser().getAlertManager());
            EXPECT_EQ (alert->getTitle(), "ERROR");
            EXPECT_EQ (alert->getMessage(), "Could not write the patch file.");
            EXPECT_TRUE (clickAlertButton (browser().getAlertManager(), "Close"));
        }
        juce::ignoreUnused (textBefore);
    }
}

TEST_F (LayerLibraryTest, AnEmptyLayerTakesNoFavourite)
{
    writeLibrary();
    build();
    const auto before = juce::File (padPath).loadFileAsString();
    juce::ValueTree node (Ids::layerLibraryListItem);
    node.setProperty (Ids::layerPathId, padPath, nullptr).setProperty (Ids::layerId, 3, nullptr);
    browser().setPatchFavState (true, node);
    EXPECT_EQ (juce::File (padPath).loadFileAsString(), before);
}

//======================================================================================================
TEST (LayerBrowserNodes, MatchOnExactPathAndLayerNumber)
{
    using Browser = components::LayerBrowser;
    juce::ValueTree parent ("p");
    // Has no id, and a missing property converts to 0, so this node matches layer 0 but not layer
    // 1.
    parent.appendChild (juce::ValueTree ("n").setProperty ("path", "/a/X.xml", nullptr), nullptr);
    parent.appendChild (juce::ValueTree ("n").setProperty ("path", "/a/X.xml", nullptr).setProperty ("id", 2, nullptr), nullptr);

    EXPECT_FALSE (Browser::isMatchingLayerNode ({}, "/a/X.xml", 0));
    EXPECT_TRUE (Browser::isMatchingLayerNode (parent.getChild (0), "/a/X.xml", 0));
    EXPECT_FALSE (Browser::isMatchingLayerNode (parent.getChild (0), "/a/X.xml", 1));
    // The path differs in case alone, which is enough to fail: the comparison is case-sensitive.
    EXPECT_FALSE (Browser::isMatchingLayerNode (parent.getChild (1), "/a/x.xml", 2));
    // The first child has the same path but no id, so the search must pass over it. ValueTree
    // equality means the same node, not equal content.
    EXPECT_EQ (Browser::findLayerNodeByPathAndLayerId (parent, "/a/X.xml", 2), parent.getChild (1));
    EXPECT_FALSE (Browser::findLayerNodeByPathAndLayerId ({}, "/a/X.xml", 2).isValid());
}

TEST_F (LayerLibraryTest, LaysOutTheBarAndTheLibraryByTheirRules)
{
    build();
    auto& layerBrowser = browser();
    auto& bar = layerBrowser.getBottomBar();
    EXPECT_EQ (layerBrowser.getBounds().getWidth(), 822);
    // The margins are 10: 822 - 2 * 10 = 802 wide. The library ends at 10 + 420 = 430, where the
    // 60-pixel bar begins.
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (10, 430, 802, 60));
    EXPECT_EQ (layerLibrary().getBounds(), juce::Rectangle<int> (10, 10, 802, 420));
    EXPECT_EQ (bar.initPatchButton.getBounds(), juce::Rectangle<int> (20, 6, 120, 48));
    EXPECT_EQ (bar.prevButton.getBounds(), juce::Rectangle<int> (160, 6, 72, 48));
    EXPECT_EQ (bar.nextButton.getBounds(), juce::Rectangle<int> (232, 6, 72, 48));
    // Centred in the bar: (802 - 160) / 2 = 321.
    EXPECT_EQ (bar.closeButton.getBounds(), juce::Rectangle<int> (321, 6, 160, 48));
    EXPECT_EQ (bar.randomButton.getBounds(), juce::Rectangle<int> (662, 6, 120, 48));
    EXPECT_EQ (bar.initPatchButton.getButtonText(), "Init Layer");
    EXPECT_FALSE (bar.progChangeButton.isVisible());
    EXPECT_FALSE (bar.auditionComponent.isVisible());
    EXPECT_TRUE (bar.saveButton.getBounds().isEmpty());

    auto& library = layerLibrary();
    // The three columns fill the library: 200 + 240 + 362 = 802 across, and 70 + 350 = 420 down to
    // its bottom edge.
    EXPECT_EQ (library.collectionList.getBounds(), juce::Rectangle<int> (0, 70, 200, 350));
    EXPECT_EQ (library.categoryList.getBounds(), juce::Rectangle<int> (200, 70, 240, 350));
    EXPECT_EQ (library.layerList.getBounds(), juce::Rectangle<int> (440, 70, 362, 350));
    EXPECT_EQ (library.sortButton.getBounds(), juce::Rectangle<int> (758, 8, 36, 53));

    // At 80 high, the margins take 20 and the bar 60, which leaves nothing for the library; the
    // bar keeps its height and the library's stops at 0.
    layerBrowser.setSize (822, 80);
    EXPECT_EQ (bar.getHeight(), 60);
    EXPECT_EQ (library.getHeight(), 0);
    layerBrowser.setSize (822, 500);

    // "Layer" keeps the other captions' font and ends before its search bar starts.
    auto& header = library.layerHeader;
    const auto& searchBar = header.layerSearchBar;
    EXPECT_EQ (header.getTitleFont().getHeight(), library.categoryHeader.getTitleFont().getHeight());
    const auto titleEnd = (float) header.getTitleArea().getX() + header.getTitleFont().getStringWidthFloat ("   Layer");
    EXPECT_LT (titleEnd, (float) searchBar.getX());
    // It keeps the half of the header it had beside a short caption.
    EXPECT_EQ (searchBar.getWidth(), header.getWidth() - 2 * juce::roundToInt (0.25f * (float) header.getWidth()));
    // The search bar's x is relative to the header, so the header's x is added to compare it with
    // the sort button in library coordinates.
    EXPECT_LE (searchBar.getRight() + library.layerHeader.getX(), library.sortButton.getX());
    EXPECT_EQ (searchBar.getY(), juce::roundToInt (0.2f * (float) header.getHeight()));
}

TEST_F (LayerLibraryTest, AFavouriteOnAFactoryLayerIsKeptInTheLayerLibraryAndSurvivesARescanAndARestart)
{
    writeLibrary();
    listFactoryPatches();
    const auto factoryPatch = juce::File (patchManager.getPathToInitPatch()).getSiblingFile ("Bass And Pad Split.xml");
    const auto path = factoryPatch.getFullPathName();
    const auto installed = factoryPatch.loadFileAsString();
    ASSERT_TRUE (patchManager.isProtectedPatchFile (factoryPatch));
    build();
    openBrowser();
    // rowOf gives -1 for a missing row, and getChild (-1) an invalid tree, so the test stops here
    // instead of marking nothing.
    ASSERT_GE (rowOf ("Bass And Pad Split", 2), 0);

    list().listTree.getChild (rowOf ("Bass And Pad Split", 2)).setProperty (Ids::layerFavouriteId, "1", nullptr);
    EXPECT_EQ (browser().getAlertManager().getNumAlerts(), 0);
    EXPECT_EQ (factoryPatch.loadFileAsString(), installed) << "factory data is never rewritten";

    const auto favouriteIn = [&] (const juce::ValueTree& layers, int layer)
    { return components::LayerBrowser::findLayerNodeByPathAndLayerId (layers, path, layer)[Ids::layerFavouriteId].toString(); };
    // A reference to the member, so the checks after a rescan see whatever tree it holds by then.
    const auto& library = patchManager.getLibrary().layersMetadata;
    EXPECT_EQ (favouriteIn (library, 2), "1");
    EXPECT_NE (favouriteIn (library, 1), "1") << "the other layer keeps its own mark";

    rescan();
    EXPECT_EQ (favouriteIn (library, 2), "1") << "the library keeps the mark the file does not hold";
    EXPECT_EQ (favouriteIn (KV_GzipHandler::getValueTreeFromFile (utils::paths::getLayersMetadataLibraryFile()), 2), "1")
        << "a restart reads it back";

    // Taking the mark off is kept the same way.
    list().listTree.getChild (rowOf ("Bass And Pad Split", 2)).setProperty (Ids::layerFavouriteId, "0", nullptr);
    rescan();
    EXPECT_NE (favouriteIn (library, 2), "1");
    EXPECT_EQ (factoryPatch.loadFileAsString(), installed);
}

TEST_F (LayerLibraryTest, ARenamedCollectionHoldingTheCurrentPatchIsListedOnlyByItsNewName)
{
    writeLibrary();
    build();
    // The current patch lies in the collection about to be renamed, so it too has to take the new
    // name; otherwise the old one could stay listed.
    loadWholePatch (twinPath);
    openBrowser();
    ASSERT_NE (rowWithText (layerLibrary().collectionList, "Factory"), -1);

    // New name first, old name second. The work goes on behind an alert with a thread, so the call
    // may return before the renaming is done.
    mainBrowser->renameCollection ("Vintage", "Factory");
    auto& alerts = *mainBrowser->alertManager;
    const auto renaming = [&]
    {
        for (int i = 0; i < alerts.getNumAlerts(); ++i)
            if (dynamic_cast<kelvra::gui::AlertWithThread*> (alerts.getAlert (i)) != nullptr)
                return true;
        return false;
    };
    ASSERT_TRUE (MessagePump::runUntil ([&] { return ! renaming(); }, 10000));
    // Lets updates posted at the end of the renaming reach the lists before they are read.
    MessagePump::run (20);

    juce::StringArray collections;
    for (const auto& row : layerLibrary().collectionList.listTree)
        collections.add (row[vornIds::ListDataID].toString());
    EXPECT_TRUE (collections.contains ("Vintage")) << collections.joinIntoString (", ");
    EXPECT_FALSE (collections.contains ("Factory")) << collections.joinIntoString (", ");
    EXPECT_NE (rowOf ("Twin", 1), -1);
}
} // namespace torvane::test
