/*
 * Clicks the two arrow buttons of a stepped slider bound to the arp octave parameter and reads the
 * parameter back. The fixture puts one stepper in its window; press() shows that window, clicks a
 * button and pumps messages, so the new value has arrived before a check reads it. The cases cover
 * wrapping at the range ends, a step while both layers are edited, and the layout.
 */
#include <gui/components/Stepped.h>

#include <constants/ParameterIds.h>

#include <gui/support/ControlFixture.h>
#include <support/MessagePump.h>

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;
    using Stepper = components::Stepped<components::Slider>;

    // A fixed time rather than a wait for a condition, because one check expects no change and so
    // has nothing to wait for.
    constexpr int settleMilliseconds = 20;

    struct SteppedTest : ControlFixture
    {
        Stepper stepper { ids::arp::Octave, components::Slider::ValueBox, parameters };

        SteppedTest()
        {
            window.addAndMakeVisible (stepper);
            stepper.setGlobalPosition (50, 50);
        }

        void press (components::Button& button)
        {
            auto& mouse = showWindow();
            mouse.pause();
            mouse.click (mouse.centreOf (button));
            // The knob hands a step to its parameter attachment asynchronously.
            MessagePump::run (settleMilliseconds);
        }
    };

    TEST_F (SteppedTest, TheArrowsStepByOneAndWrapAtTheEnds)
    {
        auto& position = parameter (ids::arp::Octave, 1);
        const auto minimum = position.getNormalisableRange().start;
        const auto maximum = position.getNormalisableRange().end;
        // With a span of 1 a single step up from the minimum would already be the maximum, and a
        // wrap could not be told from a plain step.
        ASSERT_GT (maximum - minimum, 1.0f);

        setReal (ids::arp::Octave, 1, minimum);
        press (stepper.incButton);
        EXPECT_EQ (real (ids::arp::Octave, 1), minimum + 1.0f);
        press (stepper.decButton);
        EXPECT_EQ (real (ids::arp::Octave, 1), minimum);
        press (stepper.decButton);
        EXPECT_EQ (real (ids::arp::Octave, 1), maximum);
        press (stepper.incButton);
        EXPECT_EQ (real (ids::arp::Octave, 1), minimum);
    }

    TEST_F (SteppedTest, EachStepMovesTheOtherLayerOnceWhileBothAreEdited)
    {
        const auto minimum = parameter (ids::arp::Octave, 1).getNormalisableRange().start;
        setReal (ids::arp::Octave, 1, minimum);
        // Layer 2 starts one above layer 1, so a relative step ends at minimum + 2. Copying layer
        // 1's value would leave it at minimum + 1.
        setReal (ids::arp::Octave, 2, minimum + 1.0f);
        setOffsetKeyHeld (true);
        press (stepper.incButton);
        EXPECT_EQ (real (ids::arp::Octave, 1), minimum + 1.0f);
        EXPECT_EQ (real (ids::arp::Octave, 2), minimum + 2.0f);

        // The step's gesture is over: a later change from elsewhere leaves the other layer alone.
        setReal (ids::arp::Octave, 1, minimum);
        // The offset key is still held during this wait, so a late write to layer 2 would have
        // both the time and the condition to show up.
        MessagePump::run (settleMilliseconds);
        setOffsetKeyHeld (false);
        EXPECT_EQ (real (ids::arp::Octave, 2), minimum + 2.0f);
    }

    TEST_F (SteppedTest, TheValueSitsBetweenTheArrows)
    {
        EXPECT_EQ (stepper.getWidth(), Stepper::sliderWidth);
        EXPECT_EQ (stepper.getHeight(), components::Slider::valueBoxHeight);
        EXPECT_EQ (stepper.decButton.getName(), "dec_button");
        EXPECT_EQ (stepper.incButton.getName(), "inc_button");

        // The arrows are 20 x 20, as high as the value box.
        EXPECT_EQ (stepper.decButton.getBounds(), juce::Rectangle<int> (0, 0, 20, 20));
        EXPECT_EQ (stepper.incButton.getBounds(), juce::Rectangle<int> (Stepper::sliderWidth - 20, 0, 20, 20));
        // The slider takes what the arrows leave: it starts at 20 and is sliderWidth - 40 wide, so
        // it ends where the inc button begins.
        EXPECT_EQ (stepper.slider.getBounds(), juce::Rectangle<int> (20, 0, Stepper::sliderWidth - 40, 20));
    }
} // namespace
} // namespace torvane::test
