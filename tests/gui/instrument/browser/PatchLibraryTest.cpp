/*
 * Checks when a patch library tells its listeners that its lists were rebuilt, and that a listener
 * may delete the library from inside that call. The fixture builds its usual panel first, then
 * SetUp swaps in the library under test, which panel owns and mainLibrary only points to. Direct
 * updates notify before they return, while a rescan needs the message loop to run.
 */
#include "gui/modules/KV_Shared_Lib/vorn/views/PatchLibraryFixture.h"

#include <browser/PatchLibrary.h>

namespace torvane::test
{
namespace
{
    struct CountingListener : components::PatchLibrary::Listener
    {
        std::function<void()> onUpdate;
        int calls = 0;
        int rowsSeen = -1;
        components::PatchLibrary* library = nullptr;

        void onListboxesUpdated() override
        {
            ++calls;
            // Taken during the call, so it shows whether the list was already filled at that
            // moment; -1 means no library was set.
            rowsSeen = library != nullptr ? library->collectionList.listTree.getNumChildren() : -1;
            // Comes last because the callback may delete the library that is read just above.
            if (onUpdate)
                onUpdate();
        }
    };

    struct MainPatchLibrary : PatchLibraryFixture
    {
        components::PatchLibrary* mainLibrary = nullptr;

        void SetUp() override
        {
            build();
            mouse.reset();
            panel.reset();
            juce::Array<juce::File> unused;
            auto library = std::make_unique<components::PatchLibrary> (
                unused, *patchManager, perInstanceState, kelvra::SharedPointerHandle<kelvra::gui::AlertManager> (alerts));
            library->setPlatformServices (&services);
            library->setBounds (window.getLocalBounds());
            window.addAndMakeVisible (*library);
            // Taken before the move, which leaves the local pointer empty.
            mainLibrary = library.get();
            panel = std::move (library);
        }
    };
} // namespace

TEST_F (MainPatchLibrary, ListenersHearEveryRebuildOnceItsListsAreFilled)
{
    CountingListener first, second;
    first.library = second.library = mainLibrary;
    mainLibrary->addListener (&first);
    mainLibrary->addListener (&second);

    mainLibrary->updateListboxData();
    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (second.calls, 1);
    // Equal counts mean no rows were added after the listeners had been called.
    EXPECT_EQ (first.rowsSeen, mainLibrary->collectionList.listTree.getNumChildren());
    EXPECT_EQ (first.rowsSeen, 4) << "ALL and the three collections";

    // A rescan rebuilds the lists too, and the listeners hear of it once it has finished.
    mainLibrary->refreshFromPatchFiles();
    ASSERT_TRUE (MessagePump::runUntil ([&] { return first.calls == 2; }, 5000));
    EXPECT_EQ (second.calls, 2);

    mainLibrary->removeListener (&first);
    mainLibrary->updateListboxData();
    EXPECT_EQ (first.calls, 2);
    EXPECT_EQ (second.calls, 3);
}

TEST_F (MainPatchLibrary, AListenerThatDeletesTheLibraryEndsTheNotification)
{
    // The list calls its listeners from the last added to the first.
    CountingListener notReached, deleter, calledFirst;
    deleter.onUpdate = [this]
    {
        mouse.reset();
        mainLibrary = nullptr;
        panel.reset();
    };
    // The callback clears mainLibrary, so the calls go through a copy. That copy dangles once the
    // update returns and must not be used again.
    auto* library = mainLibrary;
    library->addListener (&notReached);
    library->addListener (&deleter);
    library->addListener (&calledFirst);

    library->updateListboxData();
    EXPECT_EQ (calledFirst.calls, 1);
    EXPECT_EQ (deleter.calls, 1);
    // The deletion happens in the middle of the loop over the listeners, so a count of 0 shows
    // that the loop stopped there.
    EXPECT_EQ (notReached.calls, 0);
    EXPECT_EQ (panel, nullptr);
}
} // namespace torvane::test
