/*
 * Follows two kinds of state into the modulation panel. A layer's destination parameter decides
 * which amount parameter a tab's knob is bound to, seen in the knob's name, an id prefixed with L1
 * or L2. The instance settings decide which tab shows: velocity or release velocity at index 0 or
 * 1, and aftertouch, timbre or pressure at 0, 1 or 2. Parameter changes are checked after a run of
 * the message loop, settings straight after the write or click.
 */
#include <gui/panels/ModulationPanel.h>

#include <constants/ParameterIds.h>

#include "PanelFixture.h"
#include <gui/support/SyntheticMouse.h>

namespace torvane::test
{
namespace
{
    namespace modulation = parameter::ids::modulation;
    using Tab = panels::ModulationPanel::ModulationTab;

    struct ModulationPanelTest : PanelFixture
    {
        ModulationPanelTest() { place (panel, constants::layout::sections::modulation); }

        void setMpe (bool on) { instanceSettings.setProperty (InstanceSettings::EnableMpe, on, nullptr); }
        int velocityTab() const { return (int) instanceSettings[InstanceSettings::VelocityTab]; }
        int aftertouchTab() const { return (int) instanceSettings[InstanceSettings::AftertouchTab]; }

        panels::ModulationPanel panel { parameters, instrument->instanceSettings };
    };

    TEST (ModulationTab, FindsEachSourcesAmountByDestination)
    {
        // The index counts within the source's own list: filter resonance is 8 for aftertouch and
        // timbre but 6 for pressure. The ids carry no layer prefix.
        EXPECT_EQ (Tab::getAmountParamId (modulation::VelocityDestination, 0), "VDAmFilterCutoff");
        EXPECT_EQ (Tab::getAmountParamId (modulation::ReleaseVelocityDestination, 1), "RDAAmpEnvRelease");
        EXPECT_EQ (Tab::getAmountParamId (modulation::AftertouchTimbreDestination, 8), "ADAFilterResonance");
        EXPECT_EQ (Tab::getAmountParamId (modulation::PressureDestination, 6), "PDAFilterResonance");
        EXPECT_EQ (Tab::getAmountParamId (modulation::PressureDestination, 7), "");
        EXPECT_EQ (Tab::getAmountParamId (modulation::VelocityDestination, -1), "");
        EXPECT_EQ (Tab::getAmountParamId ("FilterCutoff", 0), "");
    }

    TEST_F (ModulationPanelTest, AChosenDestinationRebindsItsAmountKnobForTheEditedLayer)
    {
        EXPECT_EQ (panel.aftertouchTab.amount.getName(), "L1ADAFilterCutoff");

        // The value is the destination's index in real units, which setReal converts to the
        // parameter's 0 to 1 range.
        setReal (modulation::AftertouchTimbreDestination, 1, 4.0f);
        MessagePump::run (20);
        EXPECT_EQ (panel.aftertouchTab.amount.getName(), "L1ADALfoFreq");
        // The timbre tab edits the same destination.
        EXPECT_EQ (panel.timbreTab.amount.getName(), "L1ADALfoFreq");

        setReal (modulation::ReleaseVelocityDestination, 1, 1.0f);
        MessagePump::run (20);
        EXPECT_EQ (panel.releaseVelocityTab.amount.getName(), "L1RDAAmpEnvRelease");

        // Layer B keeps its own destination.
        selectLayer (2);
        MessagePump::run (20);
        EXPECT_EQ (panel.aftertouchTab.amount.getName(), "L2ADAFilterCutoff");
        // Index 8 gives the id seen in the lookup test above, now with layer B's prefix. A binding
        // left on layer A would keep L1.
        setReal (modulation::AftertouchTimbreDestination, 2, 8.0f);
        MessagePump::run (20);
        EXPECT_EQ (panel.aftertouchTab.amount.getName(), "L2ADAFilterResonance");
    }

    TEST_F (ModulationPanelTest, MpeChoosesTheTabsButItsFirstNotificationKeepsTheStoredOnes)
    {
        instanceSettings.setProperty (InstanceSettings::VelocityTab, 1, nullptr);
        instanceSettings.setProperty (InstanceSettings::AftertouchTab, 2, nullptr);
        EXPECT_EQ (panel.velocityTabs.getCurrentTabIndex(), 1);
        EXPECT_EQ (panel.aftertouchTabs.getCurrentTabIndex(), 2);

        // The editor's re-send as it opens.
        instanceSettings.setPropertyExcludingListener (&panel, InstanceSettings::EnableMpe, true, nullptr);
        instanceSettings.sendPropertyChangeMessage (InstanceSettings::EnableMpe);
        EXPECT_EQ (velocityTab(), 1);
        EXPECT_EQ (aftertouchTab(), 2);

        // From the second notification on the tabs do follow: off sends both groups to index 0.
        setMpe (false);
        EXPECT_EQ (velocityTab(), 0);
        EXPECT_EQ (aftertouchTab(), 0);
        EXPECT_EQ (panel.aftertouchTabs.getCurrentTabIndex(), 0);

        // Switching on moves only the aftertouch group, from 0 to the timbre tab at 1; velocity
        // stays at 0.
        setMpe (true);
        EXPECT_EQ (velocityTab(), 0);
        EXPECT_EQ (aftertouchTab(), 1);
        EXPECT_EQ (panel.aftertouchTabs.getCurrentTabIndex(), 1);
        EXPECT_EQ (panel.velocityTabs.getCurrentTabIndex(), 0);
    }

    TEST_F (ModulationPanelTest, WithMpeTheSwitchesChooseTheTabs)
    {
        const auto switchesShown = [this]
        {
            int shown = 0;
            for (auto* tabSwitch : panel.tabSwitches())
                shown += tabSwitch->isVisible() ? 1 : 0;
            return shown;
        };
        // Off comes first so that on is a real change: a ValueTree does not notify its listeners
        // when a property is set to the value it already has.
        setMpe (false);
        setMpe (true);
        EXPECT_EQ (switchesShown(), 4);

        SyntheticMouse mouse (window);
        // The click goes through the window at the switch's centre, so the switch must be showing
        // and not covered for the setting to change.
        mouse.click (mouse.centreOf (panel.pressureSwitch));
        EXPECT_EQ (aftertouchTab(), 2);
        EXPECT_TRUE (panel.pressureTab.isVisible());
        EXPECT_TRUE (panel.pressureSwitch.getToggleState());
        EXPECT_FALSE (panel.timbreSwitch.getToggleState());
        mouse.click (mouse.centreOf (panel.releaseVelocitySwitch));
        EXPECT_EQ (velocityTab(), 1);
        EXPECT_TRUE (panel.releaseVelocityTab.isVisible());

        // Pressure and release velocity were chosen above, so this also shows that both groups go
        // back to their first tab.
        setMpe (false);
        EXPECT_EQ (switchesShown(), 0);
        EXPECT_TRUE (panel.aftertouchTab.isVisible());
        EXPECT_TRUE (panel.velocityTab.isVisible());
    }

    TEST_F (ModulationPanelTest, EveryDestinationMenuOpensFromItsCorner)
    {
        for (auto* tab :
             { &panel.velocityTab, &panel.releaseVelocityTab, &panel.aftertouchTab, &panel.timbreTab, &panel.pressureTab })
        {
            EXPECT_TRUE (tab->destination.hotAreaOpensMenu) << tab->destinationId;
            EXPECT_EQ (tab->destination.getDropdownType(), Tab::getDropdownType (tab->destinationId));
        }
        // The loop compares each menu with the lookup function; these fixed values pin the lookup
        // itself. Timbre shares the aftertouch list, pressure has its own.
        EXPECT_EQ (panel.pressureTab.destination.getDropdownType(), components::Dropdown::PressureDestination);
        EXPECT_EQ (panel.timbreTab.destination.getDropdownType(), components::Dropdown::AftertouchDestination);
    }

    TEST_F (ModulationPanelTest, RiseAndFallShowOnlyOnThePressureTab)
    {
        instanceSettings.setProperty (InstanceSettings::AftertouchTab, 2, nullptr);
        EXPECT_TRUE (panel.pressureTab.isVisible());
        // The control is a child of the tab, so it hides with the tab and needs no visibility
        // check of its own below.
        EXPECT_EQ (panel.pressureRise.getParentComponent(), &panel.pressureTab);

        instanceSettings.setProperty (InstanceSettings::AftertouchTab, 1, nullptr);
        EXPECT_FALSE (panel.pressureTab.isVisible());
        EXPECT_TRUE (panel.timbreTab.isVisible());
    }
} // namespace
} // namespace torvane::test
