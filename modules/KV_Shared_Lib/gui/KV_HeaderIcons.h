#pragma once

#include "KV_DrawableButton.h"
#include "KV_GlobalStyleSheet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>

namespace kelvra::gui
{
/** Embedded image data; empty when the program carries no such resource. */
struct Icon
{
    const char* data = nullptr;
    size_t size = 0;
};

/** The icons of the header and footer bars, by their resource names. */
namespace icons
{
    Icon named (const char* resourceName);

    inline Icon settings()
    {
        return named ("settings_svg");
    }
    inline Icon browse()
    {
        return named ("browse_svg");
    }
    inline Icon save()
    {
        return named ("save_svg");
    }
    inline Icon heartFilled()
    {
        return named ("heartfilled_svg");
    }
    inline Icon heartOutline()
    {
        return named ("heartoutline_svg");
    }
    inline Icon upFilled()
    {
        return named ("upfilled_svg");
    }
    inline Icon downFilled()
    {
        return named ("downfilled_svg");
    }
    inline Icon retract()
    {
        return named ("retract_svg");
    }
    inline Icon expand()
    {
        return named ("expand_svg");
    }
    inline Icon logo()
    {
        return named ("KVgrey_png");
    }
    inline Icon tuneOn()
    {
        return named ("tuneon_svg");
    }
    inline Icon tuneOffWide()
    {
        return named ("tuneoffwide_svg");
    }
    inline Icon tempo()
    {
        return named ("tempo_svg");
    }
    inline Icon undo()
    {
        return named ("undo_svg");
    }
    inline Icon redo()
    {
        return named ("redo_svg");
    }
} // namespace icons

/** Pieces the header and footer bars share. */
namespace bars
{
    /** Takes up to `amount` (never more than there is) from the left of `area`. */
    inline juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int amount)
    {
        return area.removeFromLeft (juce::jlimit (0, area.getWidth(), amount));
    }

    inline juce::Rectangle<int> takeRight (juce::Rectangle<int>& area, int amount)
    {
        return area.removeFromRight (juce::jlimit (0, area.getWidth(), amount));
    }

    /** A one-image icon button: white while pressed, off-white otherwise. */
    inline std::unique_ptr<DrawableButton> makeIconButton (const Icon& icon)
    {
        return std::make_unique<DrawableButton> (icon.data, icon.size, juce::Colours::white, GlobalStyleSheet::OffWhite,
                                                 GlobalStyleSheet::OffWhite);
    }
} // namespace bars

} // namespace kelvra::gui
