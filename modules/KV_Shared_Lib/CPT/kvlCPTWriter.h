#pragma once

#include "kvlCPTCipher.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace kelvra::kvl
{
/** Builds a CPT block archive (the format CPTFile reads): folders and files by relative path, an
    information text, and optionally every block after block 0 enciphered.

    Plain archives pack entry data back to back after the table. Enciphered archives start the table's
    region and every entry on a block boundary and pad them to whole blocks, because the reader deciphers
    whole 4096-byte blocks counted from the start of the file (table) or of the entry (data). */
class CPTWriter
{
public:
    void setInformation (const juce::String& text) { information = text; }
    void setEncipherment (uint32_t seed) { encipherSeed = seed; }

    /** Adds a folder entry and the folders above it. Fails on an unsafe name or a name taken by a file. */
    juce::Result addFolder (const juce::String& name);

    /** Adds a file entry (and its missing parent folders). Fails on an unsafe or duplicate name. */
    juce::Result addFile (const juce::String& name, juce::MemoryBlock data);

    /** Adds every file and folder below `folder` by its relative path, in sorted order. */
    juce::Result addFolderContents (const juce::File& folder);

    /** Writes the archive to a temporary sibling and renames it into place. */
    juce::Result write (const juce::File& archive) const;

    /** The archive's bytes. */
    juce::MemoryBlock build() const;

    int getNumEntries() const noexcept { return int (entries.size()); }
    int getNumFiles() const noexcept;

private:
    struct Entry
    {
        juce::String name;
        bool isFolder = false;
        juce::MemoryBlock data;
        uint32_t id = 0;
        uint32_t parentId = 0;
    };

    const Entry* find (const juce::String& name) const;
    juce::Result addParents (const juce::String& name, uint32_t& parentId);

    juce::String information;
    std::optional<uint32_t> encipherSeed;
    std::vector<Entry> entries;
};
} // namespace kelvra::kvl
