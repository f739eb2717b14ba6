/*
 * Checks the instrument's look-and-feel by what it returns and by what it paints. The fixture
 * holds one look-and-feel object; a test either asks it for a size, font or colour, or hands it
 * the Graphics of an off-screen image and reads pixels back. Pixels the drawing code leaves alone
 * keep alpha 0, so a zero alpha means that nothing was painted there. Pixels inside a flat fill
 * are compared with a tolerance of 2, while thin outlines and small shapes get 20 to 40 because
 * antialiasing blends their edges.
 */
#include <KV_Shared_Lib/gui/KV_EmbeddedTypeface.h>
#include <constants/Colours.h>
#include <gui/lookandfeel/EditableLabel.h>
#include <gui/lookandfeel/Fonts.h>
#include <gui/lookandfeel/Global.h>
#include <gui/support/Rendering.h>

namespace colours = torvane::lookandfeel::colours;
namespace fonts = torvane::lookandfeel::fonts;
using torvane::test::countDrawn;
using torvane::test::isNear;
using torvane::test::renderImage;

class InstrumentLookAndFeelTest : public torvane::test::GuiTest
{
protected:
    // Paints one 300 by 46 row with the text "Item". The two fixed false arguments say that the
    // row is neither a separator nor the parent of a submenu, and the final nullptr passes no text
    // colour of its own, so the colour comes from the look-and-feel.
    juce::Image drawItem (bool active, bool highlighted, bool ticked, const juce::Drawable* icon = nullptr)
    {
        return renderImage (300, 46,
                            [&] (juce::Graphics& g) {
                                lookAndFeel.drawPopupMenuItem (g, { 0, 0, 300, 46 }, false, active, highlighted, ticked, false,
                                                               "Item", {}, icon, nullptr);
                            });
    }

    // GoogleTest builds a new fixture for each test, so a colour changed on this object in one
    // test can't reach another.
    torvane::lookandfeel::Global lookAndFeel;
};

TEST_F (InstrumentLookAndFeelTest, TooltipsOpenAwayFromTheParentsCentreAtLeast160By46)
{
    const juce::Rectangle<int> parent (0, 0, 2000, 1000);

    // The point (300, 200) lies left of and above the parent's centre (1000, 500), so the tip
    // opens to the right and below: x = 300 + 24 and y = 200 + 6.
    const auto leftTop = lookAndFeel.getTooltipBounds ("Cutoff", { 300, 200 }, parent);
    EXPECT_EQ (leftTop, juce::Rectangle<int> (324, 206, 160, 46));

    const auto rightBottom = lookAndFeel.getTooltipBounds ("Cutoff", { 1500, 800 }, parent);
    // Right of and below the centre the tip opens the other way, and its far edges are what is
    // anchored: right = 1488 and bottom = 794. The offsets are not mirrored, as the horizontal gap
    // is 12 here and 24 on the other side.
    EXPECT_EQ (rightBottom.getRight(), 1500 - 12);
    EXPECT_EQ (rightBottom.getBottom(), 800 - 6);

    // Kept inside the parent near its edge.
    EXPECT_TRUE (parent.contains (lookAndFeel.getTooltipBounds ("Cutoff", { 1990, 5 }, parent)));

    // Longer than 400 pixels: wrapped into balanced lines, so taller, and no wider than the limit allows.
    const auto wrapped = lookAndFeel.getTooltipBounds (
        "Sets how far the filter envelope moves the cutoff frequency when a key is pressed and released again", { 300, 200 },
        parent);
    EXPECT_GT (wrapped.getHeight(), 46);
    // The 400 limits the text; the other 36 pixels are what the bubble may add around it.
    EXPECT_LE (wrapped.getWidth(), 400 + 36);
}

TEST_F (InstrumentLookAndFeelTest, TheBubbleHasCorner16WhateverCornerIsAskedFor)
{
    const auto bubble = renderImage (160, 46,
                                     [&] (juce::Graphics& g) {
                                         lookAndFeel.drawTooltipBackground (g, { 0, 0, 160, 46 }, 2.0f);
                                     });

    // With a corner of 16 the arc's centre is (16, 16). The middle of pixel (3, 3) is 12.5 away on
    // both axes, about 17.7 in a straight line, so it falls outside the curve. With the requested
    // corner of 2 it would be painted.
    EXPECT_EQ (bubble.getPixelAt (3, 3).getAlpha(), 0) << "rounded well beyond a corner of 2";
    EXPECT_TRUE (isNear (bubble.getPixelAt (80, 2), colours::White, 30)) << "a light outline";
    EXPECT_TRUE (isNear (bubble.getPixelAt (80, 23), colours::DarkGrey, 2));
    EXPECT_EQ (lookAndFeel.getTipHeight(), 46);

    const auto menu = renderImage (160, 46, [&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground (g, 160, 46); });
    // Image's == asks whether two images share the same pixel data, so for two separate renderings
    // the comparison rests on the count of drawn pixels.
    EXPECT_TRUE (menu == bubble || countDrawn (menu, menu.getBounds()) == countDrawn (bubble, bubble.getBounds()));
}

TEST_F (InstrumentLookAndFeelTest, MenuItemsAre46HighWhateverTheMenuAsks)
{
    int width = 0, height = 0;
    // The 20 is the standard item height requested by the menu. It doesn't change the resulting
    // height of 46, but it does lead to a smaller measuring font than the 0 passed below, which
    // requests no particular height.
    lookAndFeel.getIdealPopupMenuItemSize ("Sawtooth", false, 20, width, height);
    EXPECT_EQ (height, 46);
    int wideWidth = 0;
    lookAndFeel.getIdealPopupMenuItemSize ("Sawtooth", false, 0, wideWidth, height);
    EXPECT_EQ (height, 46);
    EXPECT_LT (width, wideWidth) << "the width is measured in the smaller font";
    EXPECT_GT (width, 2 * 46);

    // The true marks a separator. It gets its own fixed size, so neither the empty text nor the
    // requested height of 30 shows in the result.
    lookAndFeel.getIdealPopupMenuItemSize ({}, true, 30, width, height);
    EXPECT_EQ (width, 50);
    EXPECT_EQ (height, 3);
}

TEST_F (InstrumentLookAndFeelTest, MenuItemsShowTheirState)
{
    const auto highlight = colours::DarkGrey.brighter (0.75f);
    // Pixel (150, 10) is well to the right of the short text, so it shows the row's background
    // alone.
    EXPECT_TRUE (isNear (drawItem (true, true, false).getPixelAt (150, 10), highlight, 2));
    EXPECT_EQ (drawItem (false, true, false).getPixelAt (150, 10).getAlpha(), 0) << "inactive items are never highlighted";

    // Inactive text at half its colour's alpha.
    const auto inactive = drawItem (false, false, false);
    // Glyph edges are antialiased and therefore fainter than the text colour. The largest alpha in
    // the row comes from a fully covered pixel and so gives the true text alpha: half of 255 is
    // about 128.
    int maxAlpha = 0;
    for (int y = 0; y < 46; ++y)
        for (int x = 0; x < 300; ++x)
            maxAlpha = juce::jmax (maxAlpha, int (inactive.getPixelAt (x, y).getAlpha()));
    EXPECT_NEAR (maxAlpha, 128, 2);

    // A ticked item without an icon: an accent dot in the icon square.
    const auto ticked = drawItem (true, false, true);
    // The icon square is as wide as the row is high, 46 pixels, which puts its centre at (23, 23).
    EXPECT_TRUE (isNear (ticked.getPixelAt (23, 23), colours::Accent, 20));

    // With an icon the text starts 12 pixels further right.
    juce::DrawableRectangle square;
    square.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0, 0, 10, 10)));
    square.setFill (juce::Colours::blue);
    // Finds the left edge of the text by scanning columns until one holds a drawn pixel. The scan
    // starts at 50 to pass over the 46 pixel icon square; otherwise the icon itself would be found
    // first. The result is -1 when nothing is drawn, and if both rows came back empty their
    // difference would be 0 and the check for 12 would still fail.
    const auto firstTextColumn = [] (const juce::Image& image)
    {
        for (int x = 50; x < image.getWidth(); ++x)
            if (countDrawn (image, { x, 0, 1, image.getHeight() }) > 0)
                return x;
        return -1;
    };
    // (The first drawn column of a glyph may fall a pixel either way.)
    EXPECT_NEAR (firstTextColumn (drawItem (true, false, false, &square)) - firstTextColumn (drawItem (true, false, false)), 12,
                 1);
}

TEST_F (InstrumentLookAndFeelTest, ATransparentOutlineColourDrawsNoOutline)
{
    juce::TextEditor editor;
    editor.setSize (200, 40);
    // A colour set on the component takes precedence over the look-and-feel's own, so this decides
    // what the outline code finds for the editor.
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    EXPECT_EQ (
        countDrawn (renderImage (200, 40, [&] (juce::Graphics& g) { lookAndFeel.drawTextEditorOutline (g, 200, 40, editor); }),
                    { 0, 0, 200, 40 }),
        0);

    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::red);
    const auto outlined =
        renderImage (200, 40, [&] (juce::Graphics& g) { lookAndFeel.drawTextEditorOutline (g, 200, 40, editor); });
    EXPECT_TRUE (isNear (outlined.getPixelAt (100, 1), juce::Colours::red, 40));
    // The middle stays untouched: the method paints only the border and must not cover the
    // editor's text.
    EXPECT_EQ (outlined.getPixelAt (100, 20).getAlpha(), 0);
}

TEST_F (InstrumentLookAndFeelTest, TheFontsShareTheEmbeddedFace)
{
    // The heights and weights differ, but the typeface is compared by pointer. Equal pointers show
    // that the fonts use the very same loaded face, not another one with the same name.
    for (const auto& [font, height, bold] : { std::tuple { fonts::Title(), 20.0f, true },
                                              { fonts::BoldLabel(), 15.0f, true },
                                              { fonts::SmallBoldLabel(), 14.0f, true },
                                              { fonts::Label(), 16.0f, false } })
    {
        EXPECT_FLOAT_EQ (font.getHeight(), height);
        EXPECT_EQ (font.isBold(), bold);
        EXPECT_EQ (font.getTypefacePtr(),
                   bold ? kelvra::gui::EmbeddedTypeface::getBold() : kelvra::gui::EmbeddedTypeface::getRegular());
    }
    EXPECT_EQ (fonts::HelveticaTypeface(), fonts::Label().getTypefacePtr());
}

TEST_F (InstrumentLookAndFeelTest, TheValueTipBubbleDrawsThroughTheInstrumentLook)
{
    kelvra::gui::TooltipHandler::Tip tip;
    // The tip only refers to the look-and-feel and doesn't own it, so it is detached again at the
    // end of the test.
    tip.setLookAndFeel (&lookAndFeel);
    tip.setSize (200, 46);
    tip.getLabel().setText ("440 Hz", juce::dontSendNotification);

    // A snapshot paints the component into an image, so the tip needs no window on the screen.
    const auto image = tip.createComponentSnapshot (tip.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0) << "corner 16, not the 2 the bubble asks for";
    EXPECT_TRUE (isNear (image.getPixelAt (100, 2), colours::White, 30));
    // Near the left edge and at mid height, this pixel shows the bubble's fill without the label's
    // text.
    EXPECT_TRUE (isNear (image.getPixelAt (8, 23), colours::DarkGrey, 2));
    EXPECT_EQ (tip.getTipHeight(), 46);
    tip.setLookAndFeel (nullptr);
}

TEST_F (InstrumentLookAndFeelTest, SetsItsSchemeThenItsOwnColours)
{
    // The first pair fixes the element type of the whole list. Its id is converted to int because
    // the ids come from different enums, which the entries after it could not otherwise share.
    for (const auto& [id, colour] : { std::pair { int (juce::ResizableWindow::backgroundColourId), colours::DarkGrey },
                                      { juce::Slider::rotarySliderOutlineColourId, colours::MidGrey },
                                      { juce::Slider::textBoxHighlightColourId, juce::Colour (0x406D6C6B) },
                                      { juce::PopupMenu::backgroundColourId, juce::Colours::transparentWhite },
                                      { juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFF818180) },
                                      { juce::TooltipWindow::outlineColourId, colours::White } })
        EXPECT_EQ (lookAndFeel.findColour (id), colour) << juce::String::toHexString (id);
}

TEST_F (InstrumentLookAndFeelTest, AlertButtonsGetSintonyAtLeast20AndOthersJucesDefault)
{
    juce::TextButton plain;
    // A plain button's font is 0.6 of its height with a ceiling of 15: a height of 20 gives 12,
    // while 40 would give 24 and is held at 15.
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (plain, 20).getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (plain, 40).getHeight(), 15.0f);

    juce::AlertWindow alert ("Title", "Message", juce::MessageBoxIconType::NoIcon);
    // This button differs from the plain one only in being a child of the alert window, and that
    // alone must change its font.
    auto* inAlert = new juce::TextButton();
    alert.addAndMakeVisible (inAlert);
    EXPECT_EQ (lookAndFeel.getTextButtonFont (*inAlert, 30).getTypefaceName(), "Sintony");
    // Half the button's height, but never under 20: a height of 30 would give 15 and is raised to
    // 20, while 60 gives 30.
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (*inAlert, 30).getHeight(), 20.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (*inAlert, 60).getHeight(), 30.0f);
    // addAndMakeVisible doesn't take ownership, so the button is taken out of the alert and then
    // deleted here.
    alert.removeChildComponent (inAlert);
    delete inAlert;
}

TEST_F (InstrumentLookAndFeelTest, SliderTextBoxesAreEditableLabelsJustifiedByTheirPosition)
{
    const std::pair<juce::Slider::TextEntryBoxPosition, juce::Justification> cases[] = {
        { juce::Slider::TextBoxLeft, juce::Justification::centredLeft },
        { juce::Slider::TextBoxRight, juce::Justification::centredRight },
        { juce::Slider::TextBoxBelow, juce::Justification::centred },
        { juce::Slider::NoTextBox, juce::Justification::centred },
    };
    for (const auto& [position, justification] : cases)
    {
        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, position);
        // The look-and-feel returns a raw pointer that the caller must delete; the unique_ptr does
        // so at the end of each round.
        std::unique_ptr<juce::Label> box (lookAndFeel.createSliderTextBox (slider));
        auto* label = dynamic_cast<torvane::lookandfeel::EditableLabel*> (box.get());
        // An ASSERT leaves the test at once, which keeps the lines below from using a null label.
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getJustificationType(), justification);
        // The box is of the editable type, yet neither a single nor a double click opens its
        // editor as it is created.
        EXPECT_FALSE (label->isEditableOnSingleClick() || label->isEditableOnDoubleClick());
        EXPECT_FALSE (label->abbreviate);
        EXPECT_EQ (label->findColour (juce::Label::textColourId), colours::LightGrey);
        EXPECT_EQ (label->getFont().getHeight(), fonts::Label().getHeight());
    }
}
