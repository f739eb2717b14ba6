/*
 * Holds one tuning value that setters write and flag as pending, and that a later
 * deliverPendingChange call copies into each registered listener before calling it back. Setters
 * never touch the listener list, so they take no lock; registration and delivery share
 * listenerLock. A listener must be removed before it is destroyed, unless the provider goes first.
 */
#include "GlobalTuningProvider.h"

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>

#include <cmath>

GlobalTuningProvider::Listener::~Listener()
{
    // The owner must leave the provider before it goes, or a delivery would call a dead object.
    jassert (registrationCount == 0);
}

GlobalTuningProvider::GlobalTuningProvider() = default;

GlobalTuningProvider::~GlobalTuningProvider()
{
    // Listeners that outlive the provider are released here, so their own destructor's assertion
    // still holds.
    const juce::ScopedLock lock (listenerLock);
    for (auto* listener : listeners)
        listener->registrationCount = 0;
}

void GlobalTuningProvider::addListener (Listener* listener)
{
    jassert (listener != nullptr);
    if (listener == nullptr)
        return;

    const juce::ScopedLock lock (listenerLock);

    // Adding a listener twice keeps one entry and a count of 1, so a single removal is enough.
    if (! listeners.contains (listener))
    {
        ++listener->registrationCount;
        listeners.add (listener);
    }

    // Runs for a repeated registration too. A change still pending is already in this value, and
    // the listener is called back for it at the next delivery.
    listener->info.exchange (info.load());
}

void GlobalTuningProvider::removeListener (Listener* listener)
{
    const juce::ScopedLock lock (listenerLock);

    const auto index = listeners.indexOf (listener);
    if (index < 0)
        return;

    --listener->registrationCount;
    listeners.remove (index);

    // Removed from inside a delivery on this thread: keep the walk on the next listener.
    if (index <= deliveryIndex)
        --deliveryIndex;
}

void GlobalTuningProvider::setFrequency (float newFrequency)
{
    if (! std::isfinite (newFrequency) || newFrequency <= 0.0f)
        return;

    auto current = info.load();
    if (kelvra::approximatelyEqual (current.frequency, newFrequency))
        return;

    current.frequency = newFrequency;
    // Stored before the flag is raised, so a delivery that sees the flag also reads the new value.
    info.store (current);
    changePending.store (true);
}

void GlobalTuningProvider::setReferenceToneOn (bool shouldBeOn)
{
    auto current = info.load();
    if (current.referenceToneOn == shouldBeOn)
        return;

    current.referenceToneOn = shouldBeOn;
    info.store (current);
    changePending.store (true);
}

bool GlobalTuningProvider::deliverPendingChange() noexcept
{
    if (! changePending.load())
        return false;

    // A failed try returns with the flag still set, which is what carries the change to the next
    // block.
    const juce::ScopedTryLock lock (listenerLock);
    if (! lock.isLocked())
        return false;

    // Cleared before the info is read: a change made during the walk is delivered next block.
    changePending.store (false);
    const auto current = info.load();

    for (deliveryIndex = 0; deliveryIndex < listeners.size(); ++deliveryIndex)
    {
        auto* listener = listeners.getUnchecked (deliveryIndex);
        listener->info.exchange (current);
        listener->globalTuningInfoChanged (current);
    }

    // Minus one lies below every list index, so a removal outside a walk never shifts it.
    deliveryIndex = -1;
    return true;
}

std::optional<float> GlobalTuningProvider::frequencyForRestore (double storedFrequency) noexcept
{
    if (! std::isfinite (storedFrequency) || storedFrequency <= 0.0)
        return std::nullopt;

    // A stored 500 comes back as 450, and 440 is unchanged.
    return juce::jlimit (minimumRestoredFrequency, maximumRestoredFrequency, static_cast<float> (storedFrequency));
}
