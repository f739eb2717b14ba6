/*
 * Checks how a slider and its caption are laid out, placed, hit-tested and drawn in learn mode
 * when one wrapper holds both. The tests build the wrapper from a parameter id and the fixture's
 * `parameters`, then read its geometry directly; where placement or mouse routing matters, they
 * add it to the fixture's window first. The last test renders a value box off screen with learn
 * mode off and then on, and compares the two images pixel by pixel.
 */
#include <gui/components/Labeled.h>

#include <constants/ParameterIds.h>
#include <gui/lookandfeel/Global.h>
#include <midi/MidiCCManager.h>

#include <gui/support/ControlFixture.h>

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;
    using LabeledKnob = components::Labeled<components::Slider>;

    struct LabeledTest : ControlFixture
    {
    };

    TEST_F (LabeledTest, AnImagelessKnobBelowItsCaptionFillsItsInsetAreaFromItsDesignPoint)
    {
        LabeledKnob wrapped ("Rate", components::Below, ids::lfo::Frequency, components::Slider::Arc, parameters);
        // The width is the control's 66 plus the 8 of extraWidth, split as 4 on each side; the
        // height is 66 above the caption plus the caption's own 16.
        EXPECT_EQ (wrapped.getWidth(), 74);
        EXPECT_EQ (wrapped.getHeight(), 82);
        EXPECT_EQ (wrapped.extraWidth, 8);
        EXPECT_FALSE (wrapped.controlHasImage);
        EXPECT_EQ (wrapped.control->getBounds(), juce::Rectangle<int> (4, 0, 66, 58));
        EXPECT_EQ (wrapped.label.getBounds(), juce::Rectangle<int> (0, 66, 74, 16));
        EXPECT_EQ (wrapped.label.getText(), "Rate");

        // Placed at a design point, the knob's top-left is that point, as for a knob without a caption.
        window.addAndMakeVisible (wrapped);
        // The wrapper's left edge has to land at 100 - 4 = 96 so that the control's inset of 4
        // brings the knob back to 100. The wrapper needs its parent by now, since the check
        // converts coordinates into the window.
        wrapped.setGlobalPosition (100, 50);
        EXPECT_EQ (window.getLocalArea (&wrapped, wrapped.control->getBounds()).getPosition(), juce::Point<int> (100, 50));
    }

    TEST_F (LabeledTest, AKnobWithArtworkKeepsItsSizeAboveTheCaption)
    {
        LabeledKnob wrapped ("Mix", components::Below, ids::mixer::Osc1Level, components::Slider::White, parameters);
        // Read from the control rather than written as a number, so the test holds for artwork of
        // another size. The same value serves as the height below, which also requires the artwork
        // to be square.
        const auto knob = wrapped.control->getWidth();
        EXPECT_EQ (wrapped.getWidth(), knob);
        EXPECT_EQ (wrapped.getHeight(), knob + 16);
        EXPECT_EQ (wrapped.control->getPosition(), juce::Point<int> (0, 0));
    }

    TEST_F (LabeledTest, ACaptionBesideSitsLeftOfTheControlAndTheWrapperStaysCentred)
    {
        LabeledKnob wrapped ("Amount", components::Left, ids::filter::Resonance, components::Slider::ValueBox, parameters);
        // 84 for the box, 64 for the caption and a gap of 8, which is why the box starts at x = 64
        // + 8 = 72.
        EXPECT_EQ (wrapped.getWidth(), 84 + 64 + 8);
        EXPECT_EQ (wrapped.getHeight(), 20);
        EXPECT_EQ (wrapped.control->getBounds(), juce::Rectangle<int> (72, 0, 84, 20));
        EXPECT_EQ (wrapped.control->getTextBoxPosition(), juce::Slider::TextBoxRight);
        EXPECT_TRUE (wrapped.label.getJustificationType() == juce::Justification::centredLeft);

        window.addAndMakeVisible (wrapped);
        wrapped.setGlobalPosition (100, 50);
        // Half of the extra 8 is taken off the design x, 100 - 4 = 96, just as for a caption
        // below. The box itself therefore starts at 96 + 72 = 168, not at the design point.
        EXPECT_EQ (wrapped.getPosition(), juce::Point<int> (96, 50));
    }

    TEST_F (LabeledTest, APressOnTheCaptionPassesThrough)
    {
        LabeledKnob wrapped ("Rate", components::Below, ids::lfo::Frequency, components::Slider::Arc, parameters);
        // Points are in the wrapper's coordinates. The caption covers y 66 to 81. The point (5, 5)
        // lies within the knob's rectangle, which starts at (4, 0), so a plain bounds check would
        // wrongly accept it.
        EXPECT_FALSE (wrapped.hitTest (37, 75)); // the caption
        EXPECT_FALSE (wrapped.hitTest (5, 5)); // outside the knob's circle
        EXPECT_TRUE (wrapped.hitTest (37, 33));

        // Behind the wrapper, a component takes the press on the caption.
        struct Behind : juce::Component
        {
            int presses = 0;
            void mouseDown (const juce::MouseEvent&) override { ++presses; }
        } behind;
        behind.setBounds (0, 0, 300, 300);
        // Added before the wrapper, so it lies beneath it, and its 300 x 300 area covers the
        // wrapper's place at (100, 100). A press that the wrapper refuses then has somewhere to
        // arrive and be counted.
        window.addAndMakeVisible (behind);
        window.addAndMakeVisible (wrapped);
        wrapped.setTopLeftPosition (100, 100);
        auto& mouse = showWindow();
        mouse.click (mouse.at (wrapped, { 37, 75 }));
        EXPECT_EQ (behind.presses, 1);
        mouse.pause();
        mouse.click (mouse.at (wrapped, { 37, 33 }));
        // Still 1 from the caption click: the knob kept this second press to itself.
        EXPECT_EQ (behind.presses, 1);
    }

    TEST_F (LabeledTest, TheLearnBadgeOfAValueBoxStandsBesideTheValue)
    {
        struct Case
        {
            components::LabelPosition position;
            int boxWidth; // 0 keeps the box's own width
            juce::String id;
            float value;
        };
        // A full-width value and a compact box's short one, as on the arpeggiator page.
        const Case cases[] = { { components::Left, 0, ids::filter::Resonance, 1.0f },
                               { components::Left, 50, ids::arp::Swing, 0.0f },
                               { components::Right, 0, ids::filter::Resonance, 1.0f } };

        auto& learn = *parameters.midiCCManager;
        // Declared outside the loop because a component does not own its look and feel, which must
        // outlive each wrapper that uses it.
        lookandfeel::Global lookAndFeel;
        for (const auto& c : cases)
        {
            setReal (c.id, 1, c.value);
            LabeledKnob wrapped ("Amount", c.position, c.id, components::Slider::ValueBox, parameters);
            wrapped.setLookAndFeel (&lookAndFeel);
            auto& box = *wrapped.control;
            // Only the box shrinks; it keeps its x, and the wrapper around it is not laid out
            // again.
            if (c.boxWidth > 0)
                box.setBounds (box.getX(), box.getY(), c.boxWidth, 20);
            // At scale 1 one image pixel is one unit of the box, so pixel positions, the text
            // rectangle and the badge area share the same coordinates.
            const auto shot = [&box] { return box.createComponentSnapshot (box.getLocalBounds(), false, 1.0f); };

            const auto plain = shot();
            learn.setLearnMode (true);
            const auto learning = shot();
            // The mode belongs to the manager that the cases share, so leaving it on would spoil
            // the next case's plain image.
            learn.setLearnMode (false);

            // The value's own pixels, as drawn outside learn mode.
            juce::Rectangle<int> text;
            // Grows one rectangle around the bright pixels, gaps between digits included: pixels
            // at (10, 5) and (14, 9) give a 5 x 5 area at (10, 5).
            for (int y = 0; y < plain.getHeight(); ++y)
                for (int x = 0; x < plain.getWidth(); ++x)
                    if (plain.getPixelAt (x, y).getPerceivedBrightness() > 0.4f)
                        text = text.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : text.getUnion ({ x, y, 1, 1 });
            // With no text found, the overlap count below would be 0 whatever the badge covered,
            // so the test stops here.
            ASSERT_FALSE (text.isEmpty()) << c.boxWidth;

            int changedOnText = 0, changed = 0;
            for (int y = 0; y < plain.getHeight(); ++y)
                for (int x = 0; x < plain.getWidth(); ++x)
                    if (plain.getPixelAt (x, y).getARGB() != learning.getPixelAt (x, y).getARGB())
                    {
                        ++changed;
                        changedOnText += text.contains (x, y) ? 1 : 0;
                    }
            // Proves that learn mode drew something at all; two identical images would also show
            // no overlap.
            EXPECT_GT (changed, 0) << c.boxWidth;
            EXPECT_EQ (changedOnText, 0) << "position " << c.position << " width " << c.boxWidth << ": value " << text.toString()
                                         << ", badge " << box.getBadgeArea().toString();
        }
    }
} // namespace
} // namespace torvane::test
