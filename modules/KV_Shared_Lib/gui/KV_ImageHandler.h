#pragma once

#include <KV_Shared_Lib/CPT/kvlFileSystemProvider.h>

#include <juce_graphics/juce_graphics.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace kelvra::gui
{
/** Opens an image archive once and hands out its entries as decoded images or plain files.

    A missing archive, a folder in its place, or an archive that cannot be read (reported once on
    standard error) leaves the handler without a provider: every image is then null and every file empty. */
class ImageHandler
{
public:
    /** `cacheFolder` receives the entries' plain-file copies; empty selects the archive reader's default. */
    explicit ImageHandler (juce::String archivePath, juce::File cacheFolder = {});
    ~ImageHandler();

    bool isArchiveMissing() const noexcept { return archiveMissing; }
    /** The archive reader; not for use while a prefetch reads from it. */
    kvl::FileSystemProvider* getProvider() const noexcept { return provider.get(); }

    /** The entry, read straight from the archive, decoded and kept in JUCE's image cache; null when missing or
        not an image. A damaged image is reported once on standard error and stays null. */
    juce::Image getImage (const juce::String& path);

    /** The same image, decoded the first time it is drawn or its pixels are read (see
        `kvl::decodeImageOnDemand`): what no view shows is never decoded. Null when missing or when its header
        is damaged; a damage found later leaves it transparent. Kept in JUCE's image cache apart from
        `getImage`'s. */
    juce::Image getImageOnDemand (const juce::String& path);

    /** The entry's plain-file copy; an empty file when it cannot be had. The first copy asked for in a run
        reads the whole archive (the copies' folder is named by its contents). */
    juce::File getFile (const juce::String& path);

    /** The entry's bytes, read straight from the archive; empty when missing, a folder or unreadable. */
    juce::MemoryBlock readData (const juce::String& path);

    /** Starts decoding the images at `paths` on background threads, largest first, so that the views asking
        for them soon after (`getImageOnDemand`) find their pixels ready or in the making. The entries are read
        from the archive on a thread of their own too; the calling thread, which must be the one that asks
        for images, waits for that reading only if it asks for anything before it has ended. Unknown, damaged
        and already handed out paths are skipped. */
    void prefetch (const juce::StringArray& paths);

    /** Forgets the prefetched images no view has asked for, which frees their pixels. */
    void dropUnclaimedPrefetches();

    /** The paths of the images from `getImageOnDemand` whose pixels have been read or drawn, in the order of
        their first use; a prefetch's own decoding is no use. */
    juce::StringArray getUsedPaths() const;

private:
    /** Numbers the handlers of a process from 1. */
    static juce::int64 nextHandlerNumber();

    struct UseLog
    {
        mutable std::mutex lock;
        juce::StringArray paths;
    };

    juce::Image loadImage (const juce::String& path, bool onDemand);
    juce::Image readImage (const juce::String& path, bool onDemand, juce::int64& hashCode);
    juce::MemoryBlock readEntry (const juce::String& path);
    void readPrefetches (const juce::StringArray& paths);
    void decodeQueued();
    /** Waits for a prefetch's reading: until it ends, the archive and the lists are the reader's. */
    void finishReading();

    bool archiveMissing = false;
    std::unique_ptr<kvl::FileSystemProvider> provider;
    juce::String archiveIdentity; // path, size and time: the images' cache keys start with it
    const juce::int64 handlerNumber = nextHandlerNumber(); // 1 for a process's first handler
    juce::StringArray rejectedPaths;
    std::shared_ptr<UseLog> useLog = std::make_shared<UseLog>();

    std::set<juce::String> handedOut;
    std::map<juce::String, std::pair<juce::Image, juce::int64>> prefetched; // with their image-cache keys
    std::mutex queueLock;
    std::deque<juce::Image> queue; // what the decoder threads have still to decode
    std::vector<std::thread> decoders;
    std::thread reader;

    JUCE_DECLARE_NON_COPYABLE (ImageHandler)
};
} // namespace kelvra::gui
