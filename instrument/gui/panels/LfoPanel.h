#pragma once

#include <constants/Settings.h>
#include <engine/LFO.h>
#include <gui/components/Image.h>
#include <gui/components/IncButton.h>
#include <gui/components/Led.h>
#include <gui/components/Slider.h>
#include <gui/components/ToggleButton.h>

#include <KV_Shared_Lib/parameters/KV_AsyncAudioParameterListener.h>
#include <KV_Shared_Lib/utils/KV_ValueTreeListener.h>
#include <KV_Shared_Lib/vorn/KV_VORN_PatchManager.h>

namespace torvane
{
class PatchManager;
}

namespace torvane::panels
{
/** The layer LFO: a sample-and-hold view that takes the place of the waveform switches, and rate knobs
    that step through the tempo divisions while the LFO is synced. A patch that is loading keeps the rate
    it brings: the knobs then change their steps but not their values. */
class LfoPanel : public juce::Component, public kelvra::vorn::PatchManager::Listener
{
public:
    /** Positions of the synced rate knob: taken from the engine's own list so the two always agree. */
    inline static const int NumBeatDivisions = dsp::LFO::Range::BeatDivisions().size();

    LfoPanel (Parameters& parameters, InstanceSettings& instanceSettings, PatchManager& patchManager);
    ~LfoPanel() override;

    void resized() override;
    void prePatchChange (kelvra::vorn::PatchManager*) override;
    void patchChanged (kelvra::vorn::PatchManager*) override;

    bool isPatchLoading() const noexcept { return patchLoading; }

private:
    void showSampleAndHoldView (bool shown);
    void applySync (float syncValue);
    void followEditedLayer();

    Parameters& parameters;
    PatchManager& patchManager;

public:
    components::Image sampleAndHoldBackdrop { "backgrounds/sample-and-hold.png" };
    components::ToggleButton sync;
    components::ToggleButtonWithLed sampleAndHoldView;
    components::Slider initialAmount;
    components::Slider frequency;
    components::IncButton sawtooth;
    components::ToggleButton triangle;
    components::ToggleButton square;
    components::ToggleButton sampleAndHold;
    components::Slider sampleAndHoldRate;

private:
    kelvra::ValueTreeListener settingsListener;
    kelvra::AsyncAudioParameterListener syncListener;
    bool patchLoading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoPanel)
};
} // namespace torvane::panels
