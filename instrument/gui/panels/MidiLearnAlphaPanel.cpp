#include "MidiLearnAlphaPanel.h"

namespace torvane::panels
{
MidiLearnAlphaPanel::MidiLearnAlphaPanel (kelvra::MidiCCManager& manager) : midiCCManager (manager)
{
    // The manager's list ignores a listener that is already registered.
    midiCCManager.addListener (this);
}

MidiLearnAlphaPanel::~MidiLearnAlphaPanel()
{
    midiCCManager.removeListener (this);
}

void MidiLearnAlphaPanel::onLearnModeChange (bool learning)
{
    if (learning)
    {
        updateAlphas (brightAlpha);
        return;
    }

    // A late "off" while the manager already learns again must not dim the panel under the user.
    if (! midiCCManager.isLearning())
        updateAlphas (alpha);
}

void MidiLearnAlphaPanel::setRestingAlpha (float newAlpha)
{
    alpha = newAlpha;
    if (! midiCCManager.isLearning())
        updateAlphas (alpha);
}
} // namespace torvane::panels
