/*
 * Binds the filter's controls to their parameters, shows them and places them. Each control gets
 * its parameter id and its look in the constructor's initialiser list, and resized() later puts it
 * at a named place in the layout. The panel adds no behaviour of its own: once built, a control
 * talks to its parameter directly.
 */
#include "FilterPanel.h"

#include "Placement.h"

#include <constants/ParameterIds.h>

namespace torvane::panels
{
namespace ids = parameter::ids;

// Members are built in the order the header declares them, whatever the order here, so keep both
// lists in step when adding a control.
FilterPanel::FilterPanel (Parameters& parameters)
    : model (ids::filter::Rev, components::IncButton::TwoLedTwoStatesBlack, parameters),
      cutoff (ids::filter::Cutoff, components::Slider::BlackRight, parameters),
      resonance (ids::filter::Resonance, components::Slider::BlackRight, parameters),
      envelopeAmount (ids::filter::EnvelopeAmount, components::Slider::BlackRight, parameters),
      keyboardAmount (ids::filter::Keyboard, components::Slider::Silver, parameters),
      attack (ids::filter::Attack, components::Slider::BlackRight, parameters),
      decay (ids::filter::Decay, components::Slider::BlackRight, parameters),
      sustain (ids::filter::Sustain, components::Slider::BlackRight, parameters),
      release (ids::filter::Release, components::Slider::BlackRight, parameters),
      qCompensation (ids::filter::QComp, components::DropButton::QComp, parameters)
{
    // The controls are members and the parent component does not own them. One left out of this
    // list would still be bound to its parameter, but nobody would see it.
    for (auto* control : std::initializer_list<juce::Component*> { &model, &cutoff, &resonance, &envelopeAmount, &keyboardAmount,
                                                                   &attack, &decay, &sustain, &release, &qCompensation })
        addAndMakeVisible (control);
}

FilterPanel::~FilterPanel() = default;

void FilterPanel::resized()
{
    // No coordinates stand here; the text names the place.
    placeFromLayout (model, "filter model");
    placeFromLayout (cutoff, "filter cutoff");
    placeFromLayout (resonance, "filter resonance");
    placeFromLayout (envelopeAmount, "filter envelope amount");
    placeFromLayout (keyboardAmount, "filter keyboard amount");
    placeFromLayout (attack, "filter attack");
    placeFromLayout (decay, "filter decay");
    placeFromLayout (sustain, "filter sustain");
    placeFromLayout (release, "filter release");
    placeFromLayout (qCompensation, "filter Q compensation");
}
} // namespace torvane::panels
