// Gallery sections of the patch browser's library panel over the factory patch set: the filter columns
// with the patch list, the program-change view with some slots assigned, and the collection import/export panel.

#include "GalleryLibraryBench.h"

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_ImportExportMenu.h>

namespace torvane::snapshot
{
namespace
{
    std::unique_ptr<juce::Component> patchView()
    {
        LibraryBench bench;
        auto& panel = *bench.panel;
        panel.nextPatch();
        panel.nextPatch();
        return imageCell (bench.draw());
    }

    std::unique_ptr<juce::Component> programChangeView()
    {
        namespace ids = kelvra::vorn::Identifiers;
        LibraryBench bench;
        auto& panel = *bench.panel;
        panel.setProgramChangeView (true);

        // A few slots assigned and two rows marked for a drag, as while arranging a set.
        auto& rows = panel.patchList.listTree;
        auto slots = panel.programChangeList.slots;
        for (int i = 0; i < 5 && i < rows.getNumChildren(); ++i)
        {
            auto slot = slots.getChild (i * 2);
            slot.setProperty (ids::assignedPatchID, rows.getChild (i)[ids::ListDataID], nullptr);
            slot.setProperty (ids::pathID, rows.getChild (i)[ids::pathID], nullptr);
        }
        for (int i = 5; i < 7 && i < rows.getNumChildren(); ++i)
            rows.getChild (i).setProperty (ids::multidragID, true, nullptr);
        panel.programChangeList.updateContent();
        return imageCell (bench.draw());
    }

    /** The import/export panel over the factory collections, the first one chosen. */
    std::unique_ptr<juce::Component> importExportView()
    {
        LibraryBench bench;
        kelvra::vorn::ImportExportMenu menu (&bench.patchManager->getLibraryManager(),
                                             kelvra::SharedPointerHandle<kelvra::gui::AlertManager> (bench.alerts));
        menu.browserLookAndFeel = &bench.lookAndFeel;
        menu.lookAndFeelApplied();
        bench.panel->setVisible (false);
        bench.window.setSize (panelWidth / 3, panelHeight);
        bench.window.addAndMakeVisible (menu);
        menu.setBounds (bench.window.getLocalBounds());
        menu.populateList();
        menu.exportList.selectRow (0);
        return imageCell (bench.draw());
    }
} // namespace

GallerySections getLibrarySections()
{
    return {
        { "Patch library: factory patches", patchView },
        { "Patch library: program-change slots", programChangeView },
        { "Patch library: collection import and export", importExportView },
    };
}
} // namespace torvane::snapshot
