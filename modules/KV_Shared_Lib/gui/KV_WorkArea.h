#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The part of the desktop that windows may cover. JUCE 7 on Linux takes each display's whole screen as its
    user area; the window manager publishes what its panels and docks leave free as the root window's
    "_NET_WORKAREA", which this reads. */
namespace kelvra::gui::workArea
{
/** The work area of the current desktop in physical pixels, as the window manager reports it on the root
    window; none without an X display or a window manager that reports one. */
std::optional<juce::Rectangle<int>> read();

/** The same, read from the "_NET_WORKAREA" of the given X window (a ::Window as a pointer-sized value). */
std::optional<juce::Rectangle<int>> readFromWindow (juce::pointer_sized_uint window);

/** The display's user area within a work area given in physical pixels: the user area itself when there is
    no work area or it leaves none of the display. */
juce::Rectangle<int> usableArea (const juce::Displays::Display& display, std::optional<juce::Rectangle<int>> physicalWorkArea);

/** The display's user area within the work area the window manager reports now. */
juce::Rectangle<int> usableArea (const juce::Displays::Display& display);
} // namespace kelvra::gui::workArea
