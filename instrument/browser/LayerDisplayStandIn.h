#pragma once

#include <PatchManager.h>
#include <gui/helpers/GlobalPosition.h>
#include <parameters/Parameters.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane
{
class InstanceSettings;
}

namespace torvane::components
{
class LayerBrowser;

/** Stand-in for a layer's name display until the full one (source icon, edited mark, stepping arrows,
    undoable name changes) lands: shows the name of the patch its layer came from; a click makes its layer
    the edited one and opens or closes the layer browser on it. */
class LayerDisplay : public juce::Component, public PatchManager::Listener, public helpers::GlobalPosition<LayerDisplay>
{
public:
    LayerDisplay (Parameters& parameters, InstanceSettings& instanceSettings, PatchManager& patchManager,
                  LayerBrowser& layerBrowser, Parameters::Enums::Layer layer);
    ~LayerDisplay() override;

    juce::String getShownName() const { return name; }

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void layerPatchChanged (int layer) override;
    void patchChanged (kelvra::vorn::PatchManager*) override { layerPatchChanged (ownLayer); }

private:
    Parameters& parameters;
    PatchManager& patchManager;
    LayerBrowser& layerBrowser;
    const int ownLayer;
    juce::Image face;
    juce::String name;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerDisplay)
};
} // namespace torvane::components
