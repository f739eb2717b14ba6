/*
 * Declares the component that owns the editor's main parts and hands them out by reference through
 * its getters. The parts are plain members built in declaration order, and several take an earlier
 * one as a constructor argument, so that order is part of the design. The processor and its
 * settings are only referenced and must outlive the panel.
 */
#pragma once

#include "ExtensionPanel.h"

#include <browser/PatchBrowser.h>
#include <gui/AlertManager.h>
#include <gui/components/Image.h>
#include <gui/panels/MainPanel.h>
#include <gui/panels/PluginFrame.h>

#include <KV_Shared_Lib/gui/KV_TooltipHandler.h>
#include <KV_Shared_Lib/gui/KV_TranslucentOverlay.h>

#include <juce_gui_basics/juce_gui_basics.h>

class PluginProcessor;

namespace torvane::panels
{
/** The editor's content at design size: background, extended-view strip, main panel, the browser with its
    dimming overlay, and the frame on top. Lays them out for the normal and the extended view. */
class PluginPanel : public juce::Component, public juce::ValueTree::Listener
{
public:
    static constexpr int extensionHeight = 283;
    // Share of the panel's width and of the content height, without header and footer, that the
    // patch browser takes.
    static constexpr float browserShare = 0.9f;

    explicit PluginPanel (PluginProcessor& processor);
    ~PluginPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    components::Image& getBackground() noexcept { return background; }
    components::PatchBrowser& getPatchBrowser() noexcept { return patchBrowser; }
    components::PluginFrame& getFrame() noexcept { return frame; }
    ExtensionPanel& getExtensionPanel() noexcept { return extensionPanel; }
    XmodPanel& getXmodPanel() noexcept { return extensionPanel.xmodPanel; }
    MainPanel& getMainPanel() noexcept { return mainPanel; }
    kelvra::gui::TranslucentOverlay& getOverlay() noexcept { return overlay; }
    kelvra::gui::TooltipHandler& getTooltipHandler() noexcept { return tooltipHandler; }
    AlertManager& getAlertManager() noexcept { return alertManager; }

private:
    PluginProcessor& processor;
    // A ValueTree listener belongs to the tree object it was added to, so these refer to the
    // settings' own trees instead of copying them.
    juce::ValueTree& userSettings;
    juce::ValueTree& instanceSettings;
    // Stays ahead of frame and extensionPanel, which receive it while they are being built.
    AlertManager alertManager;
    components::Image background { {} };
    components::PatchBrowser patchBrowser;
    components::PluginFrame frame;
    ExtensionPanel extensionPanel;
    MainPanel mainPanel;
    kelvra::gui::TranslucentOverlay overlay;
    kelvra::gui::TooltipHandler tooltipHandler;
    juce::TooltipWindow tooltipWindow { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPanel)
};
} // namespace torvane::panels
