#pragma once

#include <juce_core/juce_core.h>

namespace kelvra
{
/** Calls every listener of a juce::ListenerList in the order the listeners were added.

    JUCE 7.0.5's ListenerList::call runs from the last listener added to the first; the system's
    notifications go first to last. A listener may remove itself or a later one during the call;
    one removed before its turn is not called, and one added during the call waits for the next.
    Copies the list, so it is for the message thread. */
template <typename ListenerClass, typename ArrayType, typename Callback>
void callListenersInOrder (juce::ListenerList<ListenerClass, ArrayType>& listeners, Callback&& callback)
{
    const auto snapshot = listeners.getListeners();

    for (auto* listener : snapshot)
        if (listeners.contains (listener))
            callback (*listener);
}
} // namespace kelvra
