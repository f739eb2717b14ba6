/*
 * Binds three level knobs to their mixer parameters and places them by name from the layout table.
 * The panel stores no values: each knob is given the shared parameters and its own id, so
 * resized() deals with position alone.
 */
#include "MixerPanel.h"

#include "Placement.h"

#include <constants/ParameterIds.h>

namespace torvane::panels
{
namespace ids = parameter::ids;

MixerPanel::MixerPanel (Parameters& parameters)
    : osc1Level (ids::mixer::Osc1Level, components::Slider::BlackCentre, parameters),
      osc2Level (ids::mixer::Osc2Level, components::Slider::BlackCentre, parameters),
      noiseLevel (ids::mixer::NoiseLevel, components::Slider::BlackCentre, parameters)
{
    for (auto* control : std::initializer_list<juce::Component*> { &osc1Level, &osc2Level, &noiseLevel })
        addAndMakeVisible (control);
}

MixerPanel::~MixerPanel() = default;

void MixerPanel::resized()
{
    placeFromLayout (osc1Level, "mixer oscillator 1 level");
    placeFromLayout (osc2Level, "mixer oscillator 2 level");
    placeFromLayout (noiseLevel, "mixer noise level");
}
} // namespace torvane::panels
