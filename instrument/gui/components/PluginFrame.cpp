/*
 * Joins the header and footer to the state their processor holds: settings, patches, tuning and
 * MIDI CC mapping. The wiring is done once, in the constructor, with pointers and references into
 * the processor, so the processor and the alert manager must outlive the frame.
 */
#include "PluginFrame.h"

#include <PluginProcessor.h>
#include <gui/AlertManager.h>
#include <midi/MidiCCManager.h>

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
        button->setParameters (&processor.parameters);
        button->updateAttachment();
    }

    footer.setGlobalTuningProvider (processor.globalTuningProvider);
    footer.setMidiCCManager (processor.parameters.midiCCManager.get(), &alertManager);
    // Without an editor (a frame on its own) the menu opens in the frame's own window.
    footer.getMenuParent = [this]() -> juce::Component*
    {
        // Looked up whenever a parent is asked for, because the host can close and reopen the
        // editor during the processor's life.
        if (auto* editor = processor.getActiveEditor())
            return editor;
        return footer.getTopLevelComponent();
    };
}

PluginFrame::~PluginFrame()
{
    settingsDialogWindow.reset();
}

bool PluginFrame::hitTest (int x, int y)
{
    // While an alert is up the whole frame counts as hit, including places the base would let
    // clicks pass through.
    return PluginFrameComponent::hitTest (x, y) || alertManager.getNumAlerts() > 0;
}

void PluginFrame::toggleSettingsDialog()
{
}
} // namespace torvane::components
