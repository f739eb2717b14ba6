#pragma once

#include <juce_core/juce_core.h>

namespace torvane::panels
{
/** The X-LFO sub-panel of the X-Mod editor. */
class XlfoPanel
{
public:
    inline static const juce::String Title { "XLFO" };
    /** Every control starts bound to this ID, which names no parameter, until an X-Mod parameter is selected. */
    inline static const juce::String EmptyParamId {};
};
} // namespace torvane::panels
