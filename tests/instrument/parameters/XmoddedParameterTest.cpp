/*
 * Checks how a modulated parameter registers itself with its sub-parameters, and how those
 * sub-parameters turn values into text and back. The first test adds poly, global and master kinds
 * to one group, then reads back IDs, names, modulator lookups and the tempo handler's listener
 * count. The second takes ready-made parameters from the model and flips one sync switch to see
 * which texts change.
 */
#include "support/ParameterSetModel.h"
#include <parameters/Parameters.h>
#include <parameters/XmoddedParameter.h>

#include <constants/Settings.h>
#include <dsp/DawSyncHandler.h>
#include <xmod/Xadsr.h>
#include <xmod/Xlfo.h>

#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane
{
namespace
{
    using Model = test::ParameterSetModel;

    // Passing false keeps the search to direct children, in the order they were added. The cast
    // result is used at once, so each parameter in the group must carry an ID.
    juce::StringArray idsOf (const kelvra::ProcessorParameterGroup& group)
    {
        juce::StringArray ids;
        for (auto* parameter : group.getParameters (false))
            ids.add (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->getParameterID());
        return ids;
    }
} // namespace

TEST (XmoddedParameterTest, AddersPlaceTheSubParametersBeforeTheParameterAndNameByKind)
{
    Model model;
    auto& parameters = model.parameters;
    // Later counts are relative to this baseline, so listeners registered while building the model
    // do not matter.
    const auto listenersBefore = model.dawSyncHandler.getNumListeners();

    {
        // The group is declared after the model and inside its own scope, so its parameters are
        // destroyed while the tempo handler is still alive to be counted.
        kelvra::ProcessorParameterGroup group ("T", "T", " ");
        XmoddedParameter::addParameterToGroup<XmoddedParameterPoly> ("TestCutoff", "Cutoff", { 0.0f, 1.0f }, 1.0f, parameters,
                                                                     group, 1, nullptr, nullptr, true);
        const auto ids = idsOf (group);
        // Ten XLFO entries (0 to 9), twelve XADSR entries (10 to 21) and the parameter itself at
        // 22 make 23.
        ASSERT_EQ (ids.size(), 23);
        EXPECT_EQ (ids[0], "L1TestCutoffXlfoRtrg");
        EXPECT_EQ (ids[9], "L1TestCutoffXlfoPhsLck");
        EXPECT_EQ (ids[10], "L1TestCutoffXadsrLoop");
        EXPECT_EQ (ids[21], "L1TestCutoffXadsrRelCrv");
        EXPECT_EQ (ids[22], "L1TestCutoff");
        EXPECT_EQ (group.getParameters (false)[22]->getName (64), "Layer A Cutoff");
        EXPECT_EQ (group.getParameters (false)[3]->getName (64), "Layer A Cutoff XLFO Rate");
        EXPECT_TRUE (parameters.isLayeredParamId ("TestCutoffXlfoRate"));
        EXPECT_TRUE (parameters.isLayeredParamId ("TestCutoffXadsrRelCrv"));

        auto* poly = dynamic_cast<XmoddedParameterPoly*> (group.getParameters (false)[22]);
        ASSERT_NE (poly, nullptr);
        EXPECT_EQ (poly->getNumModulatorSlots(), 10);
        EXPECT_EQ (poly->getXadsr (10), nullptr);
        EXPECT_EQ (poly->getXadsr (-1), nullptr);
        EXPECT_EQ (poly->getXlfo (12), nullptr);
        ASSERT_NE (poly->phaseLock, nullptr);
        // Index 12 is past the ten slots and gives null until phase lock is on; from then on it
        // resolves to slot 0.
        poly->phaseLock->setValue (1.0f);
        EXPECT_EQ (poly->getXlfo (12), poly->getXlfo (0));
        // Ten slots with one XLFO and one XADSR each account for the 20. The count is taken before
        // the next two parameters join the group.
        EXPECT_EQ (model.dawSyncHandler.getNumListeners(), listenersBefore + 20);

        XmoddedParameter::addParameterToGroup<XmoddedParameterGlobal> ("TestGlobal", "Global", { 0.0f, 1.0f }, 0.0f, parameters,
                                                                       group, 1, nullptr, nullptr, false);
        XmoddedParameter::addParameterToGroup<XmoddedParameterMaster> ("TestMaster", "Master", { 0.0f, 1.0f }, 0.0f, parameters,
                                                                       group, 2, nullptr, nullptr, true);
        const auto more = idsOf (group);
        // Each registration appends 23 entries, so the second parameter sits at 2 * 23 - 1 = 45
        // and the third at 3 * 23 - 1 = 68, with its first sub-parameter at 46.
        EXPECT_EQ (more[45], "TestGlobal");
        EXPECT_EQ (group.getParameters (false)[45]->getName (64), "Global");
        EXPECT_EQ (more[68], "TestMaster");
        EXPECT_EQ (more[46], "TestMasterXlfoRtrg");
        EXPECT_FALSE (parameters.isLayeredParamId ("TestGlobalXlfoRate"));
        EXPECT_FALSE (parameters.isLayeredParamId ("TestMasterXlfoRate"));

        auto* master = dynamic_cast<XmoddedParameterMaster*> (group.getParameters (false)[68]);
        // The master kind shares one modulator between voices, so index 7 leads to the same object
        // as index 0.
        EXPECT_EQ (master->getXadsr (7), master->getXadsr (0));
        EXPECT_NE (master->getXlfo (3), nullptr);
    }

    // Parameters outside the main tree take their modulators out of the tempo handler as they go.
    EXPECT_EQ (model.dawSyncHandler.getNumListeners(), listenersBefore);
}

TEST (XmoddedParameterTest, SubParameterTextsFollowTheirOwnSyncSwitch)
{
    Model model;
    auto* rate = model.parameters.get ("L2FilterResonanceXlfoRate");
    auto* sync = model.parameters.get ("L2FilterResonanceXlfoSync");
    auto* attack = model.parameters.get ("L2FilterResonanceXadsrAtt");
    ASSERT_NE (rate, nullptr);

    EXPECT_EQ (rate->getText (0.5f, 0), "1.000 s");
    EXPECT_NEAR (rate->getValueForText ("0.5"), 0.42859378f, 1.0e-5f);
    EXPECT_NEAR (rate->getValueForText ("0.5 s"), 0.42859378f, 1.0e-5f);

    sync->setValueNotifyingHost (1.0f);
    // Synced values are held in beats but shown as parts of a whole note: 256 beats / 4 = 64 whole
    // notes.
    EXPECT_EQ (rate->getText (1.0f, 0), "64/1");
    EXPECT_EQ (rate->getText (0.0f, 0), "1/256"); // 1/64 beat
    // A quarter note is one beat, entry 13 on a scale of 30 steps.
    EXPECT_NEAR (rate->getValueForText ("1/4"), 13.0f / 30.0f, 1.0e-6f);

    // A synced text that names no division keeps the current value.
    rate->setValueNotifyingHost (0.2f);
    EXPECT_NEAR (rate->getValueForText ("5"), 0.2f, 1.0e-6f);

    // The X-ADSR's own switch is still off.
    EXPECT_EQ (attack->getText (1.0f, 0), "128.000 s");

    auto* shape = model.parameters.get ("L2FilterResonanceXlfoShp");
    EXPECT_EQ (shape->getText (1.0f, 0), "Random Sine");
    // The match must not settle for part of a name, since "Random Sine" at the other end of the
    // list also contains the word.
    EXPECT_EQ (shape->getValueForText ("sine"), 0.0f);
    // Eight shapes span 0 to 1 in seven steps, which puts entry 6 at 6/7.
    EXPECT_NEAR (shape->getValueForText ("Brown Noise"), 6.0f / 7.0f, 1.0e-6f);
}
} // namespace torvane
