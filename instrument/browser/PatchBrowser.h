#pragma once

#include "PatchLibrary.h"

#include <gui/lookandfeel/PatchBrowser.h>

#include <KV_Shared_Lib/vorn/views/KV_VORN_BottomBar.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_DirectoryMenu.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_MetadataDisplay.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_PatchBrowser.h>
#include <KV_Shared_Lib/vorn/views/KV_VORN_SaveMenu.h>

namespace torvane::components
{
using PatchBrowserBase = kelvra::vorn::PatchBrowser<PatchLibrary, kelvra::vorn::BottomBar, kelvra::vorn::MetadataDisplay,
                                                    kelvra::vorn::DirectoryMenu, kelvra::vorn::SaveMenu>;

/** The instrument's full-size patch browser, overlaid on the panels by the editor: the browser panel in the
    instrument's colours, inside a frame with an accent edge, laid out in fixed pixels. The editor shows and
    hides it; the header drives its pages, saving and stepping through the patch list. */
class PatchBrowser : public PatchBrowserBase
{
public:
    /** Fixed-pixel layout: the frame's margin, the top band's and the bottom bar's most heights. */
    static constexpr int frameMargin = 10;
    static constexpr int topBandHeight = 250;
    static constexpr int bottomBarHeight = 120;
    static constexpr int logoColumnWidth = 320;
    static constexpr int logoInset = 60;
    static constexpr int macroSectionWidth = 800;
    static constexpr int bandInset = 20;

    explicit PatchBrowser (kelvra::vorn::PatchManager& manager);
    ~PatchBrowser() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** What the editor's header reads and drives. */
    bool isSaveMenuVisible() const;
    kelvra::vorn::PatchLibrary_PatchList& getPatchList() noexcept { return library.patchList; }
    juce::Button& getCloseButton() noexcept { return bottomBar.closeButton; }
    juce::Button& getInitPatchButton() noexcept { return bottomBar.initPatchButton; }

    /** Shadows the view base's pointer of the same name, which is set to this object. */
    lookandfeel::PatchBrowser browserLookAndFeel;

private:
    juce::Rectangle<int> getContentArea() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchBrowser)
};
} // namespace torvane::components
