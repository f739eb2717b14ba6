// Gallery section of the patch browser's directory menu, at its size in the editor: the factory, user and two extra folders (one of
// them gone, drawn missing) with a row selected, beside the collection import/export panel.

#include "GalleryLibraryBench.h"

#include <KV_Shared_Lib/vorn/views/KV_VORN_DirectoryMenu.h>

namespace torvane::snapshot
{
namespace
{
    constexpr int menuWidth = 2580;
    constexpr int menuHeight = 833;

    std::unique_ptr<juce::Component> directoryMenuView()
    {
        LibraryBench bench;
        auto& manager = *bench.patchManager;
        const auto extraFolder = bench.workFolder.getChildFile ("Live Set Patches");
        extraFolder.createDirectory();
        manager.getUserPatchDirectory().createDirectory();
        manager.directories = { manager.getFactoryPatchDirectory(), manager.getUserPatchDirectory(), extraFolder,
                                bench.workFolder.getChildFile ("Unplugged Drive") };

        kelvra::vorn::DirectoryMenu menu (manager, manager.directories, bench.perInstanceState, &manager.getLibraryManager(), {},
                                          kelvra::SharedPointerHandle<kelvra::gui::AlertManager> (bench.alerts));
        menu.browserLookAndFeel = &bench.lookAndFeel;
        menu.applyLookAndFeelRecursively (&menu);
        menu.lookAndFeelApplied();
        bench.panel->setVisible (false);
        bench.window.setSize (menuWidth, menuHeight);
        bench.window.addAndMakeVisible (menu);
        menu.setBounds (bench.window.getLocalBounds());
        menu.importExportMenu.populateList();
        menu.directoryList.selectRow (2);
        return imageCell (bench.draw());
    }
} // namespace

GallerySections getDirectoryMenuSections()
{
    return { { "Patch browser: directory menu", directoryMenuView } };
}
} // namespace torvane::snapshot
