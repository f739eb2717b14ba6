/*
 * Tests the editor's button in its two uses: unbound, where it just runs its click action, and
 * bound to a parameter, where it also follows the stored value and answers a mapped MIDI
 * controller. Bound buttons come from makeBound, which counts clicks in a variable of the test.
 * Controller messages are sent from another thread and turn into clicks only when the message loop
 * runs, so those tests send, pump and then count. Several of them destroy buttons between these
 * steps to check which button, if any, is still called.
 */
#include <gui/components/Button.h>

#include <constants/ParameterIds.h>
#include <constants/SkinCatalogue.h>
#include <midi/MidiCCManager.h>

#include <gui/support/ControlFixture.h>
#include <support/MessagePump.h>

#include <memory>
#include <thread>

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;
    using components::Button;

    constexpr int controllerNumber = 20;
    // The short time is waited out in full when a test must show that nothing more arrives. The
    // long one is an upper limit for waits that end as soon as their condition holds.
    constexpr int settleMilliseconds = 100;
    constexpr int generousMilliseconds = 5000;

    struct ButtonTest : ControlFixture
    {
        midi::MidiCCManager& manager() const { return *parameters.midiCCManager; }

        /** A button bound the way the editor frame binds its preset buttons. */
        std::unique_ptr<Button> makeBound (const juce::String& id, int& clicks)
        {
            auto button = std::make_unique<Button> (id, Button::NoImage);
            button->parameters = &parameters;
            // The parameters must be set before this call, which binds the button to the one named
            // by its id.
            button->updateAttachment();
            // The counter is captured by reference, so it has to outlive the button; the tests
            // declare it first for that reason.
            button->onClick = [&clicks] { ++clicks; };
            return button;
        }

        void mapController (const juce::String& id)
        {
            // The mapping is made for whichever parameter has the focus, so the focus has to be
            // set first.
            manager().setFocussedParam (id);
            manager().createMapping (controllerNumber);
        }

        /** A controller message as the audio thread delivers it. */
        void moveController (int value)
        {
            // The join ensures the manager has taken the message before the test goes on, but the
            // click is still waiting for the message loop.
            std::thread ([this, value] { manager().handleControllerMessage (1, controllerNumber, value); }).join();
        }
    };

    TEST_F (ButtonTest, TypesTakeTheSizeOfOneFrameOfTheirArtwork)
    {
        for (int type = 0; type < Button::numTypes; ++type)
        {
            SCOPED_TRACE (type);
            Button button ("b", type);
            const auto* entry = constants::skin::find (Button::getImagePath (type));
            // A type with no catalogue entry for its image path is expected to be 0 x 0.
            EXPECT_EQ (button.getWidth(), entry != nullptr ? entry->frameWidth : 0);
            EXPECT_EQ (button.getHeight(), entry != nullptr ? entry->frameHeight : 0);
        }
        EXPECT_EQ (Button ("b", Button::NoImage).getBounds(), juce::Rectangle<int>());
        EXPECT_EQ (Button ("b", Button::Copy).getBounds(), juce::Rectangle<int> (0, 0, 100, 34));
    }

    TEST_F (ButtonTest, AnUnboundButtonRunsItsClickActionAndKeepsItsName)
    {
        Button button ("copy", Button::Copy);
        int clicks = 0;
        button.onClick = [&clicks] { ++clicks; };
        window.addAndMakeVisible (button);
        auto& mouse = showWindow();

        mouse.click (mouse.centreOf (button));
        EXPECT_EQ (clicks, 1);
        EXPECT_EQ (button.getName(), "copy");
        EXPECT_EQ (button.getParameter(), nullptr);
        EXPECT_EQ (button.getMidiCCManager(), nullptr);
    }

    TEST_F (ButtonTest, TheToggleStateFollowsTheParameterWithoutRunningTheClickAction)
    {
        int clicks = 0;
        auto button = makeBound (ids::global::PreviousPreset, clicks);
        EXPECT_EQ (button->getName(), ids::global::PreviousPreset);
        EXPECT_EQ (button->getParameter(), &parameter (ids::global::PreviousPreset));

        // A patch load or an undo restores the stored value: that is not a press.
        for (const auto value : { 1.0f, 0.0f, 1.0f })
        {
            setReal (ids::global::PreviousPreset, 0, value);
            // The parameter counts as on from 0.5 upwards. The last value leaves it at 1, which
            // the click below must not change.
            EXPECT_EQ (button->getToggleState(), value >= 0.5f);
        }
        EXPECT_EQ (clicks, 0);

        // A click leaves the on/off parameter as it is: the click action does the button's work.
        const auto transactions = model.undoManager.getNumberOfUnitsTakenUpByStoredCommands();
        // An imageless button has no size of its own, so without bounds the mouse could not hit
        // it.
        button->setBounds (0, 0, 30, 30);
        window.addAndMakeVisible (*button);
        auto& mouse = showWindow();
        mouse.click (mouse.centreOf (*button));
        EXPECT_EQ (clicks, 1);
        EXPECT_EQ (real (ids::global::PreviousPreset), 1.0f);
        // An unchanged undo history shows that the click did not even write the same value again.
        EXPECT_EQ (model.undoManager.getNumberOfUnitsTakenUpByStoredCommands(), transactions);
    }

    TEST_F (ButtonTest, SelectorsTakeNoPartInLearningButTheStepButtonsDo)
    {
        int clicks = 0;
        auto layer = makeBound (ids::global::SelectedLayer, clicks);
        auto slot = makeBound (ids::fx::Slot1, clicks);
        auto next = makeBound (ids::global::NextPreset, clicks);

        EXPECT_EQ (layer->getMidiCCManager(), nullptr);
        EXPECT_EQ (slot->getMidiCCManager(), nullptr);
        // The cast gives both sides the same pointer type for the comparison.
        EXPECT_EQ (next->getMidiCCManager(), static_cast<kelvra::MidiCCManager*> (&manager()));
    }

    TEST_F (ButtonTest, TheBadgeCoversTheButtonWhileLearning)
    {
        int clicks = 0;
        auto button = makeBound (ids::global::NextPreset, clicks);
        button->setSize (30, 50);

        const auto drawn = [&button]
        {
            // The image starts out fully transparent, so every pixel with some alpha was painted
            // by the button or its badge.
            juce::Image image (juce::Image::ARGB, 30, 50, true);
            juce::Graphics g (image);
            button->paintEntireComponent (g, false);
            int count = 0;
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 30; ++x)
                    count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
            return count;
        };

        EXPECT_EQ (drawn(), 0) << "an imageless button draws nothing";
        manager().setLearnMode (true);
        // The badge has to reach every one of the 1500 pixels, not just the area around its text.
        EXPECT_EQ (drawn(), 30 * 50);
        EXPECT_EQ (button->getBadgeText(), "--");
        manager().setLearnMode (false);
    }

    TEST_F (ButtonTest, ShowingTheToggleStatePicksTheFrameFromItInPlaceOfThePress)
    {
        Button button ("both", Button::Both);
        const auto frameDrawn = [&button]
        {
            juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
            juce::Graphics g (image);
            // The index is read after a paint, so it is the frame that was really drawn.
            button.paintEntireComponent (g, false);
            return button.filmStrip.getFrameIndex();
        };

        button.setToggleState (true, juce::dontSendNotification);
        // By default the frame shows the press, so switching the toggle state on changes nothing
        // yet.
        EXPECT_EQ (frameDrawn(), 0) << "not held down";
        button.setShowsToggleState (true);
        EXPECT_EQ (frameDrawn(), 1);
        button.setToggleState (false, juce::dontSendNotification);
        EXPECT_EQ (frameDrawn(), 0);
    }

    TEST_F (ButtonTest, AMappedControllerClicksTheButtonOncePerMessage)
    {
        int clicks = 0;
        auto button = makeBound (ids::global::NextPreset, clicks);
        mapController (ids::global::NextPreset);

        moveController (127);
        // The value does not matter: 127 and 0 each count as one click, so a controller that sends
        // both for a press and its release clicks twice.
        moveController (0);
        ASSERT_TRUE (MessagePump::runUntil ([&clicks] { return clicks >= 2; }, generousMilliseconds));
        // The wait above ends at the second click; this extra time lets a surplus third one arrive
        // before the exact count.
        MessagePump::run (settleMilliseconds);
        EXPECT_EQ (clicks, 2);
        EXPECT_EQ (real (ids::global::NextPreset), 0.0f) << "the handler stands in for the parameter";
    }

    TEST_F (ButtonTest, AControllerReachesTheButtonOfAReopenedEditorAndNeverADestroyedOne)
    {
        int oldClicks = 0, newClicks = 0;
        auto old = makeBound (ids::global::PreviousPreset, oldClicks);
        mapController (ids::global::PreviousPreset);

        // The editor closes: the controller now calls nothing.
        old.reset();
        moveController (127);
        // Lets the message run while no button exists, so that it is used up before the new one is
        // made.
        MessagePump::run (settleMilliseconds);

        // It opens again: the new button is clicked.
        auto reopened = makeBound (ids::global::PreviousPreset, newClicks);
        moveController (0);
        ASSERT_TRUE (MessagePump::runUntil ([&newClicks] { return newClicks == 1; }, generousMilliseconds));
        EXPECT_EQ (oldClicks, 0);
    }

    TEST_F (ButtonTest, AButtonGoingAfterItsReplacementLeavesTheReplacementsHandler)
    {
        int firstClicks = 0, secondClicks = 0;
        auto first = makeBound (ids::global::NextPreset, firstClicks);
        // Both buttons are bound to the same parameter, and the later one takes over its handler.
        auto second = makeBound (ids::global::NextPreset, secondClicks);
        mapController (ids::global::NextPreset);

        // The older button may only remove a handler that is its own; clearing the parameter's
        // handler regardless would leave the second button deaf.
        first.reset();
        moveController (127);
        ASSERT_TRUE (MessagePump::runUntil ([&secondClicks] { return secondClicks == 1; }, generousMilliseconds));
        EXPECT_EQ (firstClicks, 0);

        // Once the last one goes, nothing is left behind to call.
        second.reset();
        moveController (0);
        MessagePump::run (settleMilliseconds);
        EXPECT_EQ (secondClicks, 1);
    }

    TEST_F (ButtonTest, AQueuedControllerMessageDoesNotReachAButtonDestroyedBeforeItRuns)
    {
        int clicks = 0;
        auto button = makeBound (ids::global::NextPreset, clicks);
        mapController (ids::global::NextPreset);

        moveController (127);
        // No messages have run since the controller moved, so the click is still queued when its
        // button is destroyed. The queued call has to notice that when its turn comes.
        button.reset();
        MessagePump::run (settleMilliseconds);
        EXPECT_EQ (clicks, 0);
    }
} // namespace
} // namespace torvane::test
