/*
 * Keeps two independent flags, edit-both and Alt, and passes both to the listeners in one call.
 */
#include <parameters/OffsetEditManager.h>

#include <KV_Shared_Lib/core/KV_ListenerListCall.h>

namespace torvane
{
void OffsetEditManager::toggleOffsetEdit()
{
    offsetEditEnabled = ! offsetEditEnabled.load();
    notifyListeners();
}

void OffsetEditManager::endOffsetEdit()
{
    // The exchange returns the old value, so listeners hear nothing if the mode was already off. A
    // held Alt key still keeps offset editing active.
    if (offsetEditEnabled.exchange (false))
        notifyListeners();
}

void OffsetEditManager::setAltKeyDown (bool isDown)
{
    if (altKeyDown.exchange (isDown) != isDown)
        notifyListeners();
}

void OffsetEditManager::notifyListeners()
{
    kelvra::callListenersInOrder (offsetEditListeners,
                                  [enabled = offsetEditEnabled.load(), alt = altKeyDown.load()] (OffsetEditListener& listener)
                                  { listener.onOffsetEditChanged (enabled, alt); });
}
} // namespace torvane
