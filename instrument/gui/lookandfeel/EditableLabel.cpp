/*
 * Draws a slider's value and decides from press and release whether the user meant to type a new
 * one. mouseDown records place and time, and mouseUp compares them with the slow-click limits
 * before opening the editor that createEditorComponent builds. Text changes may be swapped for a
 * short form, which is then what paint measures and squeezes.
 */
#include "EditableLabel.h"

#include <constants/BeatSubdivision.h>
#include <constants/Colours.h>

namespace torvane::lookandfeel
{
namespace
{
    bool hasKeyModifier (const juce::MouseEvent& e)
    {
        return e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown() || e.mods.isCommandDown();
    }

    // Typed as uint8 so that withAlpha takes it on the 0 to 255 scale; 0x40 is about a quarter
    // opaque.
    constexpr juce::uint8 highlightAlpha = 0x40;
    const juce::Colour focusedOutline = juce::Colour (0x99808080);
} // namespace

EditableLabel::EditableLabel() : juce::Label ({}, {})
{
}

EditableLabel::~EditableLabel() = default;

void EditableLabel::mouseDown (const juce::MouseEvent& e)
{
    // The base label's press handling is left out: the knob underneath takes the press.
    if (hasKeyModifier (e))
        return;

    mouseDownPosition = e.getPosition();
    mouseDownTime = clock();
}

void EditableLabel::mouseUp (const juce::MouseEvent& e)
{
    if (hasKeyModifier (e))
        return;

    // Unsigned subtraction stays right when the millisecond counter wraps: a press at 4294967200
    // and a release at 104 give 200.
    const auto elapsed = clock() - mouseDownTime;
    // The cast drops the fraction, so 3 pixels across and 3 down (about 4.24) count as 4 and still
    // pass.
    const auto distance = static_cast<int> (mouseDownPosition.getDistanceFrom (e.getPosition()));

    // A text box its panel made read-only never opens an editor.
    if (elapsed >= slowClickMilliseconds && distance <= slowClickMaxTravel && isEditable())
        showEditor();
}

void EditableLabel::resized()
{
    // Leaves a gap under the editor without letting its height go negative: a label 20 high gives
    // 17, one of 4 gives 1, and 3 or less gives 0.
    if (auto* editor = getCurrentTextEditor())
        editor->setBounds (0, 0, getWidth(), getHeight() < editorBottomGap + 1 ? 0 : getHeight() - editorBottomGap);
}

juce::TextEditor* EditableLabel::createEditorComponent()
{
    // Ownership of the raw pointer passes to the base label, which deletes the editor when editing
    // ends.
    auto* editor = new juce::TextEditor (juce::String());
    editor->setPopupMenuEnabled (false);
    editor->setFont (getFont());
    editor->setJustification (getJustificationType());
    editor->setColour (juce::TextEditor::textColourId, findColour (juce::Label::textColourId));
    editor->setColour (juce::TextEditor::backgroundColourId, findColour (juce::Label::backgroundColourId));
    editor->setColour (juce::TextEditor::highlightColourId, colours::LightGrey.withAlpha (highlightAlpha));
    editor->setColour (juce::TextEditor::highlightedTextColourId, colours::White);
    editor->setColour (juce::CaretComponent::caretColourId, colours::Accent);
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, focusedOutline);
    return editor;
}

void EditableLabel::textWasChanged()
{
    if (! abbreviate)
        return;

    // No short form is itself a key, so the second pass through here stops.
    const auto& abbreviations = utils::mappings::Abbreviations;
    // No notification is sent, so the label's listeners do not take the short form for a user's
    // edit.
    if (const auto found = abbreviations.find (getText()); found != abbreviations.end())
        setText (found->second, juce::dontSendNotification);
}

void EditableLabel::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::Label::backgroundColourId));

    if (isBeingEdited())
    {
        if (isEnabled())
            g.setColour (findColour (juce::Label::outlineColourId));
    }
    else
    {
        const auto alpha = isEnabled() ? 1.0f : 0.5f;
        const auto textColour = findColour (juce::Label::textColourId);
        g.setColour (textColour.withAlpha (juce::jmin (1.0f, textColour.getFloatAlpha() * alpha)));

        auto font = getFont();
        const auto area = getBorderSize().subtractedFrom (getLocalBounds());
        const auto textWidth = font.getStringWidthFloat (getText());
        // The scale is the share of the text that fits: 50 pixels for a text 80 wide give 0.625,
        // unless the label's minimum scale is higher.
        if (textWidth > static_cast<float> (area.getWidth()) && textWidth > 0.0f)
            font.setHorizontalScale (juce::jmax (getMinimumHorizontalScale(), static_cast<float> (area.getWidth()) / textWidth));

        g.setFont (font);
        g.drawText (getText(), area, getJustificationType(), false);

        const auto outline = findColour (juce::Label::outlineColourId);
        g.setColour (outline.withAlpha (outline.getFloatAlpha() * alpha));
    }

    g.drawRect (getLocalBounds());
}
} // namespace torvane::lookandfeel
