#include <gui/panels/XmodPanel.h>

#include <constants/Colours.h>
#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <gui/AlertManager.h>
#include <midi/MidiCCManager.h>
#include <xmod/Xadsr.h>
#include <xmod/Xlfo.h>

#include <support/HeadlessProcessor.h>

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

    struct XmodPanelTest : ::testing::Test
    {
        HeadlessProcessor instrument { 48000.0 };
        Parameters& parameters = instrument->parameters;
        juce::Component owner;
        AlertManager alerts { &owner };
        XmodPanel panel { parameters, instrument->instanceSettings, instrument->patchManager, alerts,
                          instrument->dawSyncHandler };

        void select (const juce::String& id) const
        {
            instrument->instanceSettings.getTree().setProperty (InstanceSettings::SelectedXmodParamId, id, nullptr);
        }

        void selectLayer (int layer) const
        {
            auto* selected = parameters.get (ids::global::SelectedLayer, 0);
            selected->setValueNotifyingHost (selected->convertTo0to1 ((float) layer));
        }

        void setReal (const juce::String& id, float value) const
        {
            auto* p = parameters.get (id, 0);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        juce::String xlfoAmountName() const { return panel.xlfoPanel.amount.control->getName(); }
        juce::String xadsrSustainName() const { return panel.xadsrPanel.sustain.control->getName(); }
        juce::Colour titleColour() const { return panel.titleLabel.findColour (juce::Label::textColourId); }
    };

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

        EXPECT_EQ (xlfoAmountName(), "L2FilterCutoffXlfoAmnt");
        EXPECT_EQ (xadsrSustainName(), "L2FilterCutoffXadsrSus");
        EXPECT_EQ (panel.xlfoPanel.scope.getName(), "L2FilterCutoffXlfoShp");
        EXPECT_EQ (panel.xadsrPanel.editor.paramId, ids::filter::Cutoff);
        EXPECT_EQ (titleColour(), juce::Colour (0xFFFF8A2D));
        EXPECT_TRUE (panel.parameterNameLabel.getText().contains ("CUTOFF")) << panel.parameterNameLabel.getText();
        EXPECT_EQ (panel.parameterNameLabel.getText(), panel.parameterNameLabel.getText().toUpperCase());

        selectLayer (1);
        EXPECT_EQ (xlfoAmountName(), "L1FilterCutoffXlfoAmnt");
        EXPECT_EQ (titleColour(), colours::Accent);
    }

    TEST_F (XmodPanelTest, ATargetFixedToLayerBStaysThereWhileLayerAIsEdited)
    {
        const auto layerBVolume = parameters.getLayeredParamId (ids::controls::Volume, 2);
        select (layerBVolume);

        EXPECT_EQ (xlfoAmountName(), layerBVolume + "XlfoAmnt");
        EXPECT_EQ (titleColour(), colours::AccentLayerB);
        EXPECT_EQ (panel.clipboard.targetParamId, layerBVolume);
    }

    TEST_F (XmodPanelTest, IdsWithoutXmodChangeNothing)
    {
        select (ids::filter::Cutoff);
        const auto name = panel.parameterNameLabel.getText();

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
        panel.parameterNameLabel.setText ({}, juce::dontSendNotification);

        panel.patchChanged (&instrument->patchManager);

        EXPECT_EQ (panel.parameterNameLabel.getText(), name);
    }

    TEST_F (XmodPanelTest, EachHalfDimsWhileItsAmountIsZero)
    {
        select (ids::filter::Cutoff);
        const auto xlfoAmount = parameters.getXlfoParamId (ids::filter::Cutoff, XlfoInlet::Amount);
        const auto xadsrAmount = parameters.getXadsrParamId (ids::filter::Cutoff, XadsrInlet::Amount);
        setReal (xlfoAmount, 0.0f);
        setReal (xadsrAmount, 0.0f);
        EXPECT_NEAR (panel.xlfoPanel.rate.getAlpha(), 0.5f, 0.01f);
        EXPECT_NEAR (panel.xlfoPanel.scope.getAlpha(), 0.5f, 0.01f);
        EXPECT_NEAR (panel.xlfoPanel.amount.getAlpha(), 1.0f, 0.01f);

        setReal (xlfoAmount, 0.3f);
        EXPECT_NEAR (panel.xlfoPanel.rate.getAlpha(), 1.0f, 0.01f);
        EXPECT_NEAR (panel.xadsrPanel.editor.getAlpha(), 0.5f, 0.01f);
    }
} // namespace
} // namespace torvane::test
