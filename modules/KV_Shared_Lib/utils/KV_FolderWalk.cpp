/*
 * Walks the tree with a queue instead of recursion. The root is queued first; each folder taken
 * from the front is listed and sorted, its subfolders join the back, and its matching files go
 * straight into the result. Two sets of identities, which live for one call, decide whether a
 * folder is queued or a file is listed a second time.
 */
#include "KV_FolderWalk.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace kelvra
{
namespace
{
    /** Device and inode of what a path leads to, links followed: the same folder under any of its names. */
    using Identity = std::pair<dev_t, ino_t>;

    // Empty when stat fails, as for a missing path or a dangling link. The walk then skips a
    // folder but still lists a file.
    std::optional<Identity> identityOf (const juce::File& file)
    {
        struct stat info;
        if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return std::nullopt;
        return Identity { info.st_dev, info.st_ino };
    }

    juce::StringArray parsePatterns (const juce::String& wildcard)
    {
        juce::StringArray patterns;
        // "*.wav; *.aif" becomes "*.wav" and "*.aif"; a separator inside quotes does not split. An
        // empty wildcard leaves no patterns, so no file matches.
        patterns.addTokens (wildcard, ";,", "\"'");
        patterns.trim();
        patterns.removeEmptyStrings();
        return patterns;
    }

    struct Child
    {
        juce::File file;
        bool isFolder = false;
    };
} // namespace

juce::Array<juce::File> findFilesBelow (const juce::File& root, const juce::String& wildcard)
{
    juce::Array<juce::File> found;
    const auto rootIdentity = identityOf (root);
    if (! rootIdentity || ! root.isDirectory())
        return found;

    const auto patterns = parsePatterns (wildcard);
    const auto ignoreCase = ! juce::File::areFileNamesCaseSensitive();
    const auto matches = [&patterns, ignoreCase] (const juce::String& name)
    {
        for (const auto& pattern : patterns)
            if (name.matchesWildcard (pattern, ignoreCase))
                return true;
        return false;
    };

    // The root counts as entered from the start, so a link back to it is not queued.
    std::set<Identity> enteredFolders { *rootIdentity };
    std::set<Identity> listedFiles;
    std::deque<juce::File> folders { root };
    std::vector<Child> children;

    while (! folders.empty())
    {
        // A copy, since the pop destroys the queue's front element.
        const auto folder = folders.front();
        folders.pop_front();

        children.clear();
        for (const auto& entry : juce::RangedDirectoryIterator (
                 folder, false, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
            children.push_back ({ entry.getFile(), entry.isDirectory() });

        // The order also picks the survivor among several names of one file: of the hard links
        // "a.wav" and "b.wav" in one folder, only "a.wav" is listed.
        std::sort (children.begin(), children.end(),
                   [] (const Child& a, const Child& b) { return a.file.getFileName() < b.file.getFileName(); });

        for (const auto& child : children)
        {
            if (child.isFolder)
            {
                // Marked when queued, not when taken out, so two links met before the folder's
                // turn cannot queue it twice.
                if (const auto identity = identityOf (child.file); identity && enteredFolders.insert (*identity).second)
                    folders.push_back (child.file);
                continue;
            }

            // Tested before the identity is recorded: a file under a name that does not match must
            // not block a matching link to it found later.
            if (! matches (child.file.getFileName()))
                continue;

            // A name that leads nowhere (a dangling link) is listed as JUCE's listing would: its reader refuses it.
            if (const auto identity = identityOf (child.file); ! identity || listedFiles.insert (*identity).second)
                found.add (child.file);
        }
    }
    return found;
}
} // namespace kelvra
