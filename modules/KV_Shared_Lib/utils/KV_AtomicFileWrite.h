#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kelvra
{
/** A hidden temporary file beside a target, for content that must replace the target whole or not at all.
    Its short name fits beside any target name the file system allows. The destructor removes it unless it
    replaced the target. */
class PendingFile
{
public:
    explicit PendingFile (const juce::File& target);
    ~PendingFile();

    PendingFile (const PendingFile&) = delete;
    PendingFile& operator= (const PendingFile&) = delete;

    const juce::File& getFile() const noexcept { return temporary; }

    /** Writes the content into the temporary: every write's count is checked, the size on disk compared and
        the data synced, so a full disk or a file-size limit is a failure, never a short file. */
    bool write (const std::function<bool (juce::OutputStream&)>& writeContent);

    /** Renames the temporary (which must hold the complete content) over the target. Refuses when the target
        is a folder, a pipe, a device or anything else but a regular file. */
    bool replaceTarget();

private:
    juce::File target;
    juce::File temporary;
    bool replaced = false;
};

/** Writes a file through a `PendingFile` that replaces the target only once everything was written and
    synced, so a failed write (full disk, a writer that gives up, a crash half way) leaves the previous file
    intact. Creates missing parent folders. Returns false, leaving the target untouched, when the target is
    not a regular file, the temporary cannot be written in full, `writeContent` returns false or the rename
    fails. */
bool writeFileAtomically (const juce::File& target, const std::function<bool (juce::OutputStream&)>& writeContent);

/** True for the names of the hidden temporaries this writer (or an older one) leaves after a crash. */
bool isTemporaryFileName (const juce::String& fileName);

/** Deletes the temporaries a killed writer left directly in `folder`, once they are old enough that no
    running writer can still own them. Returns how many were removed. */
int removeStaleTemporaries (const juce::File& folder);
} // namespace kelvra
