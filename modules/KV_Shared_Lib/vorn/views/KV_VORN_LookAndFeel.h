#pragma once

#include <KV_Shared_Lib/gui/KV_GlobalLookAndFeel.h>

namespace kelvra::vorn
{
/** The patch browser's look and feel: its palette, fonts and row metrics scaled by the browser font size,
    its own face for JUCE's scroll bars, buttons, menus, text editors and knobs, and the drawing of every
    browser row, text bar and info label. Colours are read through the virtual getters so that a subclass's
    accent reaches every drawing. */
class LookAndFeel : public gui::GlobalLookAndFeel
{
public:
    LookAndFeel();
    ~LookAndFeel() override = default;

    virtual void initColours();
    virtual juce::Colour getMainAccentColour();
    virtual juce::Colour getDarkBackgroundColour();
    virtual juce::Colour getBackgroundColour();
    virtual juce::Colour getLightBackgroundColour();
    virtual juce::Colour getTextColour();
    virtual juce::Colour getButtonColour();
    virtual juce::Font getRegularFont();
    virtual juce::Font getBoldFont();
    virtual juce::Font getOswaldFont();
    virtual int getListRowHeight();
    virtual float getListRowFontHeight();
    virtual float getHeaderFontHeight();
    virtual float getComponentCornerSize();
    /** The face of every browser button: a rounded dark gradient with an accent outline. */
    virtual void drawComponentBackground (juce::Graphics& g, juce::Component& component, bool isMouseOver, bool isMouseDown);
    virtual float getMetadataDisplayLabelPadding();

    /** A metadata value: a dark bar `width` wide behind the text; `fullText` fits all lines, otherwise a
        text wider than the label is cut and ends in "...". */
    virtual void drawInfoLabel (juce::Graphics& g, juce::Label& label, float width, bool fullText, bool barOnly);
    virtual void drawListboxRow (int rowNumber, juce::Graphics& g, int width, int height, const juce::String& text,
                                 bool isSelected, bool isMarked);
    virtual void drawProgChangeListboxRow (int rowNumber, juce::Graphics& g, int width, int height, const juce::String& patchText,
                                           const juce::String& slotLabel, bool isSelected);
    virtual void drawProgChangeListboxComponent (juce::Graphics& g, bool isDragTarget, juce::Rectangle<int> bounds);
    virtual void drawPatchListboxRow (int rowNumber, juce::Graphics& g, int width, int height, int textWidth,
                                      const juce::String& text, bool isSelected);
    virtual void drawPatchListboxComponent (juce::Graphics& g, int width, int height, bool drawName, bool isSelected,
                                            const juce::String& text, juce::Rectangle<int> bounds);
    /** `text` is the label, "|  " and the path; a missing directory is drawn in red. */
    virtual void drawDirectoryMenuListboxRow (int rowNumber, juce::Graphics& g, int width, int height, const juce::String& text,
                                              bool isSelected, bool isMissing);
    /** A text bar's face: background, placeholder while empty, and a character counter when limited. */
    virtual void fillTextBarBackground (juce::Graphics& g, juce::TextEditor& editor, juce::Rectangle<int> bounds,
                                        bool showPlaceholder, const juce::String& placeholder, int maxLength);

    /** `getOswaldFont()` sized for a component `height` high, never taller than the component. */
    juce::Font getComponentFont (juce::Component& component, int height);

    /** The text an info label shows when `textWidth` of text must fit `labelWidth`: cut by the average
        character width, ending in "...". */
    static juce::String shortenToWidth (const juce::String& text, float textWidth, int labelWidth);
    /** The text an info label shows without `fullText`: its text measured in the regular font it is drawn
        in and shortened to the label's width. */
    juce::String getShortenedInfoText (juce::Label& label);

    // JUCE look-and-feel overrides.
    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    std::unique_ptr<juce::FocusOutline> createFocusOutlineForComponent (juce::Component& component) override;
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColourToUse) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getLabelFont (juce::Label& label) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    /** Fraction of a row's width left blank before its text. */
    float textMargin = 0.015f;
    /** The browser font size: scales every font and the list row height. */
    float scale = 1.0f;
    juce::Colour backgroundColour { 0xff383838 };
    juce::Colour lightBackgroundColour { 0xffe3e3e3 };

private:
    juce::Colour rowBackground (int rowNumber, bool isSelected);
};
} // namespace kelvra::vorn
