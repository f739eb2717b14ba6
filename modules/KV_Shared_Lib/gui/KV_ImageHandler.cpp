#include "KV_ImageHandler.h"

#include <KV_Shared_Lib/CPT/kvlCPTFile.h>
#include <KV_Shared_Lib/CPT/kvlException.h>
#include <KV_Shared_Lib/CPT/kvlImageDecoder.h>
#include <KV_Shared_Lib/CPT/kvlInput.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <tuple>

namespace kelvra::gui
{
juce::int64 ImageHandler::nextHandlerNumber()
{
    static std::atomic<juce::int64> count { 0 };
    return ++count;
}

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
        const juce::File archive (archivePath);
        archiveIdentity = archivePath + ":" + juce::String (archive.getSize()) + ":"
            + juce::String (archive.getLastModificationTime().toMilliseconds()) + ":";
    }
    catch (const kvl::Exception& e)
    {
        // A damaged archive must not take the editor down: it is reported and treated as missing.
        std::cerr << "Ignoring the image archive " << archivePath << ": " << e.message << " (" << e.code << ")" << std::endl;
        archiveMissing = true;
    }
}

ImageHandler::~ImageHandler()
{
    finishReading();
    {
        const std::lock_guard<std::mutex> lock (queueLock);
        queue.clear();
    }
    for (auto& decoder : decoders)
        decoder.join();
}

juce::File ImageHandler::getFile (const juce::String& path)
{
    finishReading();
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
    finishReading();
    juce::int64 hashCode = 0;
    juce::Image image;
    if (const auto found = prefetched.find (path); onDemand && found != prefetched.end())
    {
        std::tie (image, hashCode) = found->second;
        prefetched.erase (found);
    }
    else
    {
        image = readImage (path, onDemand, hashCode);
    }

    if (image.isValid())
    {
        juce::ImageCache::addImageToCache (image, hashCode);
        if (onDemand)
            handedOut.insert (path);
    }
    return image;
}

juce::Image ImageHandler::readImage (const juce::String& path, bool onDemand, juce::int64& hashCode)
{
    if (rejectedPaths.contains (path))
        return {};

    if (archiveMissing)
        return {};

    // Keyed by the archive's identity and the entry, and decoded without JUCE's PNG loader (a damaged image would
    // crash it). An image decoded on demand tells its first use to the handler that decoded it, so its key is
    // the handler's own (the next keys, one a handler): another handler of the same archive notes its own.
    hashCode = (archiveIdentity + path).hashCode64() + (onDemand ? handlerNumber : 0);
    if (auto cached = juce::ImageCache::getFromHashCode (hashCode); cached.isValid())
        return cached;

    // Read straight from the archive: an image needs no plain-file copy.
    auto bytes = readEntry (path);
    if (bytes.isEmpty())
        return {};

    const auto onFirstUse = [log = useLog, path] (const juce::String&)
    {
        const std::lock_guard<std::mutex> lock (log->lock);
        log->paths.add (path);
    };
    auto image = onDemand ? kvl::decodeImageOnDemand (std::move (bytes), path, onFirstUse)
                          : kvl::decodeImage (bytes.getData(), bytes.getSize(), path);
    if (image.isNull())
        rejectedPaths.add (path); // reported once
    return image;
}

juce::MemoryBlock ImageHandler::readData (const juce::String& path)
{
    finishReading();
    return archiveMissing ? juce::MemoryBlock() : readEntry (path);
}

juce::MemoryBlock ImageHandler::readEntry (const juce::String& path)
{
    juce::MemoryBlock bytes;
    try
    {
        const std::unique_ptr<kvl::Input> input (provider->IsPathFolder (path) ? nullptr
                                                                               : provider->CreateInputStreamForPath (path));
        if (input == nullptr)
            return {};

        bytes.setSize (input->GetSize());
        if (input->Read (static_cast<uint8_t*> (bytes.getData()), static_cast<uint32_t> (bytes.getSize())) != bytes.getSize())
            return {};
    }
    catch (const kvl::Exception& e)
    {
        std::cerr << "Cannot read " << path << " from the image archive: " << e.message << std::endl;
        return {};
    }
    return bytes;
}

void ImageHandler::prefetch (const juce::StringArray& paths)
{
    finishReading();
    // Threads of an earlier prefetch end once their queue is empty.
    for (auto& decoder : decoders)
        decoder.join();
    decoders.clear();

    reader = std::thread ([this, paths] { readPrefetches (paths); });
}

void ImageHandler::finishReading()
{
    if (reader.joinable())
        reader.join();
}

void ImageHandler::readPrefetches (const juce::StringArray& paths)
{
    std::vector<juce::Image> images;
    for (const auto& path : paths)
    {
        if (prefetched.count (path) != 0 || handedOut.count (path) != 0)
            continue;

        juce::int64 hashCode = 0;
        if (auto image = readImage (path, true, hashCode); image.isValid())
        {
            prefetched[path] = { image, hashCode };
            images.push_back (image);
        }
    }

    if (images.empty())
        return;

    std::sort (images.begin(), images.end(),
               [] (const juce::Image& a, const juce::Image& b)
               { return a.getWidth() * a.getHeight() > b.getWidth() * b.getHeight(); });
    queue.assign (images.begin(), images.end());

    // A few threads: the largest images take about as long as all the small ones together.
    const auto numDecoders = std::clamp (static_cast<int> (std::thread::hardware_concurrency()) - 1, 1, 4);
    for (int i = 0; i < numDecoders; ++i)
        decoders.emplace_back ([this] { decodeQueued(); });
}

void ImageHandler::decodeQueued()
{
    // What the message thread needs first it decodes itself, but it waits for an image already being decoded
    // here: at the message thread's priority, as a niced decoder on a busy machine held the first paint up to
    // 240 ms where it takes 30-50.

    for (;;)
    {
        juce::Image next;
        {
            const std::lock_guard<std::mutex> lock (queueLock);
            if (queue.empty())
                return;
            next = std::move (queue.front());
            queue.pop_front();
        }
        kvl::decodeNow (next);
    }
}

void ImageHandler::dropUnclaimedPrefetches()
{
    finishReading();
    {
        const std::lock_guard<std::mutex> lock (queueLock);
        queue.clear();
    }
    prefetched.clear();
}

juce::StringArray ImageHandler::getUsedPaths() const
{
    juce::StringArray used;
    {
        const std::lock_guard<std::mutex> lock (useLog->lock);
        used = useLog->paths;
    }

    juce::StringArray paths;
    for (const auto& path : used)
        paths.addIfNotAlreadyThere (path);
    return paths;
}
} // namespace kelvra::gui
