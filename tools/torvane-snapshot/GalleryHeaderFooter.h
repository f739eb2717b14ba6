#pragma once

#include <juce_graphics/juce_graphics.h>

namespace torvane::snapshot
{
/** The editor's header over its footer at scale 1, drawn from a headless instrument, with MIDI learn off
    or on. */
juce::Image renderHeaderAndFooter (bool learning);
} // namespace torvane::snapshot
