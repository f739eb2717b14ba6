/*
 * Keeps a control bound to the edited layer's copy of a parameter by listening to the layer
 * manager from construction to destruction. A layer change first re-binds layered IDs through
 * updateAttachment and then runs the callback, which therefore sees the new binding.
 */
#include "LayeredParameter.h"

#include <midi/MidiCCManager.h>
#include <parameters/Parameters.h>

#include <KV_Shared_Lib/gui/KV_MidiMappable_GUI_Base.h>

namespace torvane::helpers
{
LayeredParameter::LayeredParameter (const juce::String& baseId, Parameters* parametersToUse)
    : paramId (baseId),
      parameters (parametersToUse)
{
    // Only registers for layer changes: updateAttachment is still pure virtual here, so the first
    // binding has to come from the derived class.
    if (parameters != nullptr)
        parameters->activeLayerManager.addLayerListener (this);
}

LayeredParameter::~LayeredParameter()
{
    if (parameters != nullptr)
        parameters->activeLayerManager.removeLayerListener (this);
}

bool LayeredParameter::isLayered() const
{
    return parameters != nullptr && parameters->isLayeredParamId (paramId);
}

void LayeredParameter::onLayerChanged (int)
{
    // updateAttachment resolves the ID for the layer edited now, so the argument is not needed.
    if (isLayered())
        updateAttachment();

    if (layerChangedCallback)
        layerChangedCallback();
}

void LayeredParameter::setAttachment (const juce::String& baseId)
{
    paramId = baseId;
    updateAttachment();
}

void followEditedLayer (juce::Component& control, kelvra::gui::MidiMappable_GUI_Base& mappable, Parameters& parameters,
                        const juce::String& baseId, bool learnable)
{
    const auto layeredId = parameters.getLayeredParamId (baseId, 0);
    const auto previousId = parameters.getLayeredParamId (baseId, parameters.activeLayerManager.previousLayer.load());
    control.setName (layeredId);

    if (auto* manager = parameters.midiCCManager.get(); manager != nullptr && learnable)
        mappable.setMidiCCManager (*manager);

    // Focus moves only if it was on the previous layer's copy; focus on an unrelated parameter
    // stays where it is.
    if (auto* manager = mappable.getMidiCCManager();
        manager != nullptr && manager->state[kelvra::MidiCCManager::StateNodes::FocussedParam].toString() == previousId)
        manager->setFocussedParam (layeredId);
}
} // namespace torvane::helpers
