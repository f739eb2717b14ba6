#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvra::gui
{
/** A popup-menu item's shortcut, right-aligned in three quarters of the item's font, slightly narrowed. */
void drawPopupMenuShortcut (juce::Graphics&, const juce::Font& itemFont, const juce::String& shortcut, juce::Rectangle<int> area);

/** The shared library's look: dark grey surfaces framed in orange, titles in "Oswald", running text in
    "Sintony". Draws the alerts, and is the base of the header, footer, settings and browser looks. */
class GlobalLookAndFeel : public juce::LookAndFeel_V4
{
public:
    GlobalLookAndFeel();
    ~GlobalLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted,
                               bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& text) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawResizableWindowBorder (juce::Graphics&, int width, int height, const juce::BorderSize<int>&,
                                    juce::ResizableWindow&) override;
    /** A caret that blinks only in the focused editor. */
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;

    /** An alert's background, frame, logo, title and message; an empty title or message area (width or
        height 0 or less) takes its default place. */
    virtual void drawAlertComponentBase (juce::Graphics&, juce::Rectangle<int> bounds, juce::String title, juce::String message,
                                         juce::Rectangle<int> titleArea, juce::Rectangle<int> messageArea);
    /** The same with room for a text box under the message; the areas given are ignored. */
    virtual void drawAlertWithTextbox (juce::Graphics&, juce::Rectangle<int> bounds, juce::String title, juce::String message,
                                       juce::Rectangle<int> titleArea, juce::Rectangle<int> messageArea);
    /** The same for a notification: a taller title over the message; the areas given are ignored. */
    virtual void drawNotificationAlert (juce::Graphics&, juce::Rectangle<int> bounds, juce::String title, juce::String message,
                                        juce::Rectangle<int> titleArea, juce::Rectangle<int> messageArea);

    /** An alert's message in `colour`, centred, in lines of at most the area's width that break only between
        words (and at a newline); smaller than `font` when it must be to fit the area's height, never smaller
        than six lines' height, and cut after the last whole line that fits, with an ellipsis. */
    static juce::TextLayout layoutAlertMessage (const juce::String& message, juce::Font font, juce::Rectangle<float> area,
                                                juce::Colour colour);

protected:
    /** A popup-menu separator: an engraved line two pixels high across the middle of the item. */
    static void drawEngravedSeparator (juce::Graphics&, juce::Rectangle<int> area);

private:
    juce::Colour windowBorderColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalLookAndFeel)
};
} // namespace kelvra::gui
