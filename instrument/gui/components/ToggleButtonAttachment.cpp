/*
 * Keeps a button and a parameter in step. Parameter changes reach setValue(), which sets the
 * toggle; clicks reach buttonClicked(), which writes the parameter and, during offset editing, the
 * other layer's copy. The ignoreCallbacks flag keeps the first path from starting the second.
 */
#include "ToggleButtonAttachment.h"

#include <parameters/Parameters.h>

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBase.h>

namespace torvane::attachments
{
ToggleButtonAttachment::ToggleButtonAttachment (juce::Button& buttonToUse, Parameters& parametersToUse,
                                                juce::RangedAudioParameter& parameterToUse, int onValueToUse, bool isRadio)
    : button (buttonToUse),
      parameters (parametersToUse),
      parameter (parameterToUse),
      attachment (
          parameterToUse, [this] (float value) { setValue (value); },
          parametersToUse.mainState != nullptr ? parametersToUse.mainState->undoManager : nullptr),
      onValue (onValueToUse),
      radio (isRadio)
{
    const auto [layer, rest] = Parameters::parseLayeredParamId (parameter.paramID);
    juce::ignoreUnused (layer);
    // An ID without a layer prefix leaves the rest empty, so the full ID serves as the base.
    baseId = rest.isNotEmpty() ? rest : parameter.paramID;

    attachment.sendInitialUpdate();
    button.addListener (this);
}

ToggleButtonAttachment::~ToggleButtonAttachment()
{
    button.removeListener (this);
}

void ToggleButtonAttachment::setValue (float value)
{
    // The synchronous notification below calls buttonClicked() too; without this guard, a
    // parameter change would be written back as a click.
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    button.setToggleState (static_cast<int> (value) == onValue, juce::sendNotificationSync);
}

void ToggleButtonAttachment::buttonClicked (juce::Button*)
{
    if (ignoreCallbacks)
        return;

    // The toggle state is still the one before the click, so a plain switch that is on writes 0.
    const auto newValue = radio ? static_cast<float> (onValue) : (button.getToggleState() ? 0.0f : 1.0f);
    attachment.setValueAsCompleteGesture (newValue);
    writeOtherLayer (newValue);
}

void ToggleButtonAttachment::writeOtherLayer (float value)
{
    if (baseId.isEmpty() || ! parameters.offsetEditManager.isOffsetEditActive() || ! parameters.isLayeredParamId (baseId))
        return;

    const auto otherLayer = parameters.activeLayerManager.selectedLayer.load() == 2 ? 1 : 2;
    auto* other = parameters.get (baseId, otherLayer);
    // A locked copy keeps its value.
    if (other == nullptr || kelvra::isParameterLocked (other))
        return;

    other->beginChangeGesture();
    other->setValueNotifyingHost (other->convertTo0to1 (value));
    other->endChangeGesture();
}
} // namespace torvane::attachments
