#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvra::gui
{
/** A text caret that blinks only while its editor holds the keyboard focus. JUCE's own caret keeps blinking
    (hidden) in every text editor that exists, focused or not, which wakes the message thread a few times a
    second per editor for nothing. Looks and blinks like JUCE's caret. */
class FocusCaret : public juce::CaretComponent
{
public:
    static constexpr int blinkMilliseconds = 380;

    explicit FocusCaret (juce::Component* keyFocusOwner);

    void setCaretPosition (const juce::Rectangle<int>& characterArea) override;

    bool isBlinking() const { return blink.isTimerRunning(); }

private:
    bool shouldBeShown() const;

    struct Blink final : juce::Timer
    {
        explicit Blink (FocusCaret& c) : caret (c) {}
        void timerCallback() override;
        FocusCaret& caret;
    };

    juce::Component* owner;
    Blink blink { *this };
};
} // namespace kelvra::gui
