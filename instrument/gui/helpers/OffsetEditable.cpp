/*
 * Makes the other layer's copy of a parameter follow a slider by the same distance while offset
 * editing is on. beginUserGesture records the starting value, handleOffsetEditing then opens a
 * change gesture on the other parameter at the first change and sends it offset values, and
 * endUserGesture closes it. The start values, the last sent value and otherParameter carry the
 * state between these calls.
 */
#include "OffsetEditable.h"

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>
#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBase.h>
#include <parameters/Parameters.h>

#include <cmath>

namespace torvane::helpers
{
namespace
{
    constexpr float nothingSent = std::numeric_limits<float>::quiet_NaN();
}

OffsetEditable::~OffsetEditable()
{
    releaseOtherParameter();
}

void OffsetEditable::releaseOtherParameter()
{
    // Balances the beginChangeGesture made when the parameter was taken up; clearing the pointer
    // afterwards keeps a second call from ending the gesture twice.
    if (otherParameter != nullptr)
        otherParameter->endChangeGesture();

    otherParameter = nullptr;
}

void OffsetEditable::takeLayersFromEditedLayer()
{
    const auto edited = parameters->activeLayerManager.selectedLayer.load();
    thisLayer = edited == Parameters::Enums::A || edited == Parameters::Enums::B ? edited : Parameters::Enums::A;
    // With layers numbered 1 and 2, this gives 3 - 1 = 2 and 3 - 2 = 1.
    otherLayer = Parameters::numLayers + 1 - thisLayer;
}

bool OffsetEditable::isOffsetEditingOn() const
{
    return parameters->offsetEditManager.isOffsetEditActive();
}

void OffsetEditable::beginUserGesture()
{
    if (offsetSlider == nullptr)
        return;

    userGestureActive = true;
    offsetGestureActive = false;
    startValue = lastValue = sliderValue();

    if (parameters != nullptr)
        takeLayersFromEditedLayer();
}

void OffsetEditable::endUserGesture()
{
    releaseOtherParameter();
    offsetGestureActive = false;
    lastSentValue = nothingSent;

    if (offsetSlider != nullptr)
        startValue = lastValue = sliderValue();

    userGestureActive = false;
}

juce::RangedAudioParameter* OffsetEditable::findFollowingParameter() const
{
    auto* other = parameters->get (paramId, otherLayer);
    return other != nullptr && ! kelvra::isParameterLocked (other) ? other : nullptr;
}

void OffsetEditable::rebaseOffsetOn (const juce::RangedAudioParameter& other)
{
    startValue = lastValue = sliderValue();
    // The start value is kept in the parameter's own units to be added to slider distances, while
    // lastSentValue stays normalised for comparison with what is sent.
    otherStartValue = other.convertFrom0to1 (other.getValue());
    lastSentValue = other.getValue();
}

void OffsetEditable::handleOffsetEditing()
{
    if (parameters == nullptr || offsetSlider == nullptr || ! isLayered())
        return;

    // Switching the mode off in mid-drag closes the open gesture and moves the start to the
    // present value, so movement made while off is not counted later.
    if (! isOffsetEditingOn())
    {
        releaseOtherParameter();
        offsetGestureActive = false;
        lastSentValue = nothingSent;
        startValue = lastValue = sliderValue();
        return;
    }

    // Slider changes outside a user gesture leave the other layer alone.
    if (! userGestureActive)
        return;

    if (! offsetGestureActive)
    {
        takeLayersFromEditedLayer();

        auto* found = findFollowingParameter();
        if (found == nullptr)
        {
            offsetGestureActive = false;
            return;
        }

        // Measured from the value just before the change being handled.
        startValue = lastValue;
        otherStartValue = found->convertFrom0to1 (found->getValue());
        lastSentValue = found->getValue();

        if (otherParameter != nullptr && otherParameter != found)
        {
            releaseOtherParameter();
            offsetGestureActive = false;
            lastSentValue = nothingSent;
            startValue = lastValue = sliderValue();
        }

        if (otherParameter != found)
        {
            otherParameter = found;
            otherParameter->beginChangeGesture();
        }

        offsetGestureActive = true;
    }

    if (otherParameter == nullptr)
        return;

    const auto& range = otherParameter->getNormalisableRange();
    // The whole distance since the start is added, not the last increment. In a range of 0 to 1
    // with the other layer starting at 0.9, a slider move of +0.3 is held at 1.0, and easing back
    // to +0.05 gives 0.95, so clamping does not lose the original spacing.
    const auto target = sliderValue() - startValue + otherStartValue;
    const auto clamped = target < range.start ? range.start : juce::jmin (target, range.end);
    const auto normalised = otherParameter->convertTo0to1 (clamped);

    // Avoids notifying the host again while the result stays the same, for example when held at a
    // range end.
    if (kelvra::approximatelyEqual (normalised, lastSentValue))
        return;

    lastSentValue = normalised;
    otherParameter->setValueNotifyingHost (normalised);
}
} // namespace torvane::helpers
