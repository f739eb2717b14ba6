/*
 * Builds the editor's layered content and keeps it in step with two settings trees. The
 * constructor stacks the children from back to front, and resized() splits the height into header,
 * content and footer and places the rest inside the content band. Later changes arrive through
 * valueTreePropertyChanged(), which serves both trees: the browser's visibility drives the
 * overlay, and the timeout setting drives the tooltip handler.
 */
#include "PluginPanel.h"

#include <PluginProcessor.h>

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

namespace torvane::panels
{
PluginPanel::PluginPanel (PluginProcessor& processorToUse)
    : processor (processorToUse),
      userSettings (processorToUse.userSettings.getTree()),
      instanceSettings (processorToUse.instanceSettings.getTree()),
      alertManager (this),
      patchBrowser (processorToUse.patchManager),
      frame (processorToUse, alertManager),
      extensionPanel (processorToUse.parameters, processorToUse.instanceSettings, processorToUse.patchManager, alertManager,
                      processorToUse.dawSyncHandler),
      mainPanel (processorToUse.parameters, processorToUse.userSettings, processorToUse.instanceSettings,
                 processorToUse.keyboardState, processorToUse.patchManager, patchBrowser),
      tooltipHandler (this, processorToUse.parameters.mainState.get())
{
    userSettings.addListener (this);
    instanceSettings.addListener (this);

    addAndMakeVisible (background);
    addAndMakeVisible (extensionPanel);
    addAndMakeVisible (mainPanel);
    addChildComponent (overlay);
    addAndMakeVisible (patchBrowser);
    addAndMakeVisible (frame);

    overlay.cornerRadius = 0.0f;
    overlay.repaint();
    // Reads the stored state once, because the listener reports only later changes: an editor
    // opened with the browser already showing needs its overlay from the start.
    overlay.setVisible (static_cast<bool> (instanceSettings[kelvra::vorn::PatchBrowserStateNodes::BrowserVisible]));

    frame.header.setPatchBrowser (&patchBrowser);

    processor.patchManager.removeListener (&tooltipHandler);
    processor.patchManager.addListener (&tooltipHandler);
    tooltipHandler.registerAllClients();
    tooltipHandler.removeListeners();

    tooltipWindow.setOpaque (false);
}

PluginPanel::~PluginPanel()
{
    userSettings.removeListener (this);
    instanceSettings.removeListener (this);
    // The handler is a member and dies with this panel, so the processor's patch manager must let
    // go of it first.
    processor.patchManager.removeListener (&tooltipHandler);
}

void PluginPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void PluginPanel::resized()
{
    const auto width = getWidth();
    frame.setBounds (getLocalBounds());

    // Header, then footer, take at most what is left, so content never goes below 0. A height of
    // 700 with a header of 60 and a footer of 40 leaves 600.
    const auto header = juce::jmin (frame.getHeight(), frame.getHeaderHeight());
    const auto rest = frame.getHeight() - header;
    const auto footer = juce::jmin (rest, frame.getFooterHeight());
    const auto content = rest - footer;

    const auto stripShown = extensionPanel.isVisible();
    // With that content of 600 and the strip shown, the main panel starts at 60 + 283 = 343 and is
    // 317 high; content under 283 gives it height 0.
    const auto mainTop = stripShown ? header + extensionHeight : header;
    const auto mainHeight = stripShown ? juce::jmax (content - extensionHeight, 0) : content;

    background.setGlobalPosition (0, header);
    extensionPanel.setBounds (0, header, width, extensionHeight);
    mainPanel.setBounds (0, mainTop, width, mainHeight);
    overlay.setBounds (0, header, width, content);

    // Centres the browser in the content band, not in the whole panel: 1000 by 600 gives 900 by
    // 540, inset by 50 and 30.
    const auto browserWidth = static_cast<int> (static_cast<float> (width) * browserShare);
    const auto browserHeight = static_cast<int> (static_cast<float> (content) * browserShare);
    patchBrowser.setBounds ((width - browserWidth) / 2, header + (content - browserHeight) / 2, browserWidth, browserHeight);
}

void PluginPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The type check is needed because both trees report to this one callback.
    if (tree.hasType (InstanceSettings::StateNode) && property == kelvra::vorn::PatchBrowserStateNodes::BrowserVisible)
    {
        const auto browserOpen = static_cast<bool> (tree[property]);
        overlay.setVisible (browserOpen);
        // The layer browser stays closed once the patch browser has covered it.
        if (auto* layerBrowser = mainPanel.layers.getLayerBrowser().getIfBuilt(); browserOpen && layerBrowser != nullptr)
            layerBrowser->setVisible (false);
    }

    if (property == kelvra::gui::TooltipHandler::TimeoutLength)
        tooltipHandler.setHideTimeout (kelvra::gui::TooltipHandler::hideTimeoutForSetting (tree[property]));
}
} // namespace torvane::panels
