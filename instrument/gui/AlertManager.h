#pragma once

#include <KV_Shared_Lib/gui/KV_AlertManager.h>

/** The editor's alert manager: open alerts and the overlay follow the content panel's size, so whatever the
    window's scale nothing behind an open alert can be operated. */
class AlertManager : public kelvra::gui::AlertManager
{
public:
    using kelvra::gui::AlertManager::AlertManager;

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
};
