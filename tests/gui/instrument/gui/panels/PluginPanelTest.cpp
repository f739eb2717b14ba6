/*
 * Opens a whole editor and checks through the instance settings that showing the patch browser
 * hides the layer browser, and that hiding it again does not bring the layer browser back.
 */
#include <PluginEditor.h>
#include <PluginProcessor.h>
#include <support/HeadlessProcessor.h>

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

#include <gtest/gtest.h>

namespace torvane::test
{
TEST (PluginPanelLayerBrowser, OpeningThePatchBrowserClosesItForGood)
{
    HeadlessProcessor instrument { 48000.0 };
    PluginEditor editor (*instrument);
    auto& layerBrowser = editor.getContent().getMainPanel().layers.getLayerBrowser().get();
    auto& settings = instrument->instanceSettings.getTree();
    const auto& browserVisible = kelvra::vorn::PatchBrowserStateNodes::BrowserVisible;

    // Shown first, so that its disappearance can be put down to the setting.
    layerBrowser.setVisible (true);
    settings.setProperty (browserVisible, true, nullptr);
    EXPECT_FALSE (layerBrowser.isVisible());

    settings.setProperty (browserVisible, false, nullptr);
    EXPECT_FALSE (layerBrowser.isVisible());
}
} // namespace torvane::test
