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
    notches.reserve ((size_t) count);
    for (int k = 0; k < count; ++k)
        notches.push_back ((float) k / (float) (count - 1));
    return notches;
}

Osc1Panel::Osc1Panel (Parameters& parameters)
    : frequency (ids::osc1::Frequency, components::Slider::BlackLeft, parameters),
      pulseWidth (ids::osc1::PulseWidth, components::Slider::BlackLeft, parameters)
{
    for (auto* control : std::initializer_list<juce::Component*> { &frequency, &pulseWidth })
        addAndMakeVisible (control);

    if (auto* state = parameters.mainState.get())
        frequency.setTreeState (*state);
    frequency.setIsTimebaseSlider (true, makeNotches (numFrequencyNotches));
    // A stored frequency between notches moves onto the nearest one as the editor opens.
    frequency.setSynced (true);
}

Osc1Panel::~Osc1Panel() = default;

void Osc1Panel::resized()
{
    placeFromLayout (frequency, "oscillator 1 frequency");
    placeFromLayout (pulseWidth, "oscillator 1 pulse width");
}
} // namespace torvane::panels
