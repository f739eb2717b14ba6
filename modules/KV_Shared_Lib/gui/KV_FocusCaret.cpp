#include "KV_FocusCaret.h"

namespace kelvra::gui
{
FocusCaret::FocusCaret (juce::Component* keyFocusOwner) : juce::CaretComponent (keyFocusOwner), owner (keyFocusOwner)
{
}

void FocusCaret::setCaretPosition (const juce::Rectangle<int>& characterArea)
{
    // The editor moves its caret on every focus change, so this is where blinking starts and stops.
    const auto shown = shouldBeShown();
    setVisible (shown);
    setBounds (characterArea.withWidth (2));

    if (shown)
        blink.startTimer (blinkMilliseconds);
    else
        blink.stopTimer();
}

bool FocusCaret::shouldBeShown() const
{
    return owner == nullptr || (owner->hasKeyboardFocus (false) && ! owner->isCurrentlyBlockedByAnotherModalComponent());
}

void FocusCaret::Blink::timerCallback()
{
    if (! caret.shouldBeShown())
    {
        caret.setVisible (false);
        stopTimer();
        return;
    }

    caret.setVisible (! caret.isVisible());
}
} // namespace kelvra::gui
