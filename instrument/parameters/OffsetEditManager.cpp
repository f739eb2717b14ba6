#include <parameters/OffsetEditManager.h>

namespace torvane
{
void OffsetEditManager::toggleOffsetEdit()
{
    offsetEditEnabled = ! offsetEditEnabled.load();
    notifyListeners();
}

void OffsetEditManager::endOffsetEdit()
{
    if (offsetEditEnabled.exchange (false))
        notifyListeners();
}

void OffsetEditManager::setAltKeyDown (bool isDown)
{
    if (altKeyDown.exchange (isDown) != isDown)
        notifyListeners();
}

// GCC mistakes the list's self-unlinking iterator for a dangling pointer.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
void OffsetEditManager::notifyListeners()
{
    offsetEditListeners.call ([enabled = offsetEditEnabled.load(), alt = altKeyDown.load()] (OffsetEditListener& listener)
                              { listener.onOffsetEditChanged (enabled, alt); });
}
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
} // namespace torvane
