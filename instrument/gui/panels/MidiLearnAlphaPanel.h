#pragma once

#include <KV_Shared_Lib/midi/KV_MidiCCManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane::panels
{
/** Base of the panels that dim their controls while their function is off. While MIDI learn is on the panel
    shows everything at full opacity, so a dimmed control can still be seen and assigned; when learn ends it
    returns to its resting alpha.

    Subclasses store their resting value in `alpha` whenever the state that decides their dimming changes,
    and call `updateAlphas (alpha)` only while learn mode is off (`isLearning` tells). */
class MidiLearnAlphaPanel : public juce::Component, public kelvra::MidiCCManager::Listener
{
public:
    static constexpr float brightAlpha = 1.0f;
    static constexpr float dimmedAlpha = 0.5f;

    explicit MidiLearnAlphaPanel (kelvra::MidiCCManager& manager);
    ~MidiLearnAlphaPanel() override;

    void onLearnModeChange (bool isLearning) override;

    /** Applies `a` to the controls that dim. */
    virtual void updateAlphas (float a) = 0;

protected:
    bool isLearning() const noexcept { return midiCCManager.isLearning(); }

    /** Stores the resting alpha and shows it unless learn mode holds the panel bright. */
    void setRestingAlpha (float newAlpha);

    float alpha = brightAlpha;
    kelvra::MidiCCManager& midiCCManager;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnAlphaPanel)
};
} // namespace torvane::panels
