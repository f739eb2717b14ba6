/*
 * Drives a BottomBar directly, without the browser around it, and reads the effects back from the
 * processor, the child components and a shared ValueTree. A note choice runs from the popup result
 * to the note button's value and on to the processor. The audition switch runs through the tree,
 * and the bar follows that only after setPerInstanceState. Tests that need the mouse first put the
 * bar in a plain window component, because the synthetic mouse works on a window.
 */
#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_BottomBar.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_LookAndFeel.h>
#include <gui/support/FakePopupPresenter.h>
#include <gui/support/Rendering.h>
#include <gui/support/SyntheticMouse.h>

#include <gtest/gtest.h>

namespace
{
using kelvra::vorn::AuditionProcessor;
using kelvra::vorn::BottomBar;
namespace ids = kelvra::vorn::Identifiers;

class BrowserBottomBar : public ::testing::Test
{
protected:
    BrowserBottomBar()
    {
        bar.browserLookAndFeel = &lookAndFeel;
        bar.setLookAndFeel (&lookAndFeel);
        bar.applyLookAndFeelRecursively (&bar);
        bar.setSize (1300, 40);
    }
    // The destructor body runs before any member is destroyed, so the bar lets go of the
    // look-and-feel while both still exist.
    ~BrowserBottomBar() override { bar.setLookAndFeel (nullptr); }

    // Asks the keyboard state rather than the processor's own flag. It looks up the note the
    // processor holds now, so it can answer for a started note only while auditionNote stays the
    // same.
    bool isSounding() const
    {
        return processor.auditionKeyboardState.isNoteOn (AuditionProcessor::channel, processor.auditionNote);
    }

    // Sets the active flag straight on the processor, bypassing the toggle and the state tree. A
    // failed ASSERT here leaves only this helper, and the calling test carries on.
    void startNote()
    {
        processor.auditionActive = true;
        processor.playNote();
        ASSERT_TRUE (isSounding());
    }

    // Members are destroyed in reverse order, so JUCE has to come first to outlive every
    // component. The look-and-feel and the processor stand before the bar because the bar keeps
    // pointers to them.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    torvane::test::FakePopupPresenter presenter;
    kelvra::vorn::LookAndFeel lookAndFeel;
    AuditionProcessor processor;
    BottomBar bar { &processor };
    // Not attached to the bar here; a test that needs the tree calls setPerInstanceState itself.
    std::shared_ptr<juce::ValueTree> state = std::make_shared<juce::ValueTree> (ids::PerInstanceState);
    // Refers into the bar, so it must be declared after it.
    kelvra::vorn::DraggableButton& noteButton = bar.auditionComponent.noteButton;
};
} // namespace

TEST_F (BrowserBottomBar, ShowsOneButtonSetPerMode)
{
    struct Row
    {
        // The checks read each component's own visible flag, which needs no window or visible
        // parent.
        juce::Component* view;
        bool load, save, addCollection;
    };
    const Row table[] = {
        { &bar.initPatchButton, true, true, false },     { &bar.prevButton, true, true, false },
        { &bar.nextButton, true, true, false },          { &bar.auditionComponent, true, false, false },
        { &bar.randomButton, true, false, false },       { &bar.progChangeButton, true, false, false },
        { &bar.saveButton, false, true, false },         { &bar.clearBoxesButton, false, true, false },
        { &bar.addCollectionLabel, false, false, true }, { &bar.closeButton, true, true, true },
    };

    // Each mode is checked after another, so a view left over from the mode before shows.
    bar.showAddColMenuBar();
    // Coming from add-collection mode, this has to bring back all the load views and hide the
    // label.
    bar.showLoadMenuBar();
    for (const auto& row : table)
        EXPECT_EQ (row.view->isVisible(), row.load) << row.view->getName() << " in load mode";
    bar.showSaveMenuBar();
    for (const auto& row : table)
        EXPECT_EQ (row.view->isVisible(), row.save) << row.view->getName() << " in save mode";
    bar.showAddColMenuBar();
    for (const auto& row : table)
        EXPECT_EQ (row.view->isVisible(), row.addCollection) << row.view->getName() << " in add-collection mode";
}

// Item ids are the MIDI note plus one, because a popup result of 0 means that nothing was chosen.
// Note 0 thus has id 1 and note 127 has id 128.
TEST_F (BrowserBottomBar, OffersEveryMidiNoteByOctaveAndStartsAtTheProcessorsNote)
{
    auto& popup = noteButton.popup;
    // 128 notes make ten full octaves of twelve and a last one of eight, so there are eleven
    // submenus.
    ASSERT_EQ (popup.getNumItems(), 11);
    juce::StringArray octaves;
    for (juce::PopupMenu::MenuItemIterator it (popup); it.next();)
        octaves.add (it.getItem().text);
    EXPECT_EQ (octaves[0], "Octave -1");
    EXPECT_EQ (octaves[10], "Octave 9");

    std::vector<int> ids;
    juce::String lastText;
    // The recursive iterator also returns the octave entries that hold the submenus. Their id is
    // 0, so the check below keeps only the notes.
    for (juce::PopupMenu::MenuItemIterator it (popup, true); it.next();)
        if (it.getItem().itemID != 0)
        {
            ids.push_back (it.getItem().itemID);
            lastText = it.getItem().text;
        }
    ASSERT_EQ (ids.size(), 128u);
    EXPECT_EQ (ids.front(), 1);
    EXPECT_EQ (ids.back(), 128);
    // Note 127 is 10 * 12 + 7, and the seventh semitone above C is G.
    EXPECT_EQ (lastText, "G");

    // Note 60 is ticked as id 61. Its octave is 60 / 12 - 1 = 4, which gives C4.
    EXPECT_EQ (noteButton.getValue(), 60.0);
    EXPECT_EQ (popup.tickedItemId, 61);
    EXPECT_EQ (noteButton.getTextFromValue (60.0), "C4");
}

TEST_F (BrowserBottomBar, ChoosingANoteSetsTheSliderTheTickAndTheProcessor)
{
    noteButton.onPopupResult (128);
    EXPECT_EQ (noteButton.getValue(), 127.0);
    EXPECT_EQ (processor.auditionNote, 127);
    EXPECT_EQ (noteButton.popup.tickedItemId, 128);

    noteButton.onPopupResult (0); // dismissed
    EXPECT_EQ (processor.auditionNote, 127);
    EXPECT_EQ (noteButton.popup.tickedItemId, 128);

    // Dragging the slider changes the note too, without the state tree.
    noteButton.setValue (40.0, juce::sendNotificationSync);
    // The synchronous notification has run the slider's callbacks before setValue returns, so no
    // message loop is needed.
    EXPECT_EQ (processor.auditionNote, 40);
}

// Id 61 is note 60, which the slider already holds. A JUCE slider sends no notification for an
// unchanged value, so ending the note cannot depend on one.
TEST_F (BrowserBottomBar, ChoosingTheTickedNoteAgainStillEndsTheSoundingNote)
{
    noteButton.onPopupResult (61);
    startNote();
    noteButton.onPopupResult (61);
    EXPECT_FALSE (isSounding());
    EXPECT_FALSE (processor.notePlaying);
    EXPECT_EQ (processor.auditionNote, 60);
}

TEST_F (BrowserBottomBar, ARightClickOrCtrlClickOpensTheNotePopup)
{
    juce::Component window;
    window.setSize (1300, 40);
    window.addAndMakeVisible (bar);
    torvane::test::SyntheticMouse mouse (window);
    bar.showLoadMenuBar();
    const auto centre = mouse.centreOf (noteButton);

    mouse.click (centre);
    EXPECT_FALSE (presenter.isOpen()) << "a plain click only drags";

    mouse.pause();
    mouse.press (centre, juce::ModifierKeys::rightButtonModifier);
    mouse.release (centre);
    ASSERT_TRUE (presenter.isOpen());
    presenter.dismiss();

    mouse.pause();
    // The keys stay held for the click that follows, which makes it a Ctrl-click with the left
    // button.
    mouse.setKeys (juce::ModifierKeys::ctrlModifier);
    mouse.click (centre);
    ASSERT_TRUE (presenter.isOpen());
    EXPECT_TRUE (presenter.choose ("D#")); // the first D#: octave -1
    // Octave -1 starts at note 0, so its D# is note 3.
    EXPECT_EQ (processor.auditionNote, 3);
    EXPECT_EQ (noteButton.getValue(), 3.0);
}

TEST_F (BrowserBottomBar, StoredAuditionOnActivatesTheProcessorAtOnce)
{
    // Set before the bar is attached, so no change callback can deliver it; attaching has to read
    // the stored value.
    state->setProperty (ids::AuditionModeActive, true, nullptr);
    bar.setPerInstanceState (state);
    EXPECT_TRUE (processor.auditionActive);
    EXPECT_TRUE (bar.auditionComponent.auditionToggle.getToggleState());
}

TEST_F (BrowserBottomBar, SwitchingAuditionOffReleasesTheNoteAndStopsTheTimer)
{
    // The tree has no audition property yet, which reads as false, so the click below switches
    // audition on.
    bar.setPerInstanceState (state);
    bar.auditionComponent.auditionToggle.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // the click arrives asynchronously
    EXPECT_TRUE ((bool) (*state)[ids::AuditionModeActive]);
    EXPECT_TRUE (processor.auditionActive);

    startNote();
    ASSERT_TRUE (processor.isTimerRunning());
    // Switched off through the tree instead of the button. ValueTree listeners run inside
    // setProperty, so the results can be checked at once.
    state->setProperty (ids::AuditionModeActive, false, nullptr);
    EXPECT_FALSE (isSounding());
    EXPECT_FALSE (processor.isTimerRunning());
    EXPECT_FALSE (processor.auditionActive);
    EXPECT_FALSE (bar.auditionComponent.auditionToggle.getToggleState());
}

TEST_F (BrowserBottomBar, StopsListeningWhenGone)
{
    // Only this second bar is attached to the tree. Both bars share the processor, so a listener
    // that outlived its bar could show up there.
    auto other = std::make_unique<BottomBar> (&processor);
    other->setPerInstanceState (state);
    other.reset();
    state->setProperty (ids::AuditionModeActive, true, nullptr); // must reach no dead listener
    EXPECT_FALSE (processor.auditionActive) << "the fixture's bar is not attached";
}

TEST_F (BrowserBottomBar, LaysOutBothEndsAndNeverGoesNegative)
{
    bar.setSize (800, 40);
    EXPECT_EQ (bar.initPatchButton.getBounds(), juce::Rectangle<int> (10, 10, 60, 20));
    EXPECT_EQ (bar.prevButton.getBounds(), juce::Rectangle<int> (80, 10, 30, 20));
    EXPECT_EQ (bar.nextButton.getBounds(), juce::Rectangle<int> (110, 10, 30, 20));
    EXPECT_EQ (bar.closeButton.getBounds(), juce::Rectangle<int> (374, 10, 60, 20));
    // The right end is laid out from the edge: 730 + 60 leaves a margin of 10 in a bar 800 wide.
    EXPECT_EQ (bar.progChangeButton.getBounds(), juce::Rectangle<int> (730, 10, 60, 20));
    EXPECT_EQ (bar.randomButton.getBounds(), juce::Rectangle<int> (650, 10, 60, 20));
    EXPECT_EQ (bar.auditionComponent.getBounds(), juce::Rectangle<int> (540, 10, 90, 20));
    // Views that are never shown in the same mode share a place, such as "Save" and the program
    // change button.
    EXPECT_EQ (bar.saveButton.getBounds(), bar.progChangeButton.getBounds());
    EXPECT_EQ (bar.clearBoxesButton.getBounds(), bar.randomButton.getBounds());
    EXPECT_EQ (bar.addCollectionLabel.getBounds(), bar.initPatchButton.getBounds());

    // The sizes cover no width, no area at all, and a bar narrower than its first button.
    for (const auto& size : { juce::Point<int> (0, 40), juce::Point<int> (0, 0), juce::Point<int> (30, 1) })
    {
        bar.setSize (size.x, size.y);
        // A std::function, because the lambda has to call itself to reach nested children.
        std::function<void (juce::Component&)> check = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                EXPECT_GE (child->getWidth(), 0) << child->getName() << " at " << size.toString();
                EXPECT_GE (child->getHeight(), 0) << child->getName() << " at " << size.toString();
                // Without any width, a child must be exactly 0 wide, not merely non-negative.
                if (size.x == 0)
                {
                    EXPECT_EQ (child->getWidth(), 0) << child->getName();
                }
                check (*child);
            }
        };
        check (bar);
    }
}

TEST_F (BrowserBottomBar, SaveReadsQuickSaveOnlyAfterAMoveWithCtrlHeld)
{
    juce::Component window;
    window.setSize (1300, 40);
    window.addAndMakeVisible (bar);
    torvane::test::SyntheticMouse mouse (window);
    bar.showSaveMenuBar();
    const auto centre = mouse.centreOf (bar.saveButton);

    mouse.release (centre); // a move without Ctrl
    EXPECT_EQ (bar.saveButton.getButtonText(), "Save");
    // Changes the modifier state only and sends no mouse event.
    mouse.setKeys (juce::ModifierKeys::ctrlModifier);
    EXPECT_FALSE (bar.saveButton.commandHeld) << "pressing Ctrl alone changes nothing until the mouse moves";
    // One pixel to the right is enough of a move for the button to read the modifiers again.
    mouse.release (centre.translated (1.0f, 0.0f));
    EXPECT_EQ (bar.saveButton.getButtonText(), "Quick Save");
    EXPECT_TRUE (bar.saveButton.commandHeld);

    // Ctrl is still held here, so it is leaving the button that brings the plain caption back.
    mouse.release (mouse.centreOf (bar.closeButton));
    EXPECT_EQ (bar.saveButton.getButtonText(), "Save");
    EXPECT_FALSE (bar.saveButton.commandHeld);
    EXPECT_EQ (bar.saveButton.getState(), juce::Button::buttonNormal);
}

TEST_F (BrowserBottomBar, DrawsADarkerStripWithTheNoteOnItsButton)
{
    bar.showLoadMenuBar();
    const auto image = bar.createComponentSnapshot (bar.getLocalBounds());
    const auto base = lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId);
    const auto expected = juce::Colour ((juce::uint8) (base.getRed() * 0.8), (juce::uint8) (base.getGreen() * 0.8),
                                        (juce::uint8) (base.getBlue() * 0.8), base.getAlpha());
    // Pixel (2, 2) lies in the margin outside the buttons. The tolerance of 2 absorbs rounding, as
    // the expected channels are cut to whole numbers.
    EXPECT_TRUE (torvane::test::isNear (image.getPixelAt (2, 2), expected, 2));
    const auto button = noteButton.createComponentSnapshot (noteButton.getLocalBounds());
    EXPECT_GT (torvane::test::countDrawn (button, button.getBounds()), button.getWidth() * button.getHeight() / 2);
}

TEST_F (BrowserBottomBar, EveryButtonTextFitsOnOneLineInTheEditorsBrowser)
{
    // The editor's browser gives the bar 1280 x 120: "Prev" and "Next" get 48 pixels for a 48-pixel font.
    bar.setSize (1280, 120);
    // The longer of the button's two captions, so the shorter one fits as well.
    bar.saveButton.setButtonText ("Quick Save");
    for (auto* button : std::initializer_list<kelvra::vorn::FittedTextButton*> {
             &bar.prevButton, &bar.nextButton, &bar.initPatchButton, &bar.closeButton, &bar.randomButton, &bar.progChangeButton,
             &bar.saveButton, &bar.clearBoxesButton })
    {
        const auto font = button->getFittedFont();
        EXPECT_GT (font.getHeight(), 0.0f) << button->getButtonText();
        // Half a pixel of slack allows for fractional text widths.
        EXPECT_LE (font.getStringWidthFloat (button->getButtonText()), (float) button->getTextArea().getWidth() + 0.5f)
            << button->getButtonText();
    }
    // Shows that the font really was reduced, and that "Prev" did not fit merely because the full
    // font was small enough.
    const auto full = lookAndFeel.getTextButtonFont (bar.prevButton, bar.prevButton.getHeight());
    EXPECT_LT (bar.prevButton.getFittedFont().getHeight(), full.getHeight());

    // The audition caption fits its half as well, at the largest browser font too.
    for (const auto scale : { 1.0f, 1.5f })
    {
        lookAndFeel.scale = scale;
        auto& audition = bar.auditionComponent;
        const auto caption = audition.getCaptionFont();
        EXPECT_GT (caption.getHeight(), 0.0f) << scale;
        EXPECT_LE (caption.getStringWidthFloat ("Audition"), (float) audition.getCaptionArea().getWidth() + 0.5f) << scale;
    }
    // Relies on the scale of 1.5 left by the last pass of the loop, so the scale may be reset only
    // afterwards.
    EXPECT_LT (bar.auditionComponent.getCaptionFont().getHeight(),
               lookAndFeel.getComponentFont (bar.auditionComponent, bar.auditionComponent.getHeight()).getHeight())
        << "at 150 % the word needs the smaller font";
    lookAndFeel.scale = 1.0f;

    // A bar too small for any text paints without failing.
    bar.setSize (10, 4);
    // A height of 0 is allowed here, unlike in the checks above.
    EXPECT_GE (bar.prevButton.getFittedFont().getHeight(), 0.0f);
    bar.createComponentSnapshot (bar.getLocalBounds());
}
