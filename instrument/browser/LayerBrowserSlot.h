#pragma once

#include "LayerBrowser.h"

#include <memory>
#include <optional>

namespace torvane::components
{
/** Where the layer browser lives: it is built the first time it is asked for (the player opens it or steps
    a layer display's list), a hidden child on top of its parent's others, placed and scaled as the parent
    last asked. Built at start-up, the hidden browser was about a third of the editor's construction. Until it is
    built, the slot marks the layers' library entries after each rebuild of the main browser's lists, as
    the browser does. Message thread only. */
class LayerBrowserSlot : private PatchLibrary::Listener
{
public:
    LayerBrowserSlot (juce::Component& parent, PatchManager& patchManager, components::PatchBrowser& mainBrowser,
                      UserSettings& userSettings);
    ~LayerBrowserSlot() override;

    /** The browser, built now if it was not. */
    LayerBrowser& get();
    LayerBrowser* getIfBuilt() const noexcept { return browser.get(); }
    bool isVisible() const noexcept { return browser != nullptr && browser->isVisible(); }

    void setGlobalPosition (int x, int y);
    void transformChanged (juce::AffineTransform transform);

private:
    void onListboxesUpdated() override;

    juce::Component& parent;
    PatchManager& patchManager;
    components::PatchBrowser& mainBrowser;
    UserSettings& userSettings;
    std::optional<juce::Point<int>> position;
    std::optional<juce::AffineTransform> transform;
    std::unique_ptr<LayerBrowser> browser;

    JUCE_DECLARE_NON_COPYABLE (LayerBrowserSlot)
};
} // namespace torvane::components
