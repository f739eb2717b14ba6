#pragma once

#include <KV_Shared_Lib/gui/KV_RefreshClock.h>
#include <KV_Shared_Lib/midi/KV_MidiKeyboardState.h>

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>

namespace kelvra::gui
{
/** The on-screen piano keyboard on the shared library's keyboard state: plays notes by mouse, touch and
    computer keys, keeps which pointer holds which note so that a note ends only when its last pointer
    lets go, and redraws the keys whose state changed on the editor's refresh clock. Notes may change on any
    thread (the audio thread for notes that arrive by MIDI); its listener callbacks only raise a flag that
    the tick reads on the message thread. */
class MidiKeyboardComponent : public juce::KeyboardComponentBase, private RefreshClock::Client
{
public:
    enum ColourIds
    {
        whiteNoteColourId = 0x1005000,
        blackNoteColourId = 0x1005001,
        keySeparatorLineColourId = 0x1005002,
        mouseOverKeyOverlayColourId = 0x1005003,
        keyDownOverlayColourId = 0x1005004,
        textLabelColourId = 0x1005005,
        shadowColourId = 0x1005006
    };

    static constexpr int maxPointers = 32;

    MidiKeyboardComponent (MidiKeyboardState& state, Orientation orientation = horizontalKeyboard);
    ~MidiKeyboardComponent() override;

    void setMidiChannel (int channel) noexcept { midiChannel = juce::jlimit (1, 16, channel); }
    int getMidiChannel() const noexcept { return midiChannel; }
    /** The channels whose notes show a key as down (bit c - 1 for channel c). */
    void setMidiChannelsToDisplay (int mask) noexcept { midiInChannelMask = mask; }
    int getMidiChannelsToDisplay() const noexcept { return midiInChannelMask; }
    void setVelocity (float newVelocity, bool useMousePosition) noexcept;
    /** Notes played from computer keys are 12 x octave + the key's offset. */
    void setKeyPressBaseOctave (int octave) noexcept { keyPressBaseOctave = octave; }
    int getKeyPressBaseOctave() const noexcept { return keyPressBaseOctave; }
    /** Maps a computer key to a note offset, replacing whatever was mapped to that offset. */
    void setKeyPressForNote (const juce::KeyPress& key, int offset);
    void removeKeyPressForNote (int offset);
    void clearKeyMappings();

    /** Whether the key is one of the mapped computer keys (their modifiers included). */
    bool isNoteKey (const juce::KeyPress& key) const { return keyPresses.contains (key); }
    /** Brings the computer keys' notes up to date with which keys are held: starts the notes of newly held
        keys (unless `mayStartNotes` is false, while a text field takes the letters) and ends those of released
        keys. True when a note started or ended. Any component of the window may pass its key events on here,
        so the keys play whichever control holds the focus. */
    bool updateComputerKeyNotes (bool mayStartNotes);
    /** Ends every note the computer keys hold (the window lost the focus, so their releases go elsewhere). */
    void releaseComputerKeyNotes();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    /** Ends the notes the pointers hold, and those of the computer keys when the window as a whole lost
        the focus (within the window a key's release still reaches the keyboard through the editor). */
    void focusLost (FocusChangeType) override;
    void colourChanged() override;

    void drawKeyboardBackground (juce::Graphics&, juce::Rectangle<float> area) override;
    void drawWhiteKey (int note, juce::Graphics&, juce::Rectangle<float> area) override;
    void drawBlackKey (int note, juce::Graphics&, juce::Rectangle<float> area) override;
    /** Key geometry from this keyboard's own black-note width: JUCE 7.0.5's base keeps the black-key
        offsets in a table fixed by the first keyboard that asks, whatever its proportion. */
    juce::Range<float> getKeyPosition (int note, float keyWidth) const override;

    virtual void drawWhiteNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                                juce::Colour lineColour, juce::Colour textColour);
    virtual void drawBlackNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                                juce::Colour noteFillColour);
    /** Return false to veto the press or drag onto that key. */
    virtual bool mouseDownOnKey (int note, const juce::MouseEvent&);
    virtual bool mouseDraggedToKey (int note, const juce::MouseEvent&);
    virtual void mouseUpOnKey (int note, const juce::MouseEvent&);
    /** The text on a white key: the note name with its octave on every C. */
    virtual juce::String getWhiteNoteText (int note);

protected:
    void refresh() override;
    /** Plays the pointer's note: releases what it held before (unless another pointer holds it too) and
        starts the note under it when pressed. */
    void updateNoteUnderMouse (juce::Point<float> position, bool isDown, int finger);
    /** The note bookkeeping of one pointer: a pressed pointer that moved to `newNote` releases its old note
        (unless another pointer holds it too) and starts the new one unless another pointer holds it; a
        released pointer lets go of its note. */
    void updateFingerNote (int finger, int newNote, bool isDown, float noteVelocity);
    /** True when some pointer holds the note. */
    bool isHeldByAnyPointer (int note) const;
    /** Fills a key with its colour under the pressed and pointer overlays; returns the colour used. */
    juce::Colour fillKey (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour base, bool isDown, bool isOver);
    /** Swaps the pending flag back to "nothing pending"; true when something had changed. */
    bool takePendingUpdates() noexcept { return ! noPendingUpdates.exchange (true); }

    MidiKeyboardState& state;
    int midiChannel = 1;
    int midiInChannelMask = 0xffff;
    int keyPressBaseOctave = 6;
    float velocity = 1.0f;
    bool useMousePositionForVelocity = true;
    juce::Array<int> mouseOverNotes, mouseDownNotes;
    juce::Array<juce::KeyPress> keyPresses;
    juce::Array<int> keyPressNotes;
    juce::BigInteger keysPressed, keysCurrentlyDrawnDown;
    std::atomic<bool> noPendingUpdates { true };

private:
    /** Lowers the "nothing pending" flag on any thread. The state's listener is this member rather than
        the component itself: a derived keyboard's construction and destruction rewrite the component's
        dispatch tables while the audio thread may already (or still) call its listeners. */
    struct StateListener final : MidiKeyboardState::Listener
    {
        explicit StateListener (std::atomic<bool>& flag) : noPendingUpdates (flag) {}
        void handleNoteOn (MidiKeyboardState*, int, int, float) override { noPendingUpdates.store (false); }
        void handleNoteOff (MidiKeyboardState*, int, int, float) override { noPendingUpdates.store (false); }
        std::atomic<bool>& noPendingUpdates;
    };

    StateListener stateListener { noPendingUpdates };
    RefreshClockRegistration clockRegistration { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiKeyboardComponent)
};
} // namespace kelvra::gui
