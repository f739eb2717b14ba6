#pragma once

#include "MidiLearnAlphaPanel.h"

#include <KV_Shared_Lib/parameters/KV_AsyncAudioParameterListener.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane
{
class Parameters;
}

namespace torvane::panels
{
/** What the X-LFO and X-ADSR halves of the X-Mod editor share: the title, the Sync and Amount listeners the
    X-Mod panel moves to each target, and the dimming of everything but AMOUNT while the amount is 0. */
class XmodSectionPanel : public MidiLearnAlphaPanel
{
public:
    XmodSectionPanel (Parameters& parameters, const juce::String& title);
    ~XmodSectionPanel() override = default;

    /** The Amount listener's callback. */
    void onAmountChanged (float amount);
    /** The Sync listener's callback. */
    virtual void onSyncChanged (float value) = 0;

    /** Moves the Sync and Amount listeners to a new target's parameters; a missing one stays where it is. */
    void followTarget (juce::RangedAudioParameter* sync, juce::RangedAudioParameter* amount);

    Parameters& parameters;
    juce::Label titleLabel;
    kelvra::AsyncAudioParameterListener syncListener;
    kelvra::AsyncAudioParameterListener amountListener;
    bool amountActive = true;

protected:
    /** Starts both listeners on no parameter; the half calls it once its controls exist, as the callbacks
        run at once. */
    void startListening();
    /** Sets `a` on the controls whose alpha differs. */
    static void setAlphas (std::initializer_list<juce::Component*> controls, float a);
    /** Places a labelled control by its inner control's design position. */
    template <class Labeled>
    static void placeAt (Labeled& control, int x, int y)
    {
        control.setTopLeftPosition (x - control.extraWidth / 2, y);
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XmodSectionPanel)
};
} // namespace torvane::panels
