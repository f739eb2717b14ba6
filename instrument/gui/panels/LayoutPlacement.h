#pragma once

#include <constants/PanelLayout.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane::panels
{
/** Puts a control at its place in the main panel's layout table, keeping its size, and tags it with its
    table name so layout listings can tell controls on one parameter apart. */
template <class Control>
void placeAtLayoutPoint (Control& control, juce::StringRef name)
{
    const auto topLeft = constants::layout::getMainControl (name).topLeft;
    control.setGlobalPosition (topLeft.x, topLeft.y);
    control.getProperties().set ("layoutName", juce::String (name));
}
} // namespace torvane::panels
