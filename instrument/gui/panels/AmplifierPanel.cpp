/*
 * Binds four sliders to the amplifier's attack, decay, sustain and release parameters and, on each
 * resize, places them by the names of their layout entries.
 */
#include "AmplifierPanel.h"

#include "Placement.h"

#include <constants/ParameterIds.h>

namespace torvane::panels
{
namespace ids = parameter::ids;

AmplifierPanel::AmplifierPanel (Parameters& parameters)
    : attack (ids::amplifier::Attack, components::Slider::BlackRight, parameters),
      decay (ids::amplifier::Decay, components::Slider::BlackRight, parameters),
      sustain (ids::amplifier::Sustain, components::Slider::BlackRight, parameters),
      release (ids::amplifier::Release, components::Slider::BlackRight, parameters)
{
    // A JUCE parent does not own the children added here: the sliders stay plain members and are
    // destroyed with the panel.
    for (auto* control : std::initializer_list<juce::Component*> { &attack, &decay, &sustain, &release })
        addAndMakeVisible (control);
}

AmplifierPanel::~AmplifierPanel() = default;

void AmplifierPanel::resized()
{
    placeFromLayout (attack, "amplifier attack");
    placeFromLayout (decay, "amplifier decay");
    placeFromLayout (sustain, "amplifier sustain");
    placeFromLayout (release, "amplifier release");
}
} // namespace torvane::panels
