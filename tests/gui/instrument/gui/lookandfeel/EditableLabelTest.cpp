/*
 * Checks an EditableLabel's slow-click editing, its abbreviations and how it draws. Mouse events
 * are built by hand and passed straight to the label, while a replaceable clock stands in for real
 * time, so the length of a press is exact and nothing waits. The drawing tests render the label
 * into an image and read the alpha of single pixels.
 */
#include <gui/lookandfeel/EditableLabel.h>

#include <constants/BeatSubdivision.h>

#include <gtest/gtest.h>

namespace torvane::test
{
namespace
{
    using lookandfeel::EditableLabel;

    struct EditableLabelTest : ::testing::Test
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        EditableLabel label;
        // The label's time in milliseconds; a test moves it on between press and release.
        juce::uint32 now = 100000;

        EditableLabelTest()
        {
            label.setSize (84, 20);
            label.setEditable (true);
            label.clock = [this] { return now; };
        }

        juce::MouseEvent event (juce::Point<int> position, juce::ModifierKeys mods = {})
        {
            auto source = juce::Desktop::getInstance().getMainMouseSource();
            const auto time = juce::Time::getCurrentTime();
            // The press position is left at the origin and both times are equal, so the label has
            // to measure travel from its own mouseDown() and duration from its clock.
            return { source, position.toFloat(), mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &label, &label, time, {}, time, 1, false };
        }

        /** A press held `milliseconds` and released `travel` pixels to the right. */
        bool slowClickOpens (juce::uint32 milliseconds, int travel, juce::ModifierKeys mods = {})
        {
            // Closes, without keeping its text, any editor the previous case opened; otherwise
            // isBeingEdited() could report that one.
            label.hideEditor (true);
            label.mouseDown (event ({ 10, 10 }, mods));
            now += milliseconds;
            label.mouseUp (event ({ 10 + travel, 10 }, mods));
            return label.isBeingEdited();
        }
    };

    TEST_F (EditableLabelTest, OnlyASlowStillPlainClickOpensTheEditor)
    {
        struct Case
        {
            juce::uint32 held;
            int travel;
            juce::ModifierKeys mods;
            bool opens;
        };
        // The limits belong to the opening side: 150 ms opens and 149 does not, 4 pixels of travel
        // pass and 5 do not. A modifier blocks even a long, still press.
        const Case cases[] = {
            { 149, 0, {}, false },
            { 150, 0, {}, true },
            { 150, 4, {}, true },
            { 150, 5, {}, false },
            { 800, 0, juce::ModifierKeys::shiftModifier, false },
            { 800, 0, juce::ModifierKeys::altModifier, false },
            { 800, 0, juce::ModifierKeys::ctrlModifier, false },
        };

        for (const auto& c : cases)
            EXPECT_EQ (slowClickOpens (c.held, c.travel, c.mods), c.opens)
                << c.held << " ms, " << c.travel << " px, mods " << c.mods.getRawFlags();

        // A text box its panel made read-only stays closed.
        label.setEditable (false);
        EXPECT_FALSE (slowClickOpens (500, 0));
    }

    TEST_F (EditableLabelTest, TheEditorLeavesAGapAtTheBottom)
    {
        ASSERT_TRUE (slowClickOpens (200, 0));
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        // The editor is 3 pixels shorter than the label: 20 - 3 = 17.
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 84, 17));
        EXPECT_FALSE (editor->isPopupMenuEnabled());

        // Resizing lays out the open editor again; at a height of 3 the gap uses up everything and
        // the editor's height is 0, not negative.
        label.setSize (84, 3);
        EXPECT_EQ (editor->getHeight(), 0);
    }

    TEST_F (EditableLabelTest, AbbreviatesOnlyKnownLongNamesWhenAsked)
    {
        ASSERT_FALSE (utils::mappings::Abbreviations.empty());
        // Any entry of the table will do, so the test does not depend on a particular name.
        const auto& [longName, shortName] = *utils::mappings::Abbreviations.begin();

        label.setText (longName, juce::dontSendNotification);
        EXPECT_EQ (label.getText(), longName);

        label.abbreviate = true;
        // JUCE's label ignores a text equal to the one it holds, so it is emptied first to make
        // the next call count.
        label.setText ({}, juce::dontSendNotification);
        label.setText (longName, juce::dontSendNotification);
        EXPECT_EQ (label.getText(), shortName);
        label.setText ("Not a long name", juce::dontSendNotification);
        EXPECT_EQ (label.getText(), "Not a long name");
    }

    TEST_F (EditableLabelTest, ADisabledLabelDrawsAtHalfAlpha)
    {
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        // With a clear background, the top row of pixels shows the outline alone.
        label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label.setColour (juce::Label::outlineColourId, juce::Colours::white);
        label.setText ("440.0 Hz", juce::dontSendNotification);

        auto strongest = [this]
        {
            const auto image = label.createComponentSnapshot (label.getLocalBounds(), false, 1.0f);
            int alpha = 0;
            for (int x = 0; x < image.getWidth(); ++x)
                alpha = std::max (alpha, (int) image.getPixelAt (x, 0).getAlpha()); // the outline's top edge
            return alpha;
        };

        EXPECT_EQ (strongest(), 255);
        label.setEnabled (false);
        // Half of 255 is 127.5; the tolerance of 2 allows for rounding while drawing.
        EXPECT_NEAR (strongest(), 128, 2);
    }

    TEST_F (EditableLabelTest, LongTextIsSqueezedIntoTheBox)
    {
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        // Without a border the text may use the full width, and the low minimum scale lets it be
        // squeezed rather than cut short.
        label.setBorderSize ({});
        label.setMinimumHorizontalScale (0.1f);
        label.setText ("A text far too long for a box of 84 pixels", juce::dontSendNotification);
        const auto image = label.createComponentSnapshot (label.getLocalBounds(), false, 1.0f);

        // The text reaches into the last quarter of the box but not past it.
        int lastColumn = -1;
        // The outermost pixels are skipped. Columns are visited from left to right, so lastColumn
        // ends as the rightmost one with any drawing.
        for (int x = 1; x < image.getWidth() - 1; ++x)
            for (int y = 1; y < image.getHeight() - 1; ++y)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    lastColumn = x;
        // 63 is three quarters of the width of 84.
        EXPECT_GT (lastColumn, 63);
    }
} // namespace
} // namespace torvane::test
