/*
 * Drives a whole patch browser on a headless processor: closing it while its library rescans the
 * patch folder, and laying it out at ordinary, tiny and zero sizes. The fixture holds one
 * processor and one browser per test. The closing test adds a second browser on the same patch
 * manager, so both work on one library tree and the fixture's browser can show that a stopped
 * rescan does not block the next. The layout tests only set bounds and read the children's bounds
 * back, without running any messages.
 */
#include "modules/KV_Shared_Lib/vorn/PatchFixtures.h"

#include <browser/PatchBrowser.h>
#include <support/HeadlessProcessor.h>
#include <support/MessagePump.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace torvane::test
{
namespace
{
    struct MainPatchBrowser : ::testing::Test
    {
        HeadlessProcessor instrument { 48000.0 };
        // Members are destroyed in reverse order, so the browser goes before the processor whose
        // patch manager it was given.
        components::PatchBrowser browser { instrument->patchManager };

        /** Runs `work`; when it has not returned within the time the program ends with a message, so a
            hang fails at once instead of holding the whole suite. */
        static void withinSeconds (int seconds, const std::function<void()>& work, const char* what)
        {
            std::atomic<bool> done { false };
            // The work stays on the calling thread and only the waiting happens on this one. It
            // polls every 20 ms, so the join can hold up a finished call by about that long.
            std::thread watchdog (
                [&]
                {
                    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
                    while (! done && std::chrono::steady_clock::now() < end)
                        std::this_thread::sleep_for (std::chrono::milliseconds (20));
                    // Asked again after the loop, because work that finishes right at the deadline
                    // counts as done.
                    if (done)
                        return;
                    std::fprintf (stderr, "%s: still waiting after %d s\n", what, seconds);
                    std::fflush (stderr);
                    // Ends the process without running destructors, which could block on the same
                    // hang.
                    std::_Exit (1);
                });
            work();
            done = true;
            watchdog.join();
        }

        void expectNoNegativeSizes (const juce::Component& parent, const juce::String& where)
        {
            // Walks the whole tree below the parent but does not check the parent itself.
            for (auto* child : parent.getChildren())
            {
                EXPECT_GE (child->getWidth(), 0) << where << " " << child->getName();
                EXPECT_GE (child->getHeight(), 0) << where << " " << child->getName();
                expectNoNegativeSizes (*child, where);
            }
        }
    };
} // namespace

TEST_F (MainPatchBrowser, ClosingTheEditorDuringARescanNeitherHangsNorTouchesTheGoneBrowser)
{
    auto& library = instrument->patchManager.getLibraryManager();
    const auto folder = torvane::utils::paths::getUserPatchFolder();
    folder.createDirectory();
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE (library.writePatchToFile (makePatch ("Patch " + juce::String (i), "User"),
                                               folder.getChildFile ("Patch " + juce::String (i) + ".xml")));
    // Read after the files are written and before any rescan, so the final check for before + 200
    // counts what the rescan adds.
    const auto before = library.mdLib.getNumChildren();

    // The rescan's thread finishes on the message thread, which is busy deleting its alert.
    juce::Component editor;
    editor.setBounds (0, 0, 1300, 753);
    auto closing = std::make_unique<components::PatchBrowser> (instrument->patchManager);
    editor.addAndMakeVisible (*closing);
    closing->setBounds (editor.getLocalBounds());
    closing->library.refreshFromPatchFiles();
    withinSeconds (
        20, [&] { closing.reset(); }, "closing the browser during a rescan");
    // Runs whatever the stopped rescan left queued, so a late call to the deleted browser would
    // show up here.
    MessagePump::run (200);
    EXPECT_EQ (library.mdLib.getNumChildren(), before) << "a stopped rescan leaves the library as it was";
    EXPECT_EQ (editor.getNumChildComponents(), 0) << "its alert went with it";

    // The next browser rescans to the end.
    editor.addAndMakeVisible (browser);
    browser.setBounds (editor.getLocalBounds());
    browser.library.refreshFromPatchFiles();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return library.mdLib.getNumChildren() == before + 200; }, 20000));
    EXPECT_TRUE (MessagePump::runUntil ([&] { return browser.alertManager->getNumAlerts() == 0; }, 5000));
}

TEST_F (MainPatchBrowser, LaysOutInFixedPixelsInsideItsFrame)
{
    browser.setBounds (0, 0, 1170, 800);
    // The 10 pixel frame leaves 1150 x 780. The top band takes 250 and the bottom bar 120, so the
    // library gets 410 and starts at 10 + 250 = 260.
    EXPECT_EQ (browser.library.getBounds(), juce::Rectangle<int> (10, 260, 1150, 410));
    EXPECT_EQ (browser.bottomBar.getBounds(), juce::Rectangle<int> (10, 670, 1150, 120));
    EXPECT_EQ (browser.saveMenu.getBounds(), browser.library.getBounds());
    EXPECT_EQ (browser.directoryMenu.getBounds(), browser.library.getBounds());
    EXPECT_EQ (browser.logo.getBounds(), juce::Rectangle<int> (70, 70, 200, 130));
    EXPECT_EQ (browser.macroSection.getBounds(), juce::Rectangle<int> (330, 30, 800, 210));
    // The display starts at 1150 and ends 30 pixels before the right edge. At 1170 wide that end
    // is 1140, so the width is held at 0; at 2000 it is 1970, which gives 820.
    EXPECT_EQ (browser.metadataDisplay.getBounds(), juce::Rectangle<int> (1150, 30, 0, 210));
    EXPECT_TRUE (browser.border.getBounds().isEmpty());

    browser.setBounds (0, 0, 2000, 800);
    EXPECT_EQ (browser.metadataDisplay.getBounds(), juce::Rectangle<int> (1150, 30, 820, 210));
}

TEST_F (MainPatchBrowser, TheLibraryGetsWhatTheBandsLeaveAndNothingGoesNegative)
{
    struct Case
    {
        // For example, a height of 330 less the frame's 20 is 310; the band keeps 250, the bottom
        // bar gets the remaining 60 and the library 0.
        int height, library, bottomBar, band;
    };
    // The library is height - 390 high; below that the bottom bar shrinks, below 270 the top band.
    for (const auto& c :
         { Case { 800, 410, 120, 250 }, Case { 391, 1, 120, 250 }, Case { 390, 0, 120, 250 }, Case { 330, 0, 60, 250 },
           Case { 270, 0, 0, 250 }, Case { 200, 0, 0, 180 }, Case { 20, 0, 0, 0 }, Case { 5, 0, 0, 0 } })
    {
        browser.setBounds (0, 0, 1170, c.height);
        EXPECT_EQ (browser.library.getHeight(), c.library) << c.height;
        EXPECT_EQ (browser.bottomBar.getHeight(), c.bottomBar) << c.height;
        // The library starts where the band ends, so its top less the frame gives the band's
        // height, even when the library itself is empty.
        EXPECT_EQ (browser.library.getY() - 10, c.band) << c.height;
        expectNoNegativeSizes (browser, "height " + juce::String (c.height));
    }

    for (const auto& [width, height] : { std::pair { 20, 800 }, { 0, 0 }, { 270, 270 }, { 20, 20 }, { 800, 15 } })
    {
        browser.setBounds (0, 0, width, height);
        const auto where = juce::String (width) + "x" + juce::String (height);
        expectNoNegativeSizes (browser, where);
        // At 20 or less the frame's two sides use up the whole width, so these views must be
        // exactly 0 wide. Wider cases only have to avoid negative sizes.
        if (width > 20)
            continue;
        for (auto* view : std::initializer_list<juce::Component*> { &browser.library, &browser.bottomBar, &browser.macroSection,
                                                                    &browser.metadataDisplay, &browser.logo })
            EXPECT_EQ (view->getWidth(), 0) << where;
    }
}

TEST_F (MainPatchBrowser, TheLogoVanishesWhenItsColumnOrTheBandIs120OrLess)
{
    // The logo keeps 60 pixels clear on each side of its space: 141 - 20 for the frame - 120
    // leaves 1, and 140 leaves 0. The two directions shrink independently.
    for (const auto& [width, height, logoWidth, logoHeight] :
         { std::tuple { 140, 800, 0, 130 }, { 141, 800, 1, 130 }, { 1170, 140, 200, 0 }, { 1170, 141, 200, 1 } })
    {
        browser.setBounds (0, 0, width, height);
        EXPECT_EQ (browser.logo.getWidth(), logoWidth) << width << "x" << height;
        EXPECT_EQ (browser.logo.getHeight(), logoHeight) << width << "x" << height;
    }
}
} // namespace torvane::test
