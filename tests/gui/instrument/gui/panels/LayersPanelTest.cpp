/*
 * Checks the panel for the two layers: its solo and copy buttons, the dimming of a silent layer,
 * editing both layers at once and the layer browser. Most tests select a layer or click a button
 * and then compare the panel with the settings, the parameters and the offset edit manager, which
 * holds the edit-both mode and the held key as two separate flags. Patch notices are given by
 * calling the panel's own callbacks directly, so no patch has to be loaded.
 */
#include <gui/panels/LayersPanel.h>

#include <browser/PatchBrowser.h>
#include <constants/ParameterIds.h>
#include <constants/Settings.h>

#include "InstrumentPanelFixture.h"

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;

    struct LayersPanelTest : InstrumentPanelFixture
    {
        // The panel is given this browser when built, so the browser is declared first and
        // outlives it.
        components::PatchBrowser patchBrowser { processor.patchManager };
        std::unique_ptr<panels::LayersPanel> panel;

        ~LayersPanelTest() override { panel.reset(); }

        // Left to each test instead of the constructor, so that a layer can be selected before the
        // panel exists.
        panels::LayersPanel& build()
        {
            panel = std::make_unique<panels::LayersPanel> (parameters, processor.instanceSettings, processor.patchManager,
                                                           patchBrowser, processor.userSettings);
            show (*panel, constants::layout::sections::layers);
            return *panel;
        }

        // Comparing with an optional that holds true makes an empty state count as unlit, just
        // like false.
        bool bothSelectsLit() const
        {
            return panel->layerASelect.decorativeState == std::optional<bool> (true)
                && panel->layerBSelect.decorativeState == std::optional<bool> (true);
        }

        // Just one layer's pair may show: for layer A its solo and the copy from A to B, with the
        // other two hidden.
        void expectVisibility (bool layerA) const
        {
            EXPECT_EQ (panel->soloA.isVisible(), layerA);
            EXPECT_EQ (panel->copyAToB.isVisible(), layerA);
            EXPECT_EQ (panel->soloB.isVisible(), ! layerA);
            EXPECT_EQ (panel->copyBToA.isVisible(), ! layerA);
        }
    };
} // namespace

TEST_F (LayersPanelTest, EditedLayerShowsItsSoloAndItsCopyOntoTheOther)
{
    build();
    expectVisibility (true);
    selectLayer (2);
    expectVisibility (false);
    selectLayer (1);
    expectVisibility (true);
}

TEST_F (LayersPanelTest, PanelBuiltOnLayerBShowsLayerBsButtons)
{
    selectLayer (2);
    build();
    expectVisibility (false);
}

// A solo moves along only if there is one: with layer 1 soloed, selecting layer 2 makes it 2,
// while 0 stays 0 and no solo begins.
TEST_F (LayersPanelTest, ActiveSoloFollowsTheEditedLayer)
{
    build();
    settings.setProperty (InstanceSettings::SoloedLayer, 1, nullptr);
    selectLayer (2);
    EXPECT_EQ ((int) settings[InstanceSettings::SoloedLayer], 2);

    settings.setProperty (InstanceSettings::SoloedLayer, 0, nullptr);
    selectLayer (1);
    EXPECT_EQ ((int) settings[InstanceSettings::SoloedLayer], 0);
}

TEST_F (LayersPanelTest, LayerModeDimsTheDisplayOfTheSilencedLayer)
{
    build();
    struct Case
    {
        int mode;
        float alphaA, alphaB;
    };
    // Mode 0 dims display B and mode 1 dims display A; the other three leave both at full
    // strength.
    for (const auto& c : { Case { 0, 1.0f, 0.5f }, Case { 1, 0.5f, 1.0f }, Case { 2, 1.0f, 1.0f }, Case { 3, 1.0f, 1.0f },
                           Case { 4, 1.0f, 1.0f } })
    {
        SCOPED_TRACE (c.mode);
        setReal (ids::layers::Mode, 0, (float) c.mode);
        // A component keeps its alpha in 8 bits, so 0.5 comes back as 127/255 or 128/255, about
        // 0.002 off. The tolerance is one such step.
        EXPECT_NEAR (panel->layerDisplayA.getAlpha(), c.alphaA, 1.0f / 255.0f);
        EXPECT_NEAR (panel->layerDisplayB.getAlpha(), c.alphaB, 1.0f / 255.0f);
    }
}

TEST_F (LayersPanelTest, EditBothButtonSwitchesTheModeAndLightsBothSelects)
{
    build();
    auto& offsetEdit = parameters.offsetEditManager;

    click (panel->editBothButton);
    EXPECT_TRUE (offsetEdit.offsetEditEnabled.load());
    EXPECT_TRUE (panel->editBothButton.getToggleState());
    EXPECT_TRUE (bothSelectsLit());

    click (panel->editBothButton);
    EXPECT_FALSE (offsetEdit.offsetEditEnabled.load());
    EXPECT_FALSE (panel->editBothButton.getToggleState());
    // When the mode ends the state is emptied, not set to false.
    EXPECT_FALSE (panel->layerASelect.decorativeState.has_value());

    // The held key lights them the same way without touching the mode.
    offsetEdit.setAltKeyDown (true);
    EXPECT_TRUE (panel->editBothButton.getToggleState());
    EXPECT_TRUE (bothSelectsLit());
    EXPECT_FALSE (offsetEdit.offsetEditEnabled.load());
    offsetEdit.setAltKeyDown (false);
    EXPECT_FALSE (panel->editBothButton.getToggleState());
}

TEST_F (LayersPanelTest, ReplacedLayerEndsEditBothButNotAHeldKey)
{
    build();
    auto& offsetEdit = parameters.offsetEditManager;
    click (panel->editBothButton);
    offsetEdit.setAltKeyDown (true);

    // The mode and the key are both on at this point, so the checks below can tell which of them a
    // replaced layer clears.
    panel->layerPatchChanged (2);

    EXPECT_FALSE (offsetEdit.offsetEditEnabled.load());
    EXPECT_TRUE (offsetEdit.altKeyDown.load());
    // Either flag lights the button, so the held key alone keeps it on after the mode has ended.
    EXPECT_TRUE (panel->editBothButton.getToggleState());
    offsetEdit.setAltKeyDown (false);
}

TEST_F (LayersPanelTest, CopyAToBGivesBTheSettingsOfAAndEndsEditBoth)
{
    build();
    // The layers start far apart in cutoff and opposite in arp, so a copy that did nothing, or
    // went the wrong way, would fail.
    setReal (ids::filter::Cutoff, 1, 0.8f);
    setReal (ids::filter::Cutoff, 2, 0.2f);
    setReal (ids::arp::Enable, 1, 1.0f);
    setReal (ids::arp::Enable, 2, 0.0f);
    click (panel->editBothButton);
    ASSERT_TRUE (parameters.offsetEditManager.offsetEditEnabled.load());

    click (panel->copyAToB);

    EXPECT_NEAR (real (ids::filter::Cutoff, 2), real (ids::filter::Cutoff, 1), 0.01f);
    EXPECT_EQ (real (ids::arp::Enable, 2), 1.0f);
    EXPECT_FALSE (parameters.offsetEditManager.offsetEditEnabled.load());
    EXPECT_FALSE (panel->editBothButton.getToggleState());
}

TEST_F (LayersPanelTest, LayerBrowserIsRefreshedOnlyWhileItShows)
{
    build();
    // No browser exists yet, and these notices must not cause one to be built.
    panel->patchChanged (&processor.patchManager);
    selectLayer (2);
    panel->layerPatchChanged (2);
    // Not even built: the browser is made when first opened.
    EXPECT_EQ (panel->layerBrowser.getIfBuilt(), nullptr);

    // get() builds the browser on first use. It starts hidden, and a patch notice must not bring
    // it up.
    auto& browser = panel->layerBrowser.get();
    panel->patchChanged (&processor.patchManager);
    EXPECT_FALSE (browser.isVisible());

    browser.setVisible (true);
    selectLayer (1);
    panel->layerPatchChanged (1);
    EXPECT_TRUE (browser.isVisible());
}

TEST_F (LayersPanelTest, PlacesItsControlsAtTheirDesignPoints)
{
    build();
    EXPECT_EQ (designPosition (panel->layerSelector), juce::Point<int> (1977, 476));
    EXPECT_EQ (designPosition (panel->splitToggle), juce::Point<int> (2042, 476));
    EXPECT_EQ (designPosition (panel->alternateToggle), juce::Point<int> (2106, 476));
    EXPECT_EQ (designPosition (panel->layerBrowser.get()), juce::Point<int> (1432, 598));
    // The layer B row sits under the layer A row, whatever the select button's height.
    EXPECT_EQ (panel->layerBSelect.getY(), juce::jmin (panel->layerASelect.getHeight(), 114) + 52);
}
} // namespace torvane::test
