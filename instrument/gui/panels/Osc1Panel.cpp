/*
 * Binds the oscillator 1 controls to their parameters, gives the frequency knob its list of stops
 * and places everything from the layout table. makeNotches() also serves the oscillator 2 panel,
 * which builds its two lists with it.
 */
#include "Osc1Panel.h"

#include "Placement.h"

#include <constants/ParameterIds.h>
#include <parameters/Parameters.h>

namespace torvane::panels
{
namespace ids = parameter::ids;

std::vector<float> makeNotches (int count)
{
    std::vector<float> notches;
    notches.reserve (static_cast<size_t> (count));
    // Dividing by count - 1 puts the last notch exactly on 1, so count must be at least 2. With 49
    // notches the step is 1/48: k = 12 gives 0.25 and k = 24 gives 0.5.
    for (int k = 0; k < count; ++k)
        notches.push_back (static_cast<float> (k) / static_cast<float> (count - 1));
    return notches;
}

Osc1Panel::Osc1Panel (Parameters& parameters)
    : frequency (ids::osc1::Frequency, components::Slider::BlackLeft, parameters),
      sawtooth (ids::osc1::Sawtooth, components::ToggleButton::OneLedBlack, parameters, 1),
      square (ids::osc1::Square, components::ToggleButton::OneLedBlack, parameters, 1),
      pulseWidth (ids::osc1::PulseWidth, components::Slider::BlackLeft, parameters),
      sync (ids::osc1::Sync, components::ToggleButton::OneLedBlack, parameters, 1)
{
    for (auto* control : std::initializer_list<juce::Component*> { &frequency, &sawtooth, &square, &pulseWidth, &sync })
        addAndMakeVisible (control);

    if (auto* state = parameters.mainState.get())
        frequency.setTreeState (*state);
    // The list goes in before setSynced(), which needs it to find the nearest notch.
    frequency.setIsTimebaseSlider (true, makeNotches (numFrequencyNotches));
    // A stored frequency between notches moves onto the nearest one as the editor opens.
    frequency.setSynced (true);
}

Osc1Panel::~Osc1Panel() = default;

void Osc1Panel::resized()
{
    placeFromLayout (frequency, "oscillator 1 frequency");
    placeFromLayout (sawtooth, "oscillator 1 sawtooth");
    placeFromLayout (square, "oscillator 1 square");
    placeFromLayout (pulseWidth, "oscillator 1 pulse width");
    placeFromLayout (sync, "oscillator 1 sync");
}
} // namespace torvane::panels
