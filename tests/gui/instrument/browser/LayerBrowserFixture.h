#pragma once

#include "../gui/panels/InstrumentPanelFixture.h"

#include <browser/LayerBrowser.h>
#include <browser/LayerDisplay.h>
#include <browser/PatchBrowser.h>
#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <gui/panels/LayersPanel.h>
#include <gui/support/AlertClicks.h>
#include <modules/KV_Shared_Lib/vorn/PatchFixtures.h>
#include <support/MessagePump.h>
#include <utils/Paths.h>

#include <KV_Shared_Lib/utils/KV_GzipHandler.h>

namespace torvane::test
{
/** The instrument headless with library patches in its user folder (each layer's cutoff telling patch and
    layer apart) and the real layers section: layer browser, both name displays, beside the main browser. */
struct LayerBrowserFixture : InstrumentPanelFixture
{
    using Ids = LibraryManager::Identifiers;

    PatchManager& patchManager = processor.patchManager;
    std::unique_ptr<components::PatchBrowser> mainBrowser = std::make_unique<components::PatchBrowser> (patchManager);
    std::unique_ptr<panels::LayersPanel> panel;

    ~LayerBrowserFixture() override { panel.reset(); }

    /** The normalised cutoff a patch's layer stores: one value per patch index and layer. */
    static float cutoffFor (int patchIndex, int layer) { return 0.05f + 0.1f * (float) patchIndex + 0.03f * (float) layer; }

    float realCutoffFor (int patchIndex, int layer) const
    {
        return parameters.get (parameter::ids::filter::Cutoff, 1)->convertFrom0to1 (cutoffFor (patchIndex, layer));
    }

    float cutoffOf (int layer) const { return parameters.get (parameter::ids::filter::Cutoff, layer)->getValue(); }

    /** Writes a patch file; `emptyLayer` (1 or 2) marks that layer empty. Returns its full path. */
    juce::String writePatch (const juce::String& name, const juce::String& collection, int patchIndex, int emptyLayer = 0,
                             juce::File folder = {})
    {
        auto patch = makePatch (name, collection);
        for (auto layer : patch.getChildWithName (kelvra::vorn::Identifiers::paramDataID))
        {
            if (! layer.hasType (Ids::paramLayerId))
                continue;
            const auto id = (int) layer[Ids::layerId];
            layer.removeAllChildren (nullptr);
            layer.appendChild (juce::ValueTree ("PARAM")
                                   .setProperty ("id", parameter::ids::filter::Cutoff, nullptr)
                                   .setProperty ("value", realCutoffFor (patchIndex, id), nullptr),
                               nullptr);
            layer.setProperty (Ids::layerEmptyId, id == emptyLayer, nullptr);
        }

        if (folder == juce::File())
            folder = utils::paths::getUserPatchFolder();
        folder.createDirectory();
        const auto file = folder.getChildFile (name + ".xml");
        EXPECT_TRUE (patchManager.getLibraryManager().writePatchToFile (patch, file));
        return file.getFullPathName();
    }

    /** Lists the factory patches, the Init patch among them, beside the user's (read only). */
    void listFactoryPatches()
    {
        patchManager.directories.addIfNotAlreadyThere (juce::File (patchManager.getPathToInitPatch()).getParentDirectory());
    }

    /** Sets a parameter as a host would and waits until the parameter tree holds it and its listeners ran. */
    void setAndWait (const juce::String& id, int layer, float value)
    {
        setReal (id, layer, value);
        const auto fullId = layer == 0 ? id : Parameters::getLayerPrefix (layer) + id;
        const auto stored = [&]
        {
            const auto node = parameters.mainState->state.getChildWithProperty ("id", fullId);
            return node.isValid() && std::abs ((float) node["value"] - value) < 1.0e-4f;
        };
        EXPECT_TRUE (MessagePump::runUntil (stored)) << fullId;
        MessagePump::run (20);
    }

    void rescan()
    {
        std::function<bool (juce::File)> nothingSkipped;
        patchManager.getLibraryManager().rescanFromPatchFiles (nullptr, patchManager.rescanDirectories, nothingSkipped);
    }

    /** Rescans the folders, then builds the layers section in the main panel's design space. */
    panels::LayersPanel& build()
    {
        rescan();
        panel = std::make_unique<panels::LayersPanel> (parameters, processor.instanceSettings, patchManager, *mainBrowser,
                                                       processor.userSettings);
        show (*panel, constants::layout::sections::layers);
        return *panel;
    }

    /** The layer browser, built now if the player has not opened it yet. */
    components::LayerBrowser& browser() const { return panel->layerBrowser.get(); }
    components::LayerLibrary& layerLibrary() const { return browser().getLibrary(); }
    components::LayerLibraryList& list() const { return browser().getLayerList(); }

    static int rowWithText (const kelvra::vorn::PatchLibrary_List& filterList, const juce::String& text)
    {
        for (int row = 0; row < filterList.listTree.getNumChildren(); ++row)
            if (filterList.listTree.getChild (row)[kelvra::vorn::Identifiers::ListDataID].toString() == text)
                return row;
        return -1;
    }

    static juce::String rowText (const juce::ValueTree& row)
    {
        return row[kelvra::vorn::Identifiers::ListDataID].toString() + " " + row[Ids::layerId].toString();
    }

    /** Rows as "name id". */
    juce::StringArray rows() const
    {
        juce::StringArray result;
        for (const auto& row : list().listTree)
            result.add (rowText (row));
        return result;
    }

    int rowOf (const juce::String& name, int id) const { return rows().indexOf (name + " " + juce::String (id)); }

    juce::String selectedRow() const
    {
        const auto row = list().getSelectedRow (0);
        return row < 0 ? juce::String() : rowText (list().listTree.getChild (row));
    }

    /** Opens the layer browser as a click on the edited layer's display does. */
    void openBrowser()
    {
        auto& display = patchManager.getEditedLayer() == 1 ? panel->layerDisplayA : panel->layerDisplayB;
        if (! browser().isVisible())
            click (display.displayButton);
        ASSERT_TRUE (browser().isVisible());
    }

    void clickRow (int row)
    {
        ASSERT_GE (row, 0);
        list().scrollToEnsureRowIsOnscreen (row);
        mouse->pause();
        mouse->click (mouse->at (list(), list().getRowPosition (row, true).getCentre()));
        mouse->pause();
    }

    void undo() const { processor.undoManager.undo(); }
    void redo() const { processor.undoManager.redo(); }
};
} // namespace torvane::test
