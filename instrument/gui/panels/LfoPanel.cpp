/*
 * Runs the LFO controls, switching between two views and turning the rate knobs from continuous to
 * stepped travel. The view comes from the instance settings tree and reaches showSampleAndHoldView
 * through a tree listener. The sync parameter reaches applySync through a parameter listener,
 * which is attached anew when a rate knob reports a layer change. The patch manager's callbacks
 * around a load set and clear patchLoading, which applySync reads before it moves a knob.
 */
#include "LfoPanel.h"

#include "Placement.h"

#include <PatchManager.h>
#include <constants/ParameterIds.h>
#include <parameters/Parameters.h>

namespace torvane::panels
{
namespace ids = parameter::ids;

// The view switch is bound to the settings tree, whereas the wave itself is a parameter. Changing
// the view therefore leaves the sound alone.
LfoPanel::LfoPanel (Parameters& parametersToUse, InstanceSettings& instanceSettings, PatchManager& patchManagerToUse)
    : parameters (parametersToUse),
      patchManager (patchManagerToUse),
      sync (ids::lfo::Sync, components::ToggleButton::Sync, parametersToUse, 1),
      sampleAndHoldView (InstanceSettings::LfoSampleAndHoldVisible, components::ToggleButton::SampleAndHold,
                         instanceSettings.getTree(), 1, 0),
      initialAmount (ids::lfo::InitialAmount, components::Slider::BlackLeft, parametersToUse),
      frequency (ids::lfo::Frequency, components::Slider::BlackLeft, parametersToUse),
      sawtooth (ids::lfo::Sawtooth, components::IncButton::TwoLedThreeStatesBlack, parametersToUse),
      triangle (ids::lfo::Triangle, components::ToggleButton::OneLedBlack, parametersToUse, 1),
      square (ids::lfo::Square, components::ToggleButton::OneLedBlack, parametersToUse, 1),
      sampleAndHold (ids::lfo::SampleAndHold, components::ToggleButton::OneLedWhite, parametersToUse, 1),
      sampleAndHoldRate (ids::lfo::SampleAndHoldRate, components::Slider::BlackLeft, parametersToUse)
{
    // The view switch's lamp shows whether the wave is on, whichever view is shown.
    sampleAndHoldView.led.attachToParams (parameters, { ids::lfo::SampleAndHold });

    // Added first, so it lies behind the controls. Like the other two sample-and-hold parts it is
    // added without being shown, so the panel starts with the waveform switches visible.
    addChildComponent (sampleAndHoldBackdrop);
    for (auto* control : std::initializer_list<juce::Component*> { &sync, &sampleAndHoldView, &initialAmount, &frequency,
                                                                   &sawtooth, &triangle, &square })
        addAndMakeVisible (control);
    addChildComponent (sampleAndHold);
    addChildComponent (sampleAndHoldRate);

    settingsListener.tree = &instanceSettings.getTree();
    settingsListener.onPropertyChanged = [this] (juce::ValueTree&, const juce::Identifier& property)
    {
        // The tree holds other settings too, such as the soloed layer, so changes to those are
        // passed over.
        if (property == InstanceSettings::LfoSampleAndHoldVisible)
            showSampleAndHoldView (static_cast<bool> (settingsListener.tree->getProperty (property)));
    };
    instanceSettings.getTree().addListener (&settingsListener);

    patchManager.removeListener (this);
    patchManager.addListener (this);

    syncListener.attachToValueTreeParameter (parameters.get (ids::lfo::Sync), [this] (float value) { applySync (value); });
    // Above the backdrop, which reaches under it.
    sync.setAlwaysOnTop (true);

    // Both rate knobs re-bind on a layer change, which resets their steps; whichever re-binds last brings
    // the edited layer's sync back.
    frequency.layerChangedCallback = [this] { followEditedLayer(); };
    sampleAndHoldRate.layerChangedCallback = [this] { followEditedLayer(); };
}

LfoPanel::~LfoPanel()
{
    patchManager.removeListener (this);
}

void LfoPanel::prePatchChange (kelvra::vorn::PatchManager*)
{
    // Stays set until patchChanged clears it. Each load has to end with that call, or later sync
    // changes would no longer snap the knobs.
    patchLoading = true;
}

void LfoPanel::patchChanged (kelvra::vorn::PatchManager*)
{
    patchLoading = false;
}

// The two groups are always opposites, so they can share the same area. Sync, initial amount,
// frequency and the view switch belong to neither group and stay visible in both views.
void LfoPanel::showSampleAndHoldView (bool shown)
{
    for (auto* control : std::initializer_list<juce::Component*> { &sampleAndHoldBackdrop, &sampleAndHold, &sampleAndHoldRate })
        control->setVisible (shown);
    for (auto* control : std::initializer_list<juce::Component*> { &sawtooth, &triangle, &square })
        control->setVisible (! shown);
}

void LfoPanel::followEditedLayer()
{
    // The parameter is looked up again on each call, since the one attached before belongs to the
    // layer that was edited until now.
    syncListener.swapAttachedParameter (parameters.get (ids::lfo::Sync));
}

void LfoPanel::applySync (float syncValue)
{
    // N positions have N - 1 gaps between them. Five divisions would give a step of 0.25 and the
    // positions 0, 0.25, 0.5, 0.75 and 1, so a knob at 0.37 would snap to 0.25. The list needs at
    // least two entries for the division to work. A step of 0 leaves the knob continuous.
    const auto step = syncValue != 0.0f ? 1.0 / static_cast<double> (NumBeatDivisions - 1) : 0.0;

    for (auto* knob : { &frequency, &sampleAndHoldRate })
    {
        knob->setNormalisableRange ({ 0.0, 1.0, step, 1.0 });
        // The knob moves without notifying its listeners, so the snap is not reported as if the
        // user had turned it.
        if (! patchLoading)
            knob->setValue (knob->snapValue (knob->getValue(), juce::Slider::absoluteDrag), juce::dontSendNotification);
        knob->repaint();
    }
}

// Both views are laid out whichever one is shown, so switching between them only changes
// visibility.
void LfoPanel::resized()
{
    sampleAndHoldBackdrop.setGlobalPosition (constants::layout::sections::sampleAndHoldBackdrop.getX(),
                                             constants::layout::sections::sampleAndHoldBackdrop.getY());
    placeFromLayout (sync, "LFO sync");
    placeFromLayout (sampleAndHoldView, "LFO sample-and-hold view");
    placeFromLayout (initialAmount, "LFO initial amount");
    placeFromLayout (frequency, "LFO frequency");
    placeFromLayout (sawtooth, "LFO sawtooth");
    placeFromLayout (triangle, "LFO triangle");
    placeFromLayout (square, "LFO square");
    placeFromLayout (sampleAndHold, "LFO sample-and-hold");
    placeFromLayout (sampleAndHoldRate, "LFO sample-and-hold rate");
}
} // namespace torvane::panels
