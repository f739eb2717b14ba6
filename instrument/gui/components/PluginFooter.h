#pragma once

#include <constants/Settings.h>
#include <dsp/DawSyncHandler.h>
#include <engine/GlobalTuningProvider.h>

#include <KV_Shared_Lib/gui/KV_HeaderIcons.h>
#include <KV_Shared_Lib/gui/KV_PluginFooterComponent.h>
#include <KV_Shared_Lib/gui/KV_RefreshClock.h>
#include <KV_Shared_Lib/utils/KV_AsyncValueUpdater.h>

#include <atomic>

namespace torvane::components
{
/** The instrument's footer: the shared footer with an MPE switch, the knobs bound to the global tuning,
    the reference tone and the tempo of the stand-alone application. */
class PluginFooter : public kelvra::gui::PluginFooterComponent,
                     public dsp::DawSyncHandler::Listener,
                     private kelvra::gui::RefreshClock::Client,
                     public GlobalTuningProvider::Listener
{
public:
    /** Frames the MPE switch only while it is pointed at or pressed; its text colour shows its state. */
    class MpeButtonLookAndFeel : public kelvra::gui::HeaderComponent_LookAndFeel
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted,
                                   bool down) override;
    };

    inline static const juce::String mpeText { "MPE" };
    inline static const juce::Colour mpeOnColour { 0xff2bda74 };
    static constexpr double minimumTuning = 430.0, maximumTuning = 450.0, defaultTuning = 440.0;
    static constexpr double minimumTempo = 30.0, maximumTempo = 500.0, defaultTempo = 120.0;

    /** The parameter state must belong to the instrument's processor. */
    explicit PluginFooter (juce::AudioProcessorValueTreeState& state);
    ~PluginFooter() override;

    /** Binds the tuning knob and the reference-tone switch to the provider and shows its state. */
    void setGlobalTuningProvider (GlobalTuningProvider& provider);

    void tuningForkClicked (bool isOn) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void resized() override;

    /** Any thread, the audio thread included: only notes that a new tempo waits. */
    void timeInfoChanged (dsp::DawSyncHandler::TimeInfo) override;
    /** Message thread: shows a waiting tempo on the tempo knob; the refresh clock looks on each tick. */
    void applyPendingTempo();

    juce::TextButton& getMpeButton() noexcept { return mpeButton; }

private:
    void refresh() override { applyPendingTempo(); }
    void tuningChanged();
    void tempoChanged();

    juce::ValueTree instanceSettings;
    juce::ValueTree userSettings;
    dsp::DawSyncHandler* dawSyncHandler;
    juce::TextButton mpeButton;
    GlobalTuningProvider* tuningProvider = nullptr;
    AsyncValueUpdater tuningUpdater;
    AsyncValueUpdater tuningForkUpdater;
    MpeButtonLookAndFeel mpeLookAndFeel;
    std::atomic<bool> tempoPending { false };
    kelvra::gui::RefreshClockRegistration clockRegistration { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginFooter)
};
} // namespace torvane::components
