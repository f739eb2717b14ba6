/*
 * Turns pointer and computer-key input into note-ons and note-offs on the shared keyboard state,
 * and paints the keys from that same state. Mouse events pass through updateNoteUnderMouse, which
 * tracks hovering, to updateFingerNote, which decides what starts and ends; typed keys take a
 * separate path through updateComputerKeyNotes. Neither path paints a pressed key itself: a state
 * change raises a flag through the listener, and the next refresh compares the state with what was
 * last noted as drawn and repaints the keys that differ. The drawing methods then read the state
 * again. Pointer notes and computer-key notes are recorded separately, so each path ends what it
 * started.
 */
#include "KV_MidiKeyboardComponent.h"

namespace kelvra::gui
{
namespace
{
    constexpr int notesPerOctave = 12;
    constexpr int whiteKeysPerOctave = 7;
    constexpr float shadowDepth = 5.0f;
    // The label height is the smaller of this cap and 0.9 of the key width: a key 10 wide gets 9,
    // a key 16 wide gets 12 instead of 14.4.
    constexpr float maxLabelHeight = 12.0f;
    constexpr float labelHeightPerKeyWidth = 0.9f;
    constexpr float labelHorizontalScale = 0.8f;
    constexpr float highlightBrightness = 0.4f;

    // The computer keys of one and a half octaves from C, in note order.
    constexpr const char* defaultKeys = "awsedftgyhujkolp;";

    bool isBlackNote (int note)
    {
        return juce::MidiMessage::isMidiNoteBlack (note);
    }

    /** A key's start within its octave, in white-key widths, for black keys of width `ratio`. */
    float notePositionInOctave (int noteInOctave, float ratio)
    {
        // A black key straddles the line between two white keys, and the factor is the share of
        // its width left of that line. With a ratio of 0.7, note 1 starts at 1 - 0.42 = 0.58 and
        // ends at 1.28. The shares differ from key to key, so only note 8 is centred on its line.
        switch (noteInOctave)
        {
            case 1: return 1.0f - ratio * 0.6f;
            case 3: return 2.0f - ratio * 0.4f;
            case 6: return 4.0f - ratio * 0.7f;
            case 8: return 5.0f - ratio * 0.5f;
            case 10: return 6.0f - ratio * 0.3f;
            case 2: return 1.0f;
            case 4: return 2.0f;
            case 5: return 3.0f;
            case 7: return 4.0f;
            case 9: return 5.0f;
            case 11: return 6.0f;
            default: return 0.0f;
        }
    }
} // namespace

MidiKeyboardComponent::MidiKeyboardComponent (MidiKeyboardState& stateToUse, Orientation orientationToUse)
    : juce::KeyboardComponentBase (orientationToUse),
      state (stateToUse)
{
    // The listener is a member, so it is fully built by the time the constructor body hands it to
    // the state.
    state.addListener (&stateListener);

    const juce::String keys (defaultKeys);
    // The position in the string is the note offset: 'a' is 0, 'w' is 1 and ';' is 16. With the
    // default base octave of 6, 'a' therefore plays 12 x 6 + 0 = 72. The zero text character lets
    // the mapping match whatever character the key produces.
    for (int offset = 0; offset < keys.length(); ++offset)
        setKeyPressForNote ({ static_cast<int> (keys[offset]), 0, 0 }, offset);

    // One slot per pointer index, with -1 meaning no note. The slots must all exist before any
    // mouse event, because later code reads them unchecked.
    mouseOverNotes.insertMultiple (0, -1, maxPointers);
    mouseDownNotes.insertMultiple (0, -1, maxPointers);

    // Sets the opacity from the current colours once, since no colour change may ever arrive to do
    // it.
    colourChanged();
    setWantsKeyboardFocus (true);
    clockRegistration.setActive (true);
}

MidiKeyboardComponent::~MidiKeyboardComponent()
{
    // The state holds a reference to a member of this object, so it must be dropped before the
    // members are destroyed.
    state.removeListener (&stateListener);
}

void MidiKeyboardComponent::setVelocity (float newVelocity, bool useMousePosition) noexcept
{
    // With the mouse position in use this value scales the positional velocity: 0.5 under the
    // pointer times 0.8 here plays 0.4. Computer keys play it unscaled. It is not clamped here.
    velocity = newVelocity;
    useMousePositionForVelocity = useMousePosition;
}

//======================================================================================================
void MidiKeyboardComponent::setKeyPressForNote (const juce::KeyPress& key, int offset)
{
    // Clearing the offset first keeps one key per offset, so two mappings cannot compete over the
    // same note in updateComputerKeyNotes.
    removeKeyPressForNote (offset);
    keyPresses.add (key);
    keyPressNotes.add (offset);
}

void MidiKeyboardComponent::removeKeyPressForNote (int offset)
{
    // Counts down so that a removal does not shift entries still to be visited. The two arrays are
    // parallel, so both must lose the same index.
    for (int i = keyPressNotes.size(); --i >= 0;)
    {
        if (keyPressNotes.getUnchecked (i) == offset)
        {
            keyPressNotes.remove (i);
            keyPresses.remove (i);
        }
    }
}

void MidiKeyboardComponent::clearKeyMappings()
{
    keyPresses.clear();
    keyPressNotes.clear();
}

bool MidiKeyboardComponent::keyPressed (const juce::KeyPress& key)
{
    // Claims a mapped key without playing it; the note itself starts from keyStateChanged.
    return keyPresses.contains (key);
}

bool MidiKeyboardComponent::keyStateChanged (bool)
{
    return updateComputerKeyNotes (true);
}

bool MidiKeyboardComponent::updateComputerKeyNotes (bool mayStartNotes)
{
    bool acted = false;

    for (int i = keyPresses.size(); --i >= 0;)
    {
        // The offset becomes an absolute note using the current base octave, and keysPressed is
        // indexed by that absolute note.
        const auto note = notesPerOctave * keyPressBaseOctave + keyPressNotes.getUnchecked (i);
        const auto& key = keyPresses.getReference (i);
        // Starting a note needs an exact match of the modifiers, mouse buttons aside, so a
        // shortcut such as Ctrl with a mapped letter does not play.
        const auto down =
            key.isCurrentlyDown() && juce::ModifierKeys::currentModifiers.withoutMouseButtons() == key.getModifiers();

        // The keysPressed test stops key repeat, or a second component passing on the same event,
        // from starting the note again.
        if (down && mayStartNotes && ! keysPressed[note])
        {
            keysPressed.setBit (note);
            state.noteOn (midiChannel, note, velocity);
            acted = true;
        }
        else if (! key.isCurrentlyDown() && keysPressed[note])
        {
            keysPressed.clearBit (note);
            state.noteOff (midiChannel, note, 0.0f);
            acted = true;
        }
    }

    return acted;
}

void MidiKeyboardComponent::releaseComputerKeyNotes()
{
    // Works from the recorded notes rather than the key mappings, and clears the record afterwards
    // so that a later release does not send a second note-off.
    for (int note = 0; note < MidiKeyboardState::numNotes; ++note)
        if (keysPressed[note])
            state.noteOff (midiChannel, note, 0.0f);
    keysPressed.clear();
}

void MidiKeyboardComponent::focusLost (FocusChangeType)
{
    // Passing true counts focus on any child of the top-level component, so moving between
    // controls of one window leaves these notes sounding.
    if (auto* top = getTopLevelComponent(); top == nullptr || ! top->hasKeyboardFocus (true))
        releaseComputerKeyNotes();

    // Pointer notes end on any loss of focus, and resetting the slot means a later mouse-up finds
    // nothing left to release.
    for (auto& note : mouseDownNotes)
    {
        if (note >= 0)
            state.noteOff (midiChannel, note, 0.0f);
        note = -1;
    }

    for (auto& note : mouseOverNotes)
        note = -1;
}

//======================================================================================================
bool MidiKeyboardComponent::isHeldByAnyPointer (int note) const
{
    return mouseDownNotes.contains (note);
}

void MidiKeyboardComponent::updateNoteUnderMouse (juce::Point<float> position, bool isDown, int finger)
{
    // A pointer index beyond the slots is ignored altogether: it neither hovers nor plays.
    if (! juce::isPositiveAndBelow (finger, maxPointers))
        return;

    const auto [newNote, noteVelocity] = getNoteAndVelocityAtPosition (position);
    const auto eventVelocity = useMousePositionForVelocity ? noteVelocity * velocity : velocity;

    const auto oldOver = mouseOverNotes.getUnchecked (finger);
    // Both the key left and the key entered need repainting, one to lose the hover overlay and one
    // to gain it; -1 on either side means no key there.
    if (newNote != oldOver)
    {
        if (oldOver >= 0)
            repaint (getRectangleForKey (oldOver).getSmallestIntegerContainer());
        if (newNote >= 0)
            repaint (getRectangleForKey (newNote).getSmallestIntegerContainer());
        mouseOverNotes.set (finger, newNote);
    }

    // Runs even when the hovered note is unchanged, because pressing or releasing without moving
    // must still start or end a note.
    updateFingerNote (finger, newNote, isDown, eventVelocity);
}

void MidiKeyboardComponent::updateFingerNote (int finger, int newNote, bool isDown, float noteVelocity)
{
    if (! juce::isPositiveAndBelow (finger, maxPointers))
        return;

    const auto oldDown = mouseDownNotes.getUnchecked (finger);

    if (isDown && newNote != oldDown)
    {
        if (oldDown >= 0)
        {
            // The slot is cleared before the check below; otherwise this pointer would count as a
            // holder of its own old note and the note-off would never be sent.
            mouseDownNotes.set (finger, -1);
            if (! isHeldByAnyPointer (oldDown))
                state.noteOff (midiChannel, oldDown, noteVelocity);
        }

        if (newNote >= 0 && ! isHeldByAnyPointer (newNote))
        {
            state.noteOn (midiChannel, newNote, noteVelocity);
            mouseDownNotes.set (finger, newNote);
        }
    }
    else if (! isDown && oldDown >= 0)
    {
        mouseDownNotes.set (finger, -1);
        if (! isHeldByAnyPointer (oldDown))
            state.noteOff (midiChannel, oldDown, noteVelocity);
    }
}

void MidiKeyboardComponent::mouseMove (const juce::MouseEvent& e)
{
    // Passing false for isDown also lets go of any note this pointer still holds.
    updateNoteUnderMouse (e.position, false, e.source.getIndex());
}

void MidiKeyboardComponent::mouseEnter (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e.position, false, e.source.getIndex());
}

void MidiKeyboardComponent::mouseExit (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e.position, false, e.source.getIndex());
}

void MidiKeyboardComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto note = getNoteAndVelocityAtPosition (e.position).note;
    if (note >= 0 && mouseDownOnKey (note, e))
        updateNoteUnderMouse (e.position, true, e.source.getIndex());
}

void MidiKeyboardComponent::mouseDrag (const juce::MouseEvent& e)
{
    // A drag to a place without a key, or one that is vetoed, changes nothing, so the pointer's
    // current note keeps sounding until it reaches another key or is released.
    const auto note = getNoteAndVelocityAtPosition (e.position).note;
    if (note >= 0 && mouseDraggedToKey (note, e))
        updateNoteUnderMouse (e.position, true, e.source.getIndex());
}

void MidiKeyboardComponent::mouseUp (const juce::MouseEvent& e)
{
    // The note is released first, so mouseUpOnKey runs with the pointer's slot already empty.
    updateNoteUnderMouse (e.position, false, e.source.getIndex());

    const auto note = getNoteAndVelocityAtPosition (e.position).note;
    if (note >= 0)
        mouseUpOnKey (note, e);
}

bool MidiKeyboardComponent::mouseDownOnKey (int, const juce::MouseEvent&)
{
    return true;
}

bool MidiKeyboardComponent::mouseDraggedToKey (int, const juce::MouseEvent&)
{
    return true;
}

void MidiKeyboardComponent::mouseUpOnKey (int, const juce::MouseEvent&)
{
}

//======================================================================================================
void MidiKeyboardComponent::refresh()
{
    // The flag is swapped before the state is read. A note that changes during the scan raises it
    // again and is picked up by the next tick.
    if (! takePendingUpdates())
        return;

    for (int note = getRangeStart(); note <= getRangeEnd(); ++note)
    {
        const auto down = state.isNoteOnForChannels (midiInChannelMask, note);
        // Comparing with the last noted picture limits repainting to keys that changed; a note
        // that went on and off between two ticks causes none.
        if (keysCurrentlyDrawnDown[note] != down)
        {
            keysCurrentlyDrawnDown.setBit (note, down);
            repaint (getRectangleForKey (note).getSmallestIntegerContainer());
        }
    }
}

//======================================================================================================
juce::Range<float> MidiKeyboardComponent::getKeyPosition (int note, float keyWidth) const
{
    const auto ratio = getBlackNoteWidthProportion();
    // The integer division picks the octave. Note 61 with keys 16 wide and a ratio of 0.7 starts
    // at 5 x 7 x 16 + 0.58 x 16 = 569.28 and, being black, ends 11.2 later at 580.48.
    const auto start = static_cast<float> (note / notesPerOctave) * static_cast<float> (whiteKeysPerOctave) * keyWidth
        + notePositionInOctave (note % notesPerOctave, ratio) * keyWidth;
    return { start, start + (isBlackNote (note) ? ratio * keyWidth : keyWidth) };
}

juce::String MidiKeyboardComponent::getWhiteNoteText (int note)
{
    // Multiples of 12 are the Cs. The number shown follows the octave set for middle C: if that is
    // 3, note 60 reads C3.
    if (note % notesPerOctave == 0)
        return juce::MidiMessage::getMidiNoteName (note, true, true, getOctaveForMiddleC());
    return {};
}

void MidiKeyboardComponent::colourChanged()
{
    setOpaque (findColour (whiteNoteColourId).isOpaque());
    repaint();
}

void MidiKeyboardComponent::drawKeyboardBackground (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.fillAll (juce::Colours::black);

    const auto width = static_cast<float> (getWidth());
    // The last key's rectangle marks where the keys stop, so the shadow and line do not run on
    // into empty space beyond them.
    const auto end = getRectangleForKey (getRangeEnd());
    const auto shadow = findColour (shadowColourId);

    if (! shadow.isTransparent())
    {
        juce::Point<float> from, to;
        juce::Rectangle<float> band;
        switch (getOrientation())
        {
            case horizontalKeyboard:
                from = { 0.0f, 0.0f };
                to = { 0.0f, shadowDepth };
                band = { 0.0f, 0.0f, end.getRight(), shadowDepth };
                break;
            case verticalKeyboardFacingLeft:
                from = { width - 1.0f, 0.0f };
                to = { width - shadowDepth, 0.0f };
                band = { width - shadowDepth, 0.0f, shadowDepth, end.getBottom() };
                break;
            case verticalKeyboardFacingRight:
                from = { 0.0f, 0.0f };
                to = { shadowDepth, 0.0f };
                // Facing right, the highest note is at the top, so the band runs from that key
                // down to the bottom edge.
                band = { 0.0f, end.getY(), shadowDepth, area.getBottom() - end.getY() };
                break;
            default: break;
        }
        g.setGradientFill ({ shadow, from, shadow.withAlpha (0.0f), to, false });
        g.fillRect (band);
    }

    // This line runs along the edge opposite the shadow.
    const auto line = findColour (keySeparatorLineColourId);
    if (! line.isTransparent())
    {
        g.setColour (line);
        switch (getOrientation())
        {
            case horizontalKeyboard: g.fillRect (0.0f, area.getBottom() - 1.0f, end.getRight(), 1.0f); break;
            case verticalKeyboardFacingLeft: g.fillRect (0.0f, 0.0f, 1.0f, end.getBottom()); break;
            case verticalKeyboardFacingRight: g.fillRect (width - 1.0f, end.getY(), 1.0f, area.getBottom() - end.getY()); break;
            default: break;
        }
    }
}

void MidiKeyboardComponent::drawWhiteKey (int note, juce::Graphics& g, juce::Rectangle<float> area)
{
    // Reads the state at paint time, so a repaint for another reason, such as hovering, already
    // shows the newest notes.
    drawWhiteNote (note, g, area, state.isNoteOnForChannels (midiInChannelMask, note), mouseOverNotes.contains (note),
                   findColour (keySeparatorLineColourId), findColour (textLabelColourId));
}

void MidiKeyboardComponent::drawBlackKey (int note, juce::Graphics& g, juce::Rectangle<float> area)
{
    drawBlackNote (note, g, area, state.isNoteOnForChannels (midiInChannelMask, note), mouseOverNotes.contains (note),
                   findColour (blackNoteColourId));
}

juce::Colour MidiKeyboardComponent::fillKey (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour base, bool isDown,
                                             bool isOver)
{
    // The overlays stack, pressed first and hover on top, so a key that is both shows both.
    auto fill = base;
    if (isDown)
        fill = fill.overlaidWith (findColour (keyDownOverlayColourId));
    if (isOver)
        fill = fill.overlaidWith (findColour (mouseOverKeyOverlayColourId));
    g.setColour (fill);
    g.fillRect (area);
    return fill;
}

void MidiKeyboardComponent::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                           juce::Colour lineColour, juce::Colour textColour)
{
    // The base is fully transparent: an idle white key leaves the painted background visible and
    // only the overlays add colour.
    fillKey (g, area, juce::Colours::white.withAlpha (0.0f), isDown, isOver);

    const auto text = getWhiteNoteText (note);
    if (text.isNotEmpty())
    {
        const auto fontHeight = juce::jmin (maxLabelHeight, getKeyWidth() * labelHeightPerKeyWidth);
        g.setColour (textColour);
        g.setFont (juce::Font (fontHeight).withHorizontalScale (labelHorizontalScale));

        switch (getOrientation())
        {
            case horizontalKeyboard:
                g.drawText (text, area.withTrimmedLeft (1.0f).withTrimmedBottom (2.0f), juce::Justification::centredBottom,
                            false);
                break;
            case verticalKeyboardFacingLeft:
                g.drawText (text, area.reduced (2.0f), juce::Justification::centredLeft, false);
                break;
            case verticalKeyboardFacingRight:
                g.drawText (text, area.reduced (2.0f), juce::Justification::centredRight, false);
                break;
            default: break;
        }
    }

    if (lineColour.isTransparent())
        return;

    g.setColour (lineColour);
    // Each white key draws the line at its low-note edge, which its neighbour shares, so the last
    // key must also draw the one at its far edge.
    const auto last = note == getRangeEnd();
    switch (getOrientation())
    {
        case horizontalKeyboard:
            g.fillRect (area.withWidth (1.0f));
            if (last)
                g.fillRect (area.translated (area.getWidth(), 0.0f).withWidth (1.0f));
            break;
        case verticalKeyboardFacingLeft:
            g.fillRect (area.withHeight (1.0f));
            if (last)
                g.fillRect (area.translated (0.0f, area.getHeight()).withHeight (1.0f));
            break;
        case verticalKeyboardFacingRight:
            // Low notes are at the bottom here, so the starting edge is the lower one. This call
            // also shortens the area, but its top stays put, which the closing line above the last
            // key relies on.
            g.fillRect (area.removeFromBottom (1.0f));
            if (last)
                g.fillRect (area.withY (area.getY() - 1.0f).withHeight (1.0f));
            break;
        default: break;
    }
}

void MidiKeyboardComponent::drawBlackNote (int, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                           juce::Colour noteFillColour)
{
    const auto fill = fillKey (g, area, noteFillColour, isDown, isOver);

    // A pressed key gets an outline in its unpressed colour and no highlight, which makes it look
    // flat.
    if (isDown)
    {
        g.setColour (noteFillColour);
        g.drawRect (area);
        return;
    }

    // Derived from the colour actually filled, so the highlight follows the hover overlay.
    g.setColour (fill.brighter (highlightBrightness));
    // The highlight leaves an eighth free on both long sides and at the front end. A horizontal
    // key of 16 by 80 gets one 12 wide and 70 high, starting at the top.
    const auto sideInset = area.getWidth() / 8.0f;
    const auto lengthInset = area.getHeight() / 8.0f;
    switch (getOrientation())
    {
        case horizontalKeyboard: g.fillRect (area.reduced (sideInset, 0.0f).withTrimmedBottom (lengthInset)); break;
        case verticalKeyboardFacingLeft:
            g.fillRect (area.reduced (0.0f, area.getHeight() / 8.0f).withTrimmedLeft (area.getWidth() / 8.0f));
            break;
        case verticalKeyboardFacingRight:
            g.fillRect (area.reduced (0.0f, area.getHeight() / 8.0f).withTrimmedRight (area.getWidth() / 8.0f));
            break;
        default: break;
    }
}
} // namespace kelvra::gui
