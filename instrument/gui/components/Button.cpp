#include "Button.h"

#include <midi/MidiCCManager.h>
#include <parameters/Parameters.h>

namespace torvane::components
{
Button::Button (const juce::String& parameterId, Parameters* parametersToUse)
    : juce::Button (parameterId),
      MidiMappableGuiBase (static_cast<juce::Component&> (*this)),
      paramId (parameterId),
      parameters (parametersToUse)
{
    badgeOpacity = buttonBadgeOpacity;
}

Button::~Button()
{
    detach();
}

void Button::detach()
{
    stopTimer();
    if (parameter != nullptr)
        parameter->removeListener (this);
    parameter = nullptr;
}

void Button::updateAttachment()
{
    detach();
    if (parameters == nullptr || (parameter = parameters->get (paramId)) == nullptr)
        return;

    const auto on = parameter->getValue() >= 0.5f;
    parameterOn.store (on);
    pendingChanges.store (0);
    setToggleState (on, juce::dontSendNotification);
    parameter->addListener (this);
    startTimer (pollMilliseconds);

    if (auto* manager = parameters->midiCCManager.get())
        setMidiCCManager (*manager);
}

void Button::paintButton (juce::Graphics& g, bool, bool)
{
    if (! isLearning())
        return;

    const auto area = getLocalBounds().toFloat().removeFromBottom ((float) getHeight() * badgeHeightShare);
    drawMidiCCNumber (g, area, juce::jmax (1.0f, area.getHeight() * 0.8f));
}

void Button::parameterValueChanged (int, float newValue)
{
    // A controller presses the button on the audio thread; only atomics here. On the message thread the
    // instrument restores a stored value (a patch load, an undo), which must not step anything.
    if (juce::MessageManager::existsAndIsCurrentThread())
        return;

    // The controller's own last state: a restore in between does not make its next message a non-change.
    const auto on = newValue >= 0.5f;
    if (parameterOn.exchange (on) != on)
        pendingChanges.fetch_add (1);
}

void Button::handlePendingChanges()
{
    const auto changes = pendingChanges.exchange (0);
    if (changes == 0)
        return;

    const juce::Component::SafePointer<Button> alive (this);
    for (int i = 0; i < changes && alive != nullptr; ++i)
        if (onClick)
            onClick();
}
} // namespace torvane::components
