/*
 * Checks a slider drawn as a strip of LEDs, where a click picks the octave and the artwork follows
 * the edited layer. The click test goes through the real window and then pumps messages until the
 * parameter agrees with the slider.
 */
#include <gui/components/OctaveLeds.h>

#include <constants/ParameterIds.h>
#include <gui/utils/Assets.h>

#include <gui/support/ControlFixture.h>
#include <support/MessagePump.h>

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;
    using components::OctaveLeds;

    struct OctaveLedsTest : ControlFixture
    {
    };

    TEST_F (OctaveLedsTest, AClickOnAnLedChoosesItsOctave)
    {
        OctaveLeds leds (ids::controls::OctaveTranspose, components::Slider::BlackLeft, parameters);
        window.addAndMakeVisible (leds);
        leds.setGlobalPosition (100, 100);
        auto& mouse = showWindow();
        const auto w = leds.getWidth(), h = leds.getHeight();
        ASSERT_GT (w, 0);

        for (int led = 0; led < OctaveLeds::numLeds; ++led)
        {
            // Centre of one LED: each is w / numLeds wide, so its middle lies at (2 * led + 1) /
            // (2 * numLeds) of the width. Multiplying before dividing keeps the integer rounding
            // small.
            const auto x = w * (2 * led + 1) / (2 * OctaveLeds::numLeds);
            mouse.pause();
            mouse.click (mouse.at (leds, { x, h / 2 }));
            EXPECT_EQ (leds.getValue(), led - 2) << led;
            EXPECT_TRUE (MessagePump::runUntil ([&] { return real (ids::controls::OctaveTranspose) == (float) (led - 2); }));
        }
    }

    TEST_F (OctaveLedsTest, ItShowsTheEditedLayersLedsFromConstruction)
    {
        const auto plain = utils::assets::getImage ("misc/octave-leds.png");
        const auto layerB = utils::assets::getImage ("misc/octave-leds-layerb.png");
        ASSERT_TRUE (plain.isValid() && layerB.isValid());

        selectLayer (2);
        OctaveLeds leds (ids::controls::OctaveTranspose, components::Slider::BlackLeft, parameters);
        // juce::Image compares by shared pixel data, not by content, so this holds only while
        // getImage returns the same cached image for a path.
        EXPECT_TRUE (leds.filmStrip.image == layerB);
        EXPECT_EQ (leds.filmStrip.getNumFrames(), 5);
        EXPECT_EQ (leds.getWidth(), leds.filmStrip.getFrameWidth());
        EXPECT_EQ (leds.getHeight(), leds.filmStrip.getFrameHeight());

        selectLayer (1);
        EXPECT_TRUE (leds.filmStrip.image == plain);
        EXPECT_EQ (leds.getName(), "L1OctaveTranspose");
    }
} // namespace
} // namespace torvane::test
