#pragma once

#include <LibraryManager.h>
#include <engine/PatchListener.h>

#include <KV_Shared_Lib/vorn/KV_VORN_PatchManager.h>

#include <array>
#include <map>
#include <memory>

namespace torvane
{
class Parameters;

/** The instrument's patch manager: a patch holds each layer's parameters as its own "parameter_layer"
    node that remembers the patch file and layer it came from. Loads one layer of any patch into the
    edited layer, copies a layer onto the other, restores the effect slots around their locks and keeps
    the layer library in step with saved patches. Message thread only. */
class PatchManager : public kelvra::vorn::PatchManager
{
public:
    static constexpr int numLayers = 2;

    /** The instrument's listeners also hear layer loads and copies. */
    using Listener = PatchListener;

    PatchManager (Parameters& parameters, Locations locations, std::unique_ptr<LibraryManager> library);
    ~PatchManager() override;

    //==================================================================================================
    juce::ValueTree getParameterDataFromTreeState() override;
    void restoreParameters (juce::ValueTree parameterData) override;
    void restoreStateInformation (juce::ValueTree& state) override;
    std::shared_ptr<juce::ValueTree> generateDefaultPerUserState() override;
    void nodeSelected (juce::ValueTree& node) override;
    bool savePatch (juce::ValueTree metadata, juce::String directory, bool quickSave) override;

    //==================================================================================================
    void loadLayer (juce::ValueTree& layerNode, int layer, juce::String path, bool isEmpty, bool keepSource);
    void setCurrentLayer (juce::ValueTree& layerNode, int layer, juce::String path);
    void copyLayerFromTreeState (int fromLayer, int toLayer);
    juce::String getCurrentLayerPatchPath (int layer) const;
    juce::String getCurrentLayerPatchName (int layer) const;
    juce::String getPatchNameFromFile (juce::String path) const;
    /** The effect-slot choices of a restore: a locked slot keeps its effect and the two slots never hold
        the same one. */
    void handleFxSlotLoad (const juce::ValueTree& internalParameters) const;
    void updateLayersMetadataForSavedPatch (const juce::String& path);

    LibraryManager& getLibrary() const noexcept { return static_cast<LibraryManager&> (*libraryManager); }
    const juce::ValueTree& getCurrentLayer (int layer) const;
    /** The layer being edited (1 = A, 2 = B): where a chosen layer loads. */
    int getEditedLayer() const noexcept;
    bool isSaving() const noexcept { return saving; }

    std::array<juce::ValueTree, numLayers> currentLayers;
    std::map<int, int> previousSourceIds;
    juce::String pendingPatchPath;

private:
    void callInstrumentListeners (const std::function<void (Listener&)>& callback);
    /** A per-layer parameter of `layer` in a state tree: the base ID, or empty for any other child. */
    juce::String layerBaseId (const juce::String& id, int layer) const;
    void setInternalParameter (const juce::String& id, float value);

    Parameters& parameters;
    bool saving = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchManager)
};
} // namespace torvane
