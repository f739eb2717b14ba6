/*
 * Checks how AlertManager lays out, stacks, focuses and closes the alerts it shows over an owner
 * component. The fixture supplies an on-screen owner and a manager bound to it; tests show alerts
 * through the manager, then read back bounds, child order, focus and the recorded callbacks.
 * Button clicks and the timers of thread alerts take effect only when messages are dispatched, so
 * those tests pump messages until a condition holds. Alerts are deleted as they close, so a test
 * that outlives one watches a safe pointer or the manager's count instead of the raw pointer.
 */
#include <KV_Shared_Lib/gui/KV_AlertManager.h>
#include <support/MessagePump.h>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

using kelvra::gui::AlertManager;
using kelvra::gui::AlertWithButtons;
using kelvra::gui::AlertWithTextbox;
using kelvra::gui::AlertWithThread;
using torvane::test::MessagePump;

namespace
{
// The pixel positions expected below depend on this size. An alert is half the owner's width and
// centred: (2600 - 1300) / 2 = 650 across and (1223 - 428) / 2 = 397.5, cut to 397, down.
constexpr int designWidth = 2600;
constexpr int designHeight = 1223;
// Waits on threads and timers are bounded generously: the test machine may be busy.
constexpr int patience = 20000;

/** An owner component on the desktop, so alerts can show and take the keyboard focus. */
struct OwnerOnScreen : juce::Component
{
    OwnerOnScreen (int width = designWidth, int height = designHeight)
    {
        setSize (width, height);
        // An opaque component must fill its whole area itself, which paint does with one solid
        // colour.
        setOpaque (true);
        // Keyboard focus and key delivery need a native peer, and this call creates it; without a
        // peer pressKey does nothing.
        addToDesktop (0);
        setVisible (true);
    }

    ~OwnerOnScreen() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    // Sends the key in through the peer, as the system would, so it reaches the focused component
    // first and then climbs its parents. Calling an alert's keyPressed directly would skip that
    // routing.
    void pressKey (const juce::KeyPress& key)
    {
        if (auto* peer = getPeer())
            peer->handleKeyPress (key);
    }

    // Children are painted in index order, so a higher index lies further in front; a component
    // that is not a child gives -1.
    int indexOf (const juce::Component& child) const { return getIndexOfChildComponent (&child); }
};

// Members are destroyed in reverse order: the manager goes before the owner it is attached to, and
// JUCE shuts down last. Tests that need another order reset the manager themselves.
struct AlertTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    OwnerOnScreen owner;
    // Optional so that a test can destroy the manager part-way with reset() and look at what is
    // left on the owner.
    std::optional<AlertManager> manager { std::in_place, &owner };

    int calls = 0;
    juce::String clickedName;

    // Records each click in the fixture; a count still at 0 shows that an alert closed without
    // calling back.
    AlertWithButtons::Callback recordingCallback()
    {
        return [this] (AlertWithButtons*, juce::TextButton* button)
        {
            ++calls;
            clickedName = button->getName();
        };
    }

    // Returns the alert just shown, which sits at the last index because the manager lists the
    // oldest first. The manager keeps ownership, so the pointer dangles once the alert closes.
    AlertWithButtons* showButtons (juce::StringArray texts, juce::String title = "Title")
    {
        manager->createAndShowAlertWithButtons (title, "Message", recordingCallback(), texts);
        return dynamic_cast<AlertWithButtons*> (manager->getAlert (manager->getNumAlerts() - 1));
    }
};
} // namespace

TEST_F (AlertTest, AlertsSitCentredOverTheOwnerWithTheOverlayCoveringIt)
{
    // The default bounds are known before any alert exists. The notification area leaves 2600 -
    // 1898 - 650 = 52 pixels free at the right.
    EXPECT_EQ (manager->getAlertBounds(), juce::Rectangle<int> (650, 397, 1300, 428));
    EXPECT_EQ (manager->getNotificationBounds(), juce::Rectangle<int> (1898, 24, 650, 183));

    EXPECT_FALSE (manager->getOverlay().isVisible());
    EXPECT_EQ (manager->getOverlay().getBounds(), owner.getLocalBounds());

    auto* alert = showButtons ({ "OK" });
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getBounds(), juce::Rectangle<int> (650, 397, 1300, 428));
    EXPECT_EQ (alert->getParentComponent(), &owner);
    EXPECT_TRUE (manager->getOverlay().isVisible());

    // The base manager keeps the overlay on the owner's whole area.
    owner.setSize (1300, 612);
    EXPECT_EQ (manager->getOverlay().getBounds(), juce::Rectangle<int> (0, 0, 1300, 612));
}

TEST_F (AlertTest, ButtonCellsAreCentredAsAGroup)
{
    // 1300 x 428: cells of 228 (227 wide before the 32-pixel margins), buttons 163 x 64 at y 342.
    const struct
    {
        // One expected left edge per text, in the same order. Neighbours lie one cell of 228
        // apart, as in 454 + 228 = 682, and a single button starts at (1300 - 228) / 2 + 32 = 568.
        juce::StringArray texts;
        std::vector<int> lefts;
    } cases[] = {
        { { "OK" }, { 568 } },
        { { "Yes", "No" }, { 454, 682 } },
        { { "Save", "Discard", "Cancel" }, { 341, 569, 797 } },
    };

    for (const auto& c : cases)
    {
        // Alerts from earlier cases stay open underneath; the layout is relative to the alert
        // itself, so they do not disturb the figures.
        auto* alert = showButtons (c.texts);
        ASSERT_EQ (alert->getNumButtons(), c.texts.size());

        for (int i = 0; i < alert->getNumButtons(); ++i)
        {
            auto* button = alert->getButton (i);
            EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (c.lefts[(size_t) i], 342, 163, 64)) << c.texts[i];
            EXPECT_EQ (button->getButtonText(), c.texts[i]);
            EXPECT_EQ (button->getName(), c.texts[i]);
        }
    }
}

TEST_F (AlertTest, EscapeClosesTheFocusedAlertWithoutItsCallback)
{
    auto* alert = showButtons ({ "OK", "Cancel" });
    // The first button must hold the focus, otherwise the key press below would not pass through
    // the alert.
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), alert->getButton (0));

    owner.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));

    EXPECT_EQ (calls, 0);
    EXPECT_EQ (manager->getNumAlerts(), 0);
    EXPECT_EQ (owner.getNumChildComponents(), 1); // the overlay alone
    EXPECT_FALSE (manager->getOverlay().isVisible());
}

TEST_F (AlertTest, OtherKeysAreLeftToTheParents)
{
    auto* alert = showButtons ({ "OK" });
    // Returning false tells JUCE the key was not used, so it goes on to the parent components.
    EXPECT_FALSE (alert->keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (manager->getNumAlerts(), 1);
}

TEST_F (AlertTest, AClickCallsBackOnceAndDeletesTheAlert)
{
    auto* alert = showButtons ({ "Save", "Cancel" });
    // The safe pointer turns null when the alert is deleted, which a raw pointer could not show.
    juce::Component::SafePointer<juce::Component> watch (alert);

    // triggerClick only posts a message; the click happens while the pump below runs.
    alert->getButton (1)->triggerClick();
    MessagePump::runUntil ([&] { return watch == nullptr; }, patience);

    EXPECT_EQ (calls, 1);
    EXPECT_EQ (clickedName, "Cancel");
    EXPECT_EQ (watch, nullptr);
    EXPECT_EQ (manager->getNumAlerts(), 0);
    EXPECT_FALSE (manager->getOverlay().isVisible());
}

TEST_F (AlertTest, ThreeAlertsStackNewestOnTopWithTheOverlayBehindTheOldest)
{
    auto* first = showButtons ({ "A" }, "first");
    auto* second = showButtons ({ "B" }, "second");
    auto* third = showButtons ({ "C" }, "third");

    // The last child is the frontmost one. The order from back to front is overlay, first, second,
    // third, so the overlay dims the owner but none of the alerts.
    EXPECT_EQ (owner.indexOf (*third), owner.getNumChildComponents() - 1);
    EXPECT_LT (owner.indexOf (*first), owner.indexOf (*second));
    EXPECT_LT (owner.indexOf (*second), owner.indexOf (*third));
    EXPECT_EQ (owner.indexOf (manager->getOverlay()), owner.indexOf (*first) - 1);
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), third->getButton (0));

    owner.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));

    // Escape reaches only the focused alert, here the newest. The other two keep their order and
    // the overlay stays, since it is hidden only with the last alert.
    ASSERT_EQ (manager->getNumAlerts(), 2);
    EXPECT_EQ (manager->getAlert (0), first);
    EXPECT_EQ (manager->getAlert (1), second);
    EXPECT_TRUE (manager->getOverlay().isVisible());
    EXPECT_EQ (owner.indexOf (manager->getOverlay()), owner.indexOf (*first) - 1);
}

TEST_F (AlertTest, AnAlertWithoutButtonsTakesNoFocusAndOnlyTheManagerClosesIt)
{
    juce::TextButton elsewhere;
    owner.addAndMakeVisible (elsewhere);
    // Gives the focus to a component outside the alert first, so the checks below can tell whether
    // showing the alert pulled it away.
    elsewhere.grabKeyboardFocus();

    auto* alert = showButtons ({});
    EXPECT_EQ (alert->getNumButtons(), 0);
    EXPECT_EQ (alert->getDefaultKeyboardFocusComponent(), nullptr);
    EXPECT_FALSE (alert->hasKeyboardFocus (true));

    // With no button to click and no focus to receive Escape, destroying the manager is what
    // removes this alert.
    manager.reset();
    EXPECT_EQ (owner.getNumChildComponents(), 1); // the button; overlay and alert are gone
    EXPECT_EQ (calls, 0);
}

TEST_F (AlertTest, ChangingTheOwnerDeletesOpenAlertsWithoutCallbacks)
{
    auto* alert = showButtons ({ "OK" });
    juce::Component::SafePointer<juce::Component> watch (alert);

    // Setting the same owner again changes nothing: the open alert survives.
    manager->setOwner (&owner);
    EXPECT_EQ (watch, alert);
    EXPECT_EQ (manager->getNumAlerts(), 1);

    OwnerOnScreen other (800, 600);
    manager->setOwner (&other);

    EXPECT_EQ (watch, nullptr);
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (manager->getNumAlerts(), 0);
    EXPECT_EQ (owner.getNumChildComponents(), 0);
    EXPECT_EQ (manager->getOverlay().getParentComponent(), &other);
    EXPECT_EQ (manager->getOverlay().getBounds(), other.getLocalBounds());
    // The same proportions on an 800 x 600 owner: half the width is 400, placed at (800 - 400) / 2
    // = 200, and a height of 210 starts at (600 - 210) / 2 = 195.
    EXPECT_EQ (manager->getAlertBounds(), juce::Rectangle<int> (200, 195, 400, 210));

    // The old owner is no longer watched.
    owner.setSize (100, 100);
    EXPECT_EQ (manager->getOverlay().getBounds(), other.getLocalBounds());
    // The fixture's manager outlives the local owner, so it is taken down here while that owner
    // still exists.
    manager.reset();
}

// The owner dies while an alert is open on it. The manager must forget both, and must still accept
// a new owner and put its overlay there.
TEST_F (AlertTest, AnOwnerDeletedFirstLeavesTheManagerHarmless)
{
    auto doomed = std::make_unique<OwnerOnScreen> (400, 300);
    manager->setOwner (doomed.get());
    showButtons ({ "OK" });

    doomed.reset();

    EXPECT_EQ (manager->getOwner(), nullptr);
    EXPECT_EQ (manager->getNumAlerts(), 0);
    manager->setOwner (&owner);
    EXPECT_EQ (manager->getOverlay().getParentComponent(), &owner);
}

TEST_F (AlertTest, ATextBoxCallbackReadsTheTypedText)
{
    juce::String typed;
    // The text is read inside the callback because the alert, and the editor with it, is deleted
    // after the click.
    const auto callback = [&] (AlertWithButtons* alert, juce::TextButton*)
    { typed = dynamic_cast<AlertWithTextbox*> (alert)->textEditor->getText(); };

    // The second round shows that text typed into one box does not turn up in the next. Index 0 is
    // right both times, as the first alert has closed by then.
    for (const auto* name : { "First", "Second" })
    {
        manager->createAndShowAlertWithTextbox ("Rename", "New name:", callback, { "OK", "Cancel" });
        auto* alert = dynamic_cast<AlertWithTextbox*> (manager->getAlert (0));
        ASSERT_NE (alert, nullptr);
        EXPECT_TRUE (alert->textEditor->isEmpty()); // every box starts empty
        EXPECT_EQ (alert->textEditor->getBounds(), juce::Rectangle<int> (260, 235, 780, 64));
        // The focus goes to the first button, not to the text editor.
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), alert->getButton (0));

        alert->textEditor->setText (name);
        alert->getButton (0)->triggerClick();
        MessagePump::runUntil ([&] { return manager->getNumAlerts() == 0; }, patience);
        EXPECT_EQ (typed, name);
    }
}

TEST_F (AlertTest, AThreadAlertClosesSoonAfterItsTaskAndRunsOnFinishedFirst)
{
    // Atomic because the task reads it on the alert's thread while the test writes it here.
    std::atomic<bool> release { false };
    // Starts at -1 so that an onFinished that never ran cannot pass for a count. The expected 1
    // means the alert was still listed when onFinished was called.
    int alertsWhenFinished = -1;
    manager->createAndShowAlertWithThread (
        "Rescanning",
        [&] (AlertWithThread* alert)
        {
            alert->setProgress (0.5);
            // Holds the task open so that its progress can be seen mid-run. The shouldExit test
            // lets it end as well when the alert is asked to stop.
            while (! release && ! alert->shouldExit())
                juce::Thread::sleep (1);
        },
        [&] { alertsWhenFinished = manager->getNumAlerts(); });

    auto* alert = dynamic_cast<AlertWithThread*> (manager->getAlert (0));
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getThreadName(), "KV_AlertWithThread");
    EXPECT_EQ (alert->getNumChildComponents(), 1); // the progress bar, no buttons
    EXPECT_EQ (alert->getProgressBar()->getBounds(), juce::Rectangle<int> (260, 257, 780, 64));
    EXPECT_FALSE (alert->hasKeyboardFocus (true));

    // The timer copies the task's progress into the bar while the task runs.
    EXPECT_TRUE (MessagePump::runUntil ([&] { return alert->getShownProgress() == 0.5; }, patience));
    EXPECT_EQ (manager->getNumAlerts(), 1);

    // It closes at the alert's first timer tick after the task returns (about 100 ms); no timing is asserted,
    // the machine may be loaded.
    release = true;
    EXPECT_TRUE (MessagePump::runUntil ([&] { return manager->getNumAlerts() == 0; }, patience));
    EXPECT_EQ (alertsWhenFinished, 1);
    EXPECT_FALSE (manager->getOverlay().isVisible());
}

TEST_F (AlertTest, AnOnFinishedThatDeletesTheManagerEndsTheAlertCleanly)
{
    // Closing the window from a finished task's callback deletes the manager, and with it the alert whose timer
    // is calling back.
    bool finished = false;
    // The task returns at once, so the alert's next timer tick calls onFinished.
    manager->createAndShowAlertWithThread (
        "Rescanning", [] (AlertWithThread*) {},
        [&]
        {
            finished = true;
            manager.reset();
        });

    EXPECT_TRUE (MessagePump::runUntil ([&] { return finished; }, patience));
    EXPECT_FALSE (manager.has_value());
    EXPECT_EQ (owner.getNumChildComponents(), 0);
    MessagePump::run (200); // any late callback into the deleted alert would land here
}

TEST_F (AlertTest, DeletingTheManagerStopsARunningTaskAndSkipsOnFinished)
{
    // Both flags are written on the task's thread, hence atomic; onFinished is called from the
    // alert's timer, so a plain bool does for finished.
    std::atomic<bool> started { false }, sawExit { false };
    bool finished = false;
    manager->createAndShowAlertWithThread (
        "Importing",
        [&] (AlertWithThread* alert)
        {
            started = true;
            while (! alert->shouldExit())
                juce::Thread::sleep (1);
            sawExit = true;
        },
        [&] { finished = true; });

    // Waits until the task is really running; otherwise the reset might come before the thread had
    // entered the loop.
    ASSERT_TRUE (MessagePump::runUntil ([&] { return started.load(); }, patience));
    manager.reset();

    // Can be checked straight after the reset, because destroying the alert waits for its thread
    // to end.
    EXPECT_TRUE (sawExit);
    EXPECT_FALSE (finished);
    EXPECT_EQ (owner.getNumChildComponents(), 0);
}

TEST_F (AlertTest, ATaskIgnoringTheStopRequestIsWaitedForNotKilled)
{
    // Killing a thread leaves its locks and files broken; the alert waits past its 3000 ms timeout.
    std::atomic<bool> started { false }, ranToItsEnd { false };
    manager->createAndShowAlertWithThread ("Stubborn",
                                           [&] (AlertWithThread*)
                                           {
                                               started = true;
                                               // Sleeps 300 ms beyond the stop timeout without
                                               // looking at shouldExit, so the flag is set only if
                                               // the alert goes on waiting after the timeout.
                                               juce::Thread::sleep (AlertWithThread::defaultStopTimeoutMilliseconds + 300);
                                               ranToItsEnd = true;
                                           },
                                           {});

    ASSERT_TRUE (MessagePump::runUntil ([&] { return started.load(); }, patience));
    manager.reset();
    EXPECT_TRUE (ranToItsEnd);
}
