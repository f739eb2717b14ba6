/*
 * Connects the shared header and footer to the processor's settings, patches, tuning and MIDI
 * controllers, and owns the settings dialogue window. Both the header's settings button and the
 * missing-device alert can open that dialogue through toggleSettingsDialog(). The alert is reached
 * in steps: the constructor posts a message, which asks the device host to call back once it has
 * tried its devices, and warnOnceWithoutAudioDevice() then decides. The frame keeps references to
 * the processor, its settings tree and the alert manager, so all three must outlive it.
 */
#include "PluginFrame.h"

#include <KV_Shared_Lib/gui/KV_AudioMidiSettingsWindow.h>
#include <KV_Shared_Lib/gui/KV_TooltipHandler.h>
#include <PluginProcessor.h>
#include <gui/AlertManager.h>
#include <midi/MidiCCManager.h>

#include <iostream>

namespace torvane::components
{
PluginFrame::PluginFrame (PluginProcessor& processorToUse, AlertManager& alerts)
    : PluginFrameComponent (*processorToUse.parameters.mainState),
      processor (processorToUse),
      userSettings (processorToUse.userSettings.getTree()),
      alertManager (alerts)
{
    header.setUserSettings (&userSettings);
    header.setPerInstanceSettings (&processor.instanceSettings.getTree());
    header.setPatchManager (&processor.patchManager);
    header.getSettingsButton().onClick = [this] { toggleSettingsDialog(); };
    for (auto* button : { &header.getPreviousPresetButton(), &header.getNextPresetButton() })
    {
        // The header built these buttons from parameter ids alone, so the parameters go in first
        // for updateAttachment() to use.
        button->parameters = &processor.parameters;
        button->updateAttachment();
    }

    footer.setGlobalTuningProvider (processor.globalTuningProvider);
    footer.setMidiCCManager (processor.parameters.midiCCManager.get(), &alertManager);
    // Without an editor (a frame on its own) the menu opens in the frame's own window.
    footer.getMenuParent = [this]() -> juce::Component*
    {
        if (auto* editor = processor.getActiveEditor())
            return editor;
        return footer.getTopLevelComponent();
    };

    // The window that holds the device manager is on the desktop once this turn of the message loop ends; it
    // opens its devices after its first paint.
    juce::MessageManager::callAsync (
        [safeThis = juce::Component::SafePointer<PluginFrame> (this)]
        {
            // Both callbacks can run after the editor has closed, so each checks the SafePointer.
            // Where there is no device host, nothing further is scheduled.
            if (auto* host = kelvra::gui::AudioMidiSettingsWindow::findDeviceHost(); host != nullptr && safeThis != nullptr)
                host->callOnceDevicesTried (
                    [safeThis]
                    {
                        if (safeThis != nullptr)
                            safeThis->warnOnceWithoutAudioDevice();
                    });
        });
}

void PluginFrame::warnOnceWithoutAudioDevice()
{
    // Static, so that reopening the editor does not repeat the alert. The early return leaves it
    // unchanged, so a later frame can still warn if this one had no reason to.
    static bool warned = false;
    auto* host = kelvra::gui::AudioMidiSettingsWindow::findDeviceHost();
    if (warned || host == nullptr || host->getDeviceManager().getCurrentAudioDevice() != nullptr)
        return;

    warned = true;
    std::cerr << "Torvane: " << noAudioDeviceMessage.replace ("\n", " ") << std::endl;
    alertManager.createAndShowAlertWithButtons (
        "WARNING", noAudioDeviceMessage,
        [safeThis = juce::Component::SafePointer<PluginFrame> (this)] (kelvra::gui::AlertWithButtons*, juce::TextButton* button)
        {
            if (safeThis != nullptr && button != nullptr && button->getButtonText() == "Settings")
                safeThis->toggleSettingsDialog();
        },
        { "Settings", "Close" });
}

PluginFrame::~PluginFrame()
{
    // The dialogue is a desktop window of its own and not a child of the frame, so it is deleted
    // here, while the rest of the frame still exists.
    settingsDialogWindow.reset();
}

bool PluginFrame::hitTest (int x, int y)
{
    // JUCE passes a click on to what lies behind when this returns false. With an alert open the
    // whole frame answers true, so the panels behind it get no clicks.
    return PluginFrameComponent::hitTest (x, y) || alertManager.getNumAlerts() > 0;
}

std::vector<kelvra::gui::PluginSettingsComponent::Setting> PluginFrame::getSettingsList()
{
    return {
        { { "100%", "110%", "120%", "130%", "140%", "150%" },
          "Patch browser font scale",
          kelvra::vorn::PatchBrowserStateNodes::VORNFontSize },
        { { "1", "2", "3", "4", "5" }, "Tooltip timeout length (seconds)", kelvra::gui::TooltipHandler::TimeoutLength },
        { { "Off", "On" }, "MPE enabled by default", torvane::UserSettings::EnableMpeByDefault },
        { { "Normal", "Round Robin" }, "Voice allocation mode", torvane::UserSettings::VoiceAllocationMode },
    };
}

void PluginFrame::toggleSettingsDialog()
{
    // Closing only hides the window and leaves the pointer set, so visibility decides here, and
    // the next call builds a new dialogue.
    if (settingsDialogWindow != nullptr && settingsDialogWindow->isVisible())
    {
        settingsDialogWindow->closeButtonPressed();
        return;
    }

    // A copy of the handle shares the tree's data, so the dialogue writes the processor's own settings.
    auto tree = std::make_shared<juce::ValueTree> (userSettings);
    auto dialogue = std::make_unique<kelvra::gui::PluginSettingsDialogue> (tree, getSettingsList(), &processor);
    dialogue->setSize (settingsDialogWidth, settingsDialogHeight);

    juce::DialogWindow::LaunchOptions options;
    // The colour is read before release() empties the pointer and hands the content to the window.
    options.dialogBackgroundColour = dialogue->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.content.setOwned (dialogue.release());
    options.dialogTitle = TRANS ("Settings");
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.componentToCentreAround = nullptr;

    settingsDialogWindow.reset (options.create());
    settingsDialogWindow->setVisible (true);
}
} // namespace torvane::components
