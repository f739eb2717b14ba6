/*
 * Tests GlobalLookAndFeel mostly by calling its draw methods directly on an offscreen image and
 * sampling pixels where each part should be. Components serve as arguments there and are not
 * painted themselves. Alert layouts are instead measured line by line through layoutAlertMessage,
 * and the caret test opens a real window, because focus needs one, and pumps messages until the
 * focus has moved. Many sampled points sit close to an edge, so moving a coordinate by a pixel can
 * change what is tested.
 */
#include <KV_Shared_Lib/gui/KV_EmbeddedTypeface.h>
#include <KV_Shared_Lib/gui/KV_FocusCaret.h>
#include <KV_Shared_Lib/gui/KV_GlobalLookAndFeel.h>
#include <KV_Shared_Lib/gui/KV_GlobalStyleSheet.h>
#include <KV_Shared_Lib/gui/KV_PluginFooterComponent.h>
#include <gui/support/Rendering.h>
#include <support/MessagePump.h>

#include <functional>

namespace Style = kelvra::gui::GlobalStyleSheet;
using torvane::test::countDrawn;
using torvane::test::isNear;
using torvane::test::renderImage;
using torvane::test::runLength;

class GlobalLookAndFeelTest : public torvane::test::GuiTest
{
protected:
    // Built after the GuiTest base and destroyed before it, and new for each test, so no colour or
    // state carries over.
    kelvra::gui::GlobalLookAndFeel lookAndFeel;
};

TEST_F (GlobalLookAndFeelTest, TextButtonsGetAnOrangeRimOfAFiftiethOfTheirWidthAtLeastTwoPixels)
{
    // The rim expected at each edge is a hundredth of the width with a floor of 2: 400 gives 4,
    // 200 gives 2, and 100 gives 2 rather than 1.
    for (const auto& [width, rim] : { std::pair { 100, 2 }, { 200, 2 }, { 400, 4 } })
    {
        juce::TextButton button;
        button.setSize (width, 40);
        const auto image = renderImage (width, 40,
                                        [&] (juce::Graphics& g)
                                        { lookAndFeel.drawButtonBackground (g, button, juce::Colours::lime, false, false); });

        EXPECT_EQ (runLength (image, 0, 20, 1, Style::Orange), rim) << width;
        EXPECT_EQ (runLength (image, width - 1, 20, -1, Style::Orange), rim) << width;
        // The last rim row and the first row below it together fix the top rim's thickness; at 400
        // wide these are rows 3 and 4.
        EXPECT_TRUE (isNear (image.getPixelAt (width / 2, rim - 1), Style::Orange)) << width;
        EXPECT_FALSE (isNear (image.getPixelAt (width / 2, rim), Style::Orange)) << width;
        // The face is dark whatever colour the caller asks for.
        EXPECT_TRUE (isNear (image.getPixelAt (width / 2, 20), Style::DarkGrey.darker (0.4f), 2)) << width;
    }
}

TEST_F (GlobalLookAndFeelTest, PressedWinsOverHighlightedOnTheButtonFace)
{
    juce::TextButton button;
    button.setSize (100, 40);
    const auto faceFor = [&] (bool highlighted, bool down)
    {
        return renderImage (100, 40,
                            [&] (juce::Graphics& g)
                            { lookAndFeel.drawButtonBackground (g, button, juce::Colours::lime, highlighted, down); })
            .getPixelAt (50, 20);
    };

    // Hover alone gives brightness 0.2; as soon as the button is down it is 0.1, hovered or not.
    EXPECT_TRUE (isNear (faceFor (true, false), Style::DarkGrey.withBrightness (0.2f), 2));
    EXPECT_TRUE (isNear (faceFor (true, true), Style::DarkGrey.withBrightness (0.1f), 2));
    EXPECT_TRUE (isNear (faceFor (false, true), Style::DarkGrey.withBrightness (0.1f), 2));
}

TEST_F (GlobalLookAndFeelTest, AWideProgressBarIsACapsuleFilledUpToItsProgress)
{
    // ProgressBar keeps a reference to this variable, so it is declared first and outlives the
    // bar. The fill drawn below follows the value passed to drawProgressBar, not this one, which
    // stays 0.
    double progress = 0.0;
    juce::ProgressBar bar (progress);
    bar.setLookAndFeel (&lookAndFeel);
    const auto draw = [&] (double value, const juce::String& text)
    { return renderImage (400, 40, [&] (juce::Graphics& g) { lookAndFeel.drawProgressBar (g, bar, 400, 40, value, text); }); };

    const auto empty = draw (0.0, {});
    EXPECT_EQ (empty.getPixelAt (0, 0).getAlpha(), 0) << "rounded corners";
    EXPECT_TRUE (isNear (empty.getPixelAt (200, 20), Style::DarkGrey));
    EXPECT_TRUE (isNear (empty.getPixelAt (200, 1), Style::Orange, 40)) << "the outline";

    const auto half = draw (0.5, {});
    // Half of 400 puts the edge of the fill near x 200, so 100 and 300 lie clearly on either side
    // of it.
    EXPECT_TRUE (isNear (half.getPixelAt (100, 20), Style::Orange));
    EXPECT_TRUE (isNear (half.getPixelAt (300, 20), Style::DarkGrey));

    const auto full = draw (1.0, {});
    EXPECT_TRUE (isNear (full.getPixelAt (380, 20), Style::Orange));

    const auto texted = draw (0.0, "Scanning");
    EXPECT_GT (runLength (texted, 150, 20, 1, Style::DarkGrey), 0);
    int white = 0;
    for (int x = 100; x < 300; ++x)
        white += isNear (texted.getPixelAt (x, 20), juce::Colours::white, 60) ? 1 : 0;
    EXPECT_GT (white, 0) << "the text shows";
    bar.setLookAndFeel (nullptr);
}

TEST_F (GlobalLookAndFeelTest, ASeparatorIsAnEngravedLineAcrossTheItemsMiddle)
{
    const auto image = renderImage (
        100, 10,
        [&] (juce::Graphics& g) {
            lookAndFeel.drawPopupMenuItem (g, { 0, 0, 100, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        });

    // Nothing lies under the lines, so the pixels hold the line colours themselves: black at alpha
    // 0x33 in row 4 and white at alpha 0x66 in row 5, on either side of the middle of a 10-high
    // item.
    EXPECT_TRUE (isNear (image.getPixelAt (50, 4), juce::Colour (0x33000000), 2));
    EXPECT_TRUE (isNear (image.getPixelAt (50, 5), juce::Colour (0x66FFFFFF), 2));
    EXPECT_EQ (countDrawn (image, { 0, 4, 100, 1 }), 90) << "5 pixels in from each side";
    EXPECT_EQ (countDrawn (image, { 0, 0, 100, 4 }) + countDrawn (image, { 0, 6, 100, 4 }), 0);
}

TEST_F (GlobalLookAndFeelTest, PopupItemsShowTheirState)
{
    const auto item = [&] (bool active, bool highlighted, bool ticked, bool subMenu, const juce::Drawable* icon = nullptr)
    {
        return renderImage (200, 30,
                            [&] (juce::Graphics& g)
                            {
                                lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 30 }, false, active, highlighted, ticked, subMenu,
                                                               "Item", {}, icon, nullptr);
                            });
    };

    // A ticked item without an icon: an orange dot in the icon square, and an orange sub-menu arrow.
    const auto ticked = item (true, false, true, true);
    // The icon square is as wide as the item is high, so its centre is at 15, 15.
    EXPECT_TRUE (isNear (ticked.getPixelAt (15, 15), Style::Orange, 30));
    int orangeAtRight = 0;
    for (int x = 180; x < 200; ++x)
        orangeAtRight += isNear (ticked.getPixelAt (x, 15), Style::Orange, 40) ? 1 : 0;
    EXPECT_GT (orangeAtRight, 0);

    // With an icon there is no dot.
    juce::DrawableRectangle square;
    square.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0, 0, 10, 10)));
    square.setFill (juce::Colours::blue);
    const auto withIcon = item (true, false, true, false, &square);
    EXPECT_TRUE (isNear (withIcon.getPixelAt (15, 15), juce::Colours::blue, 30));

    // An inactive highlighted item keeps the highlight fill.
    const auto inactive = item (false, true, false, false);
    EXPECT_TRUE (isNear (inactive.getPixelAt (150, 3), Style::DarkGrey.brighter (0.3f), 2));
}

TEST_F (GlobalLookAndFeelTest, AlertsPlaceLogoTitleAndMessageInProportionToTheirBounds)
{
    const juce::Rectangle<int> bounds (0, 0, 1000, 400);
    const auto image = renderImage (
        1000, 400, [&] (juce::Graphics& g) { lookAndFeel.drawAlertComponentBase (g, bounds, "TITLE", "message", {}, {}); });

    EXPECT_TRUE (isNear (image.getPixelAt (0, 200), Style::Orange)) << "the frame";
    EXPECT_TRUE (isNear (image.getPixelAt (10, 200), Style::DarkGrey)) << "the ground";

    // Brightness is the largest colour channel, so a strong orange may count as well as white; the
    // areas asked for below stay inside the frame.
    const auto whiteIn = [&] (juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
        return count;
    };

    // Logo 15 pixels in from the top-left, 80 high and 200 wide (quotient 2 widened by a quarter).
    EXPECT_GT (whiteIn ({ 15, 15, 200, 80 }), 0);
    // The logo ends at row 95, 15 plus 80, so row 96 leaves one pixel of slack. Columns 200 to 214
    // also belong to the message area, which a short centred message does not reach; a longer one
    // could break this check.
    EXPECT_EQ (whiteIn ({ 15, 96, 200, 100 }), 0);
    EXPECT_GT (whiteIn ({ 250, 20, 500, 60 }), 0) << "the title, top middle";
    EXPECT_GT (whiteIn ({ 200, 120, 600, 140 }), 0) << "the message, in the middle";
    EXPECT_EQ (whiteIn ({ 200, 270, 600, 120 }), 0) << "nothing under the message area";
}

TEST_F (GlobalLookAndFeelTest, ALongMessageIsCutToSixLinesNeverSqueezed)
{
    const juce::Rectangle<int> bounds (0, 0, 800, 600);
    juce::String message;
    for (int i = 0; i < 200; ++i)
        message << "word ";

    const auto image = renderImage (
        800, 600, [&] (juce::Graphics& g) { lookAndFeel.drawAlertComponentBase (g, bounds, "Title", message, {}, {}); });

    // The message area is 30 % to 65 % down; text of height 45 in six lines never reaches below it.
    int rows = 0;
    // Row 390 is 65 % of 600, and columns 160 to 640 are the middle 60 % of 800; stopping at 590
    // leaves out the frame at the bottom.
    for (int y = 390; y < 590; ++y)
        for (int x = 160; x < 640; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.8f)
            {
                ++rows;
                break;
            }
    EXPECT_EQ (rows, 0);
}

TEST_F (GlobalLookAndFeelTest, AlertMessagesBreakBetweenWordsAndFitTheirArea)
{
    // The editor's alerts are half its 2600-point width and 35 % of its height (extended or not); smaller
    // owners give smaller ones. The message takes 60 % by 35 %, in a font of 7.5 % of the alert's height.
    const std::pair<int, int> alerts[] = { { 1300, 527 }, { 1300, 428 }, { 900, 400 }, { 600, 300 } };
    const juce::String messages[] = {
        kelvra::gui::PluginFooterComponent::Texts::clearQuestion,
        "No audio device is open, so Torvane plays no sound.\nStart a JACK server, or choose a device on the settings "
        "page (the gear in the header).",
        "Move the selected collection to the trash?\nThis action cannot be undone.",
    };

    for (const auto& [width, height] : alerts)
    {
        // The first alert, 1300 x 527, gives an area of 780 x 184.45 and a font height of about
        // 39.5.
        const juce::Rectangle<float> area (0.0f, 0.0f, 0.6f * float (width), 0.35f * float (height));
        const auto font = kelvra::gui::EmbeddedTypeface::createFamilyFont ("Sintony", 0.075f * float (height));
        for (const auto& message : messages)
        {
            const auto layout = kelvra::gui::GlobalLookAndFeel::layoutAlertMessage (message, font, area, juce::Colours::white);
            const auto where = juce::String (width) + "x" + juce::String (height) + ": " + message.substring (0, 20);
            ASSERT_GT (layout.getNumLines(), 0) << where;
            EXPECT_LE (layout.getHeight(), area.getHeight()) << where;

            juce::String joined;
            for (int i = 0; i < layout.getNumLines(); ++i)
            {
                const auto& line = layout.getLine (i);
                EXPECT_LE (line.getLineBoundsX().getLength(), area.getWidth()) << where << " line " << i;
                // A position in the message, so the character before it is what the line broke on.
                // The first line starts at 0 and has none, hence the test on i.
                const auto start = line.stringRange.getStart();
                // Every line but the first starts after a space or a newline, so no word is split.
                if (i > 0)
                {
                    EXPECT_TRUE (juce::CharacterFunctions::isWhitespace (message[start - 1])) << where << " line " << i;
                }
                joined << message.substring (start, line.stringRange.getEnd());
            }
            // Line ranges include the whitespace at the breaks, so joining them gives the message
            // back exactly; a gap, an overlap or a cut tail would show.
            EXPECT_EQ (joined, message) << where << ": the whole message, nothing cut";
        }
    }
}

TEST_F (GlobalLookAndFeelTest, SetsTheSharedColoursAndTheWindowGrey)
{
    // The first entry spells out std::pair and int, which fixes the element type; the later ids
    // come from other enums and convert to int.
    for (const auto& [id, colour] : { std::pair { int (juce::PopupMenu::backgroundColourId), juce::Colour (0xFF252625) },
                                      { juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFF525352) },
                                      { juce::TextButton::buttonColourId, juce::Colour (0xFF252625) },
                                      { juce::ScrollBar::thumbColourId, Style::Orange },
                                      { juce::ProgressBar::foregroundColourId, Style::Orange } })
        EXPECT_EQ (lookAndFeel.findColour (id), colour) << juce::String::toHexString (id);

    EXPECT_EQ (lookAndFeel.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::UIColour::widgetBackground),
               juce::Colour (0xFF2B2929));
    juce::ResizableWindow window ("window", false);
    const auto border =
        renderImage (20, 20, [&] (juce::Graphics& g) { lookAndFeel.drawResizableWindowBorder (g, 20, 20, {}, window); });
    EXPECT_EQ (border.getPixelAt (10, 10), juce::Colour (0xFF2B2929));
}

TEST_F (GlobalLookAndFeelTest, TextCaretsBlinkOnlyInTheEditorHoldingTheFocus)
{
    juce::Component window;
    // Editors inherit this from their parent and ask it for their caret; with the default
    // look-and-feel caretOf would find no FocusCaret.
    window.setLookAndFeel (&lookAndFeel);
    juce::TextEditor first, second;
    first.setBounds (0, 0, 200, 30);
    second.setBounds (0, 30, 200, 30);
    window.addAndMakeVisible (first);
    window.addAndMakeVisible (second);
    window.setSize (200, 60);
    // Keyboard focus needs a native window, so the parent goes on the desktop; the style marks it
    // as a short-lived popup.
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);

    const auto caretOf = [] (juce::TextEditor& editor) -> kelvra::gui::FocusCaret*
    {
        // A std::function because the search calls itself, depth first, so the caret is found
        // however deeply the editor nests it. The reference to find stays valid, as it is used
        // only before caretOf returns.
        std::function<kelvra::gui::FocusCaret*(juce::Component&)> find = [&] (juce::Component& c) -> kelvra::gui::FocusCaret*
        {
            if (auto* caret = dynamic_cast<kelvra::gui::FocusCaret*> (&c))
                return caret;
            for (auto* child : c.getChildren())
                if (auto* caret = find (*child))
                    return caret;
            return nullptr;
        };
        return find (editor);
    };
    auto* firstCaret = caretOf (first);
    auto* secondCaret = caretOf (second);
    ASSERT_NE (firstCaret, nullptr);
    ASSERT_NE (secondCaret, nullptr);
    EXPECT_FALSE (firstCaret->isBlinking());
    EXPECT_FALSE (secondCaret->isBlinking());

    // Parallel tests share one display's input focus: take it back until the editor holds it.
    const auto focusAndCheck = [] (juce::TextEditor& editor, kelvra::gui::FocusCaret& blinking, kelvra::gui::FocusCaret& still)
    {
        return torvane::test::MessagePump::runUntil (
            [&]
            {
                editor.grabKeyboardFocus();
                // All five conditions must hold in one poll; hasKeyboardFocus (false) asks for the
                // editor itself, not a child of it.
                return editor.hasKeyboardFocus (false) && blinking.isBlinking() && blinking.isVisible() && ! still.isBlinking()
                    && ! still.isVisible();
            });
    };
    EXPECT_TRUE (focusAndCheck (first, *firstCaret, *secondCaret));
    // Moving the focus on proves that the first caret stops and hides again.
    EXPECT_TRUE (focusAndCheck (second, *secondCaret, *firstCaret));

    // The editors may rebuild their carets when the look-and-feel changes, so the two caret
    // pointers must not be used after this.
    window.setLookAndFeel (nullptr);
}
