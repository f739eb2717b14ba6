#include "PatchLibrary.h"

namespace torvane::components
{
void PatchLibrary::updateListboxData()
{
    kelvra::vorn::PatchLibrary::updateListboxData();

    // A listener may delete the panel (a browser closing itself); the rest then must not be called.
    const juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [] (Listener& listener) { listener.onListboxesUpdated(); });
}
} // namespace torvane::components
