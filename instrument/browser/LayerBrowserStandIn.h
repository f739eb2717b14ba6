#pragma once

#include <gui/helpers/GlobalPosition.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace torvane
{
class PatchManager;
class UserSettings;
} // namespace torvane

namespace torvane::components
{
class PatchBrowser;

/** Stand-in for the layer browser until the full one (layer library, filter lists, bottom bar) lands: an
    empty panel of the real size with a "Close" button, and lists that only count their refreshes, so the
    layers section can be built, placed and tested against the real calls. */
class LayerBrowser : public juce::Component, public helpers::GlobalPosition<LayerBrowser>
{
public:
    static constexpr int width = 822;
    static constexpr int height = 500;

    /** A list of the browser as the layers section refreshes it. */
    class List
    {
    public:
        void update() { ++updates; }
        void syncSelectedRowToCurrentPatch() { ++syncs; }

        int updates = 0;
        int syncs = 0;
    };

    LayerBrowser (PatchManager& patchManager, PatchBrowser& mainBrowser, UserSettings& userSettings);
    ~LayerBrowser() override;

    List& getLayerList() noexcept { return layerList; }
    /** Collection, category, type and timbre. */
    std::array<List*, 4> getFilterLists() noexcept
    {
        return { &filterLists[0], &filterLists[1], &filterLists[2], &filterLists[3] };
    }
    List& getLibraryPatchList() noexcept { return libraryPatchList; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    PatchManager& patchManager;
    PatchBrowser& mainBrowser;
    UserSettings& userSettings;
    List layerList;
    std::array<List, 4> filterLists;
    List libraryPatchList;
    juce::TextButton closeButton { "Close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerBrowser)
};
} // namespace torvane::components
