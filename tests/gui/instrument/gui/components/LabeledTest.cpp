#include <gui/components/Labeled.h>

#include <constants/ParameterIds.h>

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

    TEST_F (LabeledTest, AnImagelessKnobBelowItsCaptionFillsItsInsetArea)
    {
        LabeledKnob wrapped ("Rate", components::Below, ids::lfo::Frequency, components::Slider::Arc, parameters);
        EXPECT_EQ (wrapped.getWidth(), 74);
        EXPECT_EQ (wrapped.getHeight(), 82);
        EXPECT_EQ (wrapped.extraWidth, 8);
        EXPECT_FALSE (wrapped.controlHasImage);
        EXPECT_EQ (wrapped.control->getBounds(), juce::Rectangle<int> (4, 4, 66, 58));
        EXPECT_EQ (wrapped.label.getBounds(), juce::Rectangle<int> (0, 66, 74, 16));
        EXPECT_EQ (wrapped.label.getText(), "Rate");
    }

    TEST_F (LabeledTest, AKnobWithArtworkKeepsItsSizeAboveTheCaption)
    {
        LabeledKnob wrapped ("Mix", components::Below, ids::mixer::Osc1Level, components::Slider::White, parameters);
        const auto knob = wrapped.control->getWidth();
        EXPECT_EQ (wrapped.getWidth(), knob);
        EXPECT_EQ (wrapped.getHeight(), knob + 16);
        EXPECT_EQ (wrapped.control->getPosition(), juce::Point<int> (0, 0));
    }

    TEST_F (LabeledTest, ACaptionBesideSitsLeftOfTheControlAndTheWrapperStaysCentred)
    {
        LabeledKnob wrapped ("Amount", components::Left, ids::filter::Resonance, components::Slider::ValueBox, parameters);
        EXPECT_EQ (wrapped.getWidth(), 84 + 64 + 8);
        EXPECT_EQ (wrapped.getHeight(), 20);
        EXPECT_EQ (wrapped.control->getBounds(), juce::Rectangle<int> (72, 0, 84, 20));
        EXPECT_EQ (wrapped.control->getTextBoxPosition(), juce::Slider::TextBoxRight);
        EXPECT_TRUE (wrapped.label.getJustificationType() == juce::Justification::centredLeft);

        window.addAndMakeVisible (wrapped);
        wrapped.setGlobalPosition (100, 50);
        EXPECT_EQ (wrapped.getPosition(), juce::Point<int> (96, 50));
    }

    TEST_F (LabeledTest, APressOnTheCaptionPassesThrough)
    {
        LabeledKnob wrapped ("Rate", components::Below, ids::lfo::Frequency, components::Slider::Arc, parameters);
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
        window.addAndMakeVisible (behind);
        window.addAndMakeVisible (wrapped);
        wrapped.setTopLeftPosition (100, 100);
        auto& mouse = showWindow();
        mouse.click (mouse.at (wrapped, { 37, 75 }));
        EXPECT_EQ (behind.presses, 1);
        mouse.pause();
        mouse.click (mouse.at (wrapped, { 37, 33 }));
        EXPECT_EQ (behind.presses, 1);
    }
} // namespace
} // namespace torvane::test
