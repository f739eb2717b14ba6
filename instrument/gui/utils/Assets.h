#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's skin images and data files, looked up by relative path ("buttons/menu.png") in the
    installed image archive, which the first lookup opens and keeps open. Call them on the message thread. */
namespace torvane::utils::assets
{
/** The image at `path`, decoded the first time it is drawn (artwork no view shows stays compressed); null
    for an empty path, a missing archive, an unknown path or a damaged header. */
juce::Image getImage (const juce::String& path);

/** The data file at `path` as a plain file; empty for a missing archive or an unknown path. */
juce::File getFile (const juce::String& path);

/** The bytes of the data file at `path`, read from the archive without a plain-file copy; empty for a
    missing archive or an unknown path. */
juce::MemoryBlock readData (const juce::String& path);

/** Starts decoding, on background threads, the images the last start drew in its first paint (on a fresh
    installation getDefaultStartImages), so they are ready by the time the editor paints. */
void prefetchStartImages();

/** What a fresh installation prefetches: every image the first paint of its default view draws. */
juce::StringArray getDefaultStartImages();

/** Notes which images the first paint drew for the next start and frees the prefetched ones it did not
    draw; once per process, after the editor's first paint. */
void rememberStartImages();
} // namespace torvane::utils::assets
