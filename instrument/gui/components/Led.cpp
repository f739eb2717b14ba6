/*
 * Lights a lamp while at least one of its watched parameters is on, and lays out the buttons that
 * carry such lamps. attachToParams() stores the IDs and registers for layer changes, then
 * updateAttachment() builds an attachment for each parameter found. Their callbacks write one slot
 * each in onStates, and showState() reduces the slots to the value the strip draws.
 */
#include "Led.h"

#include <gui/utils/Assets.h>
#include <parameters/Parameters.h>

#include <algorithm>

namespace torvane::components
{
juce::String Led::getImagePath (int type)
{
    return type == LayerA ? "misc/led.png" : "misc/led-b.png";
}

Led::Led (int type)
    : FilmStrip (*this, utils::assets::getImage (getImagePath (type)), ledFrames, false),
      LayeredParameter ({}, nullptr),
      onStates (1, false)
{
    // The lamp is its own owner, so the strip always shows ownValue.
    ownValue = 0.0f;
}

Led::~Led()
{
    // Released first, because their callbacks write onStates and repaint this lamp.
    attachments.clear();
}

void Led::attachToParams (Parameters& parametersToUse, const std::vector<juce::String>& ids)
{
    // Leaves the previous manager first, so attaching again does not register the lamp twice.
    if (parameters != nullptr)
        parameters->activeLayerManager.removeLayerListener (this);

    parameters = &parametersToUse;
    watchedIds = ids;
    parameters->activeLayerManager.addLayerListener (this);

    if (! watchedIds.empty())
        paramId = watchedIds.front();

    updateAttachment();
}

void Led::updateAttachment()
{
    if (parameters == nullptr || watchedIds.empty())
        return;

    // The old callbacks index into onStates, so they go before it is resized.
    attachments.clear();
    onStates.resize (watchedIds.size(), false);

    for (size_t i = 0; i < watchedIds.size(); ++i)
    {
        // A per-layer base ID names the edited layer's copy; a layered or global ID names itself.
        auto* parameter = parameters->get (watchedIds[i], 0);
        // An ID without a parameter keeps its slot, so slot i still belongs to watchedIds[i].
        if (parameter == nullptr)
            continue;

        attachments.push_back (std::make_unique<juce::ParameterAttachment> (
            *parameter,
            [this, i] (float value)
            {
                onStates[i] = value > 0.5f;
                showState();
            },
            nullptr));
        // Creating an attachment sends no value, so the starting state is read here.
        onStates[i] = parameter->getValue() > 0.5f;
        showState();
    }

    showState();
}

bool Led::isEnabled() const
{
    // Tells whether the lamp is lit, not whether the component accepts input: slots off, on, off
    // give true.
    return std::any_of (onStates.begin(), onStates.end(), [] (bool on) { return on; });
}

void Led::showState()
{
    ownValue = isEnabled() ? 1.0f : 0.0f;
    repaint();
}

//======================================================================================================
void ToggleButtonWithLed::resized()
{
    button.setBounds (getLocalBounds());
    // Set against the button's right edge, at the lamp's own size.
    led.setTopLeftPosition (getWidth() - led.getWidth(), ledTop);
}

//======================================================================================================
void ToggleButtonWithLayerLeds::attachLedsToParam (Parameters& parameters, const juce::String& baseId)
{
    // These IDs name a fixed layer, so each lamp keeps showing its own layer whichever one is
    // being edited.
    layerALed.attachToParams (parameters, { parameters.getLayeredParamId (baseId, Parameters::Enums::A) });
    layerBLed.attachToParams (parameters, { parameters.getLayeredParamId (baseId, Parameters::Enums::B) });
}

void ToggleButtonWithLayerLeds::resized()
{
    const auto shift = type != 0 ? shiftedTypeOffset : 0;
    const auto width = getWidth();

    button.setBounds (getLocalBounds());
    // In a button 100 wide of type 0 with lamps 10 wide, B starts at 100 - 10 + 1 = 91, and A lies
    // ledSpacing further left.
    layerBLed.setTopLeftPosition (width - layerALed.getWidth() + shift + 1, ledTop);
    layerALed.setTopLeftPosition (width + shift + 1 - layerBLed.getWidth() - ledSpacing, ledTop);
}
} // namespace torvane::components
