#pragma once

#include <PatchManager.h>
#include <gui/components/Button.h>
#include <gui/helpers/GlobalPosition.h>
#include <parameters/Parameters.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace torvane
{
class InstanceSettings;
}

namespace torvane::components
{
class LayerBrowserSlot;

/** A layer's name display: the patch its layer came from, an A or B icon for the source layer, the name in
    italics once the layer was edited after loading. A click makes its layer the edited one and opens or
    closes the layer browser on it; the arrows load the layer list's previous or next entry. Each shown
    change is an undoable step, so undoing a layer load brings back the previous name. Message thread, but
    for the parameter-tree callback, which only sets atomics and triggers the update. */
class LayerDisplay : public juce::Component,
                     public PatchManager::Listener,
                     public ActiveLayerManager::LayerListener,
                     public helpers::GlobalPosition<LayerDisplay>,
                     private juce::AsyncUpdater,
                     private juce::ValueTree::Listener
{
public:
    LayerDisplay (Parameters& parameters, InstanceSettings& instanceSettings, PatchManager& patchManager,
                  LayerBrowserSlot& layerBrowser, Parameters::Enums::Layer layer);
    ~LayerDisplay() override;

    void onLayerChanged (int layer) override;
    void layerCopied (int layer) override;
    void layerPatchChanged (int layer) override;
    void resized() override;

    /** Shows a source layer's name and icon and the edited mark. */
    void updateLayerView (int sourceLayerId, const juce::String& name, bool edited);

    juce::String getShownName() const { return nameLabel.getText(); }
    bool isShownEdited() const { return editedFlag.get(); }
    /** 1 or 2 while that source layer's icon shows, else 0. */
    int getShownIcon() const;

    Button displayButton;
    Button arrowUp;
    Button arrowDown;
    juce::Label nameLabel;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void handleAsyncUpdate() override;

    void makeOwnLayerEdited();
    void toggleBrowser();
    void stepList (int direction);
    void setEdited (bool edited);
    void applyItalic();

    Parameters& parameters;
    InstanceSettings& instanceSettings;
    PatchManager& patchManager;
    LayerBrowserSlot& layerBrowser;
    juce::UndoManager* undoManager = nullptr;
    std::unique_ptr<juce::Drawable> iconA;
    std::unique_ptr<juce::Drawable> iconB;
    int selectedLayer = 1;
    const int ownLayer;
    juce::CachedValue<bool> editedFlag;
    std::atomic<int> loadCounter { 0 };
    std::atomic<int> counterSnapshot { 0 };
    std::atomic<bool> pending { false };
    bool initialised = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerDisplay)
};
} // namespace torvane::components
