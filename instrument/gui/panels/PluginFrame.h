#pragma once

#include "PluginHeader.h"
#include <gui/components/PluginFooter.h>

#include <KV_Shared_Lib/gui/KV_PluginFrameComponent.h>
#include <KV_Shared_Lib/gui/KV_PluginSettingsComponent.h>

#include <memory>
#include <vector>

class PluginProcessor;
class AlertManager;

namespace torvane::components
{
/** The editor's frame: header and footer wired to the processor's model, the footer's learn controls
    reporting through the editor's alert manager. While an alert is open it takes every click. */
class PluginFrame : public kelvra::gui::PluginFrameComponent<PluginHeader, PluginFooter>
{
public:
    static constexpr int headerHeight = 72;
    static constexpr int footerHeight = 40;
    static constexpr int settingsDialogWidth = 600;
    static constexpr int settingsDialogHeight = 700;

    PluginFrame (PluginProcessor& processor, AlertManager& alertManager);
    ~PluginFrame() override;

    int getHeaderHeight() override { return headerHeight; }
    int getFooterHeight() override { return footerHeight; }
    bool hitTest (int x, int y) override;

    /** Opens the settings dialogue with fresh content, or hides it when it is showing. */
    void toggleSettingsDialog();
    juce::DialogWindow* getSettingsDialogWindow() const noexcept { return settingsDialogWindow.get(); }
    /** The instrument's drop-down settings, in on-screen order. */
    static std::vector<kelvra::gui::PluginSettingsComponent::Setting> getSettingsList();

    /** What the stand-alone application says, once per run, when it opened no audio device. */
    inline static const juce::String noAudioDeviceMessage {
        "No audio device is open, so Torvane plays no sound.\nStart a JACK server, or choose a device on the "
        "settings page (the gear in the header)."
    };

private:
    /** In the stand-alone application without an open audio device: the alert above, once per run. */
    void warnOnceWithoutAudioDevice();

    PluginProcessor& processor;
    juce::ValueTree& userSettings;
    AlertManager& alertManager;
    std::unique_ptr<juce::DialogWindow> settingsDialogWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginFrame)
};
} // namespace torvane::components
