/*
 * Puts two effect slot panels side by side on one set of parameters and checks the body each
 * shows, where the controls stand, what each effect menu offers and how far a slot's lock reaches.
 * The tests write parameters as a host would, through setReal(), or play mouse events into the
 * window, and then read panels and parameters back. Both panels follow both slot parameters, so a
 * write to one slot can change the other's menu, or be undone because the other holds that effect.
 * The order matters: build() has to run before slot1 or slot2 is used, and showWindow() before the
 * mouse is.
 */
#include <gui/panels/FxSlotPanel.h>

#include <constants/ParameterIds.h>
#include <parameters/XmodParameters.h>

#include "FxPanelFixture.h"

#include <gui/support/FakeDropdownMenu.h>
#include <support/MessagePump.h>

#include <gtest/gtest.h>

namespace torvane::test
{
namespace ids = parameter::ids;
using components::FxBase;
using panels::FxSlotPanel;

namespace
{
    // The panel pointers stay null until build(), so a test can set parameters first to see what a
    // panel takes up when it is made, or make no panels at all.
    struct FxSlotPanelTest : FxPanelFixture
    {
        std::unique_ptr<FxSlotPanel> slot1, slot2;

        void build()
        {
            // The lock key, the two switches and the slot parameter must all belong to the same
            // slot, since the panel learns which slot it is from these arguments.
            slot1 = std::make_unique<FxSlotPanel> (parameters, model.instanceSettings, InstanceSettings::LockFx1,
                                                   ids::fx::Slot1EnableA, ids::fx::Slot1EnableB, ids::fx::Slot1);
            slot2 = std::make_unique<FxSlotPanel> (parameters, model.instanceSettings, InstanceSettings::LockFx2,
                                                   ids::fx::Slot2EnableA, ids::fx::Slot2EnableB, ids::fx::Slot2);
            window.addAndMakeVisible (*slot1);
            window.addAndMakeVisible (*slot2);
            // Slot 2 starts where slot 1 ends, so the two never overlap and a click at a control's
            // centre cannot land in the other slot. Nothing here sets a size, so this relies on a
            // panel having its width once constructed.
            slot2->setTopLeftPosition (slot1->getRight(), 0);
        }

        // This body runs before the base fixture is torn down, so the panels go while the window,
        // the parameters and the settings they were built on still exist.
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
                // The base ID goes in whether or not it has sub-parameters, so the result is never
                // shorter than baseIds.
                all.add (id);
                // Builds the ID for each possible inlet and keeps only those the model knows, so a
                // parameter without X-Mod adds nothing here.
                for (int inlet = 0; inlet < XmodParameters::numLfoParameters; ++inlet)
                    if (parameters.get (parameters.getXlfoParamId (id, inlet), 0) != nullptr)
                        all.add (parameters.getXlfoParamId (id, inlet));
                // The envelope inlets have a count of their own, so they need a second loop.
                for (int inlet = 0; inlet < XmodParameters::numAdsrParameters; ++inlet)
                    if (parameters.get (parameters.getXadsrParamId (id, inlet), 0) != nullptr)
                        all.add (parameters.getXadsrParamId (id, inlet));
            }
            return all;
        }
    };

    // The lock tests check just the parameters named in these two lists, so one added to either
    // effect goes unchecked until it is listed here too.
    const juce::StringArray chorusIds { ids::chorus::Depth, ids::chorus::Mode, ids::chorus::Rate, ids::chorus::Mix };
    const juce::StringArray phaserIds { ids::phaser::Depth, ids::phaser::Rate, ids::phaser::Poles, ids::phaser::Centre,
                                        ids::phaser::Res,   ids::phaser::Mix,  ids::phaser::Sync };
} // namespace

// Slot 1 gets its effect before build(), so the first checks cover the state a panel takes up when
// made; the loop then covers changes to a living panel.
TEST_F (FxSlotPanelTest, ShowsTheBodyOfTheSlotsEffect)
{
    setReal (ids::fx::Slot1, FxBase::Tremolo);
    build();
    EXPECT_EQ (&slot1->getCurrentFxPanel(), &slot1->tremoloPanel);
    EXPECT_TRUE (slot1->tremoloPanel.isVisible());
    EXPECT_EQ (slot1->tremoloPanel.getBounds(), slot1->getLocalBounds());
    EXPECT_EQ (&slot2->getCurrentFxPanel(), &slot2->noFxPanel);

    // Slot 2 is empty throughout, so no type in this loop clashes with it and gets slot 1 emptied.
    // The loop starts at 0, which is None, so the empty body is checked like the others.
    for (int type = 0; type < FxBase::numTypes; ++type)
    {
        setReal (ids::fx::Slot1, (float) type);
        auto& body = slot1->getFxPanel ((FxBase::FxType) type);
        EXPECT_EQ (&slot1->getCurrentFxPanel(), &body) << type;
        int shown = 0;
        // Counting the visible bodies catches an old one left showing beside the new one, which
        // the check on getCurrentFxPanel() would miss.
        for (int other = 0; other < FxBase::numTypes; ++other)
            shown += slot1->getFxPanel ((FxBase::FxType) other).isVisible() ? 1 : 0;
        EXPECT_EQ (shown, 1) << type;
    }

    // A body takes no clicks of its own: a press between its knobs reaches the frame.
    bool self = true, children = false;
    // Both flags start as the opposite of what is expected, so the checks cannot pass on the
    // starting values.
    slot1->tremoloPanel.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
}

TEST_F (FxSlotPanelTest, PlacesEveryControlAtItsPoint)
{
    build();
    showWindow();
    // One knob with the slot value that brings up its body, and its point measured from the body's
    // top left corner.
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
    // A knob counts as showing only if every parent is visible and the window is on the desktop,
    // so showWindow() comes before the loop and each pass first switches the slot to the knob's
    // effect.
    for (const auto& c : cases)
    {
        setReal (ids::fx::Slot1, (float) c.type);
        const auto name = c.knob.control->getName();
        // The wrapper sits at the point less half its widening; the knob itself at the point's x.
        EXPECT_EQ (c.knob.getPosition(), juce::Point<int> (c.x - c.knob.extraWidth / 2, c.y)) << name;
        // Seen from the slot, the widening cancels out: with an extraWidth of 10, a knob meant for
        // x 39 has its wrapper at 34 and stands 5 pixels inside it, at 39 again.
        EXPECT_EQ (slot1->getLocalPoint (c.knob.control.get(), juce::Point<int>()).x, c.x) << name;
        EXPECT_EQ (c.knob.control->getType(), components::Slider::Arc) << name;
        EXPECT_TRUE (c.knob.isShowing()) << name;
    }
}

TEST_F (FxSlotPanelTest, TheFrameAndTheSyncSwitchesStandAtTheirPoints)
{
    build();
    auto& s = *slot1;
    EXPECT_EQ (s.enableAButton.getPosition(), juce::Point<int> (7, 12));
    EXPECT_EQ (s.enableBButton.getPosition(), juce::Point<int> (43, 12));
    // The lock keeps the same 7 pixels from the right edge that the first switch keeps from the
    // left, whatever the widths of slot and button.
    EXPECT_EQ (s.lockButton.getPosition(), juce::Point<int> (s.getWidth() - s.lockButton.getWidth() - 7, 12));
    // The selector starts 2 pixels after the second switch and fills the space up to the lock.
    // With the switch ending at 70 and the lock starting at 210, it would start at 72 and be 138
    // wide, ending at 210.
    EXPECT_EQ (s.fxSelector.getBounds(),
               juce::Rectangle<int> (s.enableBButton.getRight() + 2, 12, s.lockButton.getX() - s.enableBButton.getRight() - 2,
                                     s.fxSelector.menuButton.getHeight()));
    EXPECT_EQ (s.lockOverlay.getBounds(), s.getLocalBounds());

    // The phaser's switch is centred between RES and MIX with its top at 146; the tremolo's stands at (112, 134).
    setReal (ids::fx::Slot1, FxBase::Phaser);
    auto& phaser = s.phaserPanel;
    // Doubling the centre avoids halving the sum, which would round: centres at 100 and 201 halve
    // to 150 and hide the error, while 300 against 301 fails.
    EXPECT_EQ (phaser.sync.getBounds().getCentreX() * 2,
               phaser.resonance.getBounds().getCentreX() + phaser.mix.getBounds().getCentreX());
    EXPECT_EQ (phaser.sync.getY(), 146);
    setReal (ids::fx::Slot1, FxBase::Tremolo);
    EXPECT_EQ (s.tremoloPanel.sync.getPosition(), juce::Point<int> (112, 134));

    // Here type is the dropdown's style and effect is the slot value that brings up its body.
    struct Case
    {
        FxBase::FxType effect;
        panels::FxValueList& list;
        int x, y, type;
    };
    for (const auto& c : { Case { FxBase::Chorus, s.chorusPanel.mode, 159, 64, components::Dropdown::ChorusMode },
                           Case { FxBase::Phaser, s.phaserPanel.poles, 179, 64, components::Dropdown::PhaserPoles },
                           Case { FxBase::Distortion, s.distortionPanel.type, 159, 64, components::Dropdown::DistortionType },
                           Case { FxBase::Filter, s.filterFxPanel.mode, 159, 64, components::Dropdown::FilterFxMode },
                           Case { FxBase::Tremolo, s.tremoloPanel.waveform, 159, 64, components::Dropdown::TremoloShape },
                           Case { FxBase::Compressor, s.compressorPanel.ratio, 179, 64, components::Dropdown::LargeText } })
    {
        setReal (ids::fx::Slot1, (float) c.effect);
        // The lists follow the same rule as the knobs, with the wrapper moved left by half its
        // extra width.
        EXPECT_EQ (c.list.getPosition(), juce::Point<int> (c.x - c.list.extraWidth / 2, c.y)) << c.list.control->getName();
        EXPECT_EQ (c.list.control->getDropdownType(), c.type) << c.list.control->getName();
    }
}

// Rows stand in the order of the effect values, so a row's index is its effect: 0 is None, 1
// Chorus, 2 Phaser, 3 Distortion. The IDs given to choose() are one higher, so 2 picks Chorus and
// 3 the phaser.
TEST_F (FxSlotPanelTest, EachMenuGreysTheOtherSlotsEffect)
{
    FakeDropdownMenu menu;
    setReal (ids::fx::Slot1, FxBase::Chorus);
    build();
    auto& mouse = showWindow();

    // The index advances in both branches, so the result holds places in the whole menu and not
    // places among the enabled rows.
    const auto enabledItems = [&menu]
    {
        juce::Array<int> enabled;
        int index = 0;
        for (const auto& item : menu.items())
            if (item.enabled)
                enabled.add (index++);
            else
                ++index;
        return enabled;
    };

    mouse.click (mouse.centreOf (slot2->fxSelector));
    ASSERT_TRUE (menu.isOpen());
    EXPECT_EQ (menu.owner, &slot2->fxSelector.dropdown);
    EXPECT_EQ (menu.items().size(), 7u);
    // Only index 1 is absent, the Chorus that slot 1 holds.
    EXPECT_EQ (enabledItems(), (juce::Array<int> { 0, 2, 3, 4, 5, 6 }));
    EXPECT_FALSE (menu.choose (2)); // Chorus cannot be chosen
    EXPECT_TRUE (slot2->fxSelector.isMenuOpen());

    // A second press while the menu is open opens nothing more.
    mouse.pause();
    mouse.click (mouse.centreOf (slot2->fxSelector));
    EXPECT_EQ (menu.showCount, 1);
    EXPECT_TRUE (menu.choose (3));
    // The choice may reach the parameter only once messages have run, so the test pumps them until
    // the slot changes instead of reading it at once.
    EXPECT_TRUE (MessagePump::runUntil ([this] { return real (ids::fx::Slot2) == (float) FxBase::Phaser; }));
    EXPECT_FALSE (slot2->fxSelector.isMenuOpen());

    // Slot 1 moving from Chorus to Distortion frees Chorus in slot 2's menu; a right-click opens it too.
    setReal (ids::fx::Slot1, FxBase::Distortion);
    mouse.pause();
    mouse.press (mouse.centreOf (slot2->fxSelector), juce::ModifierKeys::rightButtonModifier);
    mouse.release (mouse.centreOf (slot2->fxSelector));
    EXPECT_EQ (menu.showCount, 2);
    // Index 3, the distortion now in slot 1, is greyed. Index 2 stays free although slot 2 holds
    // the phaser, because a menu does not grey its own slot's effect.
    EXPECT_EQ (enabledItems(), (juce::Array<int> { 0, 1, 2, 4, 5, 6 }));
    menu.dismiss();

    // Slot 1's menu greys the phaser that slot 2 holds; "None" stays free in both.
    EXPECT_EQ (slot1->fxSelector.dropdown.disabledItems, std::vector<int> { FxBase::Phaser });
    // disabledItems holds effect values, and None is never put in it, so emptying slot 2 leaves
    // slot 1's list empty.
    setReal (ids::fx::Slot2, FxBase::None);
    EXPECT_TRUE (slot1->fxSelector.dropdown.disabledItems.empty());
}

// The effect is in place before the panels exist, so the greying must come from what they read
// when built, with no later change to prompt it.
TEST_F (FxSlotPanelTest, ASlotBuiltOnTremoloGreysItInTheOtherMenu)
{
    setReal (ids::fx::Slot1, FxBase::Tremolo);
    build();
    EXPECT_EQ (slot2->fxSelector.dropdown.disabledItems, std::vector<int> { FxBase::Tremolo });
    EXPECT_TRUE (slot1->fxSelector.dropdown.disabledItems.empty());
    EXPECT_EQ (slot1->fxSelector.dropdown.getTextFromValue (slot1->fxSelector.dropdown.getValue()).toLowerCase(), "tremolo");
}

// No messages are pumped between a write and its checks, so the slot has to be emptied while the
// write is still being notified.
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
    // Slot 2 took the phaser a line earlier, so this time slot 1 drops to 0 and slot 2 keeps 2.
    setReal (ids::fx::Slot1, FxBase::Phaser);
    EXPECT_EQ (real (ids::fx::Slot1), 0.0f);
    EXPECT_EQ (real (ids::fx::Slot2), 2.0f);

    // "None" may stand in both.
    setReal (ids::fx::Slot2, FxBase::None);
    EXPECT_EQ (real (ids::fx::Slot1), 0.0f);
    EXPECT_EQ (real (ids::fx::Slot2), 0.0f);
}

// There is no build() here on purpose: the parameters alone accept equal slots, so emptying the
// second one is the panels' doing. A patch or host can therefore leave both slots equal while no
// panel exists.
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
    // Without this check the loop below could run over the four base IDs alone and say nothing
    // about sub-parameters.
    EXPECT_GT (lockedIds.size(), chorusIds.size()); // the chorus has X-Mod parameters
    for (const auto& id : lockedIds)
        EXPECT_TRUE (isLocked (id)) << id;
    for (const auto& id : { ids::fx::Slot1, ids::fx::Slot1EnableA, ids::fx::Slot1EnableB })
        EXPECT_TRUE (isLocked (id)) << id;
    // The lock reaches the shown effect only, so the parameters of a hidden one stay free, as does
    // the whole of the other slot.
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
    // The refused change must leave the body alone too, or the panel would show an effect the slot
    // does not hold.
    EXPECT_EQ (&slot1->getCurrentFxPanel(), &slot1->chorusPanel);

    setLock (InstanceSettings::LockFx1, 0);
    EXPECT_FALSE (slot1->lockOverlay.isVisible());
    // Uses the list gathered while locked, so a sub-parameter that stayed locked would be caught.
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
    // Clears the flag on the slot parameter alone while the lock setting stays at 1, so the next
    // write gets through. The reference cast throws if the parameter is of another type.
    dynamic_cast<kelvra::ProcessorParameterBase&> (slot).locked = false;
    setReal (ids::fx::Slot1, FxBase::Phaser);

    EXPECT_EQ (&slot1->getCurrentFxPanel(), &slot1->phaserPanel);
    for (const auto& id : withSubParameters (phaserIds))
        EXPECT_TRUE (isLocked (id)) << id;
    // The effect that left must be freed, or its parameters would stay locked with no shown body
    // to account for it.
    for (const auto& id : withSubParameters (chorusIds))
        EXPECT_FALSE (isLocked (id)) << id;
    // The flag was cleared by hand above, so this shows that the panel locks the slot parameter
    // again after the change.
    EXPECT_TRUE (isLocked (ids::fx::Slot1));
}

TEST_F (FxSlotPanelTest, ALockedSlotTakesClicksOnlyOnItsLockToggle)
{
    setReal (ids::fx::Slot1, FxBase::Chorus);
    build();
    showWindow();
    // The centre is in the body's coordinates but is used as a point in the slot, which works
    // because a body covers the slot from its top left corner.
    const auto knobCentre = slot1->chorusPanel.rate.getBounds().getCentre();
    const auto before = real (ids::chorus::Rate);
    mouse->dragVertically (mouse->at (*slot1, knobCentre), -60.0f);
    const auto rate = real (ids::chorus::Rate);
    ASSERT_NE (rate, before); // the drag turns the knob while the slot is free

    setLock (InstanceSettings::LockFx1, 1);
    // getComponentAt() returns the topmost component, so this proves the overlay lies above the
    // knob.
    EXPECT_EQ (slot1->getComponentAt (knobCentre), &slot1->lockOverlay);
    mouse->pause();
    // This drag goes the other way from the first, so a knob already at the end of its range
    // cannot make the check pass.
    mouse->dragVertically (mouse->at (*slot1, knobCentre), 60.0f);
    EXPECT_EQ (real (ids::chorus::Rate), rate);

    FakeDropdownMenu menu;
    const auto enabled = real (ids::fx::Slot1EnableA);
    // The switch and the selector have different types, so both are cast to give the list one
    // element type.
    for (juce::Component* blocked : { (juce::Component*) &slot1->enableAButton, (juce::Component*) &slot1->fxSelector })
    {
        mouse->pause();
        mouse->click (mouse->centreOf (*blocked));
    }
    EXPECT_EQ (real (ids::fx::Slot1EnableA), enabled);
    EXPECT_EQ (menu.showCount, 0);

    // The lock toggle still answers, without an undo step.
    model.undoManager.clearUndoHistory();
    mouse->pause();
    // With the history cleared just before, canUndo() below can only speak of this click and not
    // of the earlier knob drag.
    mouse->click (mouse->centreOf (slot1->lockButton));
    EXPECT_EQ ((int) settings[InstanceSettings::LockFx1], 0);
    EXPECT_FALSE (slot1->lockOverlay.isVisible());
    EXPECT_FALSE (model.undoManager.canUndo());

    mouse->pause();
    mouse->click (mouse->centreOf (slot1->enableAButton));
    // The same click that did nothing under the lock now changes the switch, so the lock was what
    // stopped it and not a missed aim.
    EXPECT_NE (real (ids::fx::Slot1EnableA), enabled);
}
} // namespace torvane::test
