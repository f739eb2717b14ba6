/*
 * Puts off building the layer browser until `get` is called, and does its listening until then. On
 * building, the slot stops listening and the browser's constructor registers itself, so a rebuild
 * of the main lists is handled by one of them, not both. Position and transform are remembered at
 * each call, replayed on a new browser and passed straight on to an existing one.
 */
#include "LayerBrowserSlot.h"

#include "PatchBrowser.h"

namespace torvane::components
{
LayerBrowserSlot::LayerBrowserSlot (juce::Component& parentToUse, PatchManager& manager, components::PatchBrowser& main,
                                    UserSettings& settings)
    : parent (parentToUse),
      patchManager (manager),
      mainBrowser (main),
      userSettings (settings)
{
    mainBrowser.library.addListener (this);
}

// The main browser and the parent must outlive the slot, as both may be called here.
LayerBrowserSlot::~LayerBrowserSlot()
{
    mainBrowser.library.removeListener (this);
    if (browser != nullptr)
        parent.removeChildComponent (browser.get());
}

LayerBrowser& LayerBrowserSlot::get()
{
    if (browser != nullptr)
        return *browser;

    mainBrowser.library.removeListener (this);
    browser = std::make_unique<LayerBrowser> (patchManager, mainBrowser, userSettings);
    parent.addChildComponent (*browser);
    // Unset until the parent first places the slot; the browser then keeps its default position.
    if (position.has_value())
        browser->setGlobalPosition (position->x, position->y);
    if (transform.has_value())
        browser->transformChanged (*transform);
    browser->getLayerList().syncSelectedRowToCurrentPatch();
    return *browser;
}

void LayerBrowserSlot::setGlobalPosition (int x, int y)
{
    position = juce::Point<int> (x, y);
    if (browser != nullptr)
        browser->setGlobalPosition (x, y);
}

void LayerBrowserSlot::transformChanged (juce::AffineTransform newTransform)
{
    transform = newTransform;
    if (browser != nullptr)
        browser->transformChanged (newTransform);
}

void LayerBrowserSlot::onListboxesUpdated()
{
    LayerBrowser::restoreLayerSelections (patchManager);
}
} // namespace torvane::components
