#include "LayerBrowser.h"

#include "PatchBrowser.h"

namespace torvane::components
{
namespace
{
    namespace vornIds = kelvra::vorn::Identifiers;
    using Ids = LibraryManager::Identifiers;

    constexpr int margin = 10;
    constexpr int barHeight = 60;

    /** The per-instance browser state every browser over the patch manager shares; made here when this is
        the first browser. */
    std::shared_ptr<juce::ValueTree> adoptBrowserState (PatchManager& manager)
    {
        if (manager.perInstanceBrowserState == nullptr)
            manager.perInstanceBrowserState = std::make_shared<juce::ValueTree> (vornIds::PerInstanceState);
        return manager.perInstanceBrowserState;
    }

    juce::String favouriteText (bool favourite)
    {
        return favourite ? "1" : "0";
    }
} // namespace

//======================================================================================================
LayerBrowserBottomBar::LayerBrowserBottomBar (kelvra::vorn::AuditionProcessor* auditionProcessor)
    : kelvra::vorn::BottomBar (auditionProcessor)
{
    initPatchButton.setButtonText ("Init Layer");
    progChangeButton.setVisible (false);
    auditionComponent.setVisible (false);
}

void LayerBrowserBottomBar::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto a = juce::roundToInt (0.2 * w);
    const auto m = juce::roundToInt (0.025 * w);
    const auto s = juce::roundToInt (0.09 * w);
    const auto v = juce::roundToInt (0.1 * h);
    const auto top = juce::jmin (h, v);
    const auto bottom = juce::jmin (h - top, v);
    const auto rowHeight = h - top - bottom;

    closeButton.setBounds ((w - a) / 2, top, a, rowHeight);

    const auto left = juce::jmin (a, w);
    initPatchButton.setBounds (m, top, juce::jmax (0, left - 2 * m), juce::jmax (0, rowHeight));
    const auto p = juce::jmin (s, w - left);
    prevButton.setBounds (left, top, p, rowHeight);
    const auto q = juce::jmin (s, w - left - p);
    nextButton.setBounds (left + p, top, q, rowHeight);
    const auto k = juce::jmin (w - left - p - q, a);
    randomButton.setBounds (w - k + m, top, juce::jmax (0, k - 2 * m), juce::jmax (0, rowHeight));
}

//======================================================================================================
LayerBrowser::LayerBrowser (PatchManager& manager, PatchBrowser& browser, UserSettings&)
    : patchManager (manager),
      mainBrowser (browser),
      alerts (std::make_shared<kelvra::gui::AlertManager> (this)),
      perInstanceState (adoptBrowserState (manager)),
      library (directories, manager, perInstanceState, kelvra::SharedPointerHandle<kelvra::gui::AlertManager> (alerts)),
      bottomBar (&manager.auditionProcessor)
{
    root = this;
    addAndMakeVisible (library);
    addAndMakeVisible (bottomBar);
    bottomBar.setPerInstanceState (perInstanceState);

    browserLookAndFeel = &lookAndFeel;
    setLookAndFeel (&lookAndFeel);
    applyLookAndFeelRecursively (this);

    bottomBar.prevButton.onClick = [this] { library.prevPatch(); };
    bottomBar.nextButton.onClick = [this] { library.nextPatch(); };
    bottomBar.randomButton.onClick = [this] { library.randomPatch(); };
    bottomBar.closeButton.onClick = [this] { setVisible (false); };
    bottomBar.initPatchButton.onClick = [this] { loadInitPatch(); };
    library.onPatchFavouriteChanged = [this] (bool favourite, juce::ValueTree& node) { setPatchFavState (favourite, node); };
    library.layerList.onPatchDoubleClicked = [this] { bottomBar.closeButton.triggerClick(); };

    setSize (width, height);
}

LayerBrowser::~LayerBrowser()
{
    library.layerList.onPatchDoubleClicked = nullptr;
    setLookAndFeel (nullptr);
}

std::array<kelvra::vorn::PatchLibrary_List*, 4> LayerBrowser::getFilterLists() noexcept
{
    return { &library.collectionList, &library.categoryList, &library.typeList, &library.timbreList };
}

void LayerBrowser::refreshLists()
{
    auto& layerList = getLayerList();
    layerList.update();
    for (auto* list : getFilterLists())
        list->update();
    getLibraryPatchList().update();
    layerList.syncSelectedRowToCurrentPatch();
}

//======================================================================================================
bool LayerBrowser::loadInitPatch()
{
    const auto path = patchManager.getPathToInitPatch();
    const juce::File file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    if (path.isEmpty() || ! file.existsAsFile())
    {
        alerts->createAndShowAlertWithButtons ("WARNING",
                                               "Could not find Init patch in the factory directory. Please make sure your "
                                               "chosen factory directory includes the Init patch. If you are unsure, please "
                                               "contact support.",
                                               nullptr, { "Close" });
        return false;
    }

    const auto layer = patchManager.getEditedLayer();
    patchManager.getLibrary().selectLayer (layer, file.getFullPathName(), layer, true);
    getLayerList().update();
    return true;
}

//======================================================================================================
bool LayerBrowser::isMatchingLayerNode (const juce::ValueTree& node, const juce::String& path, int layerId)
{
    return node.isValid() && node[Ids::layerPathId].toString() == path && (int) node.getProperty (Ids::layerId, 0) == layerId;
}

juce::ValueTree LayerBrowser::findLayerNodeByPathAndLayerId (const juce::ValueTree& parent, const juce::String& path, int layerId)
{
    for (const auto& child : parent)
        if (isMatchingLayerNode (child, path, layerId))
            return child;
    return {};
}

void LayerBrowser::setPatchFavState (bool favourite, juce::ValueTree layerNode)
{
    if (revertingFavourite)
        return;

    const auto path = layerNode[Ids::layerPathId].toString();
    const auto layerId = (int) layerNode.getProperty (Ids::layerId, 0);
    auto& libraryManager = patchManager.getLibrary();
    const auto entry = findLayerNodeByPathAndLayerId (libraryManager.layersMetadata, path, layerId);

    // A mark that could not be stored goes back on the row: the heart shows what the file holds.
    auto revert = [this, &layerNode, &entry, favourite]
    {
        const juce::ScopedValueSetter<bool> guard (revertingFavourite, true);
        const auto stored = entry.isValid() ? entry[Ids::layerFavouriteId].toString() : favouriteText (! favourite);
        layerNode.setProperty (Ids::layerFavouriteId, stored == "1" ? "1" : "0", nullptr);
    };

    const juce::File file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    if (path.isEmpty() || ! file.existsAsFile())
    {
        revert();
        return;
    }

    const auto xml = juce::XmlDocument (file).getDocumentElement();
    if (xml == nullptr)
    {
        revert();
        showFavouriteError();
        return;
    }

    auto patch = juce::ValueTree::fromXml (*xml);
    juce::ValueTree element;
    for (const auto& child : patch.getChildWithName (vornIds::paramDataID))
    {
        if (child.hasType (Ids::paramLayerId) && (int) child.getProperty (Ids::layerId, 0) == layerId)
        {
            element = child;
            break;
        }
    }

    if (! element.isValid() || element.getNumChildren() == 0)
    {
        revert();
        return;
    }

    element.setProperty (Ids::layerFavouriteId, favouriteText (favourite), nullptr);
    if (! libraryManager.writePatchToFile (patch, file))
    {
        revert();
        showFavouriteError();
        return;
    }

    const auto mark = favouriteText (favourite);
    const juce::ScopedValueSetter<bool> guard (revertingFavourite, true);
    if (auto node = findLayerNodeByPathAndLayerId (libraryManager.layersMetadata, path, layerId); node.isValid())
        node.setProperty (Ids::layerFavouriteId, mark, nullptr);
    for (auto* filtered : library.getFilterResults())
        if (auto node = findLayerNodeByPathAndLayerId (*filtered, path, layerId); node.isValid())
            node.setProperty (Ids::layerFavouriteId, mark, nullptr);
    if (auto row = findLayerNodeByPathAndLayerId (getLayerList().listTree, path, layerId); row.isValid())
        row.setProperty (Ids::layerFavouriteId, mark, nullptr);

    libraryManager.writeToFile();
}

void LayerBrowser::showFavouriteError()
{
    alerts->createAndShowAlertWithButtons ("ERROR", "Could not write the patch file.", nullptr, { "Close" });
}

//======================================================================================================
void LayerBrowser::restoreLayerSelections()
{
    auto& libraryManager = patchManager.getLibrary();
    for (int layer = 1; layer <= PatchManager::numLayers; ++layer)
    {
        auto path = patchManager.getCurrentLayerPatchPath (layer);
        auto source = (int) patchManager.getCurrentLayer (layer)[Ids::sourceLayerId];
        if (path.isEmpty())
            path = patchManager.getCurrentPatchFile().getFullPathName();
        if (path.isEmpty())
            continue;

        libraryManager.selectLayer (layer, path, source < 1 ? layer : source, false);
    }
}

void LayerBrowser::onListboxesUpdated()
{
    library.updateListboxData();
    getLayerList().update();
    for (auto* list : getFilterLists())
        list->update();
    getLibraryPatchList().update();
    restoreLayerSelections();
}

//======================================================================================================
void LayerBrowser::paint (juce::Graphics& g)
{
    g.fillAll (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId));
}

void LayerBrowser::resized()
{
    const auto w = juce::jmax (0, getWidth() - 2 * margin);
    const auto h = juce::jmax (0, getHeight() - 2 * margin);
    const auto b = juce::jmin (h, barHeight);
    library.setBounds (margin, margin, w, h - b);
    bottomBar.setBounds (margin, margin + h - b, w, b);
}

void LayerBrowser::parentHierarchyChanged()
{
    if (auto* parent = getParentComponent())
        alerts->setOwner (parent);
}
} // namespace torvane::components
