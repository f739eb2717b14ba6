#include <gui/panels/FxSlotPanel.h>

#include <constants/ParameterIds.h>
#include <parameters/XmodParameters.h>

#include "FxPanelFixture.h"

#include <gtest/gtest.h>

namespace torvane::test
{
namespace ids = parameter::ids;
using components::FxBase;
using panels::FxSlotPanel;

namespace
{
    struct FxSlotPanelTest : FxPanelFixture
    {
        std::unique_ptr<FxSlotPanel> slot1, slot2;

        void build()
        {
            slot1 = std::make_unique<FxSlotPanel> (parameters, model.instanceSettings, InstanceSettings::LockFx1,
                                                   ids::fx::Slot1EnableA, ids::fx::Slot1EnableB, ids::fx::Slot1);
            slot2 = std::make_unique<FxSlotPanel> (parameters, model.instanceSettings, InstanceSettings::LockFx2,
                                                   ids::fx::Slot2EnableA, ids::fx::Slot2EnableB, ids::fx::Slot2);
            window.addAndMakeVisible (*slot1);
            window.addAndMakeVisible (*slot2);
            slot2->setTopLeftPosition (slot1->getRight(), 0);
        }

        ~FxSlotPanelTest() override
        {
            slot2.reset();
            slot1.reset();
        }

        /** Every ID that the lock of a parameter covers: itself and, for an X-Mod parameter, its sub-parameters. */
        juce::StringArray withSubParameters (const juce::StringArray& baseIds) const
        {
            juce::StringArray all;
            for (const auto& id : baseIds)
            {
                all.add (id);
                for (int inlet = 0; inlet < XmodParameters::numLfoParameters; ++inlet)
                    if (parameters.get (parameters.getXlfoParamId (id, inlet), 0) != nullptr)
                        all.add (parameters.getXlfoParamId (id, inlet));
                for (int inlet = 0; inlet < XmodParameters::numAdsrParameters; ++inlet)
                    if (parameters.get (parameters.getXadsrParamId (id, inlet), 0) != nullptr)
                        all.add (parameters.getXadsrParamId (id, inlet));
            }
            return all;
        }
    };

    const juce::StringArray chorusIds { ids::chorus::Depth, ids::chorus::Mode, ids::chorus::Rate, ids::chorus::Mix };
    const juce::StringArray phaserIds { ids::phaser::Depth, ids::phaser::Rate, ids::phaser::Poles, ids::phaser::Centre,
                                        ids::phaser::Res,   ids::phaser::Mix,  ids::phaser::Sync };
} // namespace

TEST_F (FxSlotPanelTest, ShowsTheBodyOfTheSlotsEffect)
{
    setReal (ids::fx::Slot1, FxBase::Tremolo);
    build();
    EXPECT_EQ (&slot1->getCurrentFxPanel(), &slot1->tremoloPanel);
    EXPECT_TRUE (slot1->tremoloPanel.isVisible());
    EXPECT_EQ (slot1->tremoloPanel.getBounds(), slot1->getLocalBounds());
    EXPECT_EQ (&slot2->getCurrentFxPanel(), &slot2->noFxPanel);

    for (int type = 0; type < FxBase::numTypes; ++type)
    {
        setReal (ids::fx::Slot1, (float) type);
        auto& body = slot1->getFxPanel ((FxBase::FxType) type);
        EXPECT_EQ (&slot1->getCurrentFxPanel(), &body) << type;
        int shown = 0;
        for (int other = 0; other < FxBase::numTypes; ++other)
            shown += slot1->getFxPanel ((FxBase::FxType) other).isVisible() ? 1 : 0;
        EXPECT_EQ (shown, 1) << type;
    }

    // A body takes no clicks of its own: a press between its knobs reaches the frame.
    bool self = true, children = false;
    slot1->tremoloPanel.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
}

TEST_F (FxSlotPanelTest, PlacesEveryControlAtItsPoint)
{
    build();
    showWindow();
    struct Case
    {
        FxBase::FxType type;
        panels::FxKnob& knob;
        int x, y;
    };
    auto& s = *slot1;
    const Case cases[] {
        { FxBase::Chorus, s.chorusPanel.depth, 39, 64 },
        { FxBase::Chorus, s.chorusPanel.rate, 39, 160 },
        { FxBase::Chorus, s.chorusPanel.mix, 159, 160 },
        { FxBase::Phaser, s.phaserPanel.depth, 19, 64 },
        { FxBase::Phaser, s.phaserPanel.rate, 99, 64 },
        { FxBase::Phaser, s.phaserPanel.centre, 19, 160 },
        { FxBase::Phaser, s.phaserPanel.resonance, 99, 160 },
        { FxBase::Phaser, s.phaserPanel.mix, 179, 160 },
        { FxBase::Distortion, s.distortionPanel.drive, 39, 64 },
        { FxBase::Distortion, s.distortionPanel.tone, 39, 160 },
        { FxBase::Distortion, s.distortionPanel.mix, 159, 160 },
        { FxBase::Filter, s.filterFxPanel.cutoff, 39, 64 },
        { FxBase::Filter, s.filterFxPanel.resonance, 39, 160 },
        { FxBase::Filter, s.filterFxPanel.keyTracking, 159, 160 },
        { FxBase::Tremolo, s.tremoloPanel.depth, 39, 64 },
        { FxBase::Tremolo, s.tremoloPanel.rate, 39, 160 },
        { FxBase::Tremolo, s.tremoloPanel.phase, 159, 160 },
        { FxBase::Compressor, s.compressorPanel.attack, 19, 64 },
        { FxBase::Compressor, s.compressorPanel.release, 99, 64 },
        { FxBase::Compressor, s.compressorPanel.threshold, 19, 160 },
        { FxBase::Compressor, s.compressorPanel.gain, 99, 160 },
        { FxBase::Compressor, s.compressorPanel.mix, 179, 160 },
    };
    for (const auto& c : cases)
    {
        setReal (ids::fx::Slot1, (float) c.type);
        const auto name = c.knob.control->getName();
        // The wrapper sits at the point less half its widening; the knob itself at the point's x.
        EXPECT_EQ (c.knob.getPosition(), juce::Point<int> (c.x - c.knob.extraWidth / 2, c.y)) << name;
        EXPECT_EQ (slot1->getLocalPoint (c.knob.control.get(), juce::Point<int>()).x, c.x) << name;
        EXPECT_EQ (c.knob.control->getType(), components::Slider::Arc) << name;
        EXPECT_TRUE (c.knob.isShowing()) << name;
    }
}

TEST_F (FxSlotPanelTest, ASlotSetToTheOtherSlotsEffectIsEmptied)
{
    build();
    setReal (ids::fx::Slot1, FxBase::Chorus);
    setReal (ids::fx::Slot2, FxBase::Chorus);
    EXPECT_EQ (real (ids::fx::Slot2), 0.0f);
    EXPECT_EQ (real (ids::fx::Slot1), 1.0f);
    EXPECT_EQ (&slot2->getCurrentFxPanel(), &slot2->noFxPanel);
    EXPECT_EQ (&slot1->getCurrentFxPanel(), &slot1->chorusPanel);

    // The slot that moves last is the one emptied, whichever it is.
    setReal (ids::fx::Slot2, FxBase::Phaser);
    setReal (ids::fx::Slot1, FxBase::Phaser);
    EXPECT_EQ (real (ids::fx::Slot1), 0.0f);
    EXPECT_EQ (real (ids::fx::Slot2), 2.0f);

    // "None" may stand in both.
    setReal (ids::fx::Slot2, FxBase::None);
    EXPECT_EQ (real (ids::fx::Slot1), 0.0f);
    EXPECT_EQ (real (ids::fx::Slot2), 0.0f);
}

TEST_F (FxSlotPanelTest, WithoutAnEditorEqualSlotsStay)
{
    setReal (ids::fx::Slot1, FxBase::Chorus);
    setReal (ids::fx::Slot2, FxBase::Chorus);
    EXPECT_EQ (real (ids::fx::Slot2), 1.0f);
}

TEST_F (FxSlotPanelTest, TheLockCoversTheSlotItsSwitchesAndTheShownEffect)
{
    setReal (ids::fx::Slot1, FxBase::Chorus);
    build();
    setLock (InstanceSettings::LockFx1, 1);
    EXPECT_TRUE (slot1->lockOverlay.isVisible());

    const auto lockedIds = withSubParameters (chorusIds);
    EXPECT_GT (lockedIds.size(), chorusIds.size()); // the chorus has X-Mod parameters
    for (const auto& id : lockedIds)
        EXPECT_TRUE (isLocked (id)) << id;
    for (const auto& id : { ids::fx::Slot1, ids::fx::Slot1EnableA, ids::fx::Slot1EnableB })
        EXPECT_TRUE (isLocked (id)) << id;
    for (const auto& id : withSubParameters (phaserIds))
        EXPECT_FALSE (isLocked (id)) << id;
    for (const auto& id : { ids::fx::Slot2, ids::fx::Slot2EnableA, ids::fx::Slot2EnableB })
        EXPECT_FALSE (isLocked (id)) << id;

    // Nothing moves a locked setting, not even the host.
    const auto rate = real (ids::chorus::Rate);
    setReal (ids::chorus::Rate, rate + 1.0f);
    setReal (ids::fx::Slot1, FxBase::Phaser);
    EXPECT_EQ (real (ids::chorus::Rate), rate);
    EXPECT_EQ (real (ids::fx::Slot1), 1.0f);
    EXPECT_EQ (&slot1->getCurrentFxPanel(), &slot1->chorusPanel);

    setLock (InstanceSettings::LockFx1, 0);
    EXPECT_FALSE (slot1->lockOverlay.isVisible());
    for (const auto& id : lockedIds)
        EXPECT_FALSE (isLocked (id)) << id;
    EXPECT_FALSE (isLocked (ids::fx::Slot1));
    // Unlocking restores nothing.
    EXPECT_EQ (real (ids::chorus::Rate), rate);
}

TEST_F (FxSlotPanelTest, ALockedSlotCoversWhateverEffectItIsGiven)
{
    setReal (ids::fx::Slot1, FxBase::Chorus);
    build();
    setLock (InstanceSettings::LockFx1, 1);

    // The patch manager may still change a locked slot's neighbour; the locked slot's own change (a
    // restore that bypasses the lock) re-targets the lock to the new effect.
    auto& slot = parameter (ids::fx::Slot1);
    dynamic_cast<kelvra::ProcessorParameterBase&> (slot).locked = false;
    setReal (ids::fx::Slot1, FxBase::Phaser);

    EXPECT_EQ (&slot1->getCurrentFxPanel(), &slot1->phaserPanel);
    for (const auto& id : withSubParameters (phaserIds))
        EXPECT_TRUE (isLocked (id)) << id;
    for (const auto& id : withSubParameters (chorusIds))
        EXPECT_FALSE (isLocked (id)) << id;
    EXPECT_TRUE (isLocked (ids::fx::Slot1));
}

TEST_F (FxSlotPanelTest, ALockedSlotTakesClicksOnlyOnItsLockToggle)
{
    setReal (ids::fx::Slot1, FxBase::Chorus);
    build();
    showWindow();
    const auto knobCentre = slot1->chorusPanel.rate.getBounds().getCentre();
    const auto before = real (ids::chorus::Rate);
    mouse->dragVertically (mouse->at (*slot1, knobCentre), -60.0f);
    const auto rate = real (ids::chorus::Rate);
    ASSERT_NE (rate, before); // the drag turns the knob while the slot is free

    setLock (InstanceSettings::LockFx1, 1);
    EXPECT_EQ (slot1->getComponentAt (knobCentre), &slot1->lockOverlay);
    mouse->pause();
    mouse->dragVertically (mouse->at (*slot1, knobCentre), 60.0f);
    EXPECT_EQ (real (ids::chorus::Rate), rate);
}
} // namespace torvane::test
