#include "KV_ImageHandler.h"

#include <KV_Shared_Lib/CPT/kvlCPTFile.h>
#include <KV_Shared_Lib/CPT/kvlException.h>
#include <KV_Shared_Lib/CPT/kvlImageDecoder.h>

#include <iostream>

namespace kelvra::gui
{
ImageHandler::ImageHandler (juce::String archivePath, juce::File cacheFolder)
{
    if (archivePath.isEmpty() || ! juce::File::isAbsolutePath (archivePath) || ! juce::File (archivePath).existsAsFile())
    {
        archiveMissing = true;
        return;
    }

    try
    {
        provider = std::make_unique<kvl::CPTFile> (archivePath, cacheFolder);
    }
    catch (const kvl::Exception& e)
    {
        // A damaged archive must not take the editor down: it is reported and treated as missing.
        std::cerr << "Ignoring the image archive " << archivePath << ": " << e.message << " (" << e.code << ")" << std::endl;
        archiveMissing = true;
    }
}

ImageHandler::~ImageHandler() = default;

juce::File ImageHandler::getFile (const juce::String& path)
{
    if (archiveMissing)
        return {};

    try
    {
        return provider->GetJuceFileForPath (path);
    }
    catch (const kvl::Exception& e)
    {
        std::cerr << "Cannot read " << path << " from the image archive: " << e.message << std::endl;
        return {};
    }
}

juce::Image ImageHandler::getImage (const juce::String& path)
{
    return loadImage (path, false);
}

juce::Image ImageHandler::getImageOnDemand (const juce::String& path)
{
    return loadImage (path, true);
}

juce::Image ImageHandler::loadImage (const juce::String& path, bool onDemand)
{
    if (rejectedPaths.contains (path))
        return {};

    const auto file = getFile (path);
    if (file == juce::File())
        return {};

    // Cached under the key JUCE's getFromFile uses (the next key for an image decoded on demand), but decoded
    // without JUCE's PNG loader (a damaged image would crash it).
    const auto hashCode = file.hashCode64() + (onDemand ? 1 : 0);
    if (auto cached = juce::ImageCache::getFromHashCode (hashCode); cached.isValid())
        return cached;

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return {};

    auto image =
        onDemand ? kvl::decodeImageOnDemand (std::move (bytes), path) : kvl::decodeImage (bytes.getData(), bytes.getSize(), path);
    if (image.isNull())
    {
        rejectedPaths.add (path); // reported once
        return {};
    }

    juce::ImageCache::addImageToCache (image, hashCode);
    return image;
}
} // namespace kelvra::gui
