/*
 * Replaces a file by filling a hidden sibling, syncing it, renaming it over the target and then
 * syncing the folder, in that order, so the target's path shows either the old content or the new.
 * PendingFile holds both paths and whether the rename took place; writeFileAtomically drives write
 * and then replaceTarget, and an early exit leaves the destructor to unlink the temporary. The
 * clean-up of leftovers goes by name and age alone.
 */
#include "KV_AtomicFileWrite.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvra
{
namespace
{
    const juce::String temporaryPrefix { ".torvane-tmp-" };
    constexpr int randomHexDigits = 16;
    // A writer keeps its temporary for well under a second; older ones belong to a writer that was killed.
    constexpr juce::int64 staleTemporaryMilliseconds = 60 * 1000;

    bool writeAll (int descriptor, const char* data, std::size_t size)
    {
        while (size > 0)
        {
            const auto written = ::write (descriptor, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            // A short count is how a full disk or a file-size limit shows; the rest is tried once more and
            // then fails with the error.
            if (written <= 0)
                return false;
            data += written;
            size -= static_cast<std::size_t> (written);
        }
        return true;
    }

    // Follows symbolic links, as stat does. An error other than a missing path, such as a folder
    // that may not be searched, counts as not regular.
    bool isRegularOrMissing (const juce::File& file)
    {
        struct stat info
        {
        };
        if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return errno == ENOENT;
        return S_ISREG (info.st_mode);
    }

    void syncFolder (const juce::File& folder)
    {
        // The rename itself is only durable once the folder is synced; where that is not possible the data is.
        const auto descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor >= 0)
        {
            ::fsync (descriptor);
            ::close (descriptor);
        }
    }

    bool isLegacyTemporaryName (const juce::String& name)
    {
        // JUCE's TemporaryFile: ".<name>_temp<hex>[.<extension>]".
        const auto marker = name.lastIndexOf ("_temp");
        if (! name.startsWithChar ('.') || marker < 1)
            return false;

        // In ".song_temp1a2f.xml" the marker is at 5, the rest is "1a2f.xml" and the cut at the
        // dot leaves "1a2f", which is accepted.
        auto hex = name.substring (marker + 5);
        if (const auto dot = hex.indexOfChar ('.'); dot >= 0)
            hex = hex.substring (0, dot);
        return hex.isNotEmpty() && hex.containsOnly ("0123456789abcdef");
    }
} // namespace

PendingFile::PendingFile (const juce::File& targetToReplace) : target (targetToReplace)
{
    // An empty target leaves the temporary empty too, so write and replaceTarget return false and
    // the destructor does nothing.
    if (target == juce::File())
        return;

    auto& random = juce::Random::getSystemRandom();
    // The temporary lies in the target's own folder because rename cannot cross file systems.
    temporary = target.getSiblingFile (temporaryPrefix
                                       + juce::String::toHexString (random.nextInt64()).paddedLeft ('0', randomHexDigits));
}

PendingFile::~PendingFile()
{
    if (! replaced && temporary != juce::File())
        ::unlink (temporary.getFullPathName().toRawUTF8());
}

bool PendingFile::write (const std::function<bool (juce::OutputStream&)>& writeContent)
{
    if (temporary == juce::File())
        return false;

    // The content is built in memory first, so a callback that returns false creates no file, and
    // the full size is known for the comparison below.
    juce::MemoryOutputStream content;
    if (! writeContent (content))
        return false;
    content.flush();

    const auto path = temporary.getFullPathName();
    ::unlink (path.toRawUTF8());
    // O_EXCL makes the open fail if something has reappeared at this path since the unlink.
    const auto descriptor = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;

    const auto size = content.getDataSize();
    auto ok = writeAll (descriptor, static_cast<const char*> (content.getData()), size);
    ok = ok && ::fsync (descriptor) == 0;

    struct stat info
    {
    };
    ok = ok && ::fstat (descriptor, &info) == 0 && info.st_size == static_cast<off_t> (size);
    // close stands first so that the descriptor is released even after an earlier step failed; its
    // own error counts as a failure too.
    ok = (::close (descriptor) == 0) && ok;
    return ok;
}

bool PendingFile::replaceTarget()
{
    if (replaced || temporary == juce::File() || ! temporary.existsAsFile() || ! isRegularOrMissing (target))
        return false;

    if (::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return false;

    // From here the temporary's name is gone, so the destructor must not unlink it.
    replaced = true;
    syncFolder (target.getParentDirectory());
    return true;
}

bool writeFileAtomically (const juce::File& target, const std::function<bool (juce::OutputStream&)>& writeContent)
{
    if (target == juce::File() || ! isRegularOrMissing (target))
        return false;

    if (! target.getParentDirectory().createDirectory())
        return false;

    PendingFile pending (target);
    return pending.write (writeContent) && pending.replaceTarget();
}

bool isTemporaryFileName (const juce::String& fileName)
{
    return fileName.startsWith (temporaryPrefix) || isLegacyTemporaryName (fileName);
}

int removeStaleTemporaries (const juce::File& folder)
{
    if (! folder.isDirectory())
        return 0;

    const auto now = juce::Time::getCurrentTime();
    int removed = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        if (! isTemporaryFileName (file.getFileName()) || ! isRegularOrMissing (file))
            continue;
        // A modification time in the future gives a negative age, and the file is kept.
        if ((now - entry.getModificationTime()).inMilliseconds() < staleTemporaryMilliseconds)
            continue;
        if (file.deleteFile())
            ++removed;
    }
    return removed;
}
} // namespace kelvra
