#include "LayeredParameter.h"

#include <parameters/Parameters.h>

namespace torvane::helpers
{
LayeredParameter::LayeredParameter (const juce::String& baseId, Parameters* parametersToUse)
    : paramId (baseId),
      parameters (parametersToUse)
{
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
} // namespace torvane::helpers
