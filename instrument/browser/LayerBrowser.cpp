/*
 * Lists single layers out of whole patches, loads one into the edited layer, and keeps each
 * layer's favourite mark alike in the patch file, the library metadata, the filter results and the
 * visible row. A layer is identified by patch path plus layer number, since one patch file can
 * hold several layers. Rebuilds arrive from the main browser's library, which this browser listens
 * to from construction to destruction: its own lists are updated first and the source entries
 * marked last. Favourites go the other way, from the row to the disk and then to the copies, so a
 * failed write leaves the copies untouched.
 */
#include "LayerBrowser.h"

#include "PatchBrowser.h"

#include <KV_Shared_Lib/utils/KV_BoundedRead.h>

namespace torvane::components
{
namespace
{
    namespace vornIds = kelvra::vorn::Identifiers;
    using Ids = LibraryManager::Identifiers;

    constexpr int margin = 10;
    constexpr int barHeight = 60;

    // The bottom bar, in shares of its width: the init patch and random columns and the close button, the
    // two arrows, the margin inside a column; and above and below the row of buttons, of its height.
    constexpr double barColumnShare = 0.2;
    constexpr double barArrowShare = 0.09;
    constexpr double barButtonMarginShare = 0.025;
    constexpr double barRowMarginShare = 0.1;

    // Marks are kept as the strings "1" and "0", and `revert` compares them as text, so each write
    // of a mark has to use this form.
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
    // The call reaches this class's override because this constructor is already running; the same
    // call from a base constructor would not.
    showLoadMenuBar();
}

void LayerBrowserBottomBar::showLoadMenuBar()
{
    // The base call comes first so that the two hides below have the last word, whatever it makes
    // visible.
    kelvra::vorn::BottomBar::showLoadMenuBar();
    progChangeButton.setVisible (false);
    auditionComponent.setVisible (false);
}

void LayerBrowserBottomBar::showSaveMenuBar()
{
    showLoadMenuBar();
}

void LayerBrowserBottomBar::showAddColMenuBar()
{
    showLoadMenuBar();
}

void LayerBrowserBottomBar::resized()
{
    // At the browser's own size the bar is 802 by 60: columns are 160 wide, arrows 72, button
    // margins 20 and row margins 6, so the row is 48 high. Init then spans 20 to 140, Prev 160 to
    // 232, Next 232 to 304, Close 321 to 481 and Random 662 to 782.
    const auto w = getWidth();
    const auto h = getHeight();
    const auto column = juce::roundToInt (barColumnShare * w);
    const auto buttonMargin = juce::roundToInt (barButtonMarginShare * w);
    const auto arrowWidth = juce::roundToInt (barArrowShare * w);
    const auto rowMargin = juce::roundToInt (barRowMarginShare * h);
    const auto top = juce::jmin (h, rowMargin);
    const auto bottom = juce::jmin (h - top, rowMargin);
    const auto rowHeight = h - top - bottom;

    closeButton.setBounds ((w - column) / 2, top, column, rowHeight);

    const auto left = juce::jmin (column, w);
    initPatchButton.setBounds (buttonMargin, top, juce::jmax (0, left - 2 * buttonMargin), juce::jmax (0, rowHeight));
    // Each width is capped by what is left to its right, so a very narrow bar shrinks the buttons
    // instead of giving them negative widths.
    const auto prevWidth = juce::jmin (arrowWidth, w - left);
    prevButton.setBounds (left, top, prevWidth, rowHeight);
    const auto nextWidth = juce::jmin (arrowWidth, w - left - prevWidth);
    nextButton.setBounds (left + prevWidth, top, nextWidth, rowHeight);
    const auto randomColumn = juce::jmin (w - left - prevWidth - nextWidth, column);
    randomButton.setBounds (w - randomColumn + buttonMargin, top, juce::jmax (0, randomColumn - 2 * buttonMargin),
                            juce::jmax (0, rowHeight));
}

//======================================================================================================
LayerBrowser::LayerBrowser (PatchManager& manager, components::PatchBrowser& browser, UserSettings&)
    : LayerBrowserBase (manager, 0),
      instrumentManager (manager),
      mainBrowser (browser)
{
    GUI_Base::browserLookAndFeel = &layerLookAndFeel;
    root = this;
    // JUCE does not take ownership of a look and feel, so the member has to stay alive for as long
    // as it is set here; the destructor clears it.
    setLookAndFeel (&layerLookAndFeel);
    applyLookAndFeelRecursively (this);

    // The shared state may hold the main browser's save or directory mode; this browser shows its library
    // only and leaves that record alone.
    saveMenu.setVisible (false);
    directoryMenu.setVisible (false);

    bottomBar.initPatchButton.onClick = [this] { loadInitPatch(); };
    mainBrowser.library.addListener (this);

    // The bar and a double click step and close through the layer list, not the hidden patch list.
    bottomBar.prevButton.onClick = [this] { getLayerList().selectPrev (false); };
    bottomBar.nextButton.onClick = [this] { getLayerList().selectNext (false); };
    bottomBar.randomButton.onClick = [this] { getLayerList().selectRandom(); };
    // `triggerClick` posts the click as a message, so closing happens after the double click's own
    // handler has returned.
    getLayerList().onPatchDoubleClicked = [this] { bottomBar.closeButton.triggerClick(); };

    // Sizing runs `resized` at once, so it comes last, when the children are set up.
    setSize (width, height);
}

LayerBrowser::~LayerBrowser()
{
    // The main browser must outlive this one, because its library is still called here.
    mainBrowser.library.removeListener (this);
    // The list belongs to the base class and is destroyed after this class's members, so a
    // callback holding `this` must not stay in it.
    getLayerList().onPatchDoubleClicked = nullptr;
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
    // The selection comes last so that it is made among the updated rows.
    layerList.syncSelectedRowToCurrentPatch();
}

//======================================================================================================
bool LayerBrowser::loadInitPatch()
{
    const auto path = instrumentManager.getPathToInitPatch();
    // `juce::File` expects an absolute path. Anything else becomes an empty `File`, which fails
    // the existence test below and so ends in the warning.
    const juce::File file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    if (path.isEmpty() || ! file.existsAsFile())
    {
        alertManager->createAndShowAlertWithButtons (
            "WARNING",
            "Could not find Init patch in the factory directory. Please make sure your "
            "chosen factory directory includes the Init patch. If you are unsure, please "
            "contact support.",
            nullptr, { "Close" });
        return false;
    }

    const auto layer = instrumentManager.getEditedLayer();
    // The first number is the layer to fill, the second the layer to take from the file. While
    // layer 2 is edited, layer 2 of the Init patch is loaded and layer 1 stays as it is.
    instrumentManager.getLibrary().selectLayer (layer, file.getFullPathName(), layer, true);
    getLayerList().update();
    return true;
}

//======================================================================================================
bool LayerBrowser::isMatchingLayerNode (const juce::ValueTree& node, const juce::String& path, int layerId)
{
    // A node without a layer number reads as 0, which matches no real layer, as these count from
    // 1.
    return node.isValid() && node[Ids::layerPathId].toString() == path
        && static_cast<int> (node.getProperty (Ids::layerId, 0)) == layerId;
}

// Searches direct children only and returns the first match, or an invalid tree. A `ValueTree` is
// a handle to shared data, so setting a property on the result changes the node inside `parent`.
juce::ValueTree LayerBrowser::findLayerNodeByPathAndLayerId (const juce::ValueTree& parent, const juce::String& path, int layerId)
{
    for (const auto& child : parent)
        if (isMatchingLayerNode (child, path, layerId))
            return child;
    return {};
}

void LayerBrowser::setPatchFavState (bool favourite, juce::ValueTree layerNode)
{
    // Setting a mark below can notify listeners of the trees and lead back here; such a nested
    // call is dropped, or one click could write the file again.
    if (revertingFavourite)
        return;

    const auto path = layerNode[Ids::layerPathId].toString();
    const auto layerId = static_cast<int> (layerNode.getProperty (Ids::layerId, 0));
    auto& libraryManager = instrumentManager.getLibrary();
    const auto entry = findLayerNodeByPathAndLayerId (libraryManager.layersMetadata, path, layerId);

    // A mark that could not be stored goes back on the row: the heart shows what the file holds.
    auto revert = [this, &layerNode, &entry, favourite]
    {
        const juce::ScopedValueSetter<bool> guard (revertingFavourite, true);
        // Without a metadata entry the old state is taken as the opposite of the request: a failed
        // request for "1" puts back "0". A stored value other than "1", empty included, also
        // becomes "0".
        const auto stored = entry.isValid() ? entry[Ids::layerFavouriteId].toString() : favouriteText (! favourite);
        layerNode.setProperty (Ids::layerFavouriteId, stored == "1" ? "1" : "0", nullptr);
    };

    const juce::File file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    // A vanished file only undoes the mark; the alert is for a file that is there but cannot be
    // read or written.
    if (path.isEmpty() || ! file.existsAsFile())
    {
        revert();
        return;
    }

    const auto xml = kelvra::bounded::readXmlFile (file, kelvra::bounded::FileKind::patch);
    if (xml == nullptr)
    {
        revert();
        showFavouriteError();
        return;
    }

    // `element` will share its data with `patch`, so marking it changes the tree that is written
    // out whole. If the XML gives no valid tree, the loop finds nothing and the mark is reverted.
    auto patch = juce::ValueTree::fromXml (*xml);
    juce::ValueTree element;
    for (const auto& child : patch.getChildWithName (vornIds::paramDataID))
    {
        if (child.hasType (Ids::paramLayerId) && static_cast<int> (child.getProperty (Ids::layerId, 0)) == layerId)
        {
            element = child;
            break;
        }
    }

    // A layer that is absent from the file, or has no content, cannot carry a mark.
    if (! element.isValid() || element.getNumChildren() == 0)
    {
        revert();
        return;
    }

    // The null undo manager keeps favourites out of the undo history.
    element.setProperty (Ids::layerFavouriteId, favouriteText (favourite), nullptr);
    // Factory data and read-only files are never rewritten: the user's layer library keeps the mark.
    const auto keptInLibrary = instrumentManager.isProtectedPatchFile (file);
    // For a protected file the write is skipped and the marked copy of the patch is simply
    // dropped.
    if (! keptInLibrary && ! libraryManager.writePatchToFile (patch, file))
    {
        revert();
        showFavouriteError();
        return;
    }

    const auto mark = favouriteText (favourite);
    const juce::ScopedValueSetter<bool> guard (revertingFavourite, true);
    if (auto node = findLayerNodeByPathAndLayerId (libraryManager.layersMetadata, path, layerId); node.isValid())
    {
        node.setProperty (Ids::layerFavouriteId, mark, nullptr);
        if (keptInLibrary)
            node.setProperty (vornIds::marksInLibraryID, true, nullptr);
    }
    // A filter result may lack this layer, hence the validity check on each.
    for (auto* filtered : library.getFilterResults())
        if (auto node = findLayerNodeByPathAndLayerId (*filtered, path, layerId); node.isValid())
            node.setProperty (Ids::layerFavouriteId, mark, nullptr);
    if (auto row = findLayerNodeByPathAndLayerId (getLayerList().listTree, path, layerId); row.isValid())
        row.setProperty (Ids::layerFavouriteId, mark, nullptr);

    // Comes after the metadata entry has its new mark. For a protected file this is the method's
    // only write to disk.
    libraryManager.writeToFile();
}

void LayerBrowser::showFavouriteError()
{
    alertManager->createAndShowAlertWithButtons ("ERROR", "Could not write the patch file.", nullptr, { "Close" });
}

//======================================================================================================
void LayerBrowser::restoreLayerSelections (PatchManager& instrumentManager)
{
    auto& libraryManager = instrumentManager.getLibrary();
    for (int layer = 1; layer <= PatchManager::numLayers; ++layer)
    {
        auto path = instrumentManager.getCurrentLayerPatchPath (layer);
        // A missing source number reads as 0 and falls back to the layer's own number. Layer 2
        // with no path and no source thus marks layer 2 of the current patch file; with source 1
        // it marks layer 1 of it.
        auto source = static_cast<int> (instrumentManager.getCurrentLayer (layer)[Ids::sourceLayerId]);
        if (path.isEmpty())
            path = instrumentManager.getCurrentPatchFile().getFullPathName();
        // Neither the layer nor the patch has a file, so there is no entry to mark.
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
    restoreLayerSelections (instrumentManager);
}

//======================================================================================================
void LayerBrowser::resized()
{
    const auto w = juce::jmax (0, getWidth() - 2 * margin);
    const auto h = juce::jmax (0, getHeight() - 2 * margin);
    // The bar has priority: at 822 by 500 the library gets 420 of the 480 inner pixels and the bar
    // 60, while below 60 the bar takes everything and the library's height is 0.
    const auto b = juce::jmin (h, barHeight);
    library.setBounds (margin, margin, w, h - b);
    bottomBar.setBounds (margin, margin + h - b, w, b);
    saveMenu.setBounds (library.getBounds());
    directoryMenu.setBounds (library.getBounds());
}

} // namespace torvane::components
