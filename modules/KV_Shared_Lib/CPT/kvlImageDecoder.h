#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <functional>

namespace kelvra::kvl
{
/** Decodes an archive entry's image bytes. JUCE 7.0.5's PNG loader, built on the system libpng, returns from
    its error callback, so libpng long-jumps into a dead frame on any PNG it rejects: PNG bytes therefore
    never reach it and are decoded here through libpng with a jump target that lives while libpng runs.
    Other formats go to JUCE's loaders. A rejected image comes back null, reported in one line on standard
    error that names `name`. */
juce::Image decodeImage (const void* data, size_t numBytes, const juce::String& name);

/** The PNG decoder alone: a null image and the reason in `error` when libpng rejects the bytes or the
    image is larger than `maximumPixels`. Gives the same pixels as JUCE's loader for a sound PNG. */
juce::Image decodePng (const void* data, size_t numBytes, juce::String& error);

/** Told the name of an on-demand image the first time its pixels are read or drawn (`decodeNow` is no use),
    on the thread that does so. */
using UseListener = std::function<void (const juce::String& name)>;

/** An image that holds `bytes` and decodes them the first time its pixels are read or drawn, so artwork that
    is never shown costs its compressed size only. The size and pixel format come from the PNG header, read
    now; bytes `decodePng` would reject at the header give a null image (reported like `decodeImage`), and
    bytes that fail later decode to a transparent image of the announced size, reported once. Other formats
    are decoded now, as `decodeImage` does. Decoding runs on whichever thread first touches the pixels, or on
    the thread that calls `decodeNow`; a thread that needs the pixels during that decode waits for it. Apart
    from that the image is meant for one thread at a time, as JUCE's own images are. */
juce::Image decodeImageOnDemand (juce::MemoryBlock bytes, const juce::String& name, UseListener onFirstUse = {});

/** Decodes an image from `decodeImageOnDemand` now, on the calling thread, unless done already; does nothing
    for any other image. */
void decodeNow (const juce::Image& image);

/** True for bytes that JUCE's image formats would hand to their PNG loader. */
bool looksLikePng (const void* data, size_t numBytes) noexcept;

/** The largest image decoded, in pixels (8192 x 8192, 256 MB decoded): a damaged header must not ask for more. */
inline constexpr size_t maximumPixels = size_t (1) << 26;
} // namespace kelvra::kvl
