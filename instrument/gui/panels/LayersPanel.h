#pragma once

#include <PatchManager.h>
#include <browser/LayerBrowserSlot.h>
#include <browser/LayerDisplay.h>
#include <gui/components/Button.h>
#include <gui/components/Image.h>
#include <gui/components/IncButton.h>
#include <gui/components/Slider.h>
#include <gui/components/ToggleButton.h>
#include <gui/helpers/GlobalPosition.h>
#include <parameters/Parameters.h>

#include <KV_Shared_Lib/parameters/KV_AsyncAudioParameterListener.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane
{
class InstanceSettings;
class UserSettings;
} // namespace torvane

namespace torvane::components
{
class PatchBrowser;
}

namespace torvane::panels
{
/** The layers section: which layer is edited, editing both at once, solo, copying one layer onto the
    other, each layer's pan and volume, the layer mode, the two name displays and the layer browser. */
class LayersPanel : public juce::Component,
                    public juce::ValueTree::Listener,
                    public ActiveLayerManager::LayerListener,
                    public OffsetEditManager::OffsetEditListener,
                    public PatchManager::Listener,
                    public helpers::GlobalPosition<LayersPanel>
{
public:
    LayersPanel (Parameters& parameters, InstanceSettings& instanceSettings, PatchManager& patchManager,
                 components::PatchBrowser& patchBrowser, UserSettings& userSettings);
    ~LayersPanel() override;

    void resized() override;

    void onLayerChanged (int layer) override;
    void onOffsetEditChanged (bool modeOn, bool keyHeld) override;
    void layerPatchChanged (int layer) override;
    void patchChanged (kelvra::vorn::PatchManager*) override;

    /** Hidden whenever the patch browser opens. */
    components::LayerBrowserSlot& getLayerBrowser() noexcept { return layerBrowser; }

private:
    /** Refreshes the browser's lists and re-selects the current layer's row, only while it shows. */
    void refreshLayerBrowser();
    void layerModeChanged (float mode);

    Parameters& parameters;
    InstanceSettings& instanceSettings;
    components::Image glassImage;
    PatchManager& patchManager;

public:
    components::LayerBrowserSlot layerBrowser;
    components::ToggleButton layerASelect;
    components::ToggleButton layerBSelect;
    components::Button editBothButton;
    components::LayerDisplay layerDisplayA;
    components::LayerDisplay layerDisplayB;
    components::ToggleButton soloA;
    components::ToggleButton soloB;
    components::Button copyAToB;
    components::Button copyBToA;
    components::Slider panA;
    components::Slider panB;
    components::Slider volumeA;
    components::Slider volumeB;
    components::LayerSelectorButton layerSelector;
    components::ToggleButton splitToggle;
    components::ToggleButton alternateToggle;
    juce::Label editLabel;
    juce::Label panLabel;
    juce::Label ampLabel;

private:
    kelvra::AsyncAudioParameterListener layerModeListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayersPanel)
};
} // namespace torvane::panels
