/*
 * Moves pitch and mod wheels with a simulated mouse and checks where they come to rest. The
 * fixture replaces each wheel's clock with a number that the test advances itself, so the delayed
 * return of a scrolled pitch wheel is tested by adding milliseconds and calling the timer callback
 * by hand. The bound parameter is read directly or polled until it arrives.
 */
#include <gui/components/Wheel.h>

#include <constants/ParameterIds.h>

#include <gui/support/ControlFixture.h>
#include <support/MessagePump.h>

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;
    using components::Wheel;

    struct WheelTest : ControlFixture
    {
        // Milliseconds reported by the wheel's clock. Time stands still until a test adds to it.
        juce::uint32 now = 1000;

        Wheel& add (Wheel& wheel)
        {
            window.addAndMakeVisible (wheel);
            wheel.setGlobalPosition (100, 100);
            // The lambda refers to the fixture, which outlives the wheels because they are locals
            // of the tests.
            wheel.clock = [this] { return now; };
            return wheel;
        }

        bool parameterReaches (const juce::String& id, float value)
        {
            // Compared with a tolerance, since the wheel holds a double and the parameter a float.
            return MessagePump::runUntil ([&] { return std::abs (real (id) - value) < 1e-4f; });
        }
    };

    TEST_F (WheelTest, ThePitchWheelSpringsBackWhenReleased)
    {
        Wheel wheel (ids::global::PitchBend, Wheel::Pitch, parameters);
        add (wheel);
        EXPECT_EQ (wheel.getBounds().getWidth(), wheel.filmStrip.getFrameWidth());
        auto& mouse = showWindow();

        const auto centre = mouse.centreOf (wheel);
        mouse.press (centre);
        // Setting the value between press and release keeps the test independent of how far a drag
        // moves the wheel per point.
        wheel.setValue (0.7, juce::sendNotificationSync); // where the drag has taken it
        EXPECT_NEAR (real (ids::global::PitchBend), 0.7f, 1e-4f);
        mouse.release (centre);

        EXPECT_EQ (wheel.getValue(), 0.0);
        EXPECT_TRUE (parameterReaches (ids::global::PitchBend, 0.0f));
    }

    TEST_F (WheelTest, AScrolledPitchWheelReturnsAHundredMillisecondsAfterTheLastStep)
    {
        Wheel wheel (ids::global::PitchBend, Wheel::Pitch, parameters);
        add (wheel);
        auto& mouse = showWindow();
        const auto centre = mouse.centreOf (wheel);

        mouse.wheel (centre, 0.25f);
        const auto scrolled = wheel.getValue();
        EXPECT_GT (scrolled, 0.0);
        EXPECT_TRUE (wheel.returnTimer.isTimerRunning());
        EXPECT_EQ (wheel.returnTimer.getTimerInterval(), 100);

        // A second step 60 ms later puts the return off to 100 ms after it.
        now += 60;
        mouse.wheel (centre, 0.25f);
        EXPECT_GT (wheel.getValue(), scrolled);
        now += 40;
        // The clock reads 1100: 100 ms after the first step at 1000, but only 40 ms after the
        // second at 1060, so the wheel must not return yet.
        wheel.returnTimer.timerCallback();
        EXPECT_GT (wheel.getValue(), scrolled);
        EXPECT_TRUE (wheel.returnTimer.isTimerRunning());

        now += 60;
        // At 1160 exactly 100 ms have passed since the second step, which is enough: the wheel
        // returns and the timer stops.
        wheel.returnTimer.timerCallback();
        EXPECT_EQ (wheel.getValue(), 0.0);
        EXPECT_FALSE (wheel.returnTimer.isTimerRunning());
        EXPECT_TRUE (parameterReaches (ids::global::PitchBend, 0.0f));
    }

    TEST_F (WheelTest, TheModWheelStaysWhereItIsLeft)
    {
        Wheel wheel (ids::global::ModWheel, Wheel::Mod, parameters);
        add (wheel);
        auto& mouse = showWindow();
        const auto centre = mouse.centreOf (wheel);

        mouse.wheel (centre, 0.25f);
        const auto scrolled = wheel.getValue();
        EXPECT_GT (scrolled, 0.0);
        EXPECT_FALSE (wheel.returnTimer.isTimerRunning());

        mouse.pause();
        // A negative distance is upwards on screen and must raise the value.
        mouse.dragVertically (centre, -40.0f);
        EXPECT_GT (wheel.getValue(), scrolled);
        EXPECT_TRUE (parameterReaches (ids::global::ModWheel, (float) wheel.getValue()));
    }

    TEST_F (WheelTest, WheelsTakeTheirStripAndATallBadge)
    {
        Wheel pitch (ids::global::PitchBend, Wheel::Pitch, parameters);
        Wheel mod (ids::global::ModWheel, Wheel::Mod, parameters);
        for (auto* wheel : { &pitch, &mod })
        {
            EXPECT_EQ (wheel->filmStrip.getNumFrames(), 127);
            EXPECT_TRUE (wheel->filmStrip.hasImage());
            EXPECT_EQ (wheel->badgeWidth, 60);
            EXPECT_EQ (wheel->badgeHeight, 400);
        }
        // Equality of juce::Image means sharing the same pixel data, so this shows that the two
        // wheels use separate strips.
        EXPECT_FALSE (pitch.filmStrip.image == mod.filmStrip.image);
    }
} // namespace
} // namespace torvane::test
