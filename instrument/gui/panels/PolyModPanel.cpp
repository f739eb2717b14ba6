#include "PolyModPanel.h"

#include "Placement.h"

#include <constants/ParameterIds.h>

namespace torvane::panels
{
namespace ids = parameter::ids;

PolyModPanel::PolyModPanel (Parameters& parameters)
    : filterEnvelopeAmount (ids::polymod::FiltEnvAmount, components::Slider::BlackLeft, parameters),
      osc2Amount (ids::polymod::Osc2Amount, components::Slider::BlackLeft, parameters)
{
    for (auto* control : std::initializer_list<juce::Component*> { &filterEnvelopeAmount, &osc2Amount })
        addAndMakeVisible (control);
}

PolyModPanel::~PolyModPanel() = default;

void PolyModPanel::resized()
{
    placeFromLayout (filterEnvelopeAmount, "poly-mod filter envelope amount");
    placeFromLayout (osc2Amount, "poly-mod oscillator 2 amount");
}
} // namespace torvane::panels
