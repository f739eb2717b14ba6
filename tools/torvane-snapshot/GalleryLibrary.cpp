// Gallery sections of the patch browser's library panel over the factory patch set: the filter columns
// with the patch list, the program-change view with some slots assigned, and the collection import/export panel.

#include "Gallery.h"

#include <LibraryManager.h>
#include <PatchManager.h>
#include <gui/lookandfeel/PatchBrowser.h>
#include <support/ParameterSetModel.h>
#include <utils/Paths.h>

#include <KV_Shared_Lib/gui/KV_AlertManager.h>
#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_ImportExportMenu.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_PatchLibrary.h>

namespace torvane::snapshot
{
namespace
{
    constexpr int panelWidth = 2400;
    constexpr int panelHeight = 900;

    /** The panel over the factory patches, with its own throw-away user folder and library files. */
    struct LibraryBench
    {
        LibraryBench()
        {
            workFolder.createDirectory();
            kelvra::vorn::PatchManager::Locations locations { workFolder.getChildFile ("props.kelvra"),
                                                              utils::paths::getFactoryPatchFolder(),
                                                              workFolder.getChildFile ("User") };
            patchManager = std::make_unique<torvane::PatchManager> (
                model.parameters, locations,
                std::make_unique<LibraryManager> (&model.undoManager, workFolder.getChildFile ("VORN_md_lib.kelvra"),
                                                  workFolder.getChildFile ("VORN_lmd_lib.kelvra")));

            juce::Array<juce::File> unused;
            panel = std::make_unique<kelvra::vorn::PatchLibrary> (
                unused, *patchManager, perInstanceState, kelvra::SharedPointerHandle<kelvra::gui::AlertManager> (alerts));
            window.setLookAndFeel (&lookAndFeel);
            window.setBounds (0, 0, panelWidth, panelHeight);
            window.addAndMakeVisible (*panel);
            panel->browserLookAndFeel = &lookAndFeel;
            panel->applyLookAndFeelRecursively (panel.get());
            panel->setBounds (window.getLocalBounds());
            panel->refreshListboxes();
        }

        ~LibraryBench()
        {
            panel.reset();
            alerts.reset();
            window.setLookAndFeel (nullptr);
            workFolder.deleteRecursively();
        }

        juce::Image draw() { return window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f); }

        test::ParameterSetModel model;
        juce::File workFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getNonexistentChildFile ("torvane-library-gallery", {}, false);
        std::unique_ptr<torvane::PatchManager> patchManager;
        std::shared_ptr<juce::ValueTree> perInstanceState;
        juce::Component window;
        std::shared_ptr<kelvra::gui::AlertManager> alerts = std::make_shared<kelvra::gui::AlertManager> (&window);
        lookandfeel::PatchBrowser lookAndFeel;
        std::unique_ptr<kelvra::vorn::PatchLibrary> panel;
    };

    std::unique_ptr<juce::Component> imageCell (const juce::Image& image)
    {
        return paintedCell (image.getWidth(), image.getHeight(),
                            [image] (juce::Graphics& g, juce::Rectangle<int> area)
                            { g.drawImageAt (image, area.getX(), area.getY()); });
    }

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
