/*
 * Keeps a slider's value on a list of divisions while sync is on. The sync parameter's callback
 * ends in setSynced, which stores the flag and pushes the current value through snapValue, the
 * same function that JUCE calls for values being dragged. Both paths therefore follow one set of
 * snapping rules.
 */
#include "KV_Slider.h"

#include <KV_Shared_Lib/parameters/KV_TimebaseProcessorParameterFloat.h>

#include <cmath>

namespace kelvra::gui
{
Slider::Slider() : MidiMappable_GUI_Base (static_cast<juce::Component&> (*this))
{
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderSnapsToMousePosition (false);
    setVelocityModeParameters (1.0, 0, 0.0, true, juce::ModifierKeys::shiftModifier);
    setMouseClickGrabsKeyboardFocus (false);
}

Slider::~Slider() = default;

void Slider::setTreeState (juce::AudioProcessorValueTreeState& state)
{
    treeState = &state;
}

bool Slider::makeDiscreteEditsOnModifier (const juce::ModifierKeys& modifiers)
{
    return discreteEdits && isDiscreteAdjustModifierDown (modifiers);
}

void Slider::setIsTimebaseSlider (bool isTimebase, std::vector<float> values, juce::RangedAudioParameter* syncParameter)
{
    timebase = isTimebase;
    timebaseValues = std::move (values);
    setScrollWheelEnabled (false);

    // Zero means off and any other value means on.
    if (syncParameter != nullptr)
        syncListener.attachToValueTreeParameter (syncParameter, [this] (float value) { setSynced (value != 0.0f); });
}

void Slider::setSynced (bool shouldBeSynced)
{
    synced = shouldBeSynced;

    // The flag must be stored first, because snapValue reads it. With Shift held the value passes
    // through unsnapped here too.
    if (synced)
        setValue (snapValue (getValue(), juce::Slider::absoluteDrag), juce::sendNotificationSync);
}

double Slider::snapValue (double attemptedValue, juce::Slider::DragMode)
{
    auto& desktop = juce::Desktop::getInstance();
    const auto modifiers = desktop.getNumMouseSources() > 0 ? desktop.getMainMouseSource().getCurrentModifiers()
                                                            : juce::ModifierKeys::getCurrentModifiers();

    // Tested before whole-number edits, so divisions win when both apply. An empty list falls
    // through instead of being searched.
    if (timebase && synced && ! timebaseValues.empty() && ! modifiers.isShiftDown())
        return kelvra::TimebaseProcessorParameterFloat::findClosest (timebaseValues, static_cast<float> (attemptedValue));

    // Rounds down, not to the nearest: 2.7 gives 2 and -0.5 gives -1.
    if (makeDiscreteEditsOnModifier (modifiers))
        return std::floor (attemptedValue);

    return attemptedValue;
}

void Slider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
}

void Slider::modifierKeysChanged (const juce::ModifierKeys&)
{
}
} // namespace kelvra::gui
