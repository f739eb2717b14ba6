#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane::helpers
{
/** The space every design coordinate is given in: the main panel derives from it. */
class TopLevel : public juce::Component
{
};
} // namespace torvane::helpers
