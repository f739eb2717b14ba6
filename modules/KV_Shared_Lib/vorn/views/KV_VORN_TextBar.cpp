/*
 * Keeps a browser text field within its limit and tells the owner only about text that fits. Every
 * change notification runs through one handler, which refreshes font and placeholder, then either
 * shortens the text or calls the owner. Painting goes to the browser look and feel once there is
 * one, and to JUCE's plain editor until then.
 */
#include "KV_VORN_TextBar.h"

#include "KV_VORN_LookAndFeel.h"

namespace kelvra::vorn
{
TextBar::TextBar() : juce::TextEditor (juce::String())
{
    setMultiLine (true, true);
    setReturnKeyStartsNewLine (false);
    setIndents (10, 4);
    setPopupMenuEnabled (false);
    onReturnKey = [this] { giveAwayKeyboardFocus(); };
    onEscapeKey = [this] { giveAwayKeyboardFocus(); };
    onTextChange = [this] { handleTextChange(); };
}

void TextBar::lookAndFeelApplied()
{
    if (browserLookAndFeel != nullptr)
        setFont (browserLookAndFeel->getRegularFont());
}

void TextBar::handleTextChange()
{
    // Pasted text takes the bar's font.
    applyFontToAllText (getFont());
    showPlaceholder = isEmpty();
    repaint();

    // With a limit of 15, 20 pasted characters are cut to 15 and the owner hears nothing until the
    // second pass, where 15 > 15 is false.
    if (maxCharacters > 0 && getTotalNumChars() > maxCharacters)
    {
        // The shortened text comes back through this handler with its own notification.
        setText (getText().substring (0, maxCharacters), true);
        return;
    }

    if (onTextChanged)
        onTextChanged();
}

void TextBar::paintFace (juce::Graphics& g, int limitShown)
{
    if (browserLookAndFeel == nullptr)
    {
        juce::TextEditor::paint (g);
        return;
    }
    browserLookAndFeel->fillTextBarBackground (g, *this, getLocalBounds(), showPlaceholder, placeholderText, limitShown);
}

void TextBar::paint (juce::Graphics& g)
{
    paintFace (g, maxCharacters);
}

void TextBar::addPopupMenuItems (juce::PopupMenu&, const juce::MouseEvent*)
{
}
void TextBar::performPopupMenuAction (int)
{
}
} // namespace kelvra::vorn
