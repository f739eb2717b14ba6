/*
 * Provides the browser's logo from embedded PNG data through JUCE's image cache.
 */
#include "KV_VORN_PatchBrowser.h"

#include <BinaryData.h>

namespace kelvra::vorn
{
juce::Image getPatchBrowserLogo()
{
    return juce::ImageCache::getFromMemory (BinaryData::KVwhite_png, BinaryData::KVwhite_pngSize);
}
} // namespace kelvra::vorn
