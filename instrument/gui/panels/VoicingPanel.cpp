#include "VoicingPanel.h"

#include "Placement.h"

#include <constants/ParameterIds.h>
#include <parameters/Parameters.h>

namespace torvane::panels
{
namespace ids = parameter::ids;

VoicingPanel::VoicingPanel (Parameters& parametersToUse)
    : parameters (parametersToUse),
      glide (ids::voicing::Glide, components::Slider::BlackLeft, parametersToUse),
      detune (ids::voicing::Detune, components::Slider::Silver, parametersToUse)
{
    for (auto* control : std::initializer_list<juce::Component*> { &glide, &detune })
        addAndMakeVisible (control);

    parameters.activeLayerManager.addLayerListener (this);
    attachParameterListeners();
}

VoicingPanel::~VoicingPanel()
{
    parameters.activeLayerManager.removeLayerListener (this);
}

void VoicingPanel::attachParameterListeners()
{
    polyModeListener.attachToValueTreeParameter (parameters.get (ids::voicing::PolyMode, 0),
                                                 [this] (float value)
                                                 {
                                                     polyMode = (int) value;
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
    attachParameterListeners();
}

void VoicingPanel::updatePolyphonyDisplay()
{
}

void VoicingPanel::resized()
{
    placeFromLayout (glide, "glide");
    placeFromLayout (detune, "detune");
}
} // namespace torvane::panels
