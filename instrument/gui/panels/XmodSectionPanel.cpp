/*
 * Ties one half of the X-Mod editor to the current target's Sync and Amount parameters.
 * startListening sets up both attachments unbound, followTarget then moves them from target to
 * target, and onAmountChanged turns each incoming amount into the panel's resting alpha.
 */
#include "XmodSectionPanel.h"

#include <gui/lookandfeel/Fonts.h>
#include <midi/MidiCCManager.h>
#include <parameters/Parameters.h>

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>

#include <limits>

namespace torvane::panels
{
XmodSectionPanel::XmodSectionPanel (Parameters& parametersToUse, const juce::String& title)
    : MidiLearnAlphaPanel (*parametersToUse.midiCCManager),
      parameters (parametersToUse),
      titleLabel (title, title)
{
    titleLabel.setFont (lookandfeel::fonts::Title());
    titleLabel.setJustificationType (juce::Justification::centred);
}

void XmodSectionPanel::startListening()
{
    syncListener.attachToValueTreeParameter (nullptr, [this] (float value) { onSyncChanged (value); });
    amountListener.attachToValueTreeParameter (nullptr, [this] (float value) { onAmountChanged (value); });
}

void XmodSectionPanel::followTarget (juce::RangedAudioParameter* sync, juce::RangedAudioParameter* amount)
{
    if (sync != nullptr)
        syncListener.swapAttachedParameter (sync);
    if (amount != nullptr)
        amountListener.swapAttachedParameter (amount);
}

void XmodSectionPanel::onAmountChanged (float amount)
{
    const auto isZero = std::abs (amount) <= std::numeric_limits<float>::min();
    // Only a change between zero and non-zero goes further. As amountActive starts true, a first
    // amount of 0 dims the panel and a first amount of 0.5 or -0.5 leaves it as it is.
    if (! isZero == amountActive)
        return;

    amountActive = ! isZero;
    setRestingAlpha (isZero ? dimmedAlpha : brightAlpha);
}

void XmodSectionPanel::setAlphas (std::initializer_list<juce::Component*> controls, float a)
{
    for (auto* control : controls)
        if (! kelvra::approximatelyEqual (control->getAlpha(), a))
            control->setAlpha (a);
}
} // namespace torvane::panels
