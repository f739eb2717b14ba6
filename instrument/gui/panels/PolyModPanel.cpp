/*
 * Binds two sliders and three toggle buttons to the poly-mod parameters and shows them as
 * children. The constructor makes the bindings, and resized() gives each control its place by
 * layout name, so this code holds no coordinates.
 */
#include "PolyModPanel.h"

#include "Placement.h"

#include <constants/ParameterIds.h>

namespace torvane::panels
{
namespace ids = parameter::ids;
using components::ToggleButton;

PolyModPanel::PolyModPanel (Parameters& parameters)
    : filterEnvelopeAmount (ids::polymod::FiltEnvAmount, components::Slider::BlackLeft, parameters),
      osc2Amount (ids::polymod::Osc2Amount, components::Slider::BlackLeft, parameters),
      frequency1 (ids::polymod::Freq1, ToggleButton::OneLedBlack, parameters, 1),
      pulseWidth1 (ids::polymod::PulseWidth1, ToggleButton::OneLedBlack, parameters, 1),
      filter (ids::polymod::Filter, ToggleButton::OneLedBlack, parameters, 1)
{
    // The list only points at members, which the panel keeps owning. A further control needs an
    // entry here and a placement in resized() to be seen.
    for (auto* control :
         std::initializer_list<juce::Component*> { &filterEnvelopeAmount, &osc2Amount, &frequency1, &pulseWidth1, &filter })
        addAndMakeVisible (control);
}

PolyModPanel::~PolyModPanel() = default;

void PolyModPanel::resized()
{
    placeFromLayout (filterEnvelopeAmount, "poly-mod filter envelope amount");
    placeFromLayout (osc2Amount, "poly-mod oscillator 2 amount");
    placeFromLayout (frequency1, "poly-mod frequency 1");
    placeFromLayout (pulseWidth1, "poly-mod pulse width 1");
    placeFromLayout (filter, "poly-mod filter");
}
} // namespace torvane::panels
