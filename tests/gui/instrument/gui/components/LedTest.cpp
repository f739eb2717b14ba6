/*
 * Checks when the small lamps on toggle buttons light, which layer's parameter they follow, where
 * they sit and whether clicks pass through them. Tests change parameters through the fixture and
 * then read the lamp's enabled state, which stands for lit, or the frame it picks while painting.
 * Layer 0 is used for the effect parameters, whose ids already name A or B, while 1 and 2 address
 * the layered ones. The buttons share one settings tree with the fixture, so a click can be read
 * back from it.
 */
#include <gui/components/Led.h>

#include <constants/ParameterIds.h>
#include <constants/Settings.h>

#include <gui/support/ControlFixture.h>

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;
    using components::Led;
    using components::ToggleButton;
    using components::ToggleButtonWithLayerLeds;
    using components::ToggleButtonWithLed;

    struct LedTest : ControlFixture
    {
        // A ValueTree copy refers to the same underlying data, so properties set here reach the
        // buttons built from it, and their writes show up here.
        juce::ValueTree settings = model.instanceSettings.getTree();

        /** What the lamp paints: frame 1 lit, frame 0 dark. */
        static int frameDrawn (Led& led)
        {
            // The size is kept at 1 or more because an image cannot have an empty side.
            juce::Image image (juce::Image::ARGB, juce::jmax (1, led.getWidth()), juce::jmax (1, led.getHeight()), true);
            juce::Graphics g (image);
            // Painting comes before the index is read, so the result is the frame of an actual
            // paint and not one left from earlier.
            led.paintEntireComponent (g, false);
            return led.getFrameIndex();
        }
    };

    TEST_F (LedTest, ALampWatchingTwoParametersIsLitWhileEitherIsOn)
    {
        Led led (Led::LayerA);
        EXPECT_EQ (led.getWidth(), 14);
        EXPECT_EQ (frameDrawn (led), 0) << "dark until attached";

        led.attachToParams (parameters, { ids::fx::DelayEnableA, ids::fx::ReverbEnableA });
        struct Case
        {
            float delay, reverb;
            bool lit;
        };
        // The cases run in order on one lamp, so each also tests a change from the state before
        // it. The step from (1, 0) to (0, 1) swaps the source of the light, and the closing (0, 0)
        // shows that it goes dark again.
        for (const auto& c :
             { Case { 0, 0, false }, Case { 1, 0, true }, Case { 0, 1, true }, Case { 1, 1, true }, Case { 0, 0, false } })
        {
            setReal (ids::fx::DelayEnableA, 0, c.delay);
            setReal (ids::fx::ReverbEnableA, 0, c.reverb);
            EXPECT_EQ (led.isEnabled(), c.lit) << c.delay << " " << c.reverb;
            EXPECT_EQ (frameDrawn (led), c.lit ? 1 : 0);
        }
    }

    TEST_F (LedTest, UnknownIdsAreIgnored)
    {
        Led led (Led::LayerB);
        // Switched on before the lamp is attached, so attaching has to pick up the current value
        // and not just wait for a change.
        setReal (ids::fx::DelayEnableB, 0, 1.0f);
        led.attachToParams (parameters, { "NoSuchParameter", ids::fx::DelayEnableB });
        EXPECT_TRUE (led.isEnabled());
        setReal (ids::fx::DelayEnableB, 0, 0.0f);
        EXPECT_FALSE (led.isEnabled());

        Led lost (Led::LayerA);
        // With no valid id left there is nothing to watch, and the lamp stays dark as if never
        // attached.
        lost.attachToParams (parameters, { "NoSuchParameter" });
        EXPECT_FALSE (lost.isEnabled());
        EXPECT_EQ (frameDrawn (lost), 0);
    }

    TEST_F (LedTest, APerLayerLampFollowsTheEditedLayer)
    {
        ToggleButtonWithLed sampleAndHold (InstanceSettings::LfoSampleAndHoldVisible, ToggleButton::SampleAndHold, settings, 1,
                                           0);
        // The id carries no layer, so the lamp resolves it against the edited one, which is layer
        // 1 at the start.
        sampleAndHold.led.attachToParams (parameters, { ids::lfo::SampleAndHold });
        setReal (ids::lfo::SampleAndHold, 1, 1.0f);
        EXPECT_TRUE (sampleAndHold.led.isEnabled());

        selectLayer (2);
        EXPECT_FALSE (sampleAndHold.led.isEnabled());
        setReal (ids::lfo::SampleAndHold, 2, 1.0f);
        EXPECT_TRUE (sampleAndHold.led.isEnabled());
        // Layer 1 is no longer edited, so turning it off must not darken a lamp that now shows
        // layer 2.
        setReal (ids::lfo::SampleAndHold, 1, 0.0f);
        EXPECT_TRUE (sampleAndHold.led.isEnabled());
    }

    TEST_F (LedTest, EachLayerLampWatchesItsOwnLayerWhateverIsEdited)
    {
        ToggleButtonWithLayerLeds arpTab (0, InstanceSettings::KeyboardSideTab, ToggleButton::Arp, settings, 1, 1);
        arpTab.attachLedsToParam (parameters, ids::arp::Enable);

        // Layer 2 changes while layer 1 is edited, so a lamp that followed the edited layer would
        // fail here.
        setReal (ids::arp::Enable, 2, 1.0f);
        EXPECT_FALSE (arpTab.layerALed.isEnabled());
        EXPECT_TRUE (arpTab.layerBLed.isEnabled()) << "layer A is edited";

        selectLayer (2);
        setReal (ids::arp::Enable, 1, 1.0f);
        setReal (ids::arp::Enable, 2, 0.0f);
        EXPECT_TRUE (arpTab.layerALed.isEnabled());
        EXPECT_FALSE (arpTab.layerBLed.isEnabled());
        // Exactly one id, with the layer written into it: selecting another layer has neither
        // added a second one nor replaced it.
        EXPECT_EQ (arpTab.layerBLed.getWatchedIds(), std::vector<juce::String> { "L2ArpEnable" });
    }

    TEST_F (LedTest, LampsSitInTheTopRightCorner)
    {
        ToggleButtonWithLed withLed (InstanceSettings::LfoSampleAndHoldVisible, ToggleButton::SampleAndHold, settings, 1, 0);
        EXPECT_EQ (withLed.getBounds(), withLed.button.getBounds());
        EXPECT_EQ (withLed.getWidth(), 92);
        EXPECT_EQ (withLed.led.getBounds(), juce::Rectangle<int> (92 - 14, 3, 14, 14));

        // Both lamps 14 wide: B's last column falls past the edge, A 17 further left; Type 1 two to the right.
        for (const auto type : { 0, 1 })
        {
            SCOPED_TRACE (type);
            ToggleButtonWithLayerLeds tab (type, InstanceSettings::KeyboardSideTab, ToggleButton::Chord, settings, 2, 2);
            const auto width = tab.getWidth();
            const auto shift = type == 1 ? 2 : 0;
            EXPECT_EQ (width, 90);
            // For type 0 the lamps start at x = 77 and x = 60, for type 1 at 79 and 62. B
            // therefore ends at 91 or 93 in a tab 90 wide.
            EXPECT_EQ (tab.layerBLed.getBounds(), juce::Rectangle<int> (width - 14 + 1 + shift, 1, 14, 14));
            EXPECT_EQ (tab.layerALed.getBounds(), juce::Rectangle<int> (width - 14 + 1 + shift - 17, 1, 14, 14));
            EXPECT_EQ (tab.button.getBounds(), tab.getLocalBounds());
        }
    }

    TEST_F (LedTest, AClickOnALampTogglesTheButtonUnderIt)
    {
        ToggleButtonWithLed withLed (InstanceSettings::LfoSampleAndHoldVisible, ToggleButton::SampleAndHold, settings, 1, 0);
        ToggleButtonWithLayerLeds tab (0, InstanceSettings::KeyboardSideTab, ToggleButton::Chord, settings, 2, 2);
        window.addAndMakeVisible (withLed);
        window.addAndMakeVisible (tab);
        withLed.setGlobalPosition (10, 10);
        tab.setGlobalPosition (10, 100);
        // Both properties start at 0 so that the values read after the clicks can only come from
        // the clicks.
        settings.setProperty (InstanceSettings::LfoSampleAndHoldVisible, 0, nullptr);
        settings.setProperty (InstanceSettings::KeyboardSideTab, 0, nullptr);
        auto& mouse = showWindow();

        mouse.click (mouse.centreOf (withLed.led));
        EXPECT_EQ ((int) settings[InstanceSettings::LfoSampleAndHoldVisible], 1);
        EXPECT_TRUE (withLed.button.getToggleState());

        mouse.pause();
        mouse.click (mouse.centreOf (tab.layerALed));
        // The tab writes the 2 it was built with, whereas the button above writes 1.
        EXPECT_EQ ((int) settings[InstanceSettings::KeyboardSideTab], 2);
    }
} // namespace
} // namespace torvane::test
