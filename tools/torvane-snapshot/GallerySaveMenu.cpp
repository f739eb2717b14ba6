// Gallery section of the patch browser's save panel: the panel filled from a factory patch, as after a
// click on that patch in the library.

#include "GalleryLibraryBench.h"

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_SaveMenu.h>

namespace torvane::snapshot
{
namespace
{
    constexpr int settleMilliseconds = 50;

    /** The factory patch with the most types, so that every list shows a selection. */
    juce::ValueTree mostTaggedPatch (const juce::ValueTree& library)
    {
        juce::ValueTree chosen;
        auto mostTags = -1;
        for (const auto& entry : library)
        {
            auto tags = 0;
            for (int i = 0; i < kelvra::vorn::SaveMenu_List::maximumTags; ++i)
                tags += entry.hasProperty (kelvra::vorn::Identifiers::typesID.toString() + juce::String (i)) ? 1 : 0;
            if (tags > mostTags)
                std::tie (chosen, mostTags) = std::tuple (entry, tags);
        }
        return chosen;
    }

    std::unique_ptr<juce::Component> savePanelView()
    {
        LibraryBench bench;
        kelvra::vorn::SaveMenu panel (bench.perInstanceState, *bench.patchManager,
                                      kelvra::SharedPointerHandle<kelvra::gui::AlertManager> (bench.alerts));
        panel.browserLookAndFeel = &bench.lookAndFeel;
        panel.applyLookAndFeelRecursively (&panel);
        bench.panel->setVisible (false);
        bench.window.addAndMakeVisible (panel);
        panel.setBounds (bench.window.getLocalBounds());

        panel.resetListsOnSelect = true;
        if (auto chosen = mostTaggedPatch (bench.patchManager->getLibraryManager().mdLib); chosen.isValid())
            panel.patchSelected (chosen);
        // The bars take their texts through their change messages.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (settleMilliseconds);

        auto image = imageCell (bench.draw());
        bench.window.removeChildComponent (&panel);
        return image;
    }
} // namespace

GallerySections getSaveMenuSections()
{
    return { { "Patch browser: save panel with a factory patch selected", savePanelView } };
}
} // namespace torvane::snapshot
