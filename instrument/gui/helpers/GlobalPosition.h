#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane::helpers
{
/** Places `component`'s top-left corner at (x, y) of the nearest TopLevel above it (the main panel's
    design space), whichever sub-panel it lives in; keeps its size. Sub-panels must be placed first. */
void placeAtDesignPoint (juce::Component& component, int x, int y);

/** Design-space placement, mixed into a component class T. */
template <class T>
class GlobalPosition
{
public:
    virtual ~GlobalPosition() = default;

    virtual void setGlobalPosition (int x, int y) { placeAtDesignPoint (static_cast<T&> (*this), x, y); }
};
} // namespace torvane::helpers
