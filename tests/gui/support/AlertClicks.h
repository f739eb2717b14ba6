#pragma once

#include <KV_Shared_Lib/gui/KV_AlertManager.h>
#include <support/MessagePump.h>

namespace torvane::test
{
/** The newest open alert of a manager, or null. */
inline kelvra::gui::AlertComponentBase* topAlert (const kelvra::gui::AlertManager& alerts)
{
    return alerts.getNumAlerts() > 0 ? alerts.getAlert (alerts.getNumAlerts() - 1) : nullptr;
}

/** Clicks the button with this text on the newest open alert, as the user would, and waits until the click
    was handled. False when there is no such alert or button. */
inline bool clickAlertButton (const kelvra::gui::AlertManager& alerts, const juce::String& text)
{
    auto* alert = dynamic_cast<kelvra::gui::AlertWithButtons*> (topAlert (alerts));
    if (alert == nullptr)
        return false;

    for (int i = 0; i < alert->getNumButtons(); ++i)
    {
        if (auto* button = alert->getButton (i); button->getButtonText() == text)
        {
            const juce::Component::SafePointer<juce::Component> clicked (alert);
            const auto before = alerts.getNumAlerts();
            button->triggerClick();
            return MessagePump::runUntil ([&] { return clicked == nullptr || alerts.getNumAlerts() != before; });
        }
    }
    return false;
}
} // namespace torvane::test
