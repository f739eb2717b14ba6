/*
 * Checks the tabbed panel beside the keyboard: the page a stored tab opens, the arp lights for
 * both layers, the reach of the pitch bend lock and the places of the tabs. The fixture sets the
 * panel up over a whole headless instrument, so a patch can really be saved and loaded while the
 * lock holds. Settings go in through resend() and parameters through setReal(), and the tests then
 * read the panel's parts, the settings or the lock flags on the parameters.
 */
#include <gui/panels/KeyboardSidePanel.h>

#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <gui/utils/Assets.h>
#include <utils/Paths.h>

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBase.h>

#include "InstrumentPanelFixture.h"

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;

    struct KeyboardSidePanelTest : InstrumentPanelFixture
    {
        std::unique_ptr<panels::KeyboardSidePanel> panel;

        // The panel is already built and on show when a test body starts, so any other starting
        // state has to be sent to it afterwards.
        KeyboardSidePanelTest()
        {
            panel = std::make_unique<panels::KeyboardSidePanel> (parameters, processor.instanceSettings);
            show (*panel, constants::layout::sections::keyboardSide);
        }

        ~KeyboardSidePanelTest() override { panel.reset(); }

        /** The editor re-sends every setting once it is built; the panel takes its first state from that. */
        void resend (const juce::Identifier& property, const juce::var& value)
        {
            settings.setProperty (property, value, nullptr);
            // setProperty() notifies listeners only when the value changes, so this message is
            // what reaches the panel when the value was already stored. For a new value the
            // listeners hear it twice.
            settings.sendPropertyChangeMessage (property);
        }

        bool isLocked (const juce::String& id, int layer) const
        {
            return dynamic_cast<kelvra::ProcessorParameterBase&> (*parameters.get (id, layer)).locked.load();
        }

        void expectPitchBendLocked (bool locked) const
        {
            // Layers count from 1; layer 0 is used for global parameters such as the selected
            // layer.
            for (int layer = 1; layer <= 2; ++layer)
                for (const auto& id : { ids::controls::PitchBendLower, ids::controls::PitchBendUpper })
                    EXPECT_EQ (isLocked (id, layer), locked) << id << " layer " << layer;
        }

        // Finds what a click at the centre of c would reach, which may be something lying above c.
        juce::Component* componentAtCentreOf (juce::Component& c)
        {
            return window.getComponentAt (window.getLocalPoint (&c, c.getLocalBounds().getCentre()));
        }
    };
} // namespace

TEST_F (KeyboardSidePanelTest, StoredTabOpensItsPageWithItsTabLit)
{
    resend (InstanceSettings::KeyboardSideTab, 1);
    EXPECT_EQ (panel->pages.getCurrentTabIndex(), 1);
    EXPECT_TRUE (panel->arp.isVisible());
    EXPECT_FALSE (panel->wheels.isVisible());
    EXPECT_TRUE (panel->arpTab.button.getToggleState());
    EXPECT_FALSE (panel->controlTab.getToggleState());

    // A click on another tab writes its value, which shows its page.
    click (panel->chordTab.button);
    EXPECT_EQ ((int) settings[InstanceSettings::KeyboardSideTab], 2);
    EXPECT_TRUE (panel->chords.isVisible());
    EXPECT_FALSE (panel->arpTab.button.getToggleState());
}

// The pages are numbered 0 to 2, so 5 lies past the last one and must not fall back to another
// page.
TEST_F (KeyboardSidePanelTest, StoredTabOutsideThePagesShowsNoPageAndLightsNoTab)
{
    resend (InstanceSettings::KeyboardSideTab, 5);
    EXPECT_FALSE (panel->wheels.isVisible());
    EXPECT_FALSE (panel->arp.isVisible());
    EXPECT_FALSE (panel->chords.isVisible());
    for (auto* tab : { &panel->controlTab, &panel->arpTab.button, &panel->chordTab.button })
        EXPECT_FALSE (tab->getToggleState());
}

TEST_F (KeyboardSidePanelTest, ArpTabLedsShowBothLayersWhateverIsEdited)
{
    resend (InstanceSettings::KeyboardSideTab, 0);
    setReal (ids::arp::Enable, 2, 1.0f);
    EXPECT_TRUE (panel->arpTab.layerBLed.isEnabled());
    // Only layer 2 was switched on, so this relies on the arp of layer 1 being off when the
    // instrument starts.
    EXPECT_FALSE (panel->arpTab.layerALed.isEnabled());
}

TEST_F (KeyboardSidePanelTest, PitchBendLockHoldsBothLayersAcrossLayerSwitchAndPatchLoad)
{
    // A patch with other ranges, to load while the lock holds.
    setReal (ids::controls::PitchBendUpper, 1, 12.0f);
    setReal (ids::controls::PitchBendUpper, 2, 12.0f);
    const auto folder = utils::paths::getUserPatchFolder();
    folder.createDirectory();
    juce::ValueTree metadata (kelvra::vorn::Identifiers::metaDataID);
    metadata.setProperty (kelvra::vorn::Identifiers::nameID, "Wide", nullptr);
    ASSERT_TRUE (processor.patchManager.savePatch (metadata, folder.getFullPathName(), false));
    // The saved patch holds 12 and the live ranges go back to 2, so a load that got past the lock
    // would show as 12.
    setReal (ids::controls::PitchBendUpper, 1, 2.0f);
    setReal (ids::controls::PitchBendUpper, 2, 2.0f);

    resend (InstanceSettings::PitchBendLock, true); // stored as a bool by default
    expectPitchBendLocked (true);

    // Selecting the other layer must not move the lock to it or free the one left behind.
    setReal (ids::global::SelectedLayer, 0, 2.0f);
    expectPitchBendLocked (true);

    ASSERT_TRUE (processor.patchManager.handlePatchLoad (folder.getChildFile ("Wide.xml").getFullPathName()));
    EXPECT_EQ (real (ids::controls::PitchBendUpper, 1), 2.0f);
    EXPECT_EQ (real (ids::controls::PitchBendUpper, 2), 2.0f);
    expectPitchBendLocked (true);

    // Sent as a number here and as a bool above, so the panel has to accept both forms.
    resend (InstanceSettings::PitchBendLock, 0);
    expectPitchBendLocked (false);
}

TEST_F (KeyboardSidePanelTest, LockOverlaysTakeTheClicksWhileTheLockButtonStaysClickable)
{
    resend (InstanceSettings::PitchBendLock, 1);
    EXPECT_EQ (componentAtCentreOf (panel->lowerPitchBend), &panel->lowerLockOverlay);
    EXPECT_EQ (componentAtCentreOf (panel->upperPitchBend), &panel->upperLockOverlay);
    const auto before = real (ids::controls::PitchBendUpper, 1);
    click (panel->upperPitchBend);
    // The click lands on the overlay, so the range keeps its value.
    EXPECT_EQ (real (ids::controls::PitchBendUpper, 1), before);

    click (panel->pitchBendLockButton);
    EXPECT_EQ ((int) settings[InstanceSettings::PitchBendLock], 0);
    expectPitchBendLocked (false);
    EXPECT_FALSE (panel->lowerLockOverlay.isVisible());
}

TEST_F (KeyboardSidePanelTest, TheArpAndChordPagesHideTheWheelLegendsOfThePanelFace)
{
    // The legends under the wheels are drawn into the panel face, so a page card must cover all it spans.
    const auto card = utils::assets::getImage ("backgrounds/arp-chord.png");
    // An image that failed to load has no pixels, so the count below would be 0 and pass; the test
    // has to stop here instead.
    ASSERT_TRUE (card.isValid());

    int seeThrough = 0;
    for (int y = 0; y < card.getHeight(); ++y)
        for (int x = 0; x < card.getWidth(); ++x)
            seeThrough += card.getPixelAt (x, y).getAlpha() < 255 ? 1 : 0;
    // A single pixel below full alpha fails the test, since the legend could show through it.
    EXPECT_EQ (seeThrough, 0);
}

TEST_F (KeyboardSidePanelTest, TabsSitAtTheirDesignRow)
{
    // The tabs have different types, so the list's element type is spelled out. Only the row is
    // compared, not the column.
    for (auto* tab : std::initializer_list<juce::Component*> { &panel->controlTab, &panel->arpTab, &panel->chordTab })
        EXPECT_EQ (designPosition (*tab).y, 718);
    EXPECT_EQ (designPosition (panel->wheels.pitchWheel), constants::layout::getMainControl ("pitch wheel").topLeft);
}
} // namespace torvane::test
