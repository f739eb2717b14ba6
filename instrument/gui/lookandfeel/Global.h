#pragma once

#include <KV_Shared_Lib/gui/KV_TooltipHandler.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane::lookandfeel
{
/** A slider whose value text box reads unlike a knob's says how, so that the look, which sits below the
    controls, styles it without knowing their classes. */
class TextBoxStyled
{
public:
    enum class TextBoxStyle
    {
        plain,
        shortNames, // long value names in their short forms
        accent, // bold, in the accent colour, short forms
        title // the title font in white, short forms
    };

    virtual ~TextBoxStyled() = default;
    virtual TextBoxStyle getTextBoxStyle() const = 0;
};

/** The instrument editor's look: dark grey surfaces, light text, popup menus and tooltips as rounded
    bubbles with a light outline. The editor sets it on itself, so everything in it without a look of its
    own draws through it, the value-tip bubble included. */
class Global : public juce::LookAndFeel_V4, public kelvra::gui::TooltipHandler::Tip::LookAndFeelMethods
{
public:
    Global();
    ~Global() override;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardItemHeight, int& idealWidth,
                                    int& idealHeight) override;
    /** The value box of instrument sliders: an editable label that edits on its own slow click. */
    juce::Label* createSliderTextBox (juce::Slider&) override;
    /** A caret that blinks only in the focused editor. */
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawResizableWindowBorder (juce::Graphics&, int width, int height, const juce::BorderSize<int>&,
                                    juce::ResizableWindow&) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int width, int height, int titleSpaceX,
                                     int titleSpaceWidth, const juce::Image* icon, bool drawTitleTextOnLeft) override;

    /** The bubble of tooltips, popup menus and value tips; always with corner size 16. */
    void drawTooltipBackground (juce::Graphics&, juce::Rectangle<float> area, float cornerSize) override;
    int getTipHeight() override;

    /** Tooltip text centred and wrapped by word into balanced lines at most 400 wide. */
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour);

private:
    juce::Font getItemFont();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Global)
};
} // namespace torvane::lookandfeel
