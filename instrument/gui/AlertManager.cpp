/*
 * Refits open alerts and the overlay when the owner changes, restacking the overlay last, behind
 * the alerts.
 */
#include "AlertManager.h"

void AlertManager::componentMovedOrResized (juce::Component& component, bool, bool)
{
    if (&component != owner)
        return;

    for (auto* alert : alerts)
    {
        alert->setBounds (getAlertBounds());
        alert->toFront (false);
    }

    fitOverlayToOwner();
    placeOverlayBehindOldestAlert();
}
