/*
 * Checks that a double-click on a patch row in the main browser closes the browser and leaves the
 * row selected. The fixture writes four patches, rescans so the library knows them, then builds
 * the real editor and a mouse that clicks in it. The browser is shown through the instance
 * settings tree, so the test sets visibility by property and reads it back from the component.
 */
#include <PluginEditor.h>
#include <PluginProcessor.h>
#include <browser/PatchBrowser.h>
#include <gui/support/SyntheticMouse.h>
#include <modules/KV_Shared_Lib/vorn/PatchFixtures.h>
#include <support/HeadlessProcessor.h>
#include <support/MessagePump.h>
#include <utils/Paths.h>

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

#include <gtest/gtest.h>

namespace torvane::test
{
namespace
{
    struct BrowserDoubleClick : ::testing::Test
    {
        HeadlessProcessor instrument { 48000.0 };
        std::unique_ptr<PluginEditor> editor;
        std::unique_ptr<SyntheticMouse> mouse;

        void SetUp() override
        {
            auto folder = utils::paths::getUserPatchFolder();
            folder.createDirectory();
            for (const auto* name : { "Alpha", "Beta", "Gamma", "Delta" })
                ASSERT_TRUE (instrument->patchManager.getLibraryManager().writePatchToFile (
                    makePatch (name, "User"), folder.getChildFile (juce::String (name) + ".xml")));
            std::function<bool (juce::File)> nothingSkipped;
            instrument->patchManager.getLibraryManager().rescanFromPatchFiles (
                nullptr, instrument->patchManager.rescanDirectories, nothingSkipped);
            editor = std::make_unique<PluginEditor> (*instrument);
            mouse = std::make_unique<SyntheticMouse> (*editor);
            instrument->instanceSettings.getTree().setProperty (kelvra::vorn::PatchBrowserStateNodes::BrowserVisible, true,
                                                                nullptr);
            browser().getPatchList().updateContent();
        }

        void TearDown() override
        {
            // The mouse was built on a reference to the editor and the editor on the instrument,
            // so they go in that order; the instrument follows as a member.
            mouse.reset();
            editor.reset();
        }

        components::PatchBrowser& browser() { return editor->getContent().getPatchBrowser(); }

        juce::Point<float> rowCentre (int row)
        {
            auto& list = browser().getPatchList();
            return mouse->at (list, list.getRowPosition (row, true).getCentre());
        }
    };
} // namespace

TEST_F (BrowserDoubleClick, ClosesTheBrowserWhetherOrNotTheRowWasSelected)
{
    auto& list = browser().getPatchList();
    // At least four, not exactly four: the list may hold other patches, and row 2 must exist for
    // the clicks.
    ASSERT_GE (list.getNumRows(), 4);

    // A row not yet selected: the first click loads it, the second closes. Then an already selected row.
    for (const auto row : { 2, 2 })
    {
        // The previous pass closed the browser, so it has to be opened again before the second
        // double-click.
        instrument->instanceSettings.getTree().setProperty (kelvra::vorn::PatchBrowserStateNodes::BrowserVisible, true, nullptr);
        ASSERT_TRUE (browser().isVisible());
        const auto wasSelected = list.isRowSelected (row);
        mouse->pause();
        mouse->doubleClick (rowCentre (row));
        EXPECT_TRUE (list.isRowSelected (row));
        EXPECT_TRUE (MessagePump::runUntil ([&] { return ! browser().isVisible(); })) << "row selected before: " << wasSelected;
    }
}
} // namespace torvane::test
