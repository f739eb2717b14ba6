/*
 * Shows the voicing controls and works out when the polyphony display should be disabled. Two
 * parameter listeners store the poly mode and unison of the edited layer, and each delivery
 * refreshes the display from both stored values. A layer change attaches the listeners again, so
 * the stored pair follows the layer being edited.
 */
#include "VoicingPanel.h"

#include "Placement.h"

#include <constants/ParameterIds.h>
#include <parameters/Parameters.h>

namespace torvane::panels
{
namespace ids = parameter::ids;
using components::ToggleButton;

// The three mode buttons share the one PolyMode parameter and differ in the value each stands for,
// so they form a single choice, not three switches.
VoicingPanel::VoicingPanel (Parameters& parametersToUse)
    : parameters (parametersToUse),
      glide (ids::voicing::Glide, components::Slider::BlackLeft, parametersToUse),
      portamentoGlissando (ids::voicing::PortaGliss, components::IncButton::TwoLedWhite, parametersToUse),
      polyphony (ids::voicing::Polyphony, components::SegmentDisplay::Polyphony, parametersToUse),
      polyModePoly (ids::voicing::PolyMode, ToggleButton::OneLedWhite, parametersToUse, Parameters::Enums::Poly,
                    Parameters::Enums::Poly),
      polyModeMono (ids::voicing::PolyMode, ToggleButton::OneLedWhite, parametersToUse, Parameters::Enums::Mono,
                    Parameters::Enums::Poly),
      polyModeLegato (ids::voicing::PolyMode, ToggleButton::OneLedWhite, parametersToUse, Parameters::Enums::Legato,
                      Parameters::Enums::Poly),
      unisonSwitch (ids::voicing::Unison, ToggleButton::OneLedWhite, parametersToUse, 1),
      detune (ids::voicing::Detune, components::Slider::Silver, parametersToUse)
{
    for (auto* control : std::initializer_list<juce::Component*> { &glide, &portamentoGlissando, &polyphony, &polyModePoly,
                                                                   &polyModeMono, &polyModeLegato, &unisonSwitch, &detune })
        addAndMakeVisible (control);

    parameters.activeLayerManager.addLayerListener (this);
    attachParameterListeners();
}

VoicingPanel::~VoicingPanel()
{
    // The layer manager is not owned here and would otherwise keep a pointer to a destroyed panel.
    parameters.activeLayerManager.removeLayerListener (this);
}

void VoicingPanel::attachParameterListeners()
{
    // The two values arrive one after the other, so the display may pass through a mixed state.
    // Going from poly without unison to mono with unison, the first delivery disables the display
    // and the second enables it again.
    polyModeListener.attachToValueTreeParameter (parameters.get (ids::voicing::PolyMode, 0),
                                                 [this] (float value)
                                                 {
                                                     polyMode = static_cast<int> (value);
                                                     updatePolyphonyDisplay();
                                                 });
    unisonListener.attachToValueTreeParameter (parameters.get (ids::voicing::Unison, 0),
                                               [this] (float value)
                                               {
                                                   unison = value != 0.0f;
                                                   updatePolyphonyDisplay();
                                               });
}

void VoicingPanel::onLayerChanged (int)
{
    // The listeners are tied to the parameters found when they were attached, so a new layer needs
    // a new lookup.
    attachParameterListeners();
}

void VoicingPanel::updatePolyphonyDisplay()
{
    // The voice count means nothing to a mono mode without unison: its display then shows its first frame.
    const auto disabled = isPolyphonyDisabled();
    polyphony.setEnabled (! disabled);
    // While disabled, the strip draws its own value in place of the parameter's; clearing the flag
    // brings the parameter's value back. Poly mode 1 with unison off sets it, and turning unison
    // on clears it.
    polyphony.filmStrip.useOwnValue = disabled;
    polyphony.filmStrip.repaint();
    if (disabled)
    {
        // A repaint request is only carried out later, so this value is in place before the strip
        // is drawn.
        polyphony.filmStrip.ownValue = 0.0f;
        polyphony.filmStrip.repaint();
    }
    polyphony.repaint();
}

void VoicingPanel::resized()
{
    placeFromLayout (glide, "glide");
    placeFromLayout (portamentoGlissando, "portamento/glissando");
    placeFromLayout (polyphony, "polyphony");
    placeFromLayout (polyModePoly, "poly mode poly");
    placeFromLayout (polyModeMono, "poly mode mono");
    placeFromLayout (polyModeLegato, "poly mode legato");
    placeFromLayout (unisonSwitch, "unison");
    placeFromLayout (detune, "detune");
}
} // namespace torvane::panels
