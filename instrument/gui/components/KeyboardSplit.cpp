/*
 * Places a thumb above the keyboard at the split note and lets a drag move it. A drag only writes
 * the parameter; the attachment's callback then moves the thumb, so mouse and host changes share
 * the path through updatePositionFromMidiNote(). Placing the thumb and reading a drag both use the
 * keyboard's key rectangles, so the keyboard needs its bounds and key width before this strip is
 * laid out.
 */
#include "KeyboardSplit.h"

#include <constants/KeyboardLayout.h>
#include <constants/ParameterIds.h>
#include <gui/utils/Assets.h>
#include <parameters/Parameters.h>

namespace torvane::components
{
namespace layout = constants::keyboard;

namespace
{
    constexpr const char* thumbImagePath = "sliders/keyboard-split-thumb.png";
    constexpr int lastMidiNote = 127;
} // namespace

KeyboardSplit::KeyboardSplit (juce::String parameterId, Parameters& parameters, Keyboard& keyboardToUse)
    : keyboard (keyboardToUse),
      paramId (std::move (parameterId))
{
    thumb.setName (paramId + "Image");
    thumb.setImage (utils::assets::getImage (thumbImagePath), juce::RectanglePlacement::stretchToFit);
    // The strip takes the press itself and tests it against the thumb's bounds in mouseDown().
    thumb.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (thumb);

    if (auto* parameter = parameters.get (paramId))
    {
        // Without a main state the attachment works with no undo manager.
        auto* undoManager = parameters.mainState != nullptr ? parameters.mainState->undoManager : nullptr;
        attachment = std::make_unique<juce::ParameterAttachment> (
            *parameter, [this] (float value) { updatePositionFromMidiNote (static_cast<int> (value)); }, undoManager);
        // Runs the callback with the current value, so the thumb starts at the parameter's note
        // and not at the default 60.
        attachment->sendInitialUpdate();
    }

    layerModeListener.attachToValueTreeParameter (parameters.get (parameter::ids::layers::Mode),
                                                  [this] (float mode)
                                                  { thumb.setVisible (static_cast<int> (mode) == Parameters::Enums::Split); });
}

KeyboardSplit::~KeyboardSplit() = default;

void KeyboardSplit::resized()
{
    // The thumb takes its size first, because the strip's height and the thumb's centring depend
    // on it.
    const auto image = thumb.getImage();
    thumb.setSize (image.getWidth(), image.getHeight());

    const auto keys = keyboard.getBounds();
    // A keyboard at x 100 and 800 wide gives a strip at x 90, 820 wide. A changed size calls
    // resized() again from here; that inner call finds the same bounds and goes no further.
    setBounds (keys.getX() - margin, keys.getY() - thumb.getHeight(), keys.getWidth() + 2 * margin, thumb.getHeight());
    updatePositionFromMidiNote (splitNote);
}

void KeyboardSplit::updatePositionFromMidiNote (int note)
{
    // The stored note keeps the full MIDI range, while the drawn position is held to the existing
    // keys: note 20 is stored as 20 but drawn at key 36.
    splitNote = juce::jlimit (0, lastMidiNote, note);

    const auto key = juce::jlimit (layout::firstNote, layout::lastNote, splitNote);
    const auto rectangle = keyboard.getRectangleForKey (key);

    float edge = rectangle.getX();
    // Note 97 has no key and marks the right edge of key 96. A white key above a black one is
    // marked where the black key ends: note 38 uses the right edge of key 37.
    if (splitNote > layout::lastNote)
        edge = rectangle.getRight();
    else if (! layout::isBlack (key) && key > layout::firstNote && layout::isBlack (key - 1))
        edge = keyboard.getRectangleForKey (key - 1).getRight();

    // With an edge at 200 and a thumb 40 wide, the left side lands at 200 - 20 + 13 = 193.
    thumb.setBounds (static_cast<int> (edge) - thumb.getWidth() / 2 + thumbOffset, 0, thumb.getWidth(), thumb.getHeight());
}

void KeyboardSplit::mouseDown (const juce::MouseEvent& e)
{
    isDragging = thumb.getBounds().contains (static_cast<int> (e.position.x), static_cast<int> (e.position.y));
}

void KeyboardSplit::mouseUp (const juce::MouseEvent&)
{
    isDragging = false;
}

int KeyboardSplit::getNoteForDragPosition (int x) const
{
    // The strip's x is compared with the keyboard's key rectangles as it is: the pick lands a margin left
    // of the pointer, over the key edge the thumb marks.
    const auto position = static_cast<float> (x);
    const auto rectangleOf = [this] (int note) { return keyboard.getRectangleForKey (note); };

    if (position < rectangleOf (layout::firstNote).getX())
        return layout::firstNote;
    // One past the last key is a valid pick, shown at the last key's right edge.
    if (position > rectangleOf (layout::lastNote).getRight())
        return layout::lastNote + 1;

    for (int note = layout::firstNote; note <= layout::lastNote; ++note)
    {
        const auto rectangle = rectangleOf (note);
        if (! (rectangle.getX() <= position && position < rectangle.getRight()))
            continue;

        if (layout::isBlack (note))
            return note;
        if (note > layout::firstNote && layout::isBlack (note - 1) && x < static_cast<int> (rectangleOf (note - 1).getRight()))
            return note - 1;
        // White rectangles run on beneath the black keys: a point in key 36 at or past the left
        // edge of key 37 picks 37.
        if (note < layout::lastNote && layout::isBlack (note + 1) && x >= static_cast<int> (rectangleOf (note + 1).getX()))
            return note + 1;
        return note;
    }
    // Reached when x is exactly the last key's right edge, neither beyond it nor inside it;
    // mouseDrag() then leaves the note alone.
    return -1;
}

void KeyboardSplit::mouseDrag (const juce::MouseEvent& e)
{
    if (! isDragging || attachment == nullptr)
        return;

    const auto note = getNoteForDragPosition (static_cast<int> (e.position.x));
    // Movement within one key writes nothing, so each gesture below stands for a changed note.
    if (note < 0 || note == splitNote)
        return;

    attachment->setValueAsCompleteGesture (static_cast<float> (note));
}
} // namespace torvane::components
