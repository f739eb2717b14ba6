/*
 * Converts a design-space point into the parent's coordinates and moves the component there;
 * without a parent or a TopLevel above, the point is used unconverted.
 */
#include "GlobalPosition.h"

#include <gui/helpers/TopLevel.h>

namespace torvane::helpers
{
void placeAtDesignPoint (juce::Component& component, int x, int y)
{
    juce::Point<int> position (x, y);

    if (auto* parent = component.getParentComponent())
    {
        auto* topLevel = parent->findParentComponentOfClass<helpers::TopLevel>();
        // A parent that is itself the TopLevel already uses design coordinates, so converting from
        // a TopLevel further up would shift the point.
        if (dynamic_cast<helpers::TopLevel*> (parent) != nullptr)
            topLevel = nullptr;

        if (topLevel != nullptr)
            position = parent->getLocalPoint (topLevel, position);
    }

    component.setBounds (juce::Rectangle<int> (position.x, position.y, component.getWidth(), component.getHeight()));
}
} // namespace torvane::helpers
