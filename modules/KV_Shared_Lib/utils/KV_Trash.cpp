/*
 * Moves an item to the trash in two steps: creating the info file exclusively claims a name, then
 * a rename brings the item into the files folder under that name. A name that cannot be claimed
 * leads to the next numbered one. If the rename fails, the info file is deleted again, so the
 * trash does not list an item it never received.
 */
#include "KV_Trash.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace kelvra
{
namespace
{
    // Bounds the search for a name, which also ends it when the info file can never be created.
    constexpr int maximumNameAttempts = 10000;
    constexpr int infoFileMode = 0600;

    /** The path as the trash info's "Path" key wants it: percent-encoded bytes, slashes kept. */
    juce::String encodePath (const juce::String& path)
    {
        juce::String encoded;
        for (const auto* c = path.toRawUTF8(); *c != 0; ++c)
        {
            // Unsigned, so that bytes above 127 do not turn negative and print as eight hex
            // digits. A space becomes "%20", and "é", two bytes in UTF-8, becomes "%C3%A9".
            const auto byte = static_cast<unsigned char> (*c);
            if (juce::CharacterFunctions::isLetterOrDigit (static_cast<char> (byte))
                || juce::String ("/-_.~").containsChar (static_cast<char> (byte)))
                encoded << static_cast<char> (byte);
            else
                encoded << '%' << juce::String::toHexString (static_cast<int> (byte)).paddedLeft ('0', 2).toUpperCase();
        }
        return encoded;
    }

    /** Creates "info/<name>.trashinfo" only if no such file exists, so two trashings never share a name. */
    bool createInfoFileExclusively (const juce::File& infoFile, const juce::String& content)
    {
        const auto handle = ::open (infoFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, infoFileMode);
        if (handle < 0)
            return false;

        const auto* bytes = content.toRawUTF8();
        const auto size = static_cast<ssize_t> (content.getNumBytesAsUTF8());
        const auto written = ::write (handle, bytes, static_cast<size_t> (size));
        const auto closed = ::close (handle);

        // A short write or a failed close counts as failure. Deleting the partial file frees the
        // name again.
        if (written != size || closed != 0)
        {
            infoFile.deleteFile();
            return false;
        }
        return true;
    }
} // namespace

juce::File getUserTrashFolder()
{
    // A relative XDG_DATA_HOME is ignored, as if it were not set.
    if (const auto* dataHome = std::getenv ("XDG_DATA_HOME"); dataHome != nullptr && juce::File::isAbsolutePath (dataHome))
        return juce::File (dataHome).getChildFile ("Trash");

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash");
}

bool moveFileToTrash (const juce::File& item)
{
    if (! item.exists())
        return false;

    const auto trash = getUserTrashFolder();
    const auto filesFolder = trash.getChildFile ("files");
    const auto infoFolder = trash.getChildFile ("info");
    if (! filesFolder.createDirectory() || ! infoFolder.createDirectory())
        return false;

    // Built once, since the text does not depend on the name the item gets in the trash.
    const auto content = "[Trash Info]\nPath=" + encodePath (item.getFullPathName())
        + "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

    const auto baseName = item.getFileNameWithoutExtension();
    const auto extension = item.getFileExtension();

    for (int attempt = 0; attempt < maximumNameAttempts; ++attempt)
    {
        // "a.wav" is tried first, then "a 2.wav", "a 3.wav" and so on; the number goes before the
        // extension.
        const auto name = attempt == 0 ? item.getFileName() : baseName + " " + juce::String (attempt + 1) + extension;
        const auto target = filesFolder.getChildFile (name);
        const auto infoFile = infoFolder.getChildFile (name + ".trashinfo");

        // The target is checked as well because an item can lie in "files" without an info file,
        // and rename would silently replace an existing file.
        if (target.exists() || ! createInfoFileExclusively (infoFile, content))
            continue;

        if (std::rename (item.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
            return true;

        // Another name would not help when the rename itself fails, as it does across file
        // systems, so the claim is withdrawn and the search ends.
        infoFile.deleteFile();
        return false;
    }

    return false;
}
} // namespace kelvra
