/*
 * Draws and lays out the button strip under the browser and links its audition controls to the
 * note-playing processor. The audition switch goes through shared state: a click writes a property
 * to the per-instance tree, and the tree's listener then updates the processor and the switch, so
 * a change made elsewhere takes the same path. The note chooser skips the tree and writes its note
 * straight to the processor. Most buttons only get a place and a visibility here. The save and
 * add-collection controls lie on top of load controls, so a mode must be chosen through the show
 * methods to separate them.
 */
#include "KV_VORN_BottomBar.h"

#include "KV_VORN_LookAndFeel.h"

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

namespace kelvra::vorn
{
namespace
{
    constexpr const char* captionText = "Audition";

    constexpr int octaveMenus = 11;
    constexpr int highestNote = 127;
    constexpr double defaultNote = 60.0;
    const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // The note button's text insets: beside it a share of the font height, above and below a share of the button's.
    constexpr double noteTextSideInset = 0.6, noteTextVerticalInset = 0.3;

    /** The audition part's layout: its buttons in the right half, in a row a share of the part's height high. */
    namespace auditionLayout
    {
        constexpr double rowMargin = 0.15; // above and below the row, of the part's height
        constexpr double captionWidth = 0.5; // left of the buttons, of the part's width
        constexpr double noteButtonWidth = 1.75, toggleGap = 0.25; // of the row's height
    } // namespace auditionLayout

    /** The bar's layout, in fractions of its width (its height for the row margin): one row, from the left the
        init-patch cell, the two navigation buttons, a gap and the close cell; from the right the program-change
        and random cells, the audition part before them. */
    namespace barLayout
    {
        // Rounding these shares to whole pixels gives, for a bar 800 wide and 40 high, cells of
        // 80, navigation buttons of 30, a gap of 224 and margins of 10 both ways.
        constexpr double rowMargin = 0.25; // above and below the row
        constexpr double cellMargin = 0.0125; // each side of a cell's button
        constexpr double cellWidth = 0.1, navigationWidth = 0.0375, gapWidth = 0.28;
    } // namespace barLayout

    int r (double x)
    {
        return juce::roundToInt (x);
    }
} // namespace

//==============================================================================
DraggableButton::DraggableButton (juce::Component* popupOwner) : popup (popupOwner)
{
    setRange (0.0, highestNote, 1.0);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setVelocityBasedMode (false);
    // Dragging is absolute by default; the fourth argument lets Shift swap to velocity mode during
    // a drag.
    setVelocityModeParameters (1.0, 0, 0.0, true, juce::ModifierKeys::shiftModifier);
    setDoubleClickReturnValue (true, defaultNote);
}

void DraggableButton::paint (juce::Graphics& g)
{
    if (browserLookAndFeel == nullptr)
        return;

    browserLookAndFeel->drawComponentBackground (g, *this, isMouseOver(), isMouseButtonDown());
    const auto font = browserLookAndFeel->getComponentFont (*this, getHeight());
    g.setFont (font);

    auto colour = findColour (isMouseButtonDown() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    if (! isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);
    g.setColour (colour);

    // The smaller of two insets wins, so a small button keeps room for its text. At 35 by 20 with
    // a font 14 high, the choices are 20 / 4 + 2 = 7 and 0.6 * 14 rounded to 8, so 7 is used.
    const auto sideInset = juce::jmin (juce::jmin (getWidth(), getHeight()) / 4 + 2, r (noteTextSideInset * font.getHeight()));
    const auto verticalInset = juce::jmin (r (noteTextVerticalInset * getHeight()), 4);
    if (getWidth() - 2 * sideInset > 0)
        g.drawFittedText (getTextFromValue (getValue()), getLocalBounds().reduced (sideInset, verticalInset),
                          juce::Justification::centred, 2);
}

void DraggableButton::mouseUp (const juce::MouseEvent& e)
{
    // The slider must see the release first to end its own drag; the popup opens after that. The
    // event's modifiers still include the button just released, which is why the right-button test
    // works here.
    juce::Slider::mouseUp (e);
    if (e.mods.isRightButtonDown() || e.mods.isCommandDown())
        popup.showPopupMenu (
            [this] (int result)
            {
                if (onPopupResult)
                    onPopupResult (result);
            });
}

juce::String DraggableButton::getTextFromValue (double value)
{
    return valueToText ? valueToText (value) : juce::Slider::getTextFromValue (value);
}

//==============================================================================
AltButton::AltButton() : FittedTextButton ("Save")
{
}

void AltButton::mouseMove (const juce::MouseEvent& e)
{
    // The key is sampled on mouse moves, so pressing or releasing it over a still mouse changes
    // neither the flag nor the text until the next move.
    commandHeld = e.mods.isCommandDown();
    const juce::String text (commandHeld ? "Quick Save" : "Save");
    if (text != getButtonText())
        setButtonText (text); // repaints
}

void AltButton::mouseExit (const juce::MouseEvent& e)
{
    FittedTextButton::mouseExit (e);
    // Flag and text are reset together, so a save triggered after the mouse has left is not taken
    // for a quick save.
    commandHeld = false;
    setButtonText ("Save");
    setState (juce::Button::buttonNormal);
}

//==============================================================================
BottomBar::AuditionComponent::AuditionComponent (AuditionProcessor* auditionProcessor) : processor (auditionProcessor)
{
    for (int octave = 0; octave < octaveMenus; ++octave)
    {
        juce::PopupMenu notes;
        for (int step = 0; step < 12; ++step)
        {
            const auto note = 12 * octave + step;
            // Eleven menus of twelve would reach 131. The last one starts at 120 and stops after
            // step 7, which is note 127.
            if (note > highestNote)
                break;
            // Item IDs are the note plus one, because a JUCE menu reserves 0 for "nothing chosen".
            // Note 0 is therefore item 1, and chooseNote subtracts the one again.
            notes.addItem (note + 1, noteNames[step]);
        }
        // The menu number is lowered by one to agree with the button's text, where middle C is in
        // octave 4: note 60 is in menu 5, titled "Octave 4", and shows as C4.
        noteButton.popup.addSubMenu ("Octave " + juce::String (octave - 1), notes);
    }

    noteButton.onPopupResult = [this] (int itemId) { chooseNote (itemId); };
    // Takes the processor's note as the starting value through the same path as a menu choice.
    // This has to follow the filling of the popup, since chooseNote ticks an item only when the
    // menu has some. The value-change callback is not assigned yet, so the note is written back
    // once.
    noteButton.onPopupResult ((processor != nullptr ? processor->auditionNote : AuditionProcessor::defaultNote) + 1);
    noteButton.valueToText = [] (double value)
    { return juce::MidiMessage::getMidiNoteName (static_cast<int> (value), true, true, 4); };
    noteButton.onValueChange = [this] { setAuditionNote (static_cast<int> (noteButton.getValue())); };

    auditionToggle.setClickingTogglesState (true);
    addAndMakeVisible (auditionToggle);
    addAndMakeVisible (noteButton);
}

void BottomBar::AuditionComponent::chooseNote (int itemId)
{
    // A dismissed menu reports 0, which must leave the note and the tick as they were.
    if (itemId < 1)
        return;

    if (noteButton.popup.getNumItems() > 0)
        noteButton.popup.tickedItemId = itemId;
    // A changed value notifies synchronously, so setAuditionNote has already run through
    // onValueChange when the call below repeats it with the same note.
    noteButton.setValue (itemId - 1, juce::sendNotificationSync);
    // The slider stays silent when the note is the same, yet the sounding note must still end.
    setAuditionNote (itemId - 1);
}

void BottomBar::AuditionComponent::setAuditionNote (int note)
{
    if (processor == nullptr)
        return;
    // Called directly, ahead of the timer, and before the new note is stored, so the callback
    // still finds the old note number in the processor.
    processor->timerCallback();
    processor->auditionNote = note;
}

void BottomBar::AuditionComponent::paint (juce::Graphics& g)
{
    if (browserLookAndFeel == nullptr)
        return;

    g.setColour (juce::Colours::white);
    g.setFont (getCaptionFont());
    g.drawText (captionText, getCaptionArea(), juce::Justification::centredRight, false);
}

juce::Rectangle<int> BottomBar::AuditionComponent::getCaptionArea() const
{
    // The integer half equals the truncated share that resized() removes on the left, so the
    // caption ends exactly where the buttons' half begins, for odd widths too.
    return { 0, 0, getWidth() / 2, getHeight() };
}

juce::Font BottomBar::AuditionComponent::getCaptionFont()
{
    if (browserLookAndFeel == nullptr)
        return {};
    return fitFontToWidth (browserLookAndFeel->getComponentFont (*this, getHeight()), captionText,
                           static_cast<float> (getCaptionArea().getWidth()));
}

void BottomBar::AuditionComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto rowMargin = r (auditionLayout::rowMargin * h);
    const auto rowHeight = juce::jmax (0, h - 2 * rowMargin);

    juce::Rectangle<int> area (0, rowMargin, w, rowHeight);
    area.removeFromLeft (static_cast<int> (w * auditionLayout::captionWidth));
    // The note button takes its width first and the switch gets what remains, shrinking to nothing
    // in a narrow part. For 90 by 20 the row is 14 high from y = 3: the note button is 24 wide at
    // x = 66, the gap is 3 and the switch is a square of 14 at x = 49.
    noteButton.setBounds (
        area.removeFromRight (juce::jmin (area.getWidth(), static_cast<int> (auditionLayout::noteButtonWidth * rowHeight))));
    area.removeFromRight (static_cast<int> (rowHeight * auditionLayout::toggleGap));
    const auto side = juce::jmin (area.getWidth(), rowHeight);
    auditionToggle.setBounds (area.getRight() - side, rowMargin + (rowHeight - side) / 2, side, side);
}

void BottomBar::AuditionComponent::lookAndFeelApplied()
{
    repaint();
}

//==============================================================================
BottomBar::BottomBar (AuditionProcessor* auditionProcessor) : auditionComponent (auditionProcessor)
{
    addAndMakeVisible (auditionComponent);
    for (auto* button :
         std::initializer_list<juce::Component*> { &prevButton, &nextButton, &initPatchButton, &closeButton, &randomButton,
                                                   &progChangeButton, &saveButton, &clearBoxesButton, &addCollectionLabel })
        addAndMakeVisible (button);

    // The click only writes the property; the processor is updated when the tree reports the
    // change. Without a state, the switch flips but nothing else happens. No undo manager is
    // passed, so switching is not an undoable step.
    auditionComponent.auditionToggle.onClick = [this]
    {
        if (perInstanceState != nullptr)
            perInstanceState->setProperty (Identifiers::AuditionModeActive, auditionComponent.auditionToggle.getToggleState(),
                                           nullptr);
    };
}

BottomBar::~BottomBar()
{
    // The tree is shared and may outlive the bar, so the listener has to be removed before the
    // bar's members go.
    detachState();
}

void BottomBar::detachState()
{
    if (stateListener.tree != nullptr)
        stateListener.tree->removeListener (&stateListener);
    // Clearing the pointer makes a second call do nothing.
    stateListener.tree = nullptr;
}

void BottomBar::setPerInstanceState (std::shared_ptr<juce::ValueTree>& state)
{
    // Must come before the assignment below: the listener holds a raw pointer into the old state,
    // and releasing the bar's share could destroy that tree.
    detachState();
    perInstanceState = state;
    if (perInstanceState == nullptr)
        return;

    stateListener.tree = perInstanceState.get();
    stateListener.onPropertyChanged = [this] (juce::ValueTree&, const juce::Identifier& property) { stateChanged (property); };
    // Registering does not report values already in the tree, hence the replay that follows. A
    // tree without the audition property leaves the switch and the processor as they are.
    perInstanceState->addListener (&stateListener);

    // Only the bar's own properties: the tree's children belong to the other views.
    for (int i = 0; i < perInstanceState->getNumProperties(); ++i)
        stateChanged (perInstanceState->getPropertyName (i));
}

void BottomBar::stateChanged (const juce::Identifier& property)
{
    if (property != Identifiers::AuditionModeActive)
        return;

    // A property removed from the tree reads as void, which converts to false, so removal switches
    // audition off.
    const auto active = static_cast<bool> ((*perInstanceState)[property]);
    if (auto* processor = auditionComponent.processor)
    {
        // Switching on only raises the flag. Switching off lowers it first and then stops the
        // note.
        processor->auditionActive.exchange (active);
        if (! active)
            processor->stopNote();
    }
    // Sent silently, because a notification would run the click handler and write the value back
    // to the tree it came from.
    auditionComponent.auditionToggle.setToggleState (active, juce::dontSendNotification);
}

// The close button is left out and so stays visible in every mode. Callers set one flag at a time,
// since the load, save and add-collection sets share places.
void BottomBar::showViews (bool load, bool save, bool addCollection)
{
    for (auto* view : std::initializer_list<juce::Component*> { &initPatchButton, &prevButton, &nextButton })
        view->setVisible (load || save);
    for (auto* view : std::initializer_list<juce::Component*> { &auditionComponent, &randomButton, &progChangeButton })
        view->setVisible (load);
    saveButton.setVisible (save);
    clearBoxesButton.setVisible (save);
    addCollectionLabel.setVisible (addCollection);
}

void BottomBar::showLoadMenuBar()
{
    showViews (true, false, false);
}
void BottomBar::showSaveMenuBar()
{
    showViews (false, true, false);
}
void BottomBar::showAddColMenuBar()
{
    showViews (false, false, true);
}

void BottomBar::paint (juce::Graphics& g)
{
    const auto colour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    // Scales a channel to 80 percent and drops the fraction, so 200 becomes 160 and 33 becomes 26.
    // Alpha is passed on unchanged.
    const auto darker = [] (juce::uint8 channel) { return static_cast<juce::uint8> (channel * 0.8); };
    g.setColour (
        juce::Colour (darker (colour.getRed()), darker (colour.getGreen()), darker (colour.getBlue()), colour.getAlpha()));
    g.fillRect (getLocalBounds().expanded (1));
}

void BottomBar::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto cellMargin = r (barLayout::cellMargin * w);
    const auto rowMargin = r (barLayout::rowMargin * h);
    const auto cell = r (barLayout::cellWidth * w);
    const auto nav = r (barLayout::navigationWidth * w);
    const auto gap = r (barLayout::gapWidth * w);

    // Cells are cut off this row from both ends, so the order of the calls below is the order on
    // screen.
    juce::Rectangle<int> area (0, rowMargin, w, juce::jmax (0, h - 2 * rowMargin));

    initPatchButton.setBounds (area.removeFromLeft (cell).reduced (cellMargin, 0));
    prevButton.setBounds (area.removeFromLeft (nav));
    nextButton.setBounds (area.removeFromLeft (nav));
    area.removeFromLeft (gap);
    closeButton.setBounds (area.removeFromLeft (cell).reduced (cellMargin, 0));

    progChangeButton.setBounds (area.removeFromRight (cell).reduced (cellMargin, 0));
    const auto randomCell = area.removeFromRight (cell);
    randomButton.setBounds (randomCell.reduced (cellMargin, 0));

    // The audition part is one and a half button widths wide, ending a cell margin left of the
    // random cell. In a bar 800 wide, inner is 80 - 20 = 60 and right is 640 - 10 = 630, so the
    // part is 90 wide at x = 540. The limit keeps it from running over the close cell, which ends
    // at 444.
    const auto inner = juce::jmax (0, juce::jmin (cell, area.getWidth()) - 2 * cellMargin);
    const auto right = randomCell.getX() - cellMargin;
    const auto width = juce::jlimit (0, juce::jmax (0, right - area.getX()), inner + inner / 2);
    auditionComponent.setBounds (right - width, area.getY(), width, area.getHeight());

    // These three reuse the places of load-mode controls, so they must be set after those have
    // their bounds.
    saveButton.setBounds (progChangeButton.getBounds());
    clearBoxesButton.setBounds (randomButton.getBounds());
    addCollectionLabel.setBounds (initPatchButton.getBounds());
}
} // namespace kelvra::vorn
