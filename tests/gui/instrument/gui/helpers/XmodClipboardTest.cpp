/*
 * Checks copy, paste and clear of a target's modulation settings, which are the sub-parameters
 * named by the target id plus a suffix. The fixture sets targetParamId, the tests give the
 * sub-parameters distinct values, and snapshot() records them for comparison before and after an
 * action. The selected layer and the modifier keys decide which copies are touched. Undo works on
 * the state tree, which lags behind the parameters, so settle() has to run before a test clears
 * the history or undoes a step.
 */
#include <gui/helpers/XmodClipboard.h>

#include <constants/ParameterIds.h>
#include <parameters/ParameterBase.h>

#include <KV_Shared_Lib/gui/KV_AlertManager.h>
#include <KV_Shared_Lib/gui/KV_Alerts.h>

#include <gui/support/AlertClicks.h>
#include <gui/support/ControlFixture.h>

#include <map>

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;
    using helpers::XmodClipboard;

    // Kept apart from the suffix lists because copy, paste and clear leave this setting alone.
    const juce::String phaseLock { "XlfoPhsLck" };

    struct XmodClipboardTest : ControlFixture
    {
        kelvra::gui::AlertManager alerts { &window };
        XmodClipboard clipboard { parameters, alerts };

        XmodClipboardTest()
        {
            window.setSize (800, 600);
            clipboard.targetParamId = ids::filter::Cutoff;
        }

        // The modifiers are global to JUCE. Resetting them here keeps a test that stops at a
        // failed ASSERT from leaving Ctrl held for the next one.
        ~XmodClipboardTest() override { juce::ModifierKeys::currentModifiers = {}; }

        // Joins 9 Xlfo and 12 Xadsr suffixes, 21 in all.
        static juce::StringArray allSuffixes()
        {
            auto suffixes = XmodClipboard::getXlfoIdSuffixes();
            suffixes.addArray (XmodClipboard::getXadsrIdSuffixes());
            return suffixes;
        }

        /** Gives each of the 21 sub-parameters of `id` a value of its own away from its default. */
        void setDistinct (const juce::String& id, int layer, float offset = 0.0f) const
        {
            int i = 0;
            for (const auto& suffix : allSuffixes())
            {
                auto& p = parameter (id + suffix, layer);
                // The normalised values run from 0.2 to 0.2 + 20 * 0.03 = 0.8. An offset of 0.1
                // shifts them to 0.3 .. 0.9, still clear of the clamp.
                p.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, 0.2f + offset + 0.03f * (float) i++));
            }
        }

        // Holds normalised values, with the phase lock added so that a change to it shows up as
        // well.
        std::map<juce::String, float> snapshot (const juce::String& id, int layer) const
        {
            std::map<juce::String, float> values;
            for (const auto& suffix : allSuffixes())
                values[suffix] = parameter (id + suffix, layer).getValue();
            values[phaseLock] = parameter (id + phaseLock, layer).getValue();
            return values;
        }

        // Goes through the expected keys; at() throws if the actual map lacks one.
        static void expectSame (const std::map<juce::String, float>& actual, const std::map<juce::String, float>& expected)
        {
            for (const auto& [suffix, value] : expected)
                EXPECT_NEAR (actual.at (suffix), value, 1e-5f) << suffix;
        }

        // Compares exactly, so a clear has to write the default itself and not a value near it.
        bool atDefaults (const juce::String& id, int layer) const
        {
            for (const auto& suffix : allSuffixes())
                if (parameter (id + suffix, layer).getValue() != parameter (id + suffix, layer).getDefaultValue())
                    return false;
            return true;
        }

        // Runs the message loop until the state tree holds every parameter's current real value to
        // within 1e-6. The first 50 ms let pending callbacks run even if the values already agree.
        void settle() const
        {
            MessagePump::run (50);
            auto& state = *parameters.mainState;
            MessagePump::runUntil (
                [&]
                {
                    for (auto* p : state.processor.getParameters())
                        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                            if (std::abs ((float) state.getParameterAsValue (ranged->getParameterID()).getValue()
                                          - ranged->convertFrom0to1 (ranged->getValue()))
                                > 1e-6f)
                                return false;
                    return true;
                });
        }
    };

    TEST_F (XmodClipboardTest, TheListsFollowTheInletOrderWithoutPhaseLock)
    {
        EXPECT_EQ (XmodClipboard::getXlfoIdSuffixes().joinIntoString (","),
                   "XlfoRtrg,XlfoSync,XlfoAmnt,XlfoRate,XlfoShp,XlfoInt,XlfoSh,XlfoNoi,XlfoPhs");
        EXPECT_EQ (XmodClipboard::getXadsrIdSuffixes().size(), 12);
        EXPECT_EQ (XmodClipboard::getXadsrIdSuffixes()[0], "XadsrLoop");
    }

    TEST_F (XmodClipboardTest, PasteOnAnotherTargetMovesTheValuesInOneUndoStep)
    {
        setDistinct (ids::filter::Cutoff, 1);
        // Set on the target and not on the source, so a paste that touched the phase lock would
        // turn it back to the source's value.
        parameter (ids::filter::Resonance + phaseLock, 1).setValueNotifyingHost (1.0f);
        settle();
        // Emptied only after settling, so the set-up leaves no undo step behind. If one undo then
        // empties the history, the paste was a single step.
        model.undoManager.clearUndoHistory();
        const auto source = snapshot (ids::filter::Cutoff, 1);
        const auto before = snapshot (ids::filter::Resonance, 1);

        clipboard.copy();
        EXPECT_EQ (clipboard.copiedValues.size(), 21);
        clipboard.targetParamId = ids::filter::Resonance;
        clipboard.paste();
        settle();

        const auto pasted = snapshot (ids::filter::Resonance, 1);
        for (const auto& suffix : allSuffixes())
            EXPECT_NEAR (pasted.at (suffix), source.at (suffix), 1e-5f) << suffix;
        EXPECT_FLOAT_EQ (pasted.at (phaseLock), 1.0f);

        model.undoManager.undo();
        settle();
        expectSame (snapshot (ids::filter::Resonance, 1), before);
        EXPECT_FALSE (model.undoManager.canUndo());
    }

    TEST_F (XmodClipboardTest, PasteWithNothingCopiedDoesNothing)
    {
        const auto before = snapshot (ids::filter::Cutoff, 1);
        model.undoManager.clearUndoHistory();
        clipboard.paste();
        expectSame (snapshot (ids::filter::Cutoff, 1), before);
        EXPECT_FALSE (model.undoManager.canUndo());
    }

    TEST_F (XmodClipboardTest, CopiedValuesOfLayerALandOnLayerB)
    {
        setDistinct (ids::filter::Cutoff, 1);
        clipboard.copy();
        // Copied values are not tied to a layer; the layer selected at the time of the paste
        // receives them.
        selectLayer (2);
        clipboard.paste();

        for (const auto& suffix : allSuffixes())
            EXPECT_NEAR (parameter (ids::filter::Cutoff + suffix, 2).getValue(),
                         parameter (ids::filter::Cutoff + suffix, 1).getValue(), 1e-5f);
    }

    TEST_F (XmodClipboardTest, WithAltPasteAndClearActOnBothLayers)
    {
        setDistinct (ids::filter::Cutoff, 1);
        clipboard.copy();
        setOffsetKeyHeld (true);

        clipboard.targetParamId = ids::filter::Resonance;
        clipboard.paste();
        expectSame (snapshot (ids::filter::Resonance, 2), snapshot (ids::filter::Resonance, 1));

        // Alt is still held here, so the clear reaches both layers as the paste did.
        clipboard.clear();
        EXPECT_TRUE (atDefaults (ids::filter::Resonance, 1));
        EXPECT_TRUE (atDefaults (ids::filter::Resonance, 2));
        setOffsetKeyHeld (false);
    }

    TEST_F (XmodClipboardTest, ClearResetsTheTargetsSettingsButNotItsPhaseLock)
    {
        setDistinct (ids::filter::Cutoff, 1);
        // Layer 2 also gets values away from the defaults, to show that a clear without Alt stays
        // on the selected layer.
        setDistinct (ids::filter::Cutoff, 2);
        parameter (ids::filter::Cutoff + phaseLock, 1).setValueNotifyingHost (1.0f);

        clipboard.clear();

        EXPECT_TRUE (atDefaults (ids::filter::Cutoff, 1));
        EXPECT_FALSE (atDefaults (ids::filter::Cutoff, 2));
        EXPECT_FLOAT_EQ (parameter (ids::filter::Cutoff + phaseLock, 1).getValue(), 1.0f);
    }

    TEST_F (XmodClipboardTest, CtrlClearAsksAndOnlyYesClearsEveryXmod)
    {
        setDistinct (ids::filter::Cutoff, 1);
        // Other targets on another layer and on the global copy, neither of them the clipboard's
        // target, show that the clear reaches every one.
        setDistinct (ids::filter::Resonance, 2, 0.1f);
        setDistinct (ids::delay::Feedback, 0);
        // The cutoff's own value is not a modulation setting and has to survive the clear.
        setReal (ids::filter::Cutoff, 1, 1000.0f);
        const auto cutoff = real (ids::filter::Cutoff, 1);
        settle();
        const auto before = snapshot (ids::filter::Resonance, 2);

        // clear() takes no event, so the key is set directly in JUCE's global modifier state.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::commandModifier;
        clipboard.clear();
        ASSERT_EQ (alerts.getNumAlerts(), 1);
        EXPECT_TRUE (clickAlertButton (alerts, "No"));
        expectSame (snapshot (ids::filter::Resonance, 2), before);

        clipboard.clear();
        ASSERT_NE (topAlert (alerts), nullptr);
        // Leaving the alert with Escape counts as a refusal, just like No.
        topAlert (alerts)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        // The alert closes through the message loop, so the test waits until it is gone before
        // going on.
        MessagePump::runUntil ([this] { return alerts.getNumAlerts() == 0; });
        expectSame (snapshot (ids::filter::Resonance, 2), before);

        // The user's last edit stays its own undo step.
        parameter (ids::filter::Resonance + "XlfoRate", 2).setValueNotifyingHost (0.9f);
        // Puts the 0.9 into the state tree before the clear, so that the two do not merge into one
        // undo step.
        settle();
        clipboard.clear();
        EXPECT_TRUE (clickAlertButton (alerts, "Yes"));
        juce::ModifierKeys::currentModifiers = {};

        EXPECT_TRUE (atDefaults (ids::filter::Cutoff, 1));
        EXPECT_TRUE (atDefaults (ids::filter::Resonance, 2));
        EXPECT_TRUE (atDefaults (ids::delay::Feedback, 0));
        EXPECT_FLOAT_EQ (real (ids::filter::Cutoff, 1), cutoff);

        settle();
        model.undoManager.undo();
        settle();
        auto restored = before;
        // A single undo takes back the clear alone: the earlier values return, with the rate at
        // the 0.9 edited last.
        restored["XlfoRate"] = 0.9f;
        expectSame (snapshot (ids::filter::Resonance, 2), restored);
    }
} // namespace
} // namespace torvane::test
