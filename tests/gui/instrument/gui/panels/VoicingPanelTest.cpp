/*
 * Checks when the polyphony control counts as having no effect: in Mono or Legato mode without
 * unison, judged by the edited layer. Parameters are set through the fixture, the message loop
 * runs briefly, and the control's enabled state and film strip frame are then read.
 */
#include <gui/panels/VoicingPanel.h>

#include <constants/ParameterIds.h>

#include "PanelFixture.h"
#include <gui/support/SyntheticMouse.h>

namespace torvane::test
{
namespace
{
    namespace voicing = parameter::ids::voicing;

    struct VoicingPanelTest : PanelFixture
    {
        VoicingPanelTest() { place (panel, constants::layout::sections::voicing); }

        // Runs the loop after the write, so the panel has reacted by the time a check reads it.
        void set (const juce::String& id, int layer, float value)
        {
            setReal (id, layer, value);
            MessagePump::run (10);
        }

        // Requires the whole dimmed look: disabled, with the strip taking its own value instead of
        // the parameter's, and that value giving the first frame.
        bool dimmed() const
        {
            return ! panel.polyphony.isEnabled() && panel.polyphony.filmStrip.useOwnValue
                && panel.polyphony.filmStrip.getFrameIndex() == 0;
        }

        // Members are built before the constructor's body, so place() receives a finished panel.
        panels::VoicingPanel panel { parameters };
    };

    TEST_F (VoicingPanelTest, APolyphonyWithoutEffectShowsTheFirstFrameAndTakesNoClicks)
    {
        set (voicing::Polyphony, 1, 6.0f);
        const auto shownFrame = panel.polyphony.filmStrip.getFrameIndex();
        // Were the undimmed frame 0 too, the frame could not show dimming.
        ASSERT_GT (shownFrame, 0);

        for (const auto mode : { Parameters::Enums::Mono, Parameters::Enums::Legato })
        {
            set (voicing::PolyMode, 1, (float) mode);
            EXPECT_TRUE (dimmed()) << mode;
        }

        SyntheticMouse mouse (window);
        mouse.click (mouse.at (panel.polyphony, { panel.polyphony.getWidth() / 2, 3 }));
        // The value outlives the dimming, so the same frame can return afterwards.
        EXPECT_FLOAT_EQ (real (voicing::Polyphony, 1), 6.0f);

        // The loop left the mode at Legato; unison alone gives polyphony its effect back.
        set (voicing::Unison, 1, 1.0f);
        EXPECT_FALSE (dimmed());
        EXPECT_EQ (panel.polyphony.filmStrip.getFrameIndex(), shownFrame);

        set (voicing::Unison, 1, 0.0f);
        EXPECT_TRUE (dimmed());
        set (voicing::PolyMode, 1, (float) Parameters::Enums::Poly);
        EXPECT_FALSE (dimmed());
        EXPECT_EQ (panel.polyphony.filmStrip.getFrameIndex(), shownFrame);
    }

    TEST_F (VoicingPanelTest, TheEditedLayerDecides)
    {
        // The layers get opposite modes, so the result shows which one is being read.
        set (voicing::PolyMode, 1, (float) Parameters::Enums::Mono);
        set (voicing::PolyMode, 2, (float) Parameters::Enums::Poly);
        EXPECT_TRUE (dimmed());

        selectLayer (2);
        MessagePump::run (10);
        EXPECT_FALSE (dimmed());
        set (voicing::PolyMode, 2, (float) Parameters::Enums::Legato);
        EXPECT_TRUE (dimmed());
        // The layer no longer edited changes nothing here.
        set (voicing::Unison, 1, 1.0f);
        EXPECT_TRUE (dimmed());
    }
} // namespace
} // namespace torvane::test
