#pragma once

#include <constants/PanelLayout.h>
#include <gui/components/Slider.h>

#include <type_traits>

namespace torvane::panels
{
/** The component property holding the layout table's name of a placed control or section. */
inline const juce::Identifier layoutNameProperty { "layoutName" };

/** Puts a control at its place in the main panel's layout table, keeping its size; a knob's modulation
    overlay follows it. The table is the one source of the face's geometry: the skin paints from it too. */
template <class Control>
void placeFromLayout (Control& control, juce::StringRef name)
{
    const auto topLeft = constants::layout::getMainControl (name).topLeft;
    control.setGlobalPosition (topLeft.x, topLeft.y);
    // Tools that check the face against the table find the control by the table's name.
    control.getProperties().set (layoutNameProperty, juce::String (name));

    if constexpr (std::is_base_of_v<components::Slider, Control>)
        control.updateXmodOverlayPosition();
}
} // namespace torvane::panels
