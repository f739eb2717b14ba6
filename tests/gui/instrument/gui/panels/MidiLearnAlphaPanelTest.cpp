/*
 * Checks which alpha a panel is told to show when its own on/off state and the manager's learn
 * mode meet. The resting alpha is 1.0 or 0.5; learn mode holds 1.0, and its end brings back the
 * latest resting value.
 */
#include <gui/panels/MidiLearnAlphaPanel.h>

#include <midi/MidiCCManager.h>

#include <support/ParameterSetModel.h>
#include <support/ScopedTestHome.h>

#include <gtest/gtest.h>

namespace torvane::test
{
namespace
{
    /** A panel whose function switches on and off; it records what the base asks it to show. */
    struct SwitchedPanel : panels::MidiLearnAlphaPanel
    {
        using MidiLearnAlphaPanel::MidiLearnAlphaPanel;

        void updateAlphas (float a) override
        {
            shown = a;
            ++calls;
        }

        void setFunctionOn (bool on) { setRestingAlpha (on ? brightAlpha : dimmedAlpha); }

        // Starts outside the alphas in use, so a match proves that updateAlphas was called.
        float shown = -1.0f;
        int calls = 0;
    };

    struct MidiLearnAlphaPanelTest : ::testing::Test
    {
        ScopedTestHome home;
        ParameterSetModel model;
        // Each member here is built from the one before, so the order matters; the panel is
        // destroyed before the manager it uses.
        kelvra::MidiCCManager& manager = *model.parameters.midiCCManager;
        SwitchedPanel panel { manager };

        void setLearning (bool on) { manager.setLearnMode (on); }
    };
} // namespace

TEST_F (MidiLearnAlphaPanelTest, SwitchedOffDuringLearnStaysBrightUntilLearnEnds)
{
    setLearning (true);
    EXPECT_FLOAT_EQ (panel.shown, 1.0f);

    panel.setFunctionOn (false);
    EXPECT_FLOAT_EQ (panel.shown, 1.0f);

    setLearning (false);
    EXPECT_FLOAT_EQ (panel.shown, 0.5f);
}

TEST_F (MidiLearnAlphaPanelTest, LearnOnAndOffReturnsToTheRestingAlpha)
{
    panel.setFunctionOn (false);
    ASSERT_FLOAT_EQ (panel.shown, 0.5f);

    setLearning (true);
    EXPECT_FLOAT_EQ (panel.shown, 1.0f);
    setLearning (false);
    EXPECT_FLOAT_EQ (panel.shown, 0.5f);

    panel.setFunctionOn (true);
    setLearning (true);
    setLearning (false);
    EXPECT_FLOAT_EQ (panel.shown, 1.0f);
}

TEST_F (MidiLearnAlphaPanelTest, LateOffWhileLearningAgainChangesNothing)
{
    panel.setFunctionOn (false);
    setLearning (true);
    const auto callsBefore = panel.calls;

    // The message says "off" while the manager is still learning, so it must be ignored. The call
    // count also catches a repeated write of 1.0, which the alpha alone would not show.
    panel.onLearnModeChange (false);

    EXPECT_EQ (panel.calls, callsBefore);
    EXPECT_FLOAT_EQ (panel.shown, 1.0f);
}

TEST_F (MidiLearnAlphaPanelTest, LeavesTheManagerWhenDestroyed)
{
    {
        SwitchedPanel second { manager };
        second.setFunctionOn (false);
    }
    // A switch after the second panel is gone must reach only the living one.
    setLearning (true);
    EXPECT_FLOAT_EQ (panel.shown, 1.0f);
}
} // namespace torvane::test
