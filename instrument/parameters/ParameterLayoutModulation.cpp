// The expression-modulation section of each layer: four sources, each with a destination choice and one
// amount per destination, and the pressure rise and fall times.

#include "Parameters.h"

#include <constants/Mappings.h>
#include <constants/ParameterIds.h>
#include <parameters/Scaling.h>

namespace torvane
{
namespace ids = parameter::ids::modulation;
namespace destinations = utils::mappings::mod;
namespace scaling = utils::scaling;

namespace
{
    const juce::String sectionName { "Modulation" };

    // Puts the section name in front of the label, so that parameters with similar labels in other
    // sections keep distinct full names.
    juce::String labelled (const juce::String& label)
    {
        return sectionName + Parameters::SubgroupSeparator + label;
    }

    // Both limits are in milliseconds, the unit in which the parameters hold their values, so no
    // scaling is applied between them.
    constexpr float maximumPressureRiseMs = 1000.0f;
    constexpr float maximumPressureFallMs = 4000.0f;
} // namespace

// Adds the choices first, then the pressure times, then the amounts. That order is also the order
// of the parameters inside each layer's group.
void Parameters::addModulation (LayerGroups& groups)
{
    // The stored value is an index into the list, with the first entry as the default. The text
    // function passed in must be made from the same list that sets the range, or the names shown
    // would not match the indexes.
    const auto addDestination = [this, &groups] (const juce::String& id, const char* label, const juce::StringArray& list,
                                                 const TextFromValue& text) {
        Parameter<int>::addToLayerGroups (id, labelled (label), { 0, list.size() - 1 }, 0, *this, groups, text, nullptr, false);
    };

    addDestination (ids::VelocityDestination, "Velocity Destination", destinations::VelocityDestinations,
                    scaling::makeChoiceStringFromValue (destinations::VelocityDestinations));
    addDestination (ids::ReleaseVelocityDestination, "Release Velocity Destination", destinations::ReleaseVelocityDestinations,
                    scaling::makeChoiceStringFromValue (destinations::ReleaseVelocityDestinations));
    addDestination (ids::AftertouchTimbreDestination, "Aftertouch/Timbre Destination", destinations::AftertouchTimbreDestinations,
                    scaling::makeChoiceStringFromValue (destinations::AftertouchTimbreDestinations));
    // Pressure shares the velocity list, both here and for its amounts below. An entry added to
    // that list therefore shows up for both sources, and needs an amount ID in both ID lists.
    addDestination (ids::PressureDestination, "Pressure Destination", destinations::VelocityDestinations,
                    scaling::makeChoiceStringFromValue (destinations::VelocityDestinations));

    // Linear in milliseconds, so half travel is 500 ms for the rise and 2000 ms for the fall. Both
    // start at 0.
    Parameter<float>::addToLayerGroups (ids::PressureRise, labelled ("Pressure Rise"), { 0.0f, maximumPressureRiseMs }, 0.0f,
                                        *this, groups, scaling::getMsStringFromValue,
                                        keepValueOnFailure (scaling::getMsValueFromString), false);
    Parameter<float>::addToLayerGroups (ids::PressureFall, labelled ("Pressure Fall"), { 0.0f, maximumPressureFallMs }, 0.0f,
                                        *this, groups, scaling::getMsStringFromValue,
                                        keepValueOnFailure (scaling::getMsValueFromString), false);

    addDestinationAmounts (labelled ("Velocity"), ids::VelocityDestinationAmounts::parameters, destinations::VelocityDestinations,
                           groups);
    addDestinationAmounts (labelled ("Release Velocity"), ids::ReleaseVelocityDestinationAmounts::parameters,
                           destinations::ReleaseVelocityDestinations, groups);
    addDestinationAmounts (labelled ("Aftertouch/Timbre"), ids::AftertouchTimbreDestinationAmounts::parameters,
                           destinations::AftertouchTimbreDestinations, groups);
    addDestinationAmounts (labelled ("Pressure"), ids::PressureDestinationAmounts::parameters, destinations::VelocityDestinations,
                           groups);
}

// The two lists are matched by position: names[i] labels the parameter with ID amountIds[i], so
// reordering one without the other mislabels amounts. The full name has three parts, such as
// Modulation, Velocity and the destination, joined by the separator.
void Parameters::addDestinationAmounts (const juce::String& namePrefix, const juce::StringArray& amountIds,
                                        const juce::StringArray& names, LayerGroups& groups)
{
    // The ID list sets the count. A surplus name gets no parameter, and a missing one gives an
    // empty label, since a JUCE StringArray returns an empty string for an index outside it.
    // Amounts run both ways and start at 0.
    for (int i = 0; i < amountIds.size(); ++i)
        Parameter<float>::addToLayerGroups (amountIds[i], namePrefix + SubgroupSeparator + names[i], { -1.0f, 1.0f }, 0.0f, *this,
                                            groups, scaling::getPercentageString,
                                            keepValueOnFailure (scaling::getPercentageValueFromString), false);
}
} // namespace torvane
