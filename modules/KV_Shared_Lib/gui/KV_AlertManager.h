#pragma once

#include <KV_Shared_Lib/gui/KV_Alerts.h>
#include <KV_Shared_Lib/gui/KV_GlobalLookAndFeel.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kelvra::gui
{
/** Lies behind the open alerts of one owner and takes the clicks that would reach what lies behind them.
    It is never drawn visibly. */
class AlertOverlayComponent : public juce::Component
{
public:
    AlertOverlayComponent();
    void paint (juce::Graphics& g) override;

private:
    float opacity = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertOverlayComponent)
};

/** Owns the open alerts of one owner component: shows them centred over it, newest on top and focused, with
    one overlay behind the oldest, and deletes each alert as soon as it is hidden or its task has ended.
    Message thread only. */
class AlertManager : public juce::ComponentListener, public NotificationAlert::Listener, public AlertWithThread::Listener
{
public:
    /** The owner must not be null. */
    explicit AlertManager (juce::Component* owner);
    /** Deletes every open alert without calling its callback. */
    ~AlertManager() override;

    /** Moves the manager to another owner (not null); every open alert is deleted without its callback.
        Nothing happens when the owner stays the same. */
    void setOwner (juce::Component* newOwner);
    juce::Component* getOwner() const noexcept { return owner; }

    /** A title and message with one button per text. The trailing number is accepted for older callers and
        not used. */
    void createAndShowAlertWithButtons (juce::String title, juce::String message, AlertWithButtons::Callback callback,
                                        juce::StringArray buttonTexts, int unused = 0);
    /** The same with an empty one-line text box under the message. */
    void createAndShowAlertWithTextbox (juce::String title, juce::String message, AlertWithButtons::Callback callback,
                                        juce::StringArray buttonTexts);
    /** Runs the task on the alert's own thread behind a progress bar; `onFinished` runs on the message thread
        once the task has returned, unless the alert was closed early (owner change, manager deleted). */
    void createAndShowAlertWithThread (juce::String title, AlertWithThread::Task task, std::function<void()> onFinished);

    /** Removes the alert from the owner and deletes it; the overlay hides with the last alert. */
    void removeFromOwner (AlertComponentBase* alert);

    int getNumAlerts() const noexcept { return alerts.size(); }
    AlertComponentBase* getAlert (int index) const noexcept { return alerts[index]; }
    const AlertOverlayComponent& getOverlay() const noexcept { return overlay; }
    GlobalLookAndFeel* getLookAndFeel() const noexcept { return lookAndFeel.get(); }

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;
    void notificationFadeFinished (NotificationAlert* notification) override;
    void threadFinished (AlertWithThread* alert) override;

    /** Half the owner's width and 35 % of its height, centred. */
    virtual juce::Rectangle<int> getAlertBounds();
    /** The top-right corner strip where timed notifications would sit. */
    virtual juce::Rectangle<int> getNotificationBounds();

protected:
    /** Lays the overlay directly behind the oldest open alert. */
    void placeOverlayBehindOldestAlert();
    void fitOverlayToOwner();

    juce::Component* owner = nullptr;
    juce::OwnedArray<AlertComponentBase> alerts;
    AlertOverlayComponent overlay;
    std::unique_ptr<GlobalLookAndFeel> lookAndFeel;

private:
    void attachToOwner (juce::Component* newOwner);
    void detachFromOwner();
    void initialiseAlert (AlertComponentBase* alert);
    void deleteAllAlerts();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertManager)
};
} // namespace kelvra::gui
