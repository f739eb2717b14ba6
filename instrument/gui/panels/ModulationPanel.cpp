/*
 * Builds five modulation pages, two in the left half and three in the right, and keeps the page on
 * show in step with the instance settings. Within a page, destinationListener reports a new
 * destination value and bindAmount() attaches the knob to the amount parameter at that index. Page
 * choice runs through the settings tree instead: a changed tab property arrives in
 * valueTreePropertyChanged(), which selects the page. A change of the MPE setting writes those
 * same properties, so it takes the same route.
 */
#include "ModulationPanel.h"

#include "Placement.h"

#include <constants/ParameterIds.h>
#include <parameters/Parameters.h>

namespace torvane::panels
{
namespace ids = parameter::ids;
namespace modulation = parameter::ids::modulation;

//======================================================================================================
ModulationPanel::ModulationTab::ModulationTab (Side sideToUse, const juce::String& destinationIdToUse,
                                               Parameters& parametersToUse)
    : side (sideToUse),
      destinationId (destinationIdToUse),
      parameters (parametersToUse),
      destination (destinationIdToUse, getDropdownType (destinationIdToUse), parametersToUse),
      amount (getAmountParamId (destinationIdToUse, 0), components::Slider::BlackRight, parametersToUse)
{
    // The destination menu opens from the dropdown's corner.
    destination.hotAreaOpensMenu = true;

    destinationListener.attachToValueTreeParameter (parameters.get (destinationId), [this] (float value) { bindAmount (value); });
    // A newly edited layer brings its own destination.
    destination.layerChangedCallback = [this] { destinationListener.swapAttachedParameter (parameters.get (destinationId)); };

    addAndMakeVisible (amount);
    addAndMakeVisible (destination);
}

// Members go in reverse order of declaration, so destinationListener, declared last, stops before
// the knob that its callback rebinds is destroyed.
ModulationPanel::ModulationTab::~ModulationTab() = default;

juce::String ModulationPanel::ModulationTab::getAmountParamId (const juce::String& destination, int index)
{
    // An unknown source leaves this null, and an index outside the list fails the range test at
    // the end; both give an empty id. With a list of four, index 3 gives the last entry, while 4
    // and -1 give the empty string.
    const juce::StringArray* amounts = nullptr;
    if (destination == modulation::VelocityDestination)
        amounts = &modulation::VelocityDestinationAmounts::parameters;
    else if (destination == modulation::ReleaseVelocityDestination)
        amounts = &modulation::ReleaseVelocityDestinationAmounts::parameters;
    else if (destination == modulation::AftertouchTimbreDestination)
        amounts = &modulation::AftertouchTimbreDestinationAmounts::parameters;
    else if (destination == modulation::PressureDestination)
        amounts = &modulation::PressureDestinationAmounts::parameters;

    return amounts != nullptr && juce::isPositiveAndBelow (index, amounts->size()) ? (*amounts)[index] : juce::String();
}

int ModulationPanel::ModulationTab::getDropdownType (const juce::String& destinationId)
{
    using Type = components::Dropdown::Type;
    if (destinationId == modulation::VelocityDestination)
        return Type::VelocityDestination;
    if (destinationId == modulation::ReleaseVelocityDestination)
        return Type::ReleaseVelocityDestination;
    if (destinationId == modulation::PressureDestination)
        return Type::PressureDestination;
    // AftertouchTimbreDestination lands here, as does an id that matches none, so unlike
    // getAmountParamId() this never reports a miss.
    return Type::AftertouchDestination;
}

void ModulationPanel::ModulationTab::bindAmount (float destinationValue)
{
    // The parameter value is the destination's index held as a float, so 2.0f looks up entry 2.
    // The knob is reattached only when the id differs, so a repeated report of the same
    // destination leaves it alone.
    const auto id = getAmountParamId (destinationId, static_cast<int> (destinationValue));
    if (id != amount.paramId)
        amount.setAttachment (id);
}

void ModulationPanel::ModulationTab::resized()
{
    // Pages in the same half share one pair of table entries, such as "modulation left amount",
    // since a half shows one page at a time.
    const auto prefix = side == Side::Left ? juce::String ("modulation left ") : juce::String ("modulation right ");
    placeFromLayout (amount, prefix + "amount");
    placeFromLayout (destination, prefix + "destination");
    if (placeExtras != nullptr)
        placeExtras();
}

// A page is laid out where it is: the tab component moves a page in when it shows it, often without
// changing its size, so the design-space places are worked out again then.
void ModulationPanel::ModulationTab::moved()
{
    resized();
}

void ModulationPanel::ModulationTab::parentHierarchyChanged()
{
    resized();
}

//======================================================================================================
ModulationPanel::ModulationPanel (Parameters& parameters, InstanceSettings& settings)
    : instanceSettings (settings),
      velocityTab (ModulationTab::Side::Left, modulation::VelocityDestination, parameters),
      releaseVelocityTab (ModulationTab::Side::Left, modulation::ReleaseVelocityDestination, parameters),
      aftertouchTab (ModulationTab::Side::Right, modulation::AftertouchTimbreDestination, parameters),
      timbreTab (ModulationTab::Side::Right, modulation::AftertouchTimbreDestination, parameters),
      pressureTab (ModulationTab::Side::Right, modulation::PressureDestination, parameters),
      // Tabs stay chosen when clicked again.
      velocitySwitch (InstanceSettings::VelocityTab, components::ToggleButton::Velocity, settings.getTree(), 0, 0),
      releaseVelocitySwitch (InstanceSettings::VelocityTab, components::ToggleButton::ReleaseVelocity, settings.getTree(), 1, 1),
      timbreSwitch (InstanceSettings::AftertouchTab, components::ToggleButton::Timbre, settings.getTree(), 1, 1),
      pressureSwitch (InstanceSettings::AftertouchTab, components::ToggleButton::Pressure, settings.getTree(), 2, 2),
      pressureRise (modulation::PressureRise, components::SliderWithIcon::RiseArrow, parameters),
      pressureFall (modulation::PressureFall, components::SliderWithIcon::FallArrow, parameters)
{
    pressureTab.addAndMakeVisible (pressureRise);
    pressureTab.addAndMakeVisible (pressureFall);
    pressureTab.placeExtras = [this]
    {
        placeFromLayout (pressureRise, "pressure rise");
        placeFromLayout (pressureFall, "pressure fall");
    };

    const auto addTabs = [this] (juce::TabbedComponent& tabs, std::initializer_list<std::pair<const char*, ModulationTab*>> pages)
    {
        tabs.setTabBarDepth (0);
        tabs.setOutline (0);
        for (auto [name, page] : pages)
        {
            // The page becomes the panel's child before addTab(): adding the first tab selects it
            // and moves its page into the tab component, and a later addChildComponent() would
            // pull it out again. The final false leaves ownership with the panel, whose members
            // the pages are.
            addChildComponent (page);
            tabs.addTab (name, juce::Colours::transparentBlack, page, false);
        }
        addAndMakeVisible (tabs);
    };
    addTabs (velocityTabs, { { "Velocity", &velocityTab }, { "Release Velocity", &releaseVelocityTab } });
    // The order fixes the page indices used by the switches and the MPE branch: 0 is Aftertouch, 1
    // Timbre and 2 Pressure.
    addTabs (aftertouchTabs, { { "Aftertouch", &aftertouchTab }, { "Timbre", &timbreTab }, { "Pressure", &pressureTab } });
    for (auto* tabSwitch : tabSwitches())
        addChildComponent (tabSwitch);

    instanceSettings.getTree().addListener (this);
}

ModulationPanel::~ModulationPanel()
{
    // pressureRise and pressureFall are declared after pressureTab, so they are destroyed first.
    // Without this, a later resized() of the page, for instance from parentHierarchyChanged(),
    // would place knobs that no longer exist.
    pressureTab.placeExtras = nullptr;
    instanceSettings.getTree().removeListener (this);
}

void ModulationPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A JUCE tree listener also hears changes in child trees, so a property of the same name there
    // is ignored.
    if (tree != instanceSettings.getTree())
        return;

    if (property == InstanceSettings::VelocityTab)
        velocityTabs.setCurrentTabIndex (static_cast<int> (tree[property]));
    else if (property == InstanceSettings::AftertouchTab)
        aftertouchTabs.setCurrentTabIndex (static_cast<int> (tree[property]));
    else if (property == InstanceSettings::EnableMpe)
    {
        const auto mpe = static_cast<bool> (tree[property]);
        for (auto* tabSwitch : tabSwitches())
            tabSwitch->setVisible (mpe);

        // The editor re-sends every setting as it opens: that first delivery keeps the stored tabs.
        if (std::exchange (firstMpeNotification, false))
            return;

        // Each write that changes a value calls this method again, and that nested call turns the
        // page. MPE on selects Velocity and Timbre (0 and 1); MPE off selects Velocity and
        // Aftertouch (0 and 0), which the hidden switches could not do.
        tree.setProperty (InstanceSettings::VelocityTab, 0, nullptr);
        tree.setProperty (InstanceSettings::AftertouchTab, mpe ? 1 : 0, nullptr);
    }
}

void ModulationPanel::resized()
{
    const auto half = getWidth() / 2;
    velocityTabs.setBounds (0, 0, half, getHeight());
    aftertouchTabs.setBounds (half, 0, getWidth() - half, getHeight());

    placeFromLayout (velocitySwitch, "modulation velocity tab");
    placeFromLayout (releaseVelocitySwitch, "modulation release-velocity tab");
    placeFromLayout (timbreSwitch, "modulation timbre tab");
    placeFromLayout (pressureSwitch, "modulation pressure tab");
}
} // namespace torvane::panels
