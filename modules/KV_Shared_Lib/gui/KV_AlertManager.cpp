/*
 * Keeps a list of open alerts over one owner component, with a transparent overlay that stays the
 * owner's child while the manager is attached. Opening an alert puts it in the list, then sizes
 * it, adds it to the owner and places the overlay. Closing works by listening: an alert that hides
 * itself, or a task alert whose thread has ended, is reported back here, taken off the owner and
 * deleted. Changing or losing the owner drops all alerts at once.
 */
#include <KV_Shared_Lib/gui/KV_AlertManager.h>

namespace kelvra::gui
{
namespace
{
    constexpr float alertWidth = 0.5f;
    constexpr float alertHeight = 0.35f;
} // namespace

AlertOverlayComponent::AlertOverlayComponent()
{
    setInterceptsMouseClicks (true, false);
}

void AlertOverlayComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (opacity));
}

//==============================================================================
AlertManager::AlertManager (juce::Component* ownerComponent) : lookAndFeel (std::make_unique<GlobalLookAndFeel>())
{
    jassert (ownerComponent != nullptr);
    overlay.setBounds (0, 0, 0, 0);
    attachToOwner (ownerComponent);
}

AlertManager::~AlertManager()
{
    detachFromOwner();
}

void AlertManager::setOwner (juce::Component* newOwner)
{
    jassert (newOwner != nullptr);

    if (newOwner == owner)
        return;

    detachFromOwner();
    attachToOwner (newOwner);
}

void AlertManager::attachToOwner (juce::Component* newOwner)
{
    owner = newOwner;

    if (owner == nullptr)
        return;

    owner->addComponentListener (this);
    owner->addChildComponent (overlay);
    fitOverlayToOwner();
}

// Also runs from componentBeingDeleted, when the owner's Component part still exists, so its
// listener and child calls still work. The pointer is cleared last because the steps before it
// need it.
void AlertManager::detachFromOwner()
{
    if (owner != nullptr)
        owner->removeComponentListener (this);

    deleteAllAlerts();

    if (owner != nullptr)
        owner->removeChildComponent (&overlay);

    owner = nullptr;
}

void AlertManager::deleteAllAlerts()
{
    // Listening stops before anything is removed, so no visibility or thread report can reach
    // removeFromOwner and change the list during this loop.
    for (auto* alert : alerts)
    {
        alert->removeComponentListener (this);

        if (auto* threadAlert = dynamic_cast<AlertWithThread*> (alert))
            threadAlert->removeListener (this);

        if (auto* parent = alert->getParentComponent())
            parent->removeChildComponent (alert);
    }

    // Deleting a task alert waits for its thread, so this can block until the task ends.
    alerts.clear();
    overlay.setVisible (false);
}

void AlertManager::fitOverlayToOwner()
{
    if (owner != nullptr)
        overlay.setBounds (owner->getLocalBounds());
}

void AlertManager::createAndShowAlertWithButtons (juce::String title, juce::String message, AlertWithButtons::Callback callback,
                                                  juce::StringArray buttonTexts, int)
{
    initialiseAlert (alerts.add (
        new AlertWithButtons (std::move (title), std::move (message), std::move (callback), std::move (buttonTexts))));
}

void AlertManager::createAndShowAlertWithTextbox (juce::String title, juce::String message, AlertWithButtons::Callback callback,
                                                  juce::StringArray buttonTexts)
{
    initialiseAlert (alerts.add (
        new AlertWithTextbox (std::move (title), std::move (message), std::move (callback), std::move (buttonTexts))));
}

void AlertManager::createAndShowAlertWithThread (juce::String title, AlertWithThread::Task task, std::function<void()> onFinished)
{
    auto* alert = new AlertWithThread (std::move (title), std::move (task), std::move (onFinished));
    // The alert enters the list before it is set up, since the overlay is placed by looking at the
    // list. The listener is added before start, so that threadStarted reaches the manager too.
    alerts.add (alert);
    initialiseAlert (alert);
    alert->addListener (this);
    alert->start();
}

void AlertManager::initialiseAlert (AlertComponentBase* alert)
{
    if (owner == nullptr)
        return;

    alert->addComponentListener (this);
    alert->setBounds (getAlertBounds());
    alert->setAlertLookAndFeel (lookAndFeel.get());
    overlay.setVisible (true);
    alert->setVisible (true);
    owner->addAndMakeVisible (alert);

    if (alert->isShowing())
        alert->grabKeyboardFocus();

    placeOverlayBehindOldestAlert();
}

void AlertManager::placeOverlayBehindOldestAlert()
{
    // New alerts are appended, so the first is the oldest: with A, B and C open, the order from
    // back to front is overlay, A, B, C. toBehind needs siblings, hence the parent check.
    if (auto* oldest = alerts.getFirst())
        if (oldest->getParentComponent() == overlay.getParentComponent())
            overlay.toBehind (oldest);
}

void AlertManager::removeFromOwner (AlertComponentBase* alert)
{
    if (alert == nullptr || ! alerts.contains (alert))
        return;

    alert->removeComponentListener (this);

    if (auto* parent = alert->getParentComponent())
        parent->removeChildComponent (alert);

    alerts.removeObject (alert);

    if (alerts.isEmpty())
        overlay.setVisible (false);
}

void AlertManager::componentMovedOrResized (juce::Component& component, bool, bool)
{
    if (&component == owner)
        fitOverlayToOwner();
}

void AlertManager::componentVisibilityChanged (juce::Component& component)
{
    // The owner reports here too, so the cast picks out the alerts. The alert is deleted while its
    // own setVisible call is still running.
    if (auto* alert = dynamic_cast<AlertComponentBase*> (&component))
        if (! alert->isVisible())
            removeFromOwner (alert);
}

void AlertManager::componentBeingDeleted (juce::Component& component)
{
    // An owner deleted before its manager: forget it rather than keep a dangling pointer.
    if (&component == owner)
        detachFromOwner();
}

void AlertManager::notificationFadeFinished (NotificationAlert*)
{
}

void AlertManager::threadFinished (AlertWithThread* alert)
{
    alert->removeListener (this);
    removeFromOwner (alert);
}

juce::Rectangle<int> AlertManager::getAlertBounds()
{
    const auto width = owner != nullptr ? owner->getWidth() : 0;
    const auto height = owner != nullptr ? owner->getHeight() : 0;
    // An owner of 800 x 600 gives w = 400 and h = 210 at x = 200, y = 195; without an owner all
    // four are 0.
    const auto w = static_cast<int> (static_cast<float> (width) * alertWidth);
    const auto h = static_cast<int> (static_cast<float> (height) * alertHeight);
    return { (width - w) / 2, (height - h) / 2, w, h };
}

juce::Rectangle<int> AlertManager::getNotificationBounds()
{
    const auto width = owner != nullptr ? static_cast<float> (owner->getWidth()) : 0.0f;
    const auto height = owner != nullptr ? static_cast<float> (owner->getHeight()) : 0.0f;
    // 0.73 + 0.25 leaves 2 % of the width free at the right: 800 x 600 gives a 200 x 90 area at
    // (584, 12).
    return { static_cast<int> (0.73f * width), static_cast<int> (0.02f * height), static_cast<int> (0.25f * width),
             static_cast<int> (0.15f * height) };
}
} // namespace kelvra::gui
