#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's skin images and data files, looked up by relative path ("buttons/menu.png") in the
    installed image archive. Each lookup opens the archive once, at its first call, and keeps it open. */
namespace torvane::utils::assets
{
/** The image at `path`, decoded the first time it is drawn (artwork no view shows stays compressed); null
    for an empty path, a missing archive, an unknown path or a damaged header. */
juce::Image getImage (const juce::String& path);

/** The data file at `path` as a plain file; empty for a missing archive or an unknown path. */
juce::File getFile (const juce::String& path);
} // namespace torvane::utils::assets
