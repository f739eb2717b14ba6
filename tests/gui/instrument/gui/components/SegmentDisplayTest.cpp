/*
 * Checks a number display that is stepped by clicks: the upper half counts up, the lower half
 * down, and a right click opens a menu of the values. Clicks pass through the window, and the
 * parameter is awaited through the message pump. The tests also cover the gesture around a click,
 * which decides whether a change carries over to the other layer, and the film strip, which
 * depends on the edited layer and the display type.
 */
#include <gui/components/SegmentDisplay.h>

#include <constants/ParameterIds.h>
#include <gui/utils/Assets.h>

#include <gui/support/ControlFixture.h>
#include <gui/support/FakeDropdownMenu.h>
#include <support/MessagePump.h>

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;
    using components::SegmentDisplay;

    struct SegmentDisplayTest : ControlFixture
    {
        FakeDropdownMenu menu;

        SegmentDisplay& add (SegmentDisplay& display)
        {
            window.addAndMakeVisible (display);
            display.setGlobalPosition (100, 100);
            return display;
        }

        void clickAt (SegmentDisplay& display, int y)
        {
            auto& mouse = showWindow();
            mouse.pause();
            mouse.click (mouse.at (display, { display.getWidth() / 2, y }));
        }
    };

    TEST_F (SegmentDisplayTest, TheUpperHalfCountsUpAndTheLowerHalfDownWithWrap)
    {
        SegmentDisplay display (ids::voicing::Polyphony, SegmentDisplay::Polyphony, parameters);
        add (display);
        const auto h = display.getHeight();
        ASSERT_GT (h, 4);

        struct Case
        {
            float from;
            int y;
            float expected;
        };
        // Polyphony runs from 1 to 10. Each case sets its own start value, so the order is free; 4
        // clicked at h / 2 - 1, the last line of the upper half, gives 5.
        const Case cases[] = {
            { 10.0f, 2, 1.0f }, // top wraps to the first
            { 4.0f, h / 2 - 1, 5.0f },
            { 1.0f, h - 2, 10.0f }, // bottom wraps to the last
            { 5.0f, h / 2, 4.0f }, // the middle line counts as the lower half
        };
        for (const auto& c : cases)
        {
            setReal (ids::voicing::Polyphony, 0, c.from);
            clickAt (display, c.y);
            // The display is read right after the click, while the parameter gets time to follow
            // through the message pump.
            EXPECT_EQ (display.getValue(), c.expected) << c.from << " at " << c.y;
            EXPECT_TRUE (MessagePump::runUntil ([&] { return real (ids::voicing::Polyphony) == c.expected; }));
        }
        EXPECT_FALSE (menu.isOpen());

        auto& mouse = showWindow();
        mouse.pause();
        const auto centre = mouse.centreOf (display);
        mouse.press (centre, juce::ModifierKeys::rightButtonModifier);
        mouse.release (centre);
        EXPECT_TRUE (menu.isOpen());
        EXPECT_EQ (menu.items().size(), 10u);
    }

    TEST_F (SegmentDisplayTest, AClickEndsItsGestureSoALaterHostChangeLeavesTheOtherLayerAlone)
    {
        setReal (ids::voicing::Polyphony, 1, 4.0f);
        setReal (ids::voicing::Polyphony, 2, 6.0f);
        SegmentDisplay display (ids::voicing::Polyphony, SegmentDisplay::Polyphony, parameters);
        add (display);

        // With offset edit on, a step on the edited layer moves the other one by the same amount:
        // the click takes layer A from 4 to 5 and layer B from 6 to 7.
        parameters.offsetEditManager.toggleOffsetEdit();
        clickAt (display, 2);
        ASSERT_TRUE (MessagePump::runUntil ([&] { return real (ids::voicing::Polyphony, 1) == 5.0f; }));
        EXPECT_EQ (real (ids::voicing::Polyphony, 2), 7.0f);
        EXPECT_FALSE (display.userGestureActive);

        setReal (ids::voicing::Polyphony, 1, 2.0f); // as a host or a patch load sets it
        // Layer A fell by 3 here. The test waits until the display has caught up, because a check
        // made earlier could pass before the change was handled; a gesture left open could then
        // have dragged layer B from 7 to 4.
        ASSERT_TRUE (MessagePump::runUntil ([&] { return display.getValue() == 2.0; }));
        EXPECT_EQ (real (ids::voicing::Polyphony, 2), 7.0f);
    }

    TEST_F (SegmentDisplayTest, ItShowsTheEditedLayersDigitsFromConstruction)
    {
        const auto plain = utils::assets::getImage ("displays/pitch-bend-range.png");
        const auto layerB = utils::assets::getImage ("displays/pitch-bend-range-layerb.png");
        ASSERT_TRUE (plain.isValid() && layerB.isValid());

        // The layer is chosen before construction, so the constructor itself has to pick the
        // artwork and no later switch can cover for it.
        selectLayer (2);
        SegmentDisplay display (ids::controls::PitchBendUpper, SegmentDisplay::PitchBendRange, parameters);
        EXPECT_TRUE (display.filmStrip.image == layerB);
        EXPECT_EQ (display.filmStrip.getNumFrames(), 25);
        EXPECT_EQ (display.getWidth(), display.filmStrip.getFrameWidth());
        EXPECT_EQ (display.getHeight(), display.filmStrip.getFrameHeight());
        EXPECT_EQ (display.getName(), "L2PitchBendUpper");

        selectLayer (1);
        EXPECT_TRUE (display.filmStrip.image == plain);
        EXPECT_EQ (display.getName(), "L1PitchBendUpper");

        SegmentDisplay voices (ids::voicing::Polyphony, SegmentDisplay::Polyphony, parameters);
        // One frame for each of the ten values that the click test steps through.
        EXPECT_EQ (voices.filmStrip.getNumFrames(), 10);
        EXPECT_EQ (voices.tipParameter, nullptr);
    }
} // namespace
} // namespace torvane::test
