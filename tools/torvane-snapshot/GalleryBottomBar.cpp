// Gallery section of the patch browser's bottom bar: its three button sets, with audition on.

#include "Gallery.h"

#include <KV_Shared_Lib/vorn/views/KV_VORN_BottomBar.h>
#include <gui/lookandfeel/PatchBrowser.h>

namespace torvane::snapshot
{
namespace
{
    /** A bar with the audition processor it plays through. */
    struct BarCell : juce::Component
    {
        // `showMode` is a pointer to one of the bar's member functions, so a single cell type
        // serves every button set. The audition flag is written to the tree before the bar
        // receives it, so the bar is never handed a state without it.
        BarCell (kelvra::vorn::LookAndFeel& lookAndFeel, void (kelvra::vorn::BottomBar::*showMode)())
        {
            bar.browserLookAndFeel = &lookAndFeel;
            bar.applyLookAndFeelRecursively (&bar);
            (bar.*showMode)();
            state->setProperty ("auditionModeActive", true, nullptr);
            bar.setPerInstanceState (state);
            addAndMakeVisible (bar);
            setSize (1300, 75); // a tenth of the editor-sized browser
            bar.setBounds (getLocalBounds());
        }

        // Declared before `bar`, which takes its address on construction; members are destroyed in
        // reverse order, so the bar also goes first.
        kelvra::vorn::AuditionProcessor processor;
        kelvra::vorn::BottomBar bar { &processor };
        std::shared_ptr<juce::ValueTree> state = std::make_shared<juce::ValueTree> ("GUIProperties");
    };

    using ShowMode = void (kelvra::vorn::BottomBar::*)();

    std::function<std::unique_ptr<juce::Component>()> bar (ShowMode showMode, const juce::String& caption)
    {
        // Only a builder is returned; the row and bar are made when the sheet calls it. Both
        // captures are copies because the arguments are gone by then.
        return [showMode, caption]
        {
            auto row = std::make_unique<GalleryRow>();
            auto lookAndFeel = std::make_unique<lookandfeel::PatchBrowser>();
            // The reference is taken before ownership moves to the row. The object itself stays
            // where it is, and the row's destructor deletes the cells before it.
            auto& lf = *lookAndFeel;
            row->setOwnedLookAndFeel (std::move (lookAndFeel));
            row->add (std::make_unique<BarCell> (lf, showMode), caption);
            return row;
        };
    }
} // namespace

GallerySections getBottomBarSections()
{
    using kelvra::vorn::BottomBar;
    return { { "Browser bottom bar: load", bar (&BottomBar::showLoadMenuBar, "audition on, note C4") },
             { "Browser bottom bar: save", bar (&BottomBar::showSaveMenuBar, "Save, Clear Boxes") },
             { "Browser bottom bar: add collection", bar (&BottomBar::showAddColMenuBar, "Close only") } };
}
} // namespace torvane::snapshot
