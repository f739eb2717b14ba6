#pragma once

#include <KV_Shared_Lib/CPT/kvlCPTFile.h>

#include <juce_graphics/juce_graphics.h>

namespace torvane::tools
{
/** Draws every image of an archive on one labelled sheet: film strips as a row of sample frames,
    backgrounds scaled down, and the keyboard assembled from its layout file at rest and with a chord held. */
juce::Image makeContactSheet (kelvra::kvl::CPTFile& archive);
} // namespace torvane::tools
