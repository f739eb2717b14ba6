/*
 * Builds a patch library panel in a plain window and turns what it shows into an image for a
 * gallery cell. The constructor sets up a patch manager on a temporary folder, then attaches,
 * styles, sizes and fills the panel. A caller puts the panel into the state it wants and calls
 * draw, then passes the result to imageCell. That cell keeps the image itself, so the bench can be
 * destroyed before the cell is painted.
 */
#pragma once

// The library panel over the factory patch set, for the gallery sections of the browser's library views.

#include "Gallery.h"

#include <LibraryManager.h>
#include <PatchManager.h>
#include <gui/lookandfeel/PatchBrowser.h>
#include <support/ParameterSetModel.h>
#include <utils/Paths.h>

#include <KV_Shared_Lib/gui/KV_AlertManager.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_PatchLibrary.h>

namespace torvane::snapshot
{
// The import and export view uses a third of this width: 2400 / 3 = 800.
inline constexpr int panelWidth = 2400;
inline constexpr int panelHeight = 900;

/** The panel over the factory patches, with its own throw-away user folder and library files. */
struct LibraryBench
{
    LibraryBench()
    {
        // workFolder is so far just an unused name, so the directory has to be created here.
        workFolder.createDirectory();
        kelvra::vorn::PatchManager::Locations locations { workFolder.getChildFile ("props.kelvra"),
                                                          utils::paths::getFactoryPatchFolder(),
                                                          workFolder.getChildFile ("User") };
        patchManager = std::make_unique<torvane::PatchManager> (
            model.parameters, locations,
            std::make_unique<LibraryManager> (&model.undoManager, workFolder.getChildFile ("VORN_md_lib.kelvra"),
                                              workFolder.getChildFile ("VORN_lmd_lib.kelvra")));

        juce::Array<juce::File> unused;
        panel = std::make_unique<kelvra::vorn::PatchLibrary> (unused, *patchManager, perInstanceState,
                                                              kelvra::SharedPointerHandle<kelvra::gui::AlertManager> (alerts));
        window.setLookAndFeel (&lookAndFeel);
        window.setBounds (0, 0, panelWidth, panelHeight);
        window.addAndMakeVisible (*panel);
        panel->browserLookAndFeel = &lookAndFeel;
        panel->applyLookAndFeelRecursively (panel.get());
        panel->setBounds (window.getLocalBounds());
        panel->refreshListboxes();
    }

    // The panel goes first, while the patch manager and look it uses still exist. The window must
    // let go of the look explicitly: lookAndFeel is declared after window and so is destroyed
    // before it.
    ~LibraryBench()
    {
        panel.reset();
        alerts.reset();
        window.setLookAndFeel (nullptr);
        workFolder.deleteRecursively();
    }

    juce::Image draw() { return window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f); }

    test::ParameterSetModel model;
    // Picking a name that does not exist yet keeps the destructor's recursive delete away from
    // folders that were there before.
    juce::File workFolder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("torvane-library-gallery", {}, false);
    std::unique_ptr<torvane::PatchManager> patchManager;
    std::shared_ptr<juce::ValueTree> perInstanceState;
    juce::Component window;
    // Declared after window because it is constructed with the window's address.
    std::shared_ptr<kelvra::gui::AlertManager> alerts = std::make_shared<kelvra::gui::AlertManager> (&window);
    lookandfeel::PatchBrowser lookAndFeel;
    std::unique_ptr<kelvra::vorn::PatchLibrary> panel;
};

inline std::unique_ptr<juce::Component> imageCell (const juce::Image& image)
{
    return paintedCell (image.getWidth(), image.getHeight(),
                        [image] (juce::Graphics& g, juce::Rectangle<int> area)
                        { g.drawImageAt (image, area.getX(), area.getY()); });
}
} // namespace torvane::snapshot
