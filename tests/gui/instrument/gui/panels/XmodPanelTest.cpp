/*
 * Exercises the cross-modulation panel, which shows one target parameter at a time and rebinds its
 * LFO and envelope halves when the selected target, the edited layer or the patch changes. Tests
 * write the selection into the instance settings and read the bound sub-parameter from the names
 * of the controls. Rebinding is synchronous, while button clicks and the conversion of envelope
 * times arrive through the message loop, which those tests run.
 */
#include <gui/panels/XmodPanel.h>

#include <constants/Colours.h>
#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <gui/AlertManager.h>
#include <midi/MidiCCManager.h>
#include <xmod/Xadsr.h>
#include <xmod/Xlfo.h>

#include <support/HeadlessProcessor.h>
#include <support/MessagePump.h>

#include <gtest/gtest.h>

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;
    namespace colours = lookandfeel::colours;
    using panels::XmodPanel;
    using XlfoInlet = xmod::Xlfo::Inlets;
    using XadsrInlet = xmod::Xadsr::Inlets;

    // The owner precedes the alert manager that points to it, and the panel comes last, so it is
    // destroyed before the things it refers to.
    struct XmodPanelTest : ::testing::Test
    {
        HeadlessProcessor instrument { 48000.0 };
        Parameters& parameters = instrument->parameters;
        juce::Component owner;
        AlertManager alerts { &owner };
        XmodPanel panel { parameters, instrument->instanceSettings, instrument->patchManager, alerts,
                          instrument->dawSyncHandler };

        // Takes the id without a layer prefix for layered targets; the panel adds the edited layer
        // itself.
        void select (const juce::String& id) const
        {
            instrument->instanceSettings.getTree().setProperty (InstanceSettings::SelectedXmodParamId, id, nullptr);
        }

        void selectLayer (int layer) const
        {
            auto* selected = parameters.get (ids::global::SelectedLayer, 0);
            // The host-facing setter takes a value from 0 to 1, so the layer number is converted
            // first.
            selected->setValueNotifyingHost (selected->convertTo0to1 ((float) layer));
        }

        void setReal (const juce::String& id, float value) const
        {
            auto* p = parameters.get (id, 0);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        // The control is named after its sub-parameter, which makes the name a direct check of the
        // binding.
        juce::String xlfoAmountName() const { return panel.xlfoPanel.amount.control->getName(); }
        juce::String xadsrSustainName() const { return panel.xadsrPanel.sustain.control->getName(); }
        juce::Colour titleColour() const { return panel.titleLabel.findColour (juce::Label::textColourId); }
    };

    // Nothing has been selected yet, so this is the state a new instance shows.
    TEST_F (XmodPanelTest, StartsOnTheFirstOscillatorsFrequency)
    {
        EXPECT_EQ (panel.titleLabel.getText(), "XMOD");
        EXPECT_EQ (xlfoAmountName(), "L1Osc1FreqXlfoAmnt");
        EXPECT_EQ (panel.clipboard.targetParamId, "Osc1Freq");
        EXPECT_EQ (titleColour(), colours::Accent);
        EXPECT_EQ (panel.getWidth(), 1220);
    }

    TEST_F (XmodPanelTest, FollowsTheSelectedTargetInTheEditedLayer)
    {
        selectLayer (2);
        select (ids::filter::Cutoff);

        // The name is made up of layer, target and sub-parameter: L2, FilterCutoff, XlfoAmnt.
        EXPECT_EQ (xlfoAmountName(), "L2FilterCutoffXlfoAmnt");
        EXPECT_EQ (xadsrSustainName(), "L2FilterCutoffXadsrSus");
        EXPECT_EQ (panel.xlfoPanel.scope.getName(), "L2FilterCutoffXlfoShp");
        // The editor holds the target without its layer, unlike the controls' names.
        EXPECT_EQ (panel.xadsrPanel.editor.paramId, ids::filter::Cutoff);
        EXPECT_EQ (titleColour(), juce::Colour (0xFFFF8A2D));
        EXPECT_TRUE (panel.parameterNameLabel.getText().contains ("CUTOFF")) << panel.parameterNameLabel.getText();
        // Comparing the text with its own upper case checks the case without fixing the wording.
        EXPECT_EQ (panel.parameterNameLabel.getText(), panel.parameterNameLabel.getText().toUpperCase());

        // The target is not selected again: changing the layer is enough to rebind and recolour.
        selectLayer (1);
        EXPECT_EQ (xlfoAmountName(), "L1FilterCutoffXlfoAmnt");
        EXPECT_EQ (titleColour(), colours::Accent);
    }

    TEST_F (XmodPanelTest, ATargetFixedToLayerBStaysThereWhileLayerAIsEdited)
    {
        // This id already carries its layer. The panel must not put the edited layer in front of
        // it, and the title takes layer B's colour although layer A is edited.
        const auto layerBVolume = parameters.getLayeredParamId (ids::controls::Volume, 2);
        select (layerBVolume);

        EXPECT_EQ (xlfoAmountName(), layerBVolume + "XlfoAmnt");
        EXPECT_EQ (titleColour(), colours::AccentLayerB);
        EXPECT_EQ (panel.clipboard.targetParamId, layerBVolume);
    }

    TEST_F (XmodPanelTest, IdsWithoutXmodChangeNothing)
    {
        // A target other than the initial one, so that keeping it can be told from falling back to
        // the start.
        select (ids::filter::Cutoff);
        const auto name = panel.parameterNameLabel.getText();

        // A parameter without modulation and ids that name no parameter are treated alike: the
        // panel keeps its last valid target.
        for (const auto& id : { ids::arp::Enable, juce::String(), juce::String ("NoSuchParameter") })
        {
            select (id);
            EXPECT_EQ (xlfoAmountName(), "L1FilterCutoffXlfoAmnt") << id;
            EXPECT_EQ (panel.parameterNameLabel.getText(), name);
            EXPECT_EQ (panel.clipboard.targetParamId, ids::filter::Cutoff);
        }
    }

    TEST_F (XmodPanelTest, AFinishedPatchLoadRebinds)
    {
        select (ids::filter::Cutoff);
        const auto name = panel.parameterNameLabel.getText();
        // The target stays the same across the load, so the label is emptied to make the rebinding
        // visible.
        panel.parameterNameLabel.setText ({}, juce::dontSendNotification);

        panel.patchChanged (&instrument->patchManager);

        EXPECT_EQ (panel.parameterNameLabel.getText(), name);
    }

    TEST_F (XmodPanelTest, EveryControlBindsToTheTargetsSubParameters)
    {
        select (ids::filter::Cutoff);

        EXPECT_EQ (panel.xlfoPanel.retrigger.getName(), "L1FilterCutoffXlfoRtrg");
        EXPECT_EQ (panel.xlfoPanel.fadeIn.control->getName(), "L1FilterCutoffXlfoInt");
        EXPECT_EQ (panel.xlfoPanel.lock.control->getName(), "L1FilterCutoffXlfoPhsLck");
        EXPECT_EQ (panel.xadsrPanel.loop.getName(), "L1FilterCutoffXadsrLoop");
        EXPECT_EQ (panel.xadsrPanel.release.control->getName(), "L1FilterCutoffXadsrRel");
        EXPECT_EQ (panel.xadsrPanel.releaseCurve.control->getName(), "L1FilterCutoffXadsrRelCrv");
        // The two menus differ in length: the LFO's fade-in has one entry more than the envelope's
        // delay.
        EXPECT_EQ (panel.xlfoPanel.fadeIn.control->numItems, 35);
        EXPECT_EQ (panel.xadsrPanel.delay.control->numItems, 34);
    }

    TEST_F (XmodPanelTest, TheFadeInMenuIsOfferedOnlyWhileTheXlfoIsSynced)
    {
        select (ids::filter::Cutoff);
        const auto xlfoSync = parameters.getXlfoParamId (ids::filter::Cutoff, XlfoInlet::Sync);

        setReal (xlfoSync, 1.0f);
        // The envelope's menus depend on the envelope's own sync, so attack offers none here.
        EXPECT_TRUE (panel.xlfoPanel.fadeIn.control->menuEnabled);
        EXPECT_FALSE (panel.xadsrPanel.attack.control->menuEnabled);

        setReal (xlfoSync, 0.0f);
        EXPECT_FALSE (panel.xlfoPanel.fadeIn.control->menuEnabled);
    }

    // Switching sync converts the times between seconds and beats, but just when a user does it. A
    // patch load or a change of target also brings a new sync value, and there the stored times
    // must stay as they are.
    TEST_F (XmodPanelTest, OnlyAUsersSyncChangeConvertsTheEnvelopeTimes)
    {
        select (ids::filter::Cutoff);
        const auto time = [this] (XadsrInlet inlet) { return parameters.getXadsrParamId (ids::filter::Cutoff, inlet); };
        const auto real = [this] (const juce::String& id)
        {
            auto* p = parameters.get (id, 0);
            return p->convertFrom0to1 (p->getValue());
        };
        // Free times are stored on a logarithmic scale starting at 0.0001 s: 0.5 s gives ln(5000)
        // / 14.062397, about 0.606, and 0.25 s about 0.556.
        const auto halfSecond = std::log (0.5f / 0.0001f) / 14.062397f; // a beat at 120 bpm
        const auto quarterSecond = std::log (0.25f / 0.0001f) / 14.062397f;
        setReal (time (XadsrInlet::Attack), halfSecond);
        setReal (time (XadsrInlet::Release), quarterSecond);

        setReal (time (XadsrInlet::Sync), 1.0f);
        // The conversion arrives as a message. A timeout needs no check of its own, as the
        // expectations that follow report the value reached. Synced times are steps divided by 33:
        // step 16 for the beat, step 13 for the half.
        MessagePump::runUntil ([&] { return std::abs (real (time (XadsrInlet::Attack)) - 16.0f / 33.0f) < 1e-5f; });
        EXPECT_NEAR (real (time (XadsrInlet::Attack)), 16.0f / 33.0f, 1e-5f);
        EXPECT_NEAR (real (time (XadsrInlet::Release)), 13.0f / 33.0f, 1e-5f); // half a beat
        EXPECT_TRUE (panel.xadsrPanel.attack.control->menuEnabled);

        setReal (time (XadsrInlet::Sync), 0.0f);
        MessagePump::runUntil ([&] { return std::abs (real (time (XadsrInlet::Attack)) - halfSecond) < 1e-3f; });
        // The way back is compared more loosely than the way there.
        EXPECT_NEAR (real (time (XadsrInlet::Attack)), halfSecond, 1e-3f);
        EXPECT_NEAR (real (time (XadsrInlet::Release)), quarterSecond, 1e-3f);
        EXPECT_FALSE (panel.xadsrPanel.attack.control->menuEnabled);

        // A patch load brings its own times.
        panel.xadsrPanel.prePatchChange (&instrument->patchManager);
        // Falls between prePatchChange() and patchChanged(), which marks it as part of the load.
        setReal (time (XadsrInlet::Sync), 1.0f);
        panel.xadsrPanel.patchChanged (&instrument->patchManager);
        MessagePump::run (50);
        // The attack still holds the number written for half a second, although sync is now on;
        // the menu follows the new sync all the same.
        EXPECT_NEAR (real (time (XadsrInlet::Attack)), halfSecond, 1e-5f);
        EXPECT_TRUE (panel.xadsrPanel.attack.control->menuEnabled);

        // So does another target.
        select (ids::filter::Resonance);
        MessagePump::run (50);
        // Cutoff's sync is still on at the return. Binding to it must not be taken for a user
        // switching it on, or the attack would be converted now.
        select (ids::filter::Cutoff);
        MessagePump::run (50);
        EXPECT_NEAR (real (time (XadsrInlet::Attack)), halfSecond, 1e-5f);
    }

    TEST_F (XmodPanelTest, TheHeaderButtonsCopyPasteAndClear)
    {
        select (ids::filter::Cutoff);
        const auto rate = parameters.getXlfoParamId (ids::filter::Cutoff, XlfoInlet::Rate);
        setReal (rate, 0.9f);

        panel.copyButton.triggerClick(); // clicks arrive as messages
        MessagePump::run (20);
        // Asserted, because the next line indexes into the list. The rate is the fourth of the
        // copied values.
        ASSERT_EQ (panel.clipboard.copiedValues.size(), 21);
        EXPECT_NEAR (panel.clipboard.copiedValues[3].second, 0.9f, 1e-5f);
        // Changes the target between copy and paste, so the values have to be carried over to
        // another parameter's set.
        select (ids::filter::Resonance);
        ASSERT_EQ (panel.clipboard.targetParamId, ids::filter::Resonance);
        panel.pasteButton.triggerClick();
        MessagePump::run (20);
        EXPECT_NEAR (parameters.getValue (parameters.getXlfoParamId (ids::filter::Resonance, XlfoInlet::Rate), 0), 0.9f, 1e-5f);

        panel.clearButton.triggerClick();
        MessagePump::run (20);
        auto* cleared = parameters.get (parameters.getXlfoParamId (ids::filter::Resonance, XlfoInlet::Rate), 0);
        // Clearing works on the target shown now, and puts the rate back to its default, which
        // need not be zero.
        EXPECT_FLOAT_EQ (cleared->getValue(), cleared->getDefaultValue());
    }

    TEST_F (XmodPanelTest, ANarrowEnvelopeHalfGivesTheEditorNoWidth)
    {
        // The controls alone need more than 100 pixels, so the width left for the editor would be
        // negative and has to stop at zero.
        panel.xadsrPanel.setSize (100, panel.getHeight());
        EXPECT_EQ (panel.xadsrPanel.editor.getWidth(), 0);
        // The delay keeps its place however narrow the half is: its control starts at 118 + 20 =
        // 138, once the wrapper's half margin is added back.
        EXPECT_EQ (panel.xadsrPanel.delay.getX() + panel.xadsrPanel.delay.extraWidth / 2, 118 + 20);

        // Lays out both halves afresh and so undoes the width forced above. The editor then gets
        // what the delay and 158 fixed pixels leave: a half 600 wide with a delay of 60 would give
        // it 382.
        panel.resized();
        const auto& editor = panel.xadsrPanel.editor;
        EXPECT_EQ (editor.getWidth(), panel.xadsrPanel.getWidth() - panel.xadsrPanel.delay.getWidth() - 158);
    }

    TEST_F (XmodPanelTest, EachHalfDimsWhileItsAmountIsZeroExceptDuringLearn)
    {
        select (ids::filter::Cutoff);
        const auto xlfoAmount = parameters.getXlfoParamId (ids::filter::Cutoff, XlfoInlet::Amount);
        const auto xadsrAmount = parameters.getXadsrParamId (ids::filter::Cutoff, XadsrInlet::Amount);
        setReal (xlfoAmount, 0.0f);
        setReal (xadsrAmount, 0.0f);
        // The tolerance is needed because a component keeps its alpha in eight bits, so 0.5 does
        // not come back exactly.
        EXPECT_NEAR (panel.xlfoPanel.rate.getAlpha(), 0.5f, 0.01f);
        EXPECT_NEAR (panel.xlfoPanel.scope.getAlpha(), 0.5f, 0.01f);
        // The amount itself stays bright, as it is the control that brings the half back.
        EXPECT_NEAR (panel.xlfoPanel.amount.getAlpha(), 1.0f, 0.01f);

        setReal (xlfoAmount, 0.3f);
        EXPECT_NEAR (panel.xlfoPanel.rate.getAlpha(), 1.0f, 0.01f);
        // Raising the LFO's amount leaves the envelope half dimmed: each half looks at its own
        // amount.
        EXPECT_NEAR (panel.xadsrPanel.editor.getAlpha(), 0.5f, 0.01f);
        EXPECT_NEAR (panel.xadsrPanel.loop.getAlpha(), 0.5f, 0.01f);

        // Learn mode overrides the dimming without changing an amount, so on leaving it each half
        // returns to what its amount asks for.
        parameters.midiCCManager->setLearnMode (true);
        EXPECT_NEAR (panel.xadsrPanel.editor.getAlpha(), 1.0f, 0.01f);
        parameters.midiCCManager->setLearnMode (false);
        EXPECT_NEAR (panel.xadsrPanel.editor.getAlpha(), 0.5f, 0.01f);
        EXPECT_NEAR (panel.xlfoPanel.rate.getAlpha(), 1.0f, 0.01f);
    }
} // namespace
} // namespace torvane::test
