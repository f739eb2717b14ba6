/*
 * Binds one mix slider and five destination buttons to the wheel-mod parameters. The constructor
 * makes the bindings and adds the controls as children, and resized() places each by its layout
 * name, leaving the coordinates to the layout.
 */
#include "WheelModPanel.h"

#include "Placement.h"

#include <constants/ParameterIds.h>

namespace torvane::panels
{
namespace ids = parameter::ids;
using components::ToggleButton;

WheelModPanel::WheelModPanel (Parameters& parameters)
    : sourceMix (ids::wheelmod::SourceMix, components::Slider::BlackLeft, parameters),
      frequency1 (ids::wheelmod::Freq1, ToggleButton::OneLedBlack, parameters, 1),
      frequency2 (ids::wheelmod::Freq2, ToggleButton::OneLedBlack, parameters, 1),
      pulseWidth1 (ids::wheelmod::PulseWidth1, ToggleButton::OneLedBlack, parameters, 1),
      pulseWidth2 (ids::wheelmod::PulseWidth2, ToggleButton::OneLedBlack, parameters, 1),
      filter (ids::wheelmod::Filter, ToggleButton::OneLedBlack, parameters, 1)
{
    // Being a child is what gets a control drawn, and resized() is what gives it bounds, so a new
    // destination has to be added in both places.
    for (auto* control :
         std::initializer_list<juce::Component*> { &sourceMix, &frequency1, &frequency2, &pulseWidth1, &pulseWidth2, &filter })
        addAndMakeVisible (control);
}

WheelModPanel::~WheelModPanel() = default;

void WheelModPanel::resized()
{
    placeFromLayout (sourceMix, "wheel-mod source mix");
    placeFromLayout (frequency1, "wheel-mod frequency 1");
    placeFromLayout (frequency2, "wheel-mod frequency 2");
    placeFromLayout (pulseWidth1, "wheel-mod pulse width 1");
    placeFromLayout (pulseWidth2, "wheel-mod pulse width 2");
    placeFromLayout (filter, "wheel-mod filter");
}
} // namespace torvane::panels
