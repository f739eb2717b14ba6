/*
 * Answers which layer a control's parameter ID refers to and mirrors edits onto the other layer.
 * The functions keep no state of their own: they read the selected layer and the offset-edit
 * switch from Parameters at each call, so results follow a layer change at once.
 */
#include "XmodTarget.h"

#include <constants/Colours.h>
#include <parameters/Parameters.h>
#include <parameters/XmoddedParameter.h>

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBase.h>

namespace torvane::helpers
{
XmoddedParameterBase* findXmoddedParameter (const Parameters& parameters, const juce::String& id)
{
    return dynamic_cast<XmoddedParameterBase*> (parameters.get (id, 0));
}

juce::Colour layerAccentColour (const Parameters& parameters, const juce::String& id)
{
    namespace colours = lookandfeel::colours;

    // This test comes first, so the fixed-layer table is consulted only for IDs that do not follow
    // the edited layer.
    if (parameters.shouldUseLayerAccentColour (id))
        return parameters.activeLayerManager.selectedLayer.load() == Parameters::Enums::B ? colours::AccentLayerB
                                                                                          : colours::Accent;

    if (const auto fixed = parameters.fixedAccentLayers.find (id); fixed != parameters.fixedAccentLayers.end())
        return fixed->second == Parameters::Enums::B ? colours::AccentLayerB : colours::Accent;

    return colours::Accent;
}

int otherLayer (const Parameters& parameters)
{
    return parameters.activeLayerManager.selectedLayer.load() == Parameters::Enums::B ? Parameters::Enums::A
                                                                                      : Parameters::Enums::B;
}

void setOtherLayerValue (Parameters& parameters, const juce::String& id, float normalisedValue)
{
    if (! parameters.offsetEditManager.isOffsetEditActive() || ! parameters.isLayeredParamId (id))
        return;

    auto* other = parameters.get (id, otherLayer (parameters));
    if (other == nullptr || kelvra::isParameterLocked (other))
        return;

    other->beginChangeGesture();
    // The value is normalised, so it is clamped to 0 to 1: a dragged 1.2 is sent as 1.0.
    other->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalisedValue));
    other->endChangeGesture();
}
} // namespace torvane::helpers
