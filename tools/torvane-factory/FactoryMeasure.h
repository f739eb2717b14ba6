#pragma once

#include <juce_core/juce_core.h>

namespace torvane::factory
{
/** torvane-factory --measure DIR [--jobs N] [--quick] [NAME...]: renders each patch of DIR (or the named ones) on the
    factory phrases through the torvane-render beside the program, at most four at a time, and prints one
    line per patch (loudness on the team's and the fast phrase, the soft-to-hard touch in LU and centroid
    ratio, the dense phrase's peak, the triad's centroid against its tag, the measured family; a choir's
    formant peaks on a held C3 at two moments, parted by "|"; where the note names the mod wheel, the pitch
    swing of a held G3 with the wheel at a third and at full travel), then one line for the set. --quick
    leaves out the fast, touch and stress phrases. */
int measure (const juce::StringArray& args);
} // namespace torvane::factory
