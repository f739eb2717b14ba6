/*
 * Binds the oscillator 2 controls and swaps the frequency knob's list of stops as the keyboard
 * tracking switch changes. A change of either switch, or of the edited layer, leads to
 * evaluateNotches(). It reads both switches afresh and hands them to updateOscFrequencyRange(),
 * which records them and installs the list. Both lists are built once in the constructor and kept
 * for the panel's lifetime.
 */
#include "Osc2Panel.h"

#include "Osc1Panel.h"
#include "Placement.h"

#include <constants/ParameterIds.h>
#include <parameters/Parameters.h>

namespace torvane::panels
{
namespace ids = parameter::ids;

Osc2Panel::Osc2Panel (Parameters& parametersToUse)
    : parameters (parametersToUse),
      frequency (ids::osc2::Frequency, components::Slider::BlackLeft, parametersToUse),
      fine (ids::osc2::Fine, components::Slider::BlackLeft, parametersToUse),
      sawtooth (ids::osc2::Sawtooth, components::ToggleButton::OneLedBlack, parametersToUse, 1),
      triangle (ids::osc2::Triangle, components::ToggleButton::OneLedBlack, parametersToUse, 1),
      square (ids::osc2::Square, components::ToggleButton::OneLedBlack, parametersToUse, 1),
      pulseWidth (ids::osc2::PulseWidth, components::Slider::BlackCentre, parametersToUse),
      lowFrequencySwitch (ids::osc2::LowFrequency, components::ToggleButton::OneLedBlack, parametersToUse, 1),
      keyboardTrackingSwitch (ids::osc2::KeyboardTracking, components::ToggleButton::OneLedBlack, parametersToUse, 1),
      freeNotches (makeNotches (numFreeNotches)),
      trackingNotches (makeNotches (numTrackingNotches))
{
    for (auto* control : std::initializer_list<juce::Component*> { &frequency, &fine, &sawtooth, &triangle, &square, &pulseWidth,
                                                                   &lowFrequencySwitch, &keyboardTrackingSwitch })
        addAndMakeVisible (control);

    if (auto* state = parameters.mainState.get())
        frequency.setTreeState (*state);
    // A list has to be in place before setSynced() below; evaluateNotches() chooses again on each
    // later report.
    frequency.setIsTimebaseSlider (true, trackingNotches);

    // Either layer's switches may change; only the edited layer's choose the list.
    const juce::String* switchIds[] { &ids::osc2::LowFrequency, &ids::osc2::KeyboardTracking };
    size_t next = 0;
    // Two ids times two layers fill the four listeners: next runs 0 and 1 for low frequency on A
    // and B, then 2 and 3 for tracking. Another id or layer needs a longer switchListeners array.
    for (const auto* id : switchIds)
        for (int layer : { static_cast<int> (Parameters::Enums::A), static_cast<int> (Parameters::Enums::B) })
            switchListeners[next++].attachToValueTreeParameter (parameters.get (*id, layer),
                                                                [this] (float) { evaluateNotches(); });

    frequency.layerChangedCallback = [this] { evaluateNotches(); };
    frequency.setSynced (true);
}

// The switch listeners are members after the knobs, so they stop before the knobs go.
Osc2Panel::~Osc2Panel() = default;

void Osc2Panel::evaluateNotches()
{
    // The parameters themselves: the tree state's cached values may not have caught up with a change
    // that is being announced.
    const auto isOn = [this] (const juce::String& id)
    {
        // No layer is passed here, unlike in the constructor, so a report from the other layer
        // still leads to the edited layer's values. A parameter that is not found counts as off.
        const auto* parameter = parameters.get (id);
        return parameter != nullptr && parameter->getValue() >= 0.5f;
    };
    updateOscFrequencyRange (isOn (ids::osc2::LowFrequency), isOn (ids::osc2::KeyboardTracking));
}

void Osc2Panel::updateOscFrequencyRange (bool lowFrequencyOn, bool keyboardTrackingOn)
{
    // Low frequency is only recorded, for isLowFrequency(); tracking alone picks the list. A value
    // of 0.5 is notch 24 of the tracking list (24/48) but falls between notches 53 and 54 of the
    // free list (53.5/107).
    lowFrequency = lowFrequencyOn;
    keyboardTracking = keyboardTrackingOn;
    frequency.setIsTimebaseSlider (true, keyboardTracking ? trackingNotches : freeNotches);
}

void Osc2Panel::resized()
{
    placeFromLayout (frequency, "oscillator 2 frequency");
    placeFromLayout (fine, "oscillator 2 fine");
    placeFromLayout (sawtooth, "oscillator 2 sawtooth");
    placeFromLayout (triangle, "oscillator 2 triangle");
    placeFromLayout (square, "oscillator 2 square");
    placeFromLayout (pulseWidth, "oscillator 2 pulse width");
    placeFromLayout (lowFrequencySwitch, "oscillator 2 low frequency");
    placeFromLayout (keyboardTrackingSwitch, "oscillator 2 keyboard tracking");
}
} // namespace torvane::panels
