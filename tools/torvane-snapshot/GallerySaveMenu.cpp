// Gallery section of the patch browser's save panel: the panel filled from a factory patch, as after a
// click on that patch in the library.

#include "Gallery.h"

#include <LibraryManager.h>
#include <PatchManager.h>
#include <gui/lookandfeel/PatchBrowser.h>
#include <support/ParameterSetModel.h>
#include <utils/Paths.h>

#include <KV_Shared_Lib/gui/KV_AlertManager.h>
#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_SaveMenu.h>

namespace torvane::snapshot
{
namespace
{
    constexpr int panelWidth = 2400;
    constexpr int panelHeight = 900;
    constexpr int settleMilliseconds = 50;

    std::unique_ptr<juce::Component> savePanelView()
    {
        namespace ids = kelvra::vorn::Identifiers;
        test::ParameterSetModel model;
        const auto workFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getNonexistentChildFile ("torvane-save-gallery", {}, false);
        workFolder.createDirectory();
        kelvra::vorn::PatchManager::Locations locations { workFolder.getChildFile ("props.kelvra"),
                                                          utils::paths::getFactoryPatchFolder(),
                                                          workFolder.getChildFile ("User") };
        torvane::PatchManager patchManager (model.parameters, locations,
                                            std::make_unique<LibraryManager> (&model.undoManager,
                                                                              workFolder.getChildFile ("VORN_md_lib.kelvra"),
                                                                              workFolder.getChildFile ("VORN_lmd_lib.kelvra")));

        juce::Component window;
        lookandfeel::PatchBrowser lookAndFeel;
        window.setLookAndFeel (&lookAndFeel);
        window.setBounds (0, 0, panelWidth, panelHeight);
        auto alerts = std::make_shared<kelvra::gui::AlertManager> (&window);
        std::shared_ptr<juce::ValueTree> perInstanceState;
        juce::Image image;
        {
            kelvra::vorn::SaveMenu panel (perInstanceState, patchManager,
                                          kelvra::SharedPointerHandle<kelvra::gui::AlertManager> (alerts));
            panel.browserLookAndFeel = &lookAndFeel;
            panel.applyLookAndFeelRecursively (&panel);
            window.addAndMakeVisible (panel);
            panel.setBounds (window.getLocalBounds());

            // The factory patch with the most tags, so that every list shows a selection.
            juce::ValueTree chosen;
            auto mostTags = -1;
            for (const auto& entry : patchManager.getLibraryManager().mdLib)
            {
                auto tags = 0;
                for (int i = 0; i < 10; ++i)
                    tags += entry.hasProperty ("types" + juce::String (i)) ? 1 : 0;
                if (tags > mostTags)
                    std::tie (chosen, mostTags) = std::tuple (entry, tags);
            }
            panel.resetListsOnSelect = true;
            if (chosen.isValid())
            {
                chosen.setProperty (ids::selectedID, true, nullptr);
                panel.patchSelected (chosen);
            }
            // The bars take their texts through their change messages.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (settleMilliseconds);
            image = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
            window.removeChildComponent (&panel);
        }
        alerts.reset();
        window.setLookAndFeel (nullptr);
        workFolder.deleteRecursively();
        return paintedCell (image.getWidth(), image.getHeight(),
                            [image] (juce::Graphics& g, juce::Rectangle<int> area)
                            { g.drawImageAt (image, area.getX(), area.getY()); });
    }
} // namespace

GallerySections getSaveMenuSections()
{
    return { { "Patch browser: save panel with a factory patch selected", savePanelView } };
}
} // namespace torvane::snapshot
