#include "KV_SliderAttachment.h"

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>
#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBase.h>

namespace kelvra::gui
{
namespace
{
    // Message thread only: set while an attachment writes its parameter from its slider.
    bool aSliderIsWriting = false;
} // namespace

void applyParameterRange (juce::Slider& slider, const juce::RangedAudioParameter& parameter)
{
    auto range = parameter.getNormalisableRange();

    // The slider may move its own bounds; each conversion works on the bounds it is handed.
    auto withBounds = [range] (double start, double end) mutable
    {
        range.start = static_cast<float> (start);
        range.end = static_cast<float> (end);
        return range;
    };

    juce::NormalisableRange<double> sliderRange (
        static_cast<double> (range.start), static_cast<double> (range.end),
        [withBounds] (double start, double end, double normalised) mutable
        { return static_cast<double> (withBounds (start, end).convertFrom0to1 (static_cast<float> (normalised))); },
        [withBounds] (double start, double end, double value) mutable
        { return static_cast<double> (withBounds (start, end).convertTo0to1 (static_cast<float> (value))); },
        [withBounds] (double start, double end, double value) mutable
        { return static_cast<double> (withBounds (start, end).snapToLegalValue (static_cast<float> (value))); });
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;

    slider.setNormalisableRange (sliderRange);
}

SliderAttachment::SliderAttachment (juce::RangedAudioParameter* parameterToUse, juce::Slider& sliderToUse,
                                    juce::UndoManager* undoManagerToUse, bool, bool)
    : slider (sliderToUse),
      attachment (
          *parameterToUse, [this] (float value) { setValue (value); }, undoManagerToUse),
      parameter (parameterToUse),
      undoManager (undoManagerToUse)
{
    slider.setName (parameter->getParameterID());
    applyParameterRange (slider, *parameter);
    slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()), juce::ModifierKeys {});

    auto* p = parameter;
    slider.textFromValueFunction = [p] (double value) { return p->getText (p->convertTo0to1 (static_cast<float> (value)), 0); };
    slider.valueFromTextFunction = [p] (const juce::String& text)
    { return static_cast<double> (p->convertFrom0to1 (p->getValueForText (text))); };

    slider.addListener (this);
}

SliderAttachment::~SliderAttachment()
{
    if (gestureOpen)
        parameter->endChangeGesture();

    slider.removeListener (this);
}

bool SliderAttachment::parameterIsLocked() const
{
    return kelvra::isParameterLocked (parameter);
}

void SliderAttachment::setValue (float realValue)
{
    if (! enabled || parameterIsLocked())
        return;

    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    slider.setValue (realValue, juce::dontSendNotification);
}

void SliderAttachment::refreshComponent()
{
    if (enabled)
        slider.setValue (parameter->convertFrom0to1 (parameter->getValue()), juce::sendNotificationAsync);
}

void SliderAttachment::sliderValueChanged (juce::Slider*)
{
    // A slider moved by another attachment's write passes nothing back: the first slider carries the
    // change, and writing a parameter from inside another's notification would nest their listener locks
    // and open a new undo transaction at every step of a drag.
    if (! enabled || ignoreCallbacks || aSliderIsWriting)
        return;

    const juce::ScopedValueSetter<bool> writing (aSliderIsWriting, true);
    const auto value = static_cast<float> (slider.getValue());

    if (dragging)
    {
        const auto normalised = parameter->convertTo0to1 (value);
        if (! kelvra::approximatelyEqual (normalised, parameter->getValue()))
            parameter->setValueNotifyingHost (normalised);
    }
    else
    {
        attachment.setValueAsCompleteGesture (value);
    }
}

void SliderAttachment::sliderDragStarted (juce::Slider*)
{
    dragging = true;

    // Switched off, the attachment opens no gesture; one it opened is always closed.
    if (! enabled)
        return;

    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    parameter->beginChangeGesture();
    gestureOpen = true;
}

void SliderAttachment::sliderDragEnded (juce::Slider*)
{
    if (gestureOpen)
        parameter->endChangeGesture();

    gestureOpen = false;
    dragging = false;
}
} // namespace kelvra::gui
