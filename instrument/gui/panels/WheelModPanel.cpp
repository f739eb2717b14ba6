#include "WheelModPanel.h"

#include "Placement.h"

#include <constants/ParameterIds.h>

namespace torvane::panels
{
namespace ids = parameter::ids;

WheelModPanel::WheelModPanel (Parameters& parameters)
    : sourceMix (ids::wheelmod::SourceMix, components::Slider::BlackLeft, parameters)
{
    for (auto* control : std::initializer_list<juce::Component*> { &sourceMix })
        addAndMakeVisible (control);
}

WheelModPanel::~WheelModPanel() = default;

void WheelModPanel::resized()
{
    placeFromLayout (sourceMix, "wheel-mod source mix");
}
} // namespace torvane::panels
