#pragma once

#include "KV_BoundedRead.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** The one reader and writer of the instrument's compressed value-tree files (properties, both library
    files, collection files, controller layouts): a bare zlib stream of JUCE's binary value-tree form, with
    no header or version of its own. */
class KV_GzipHandler
{
public:
    using FileKind = kelvra::bounded::FileKind;

    /** Writes the tree, replacing the file only once the whole stream is written; creates missing folders.
        Returns false, leaving any previous file intact, when the file cannot be written (or is a folder). */
    static bool writeValueTreeToFile (const juce::ValueTree& tree, const juce::File& file);

    /** The tree stored in the file; an invalid tree for a missing file, a folder, or data that is not a zlib
        stream of a value tree. The kind sets the size caps; a damaged per-user state file (properties,
        library) is kept beside as "NAME.damaged" so that defaults can replace it. */
    static juce::ValueTree getValueTreeFromFile (const juce::File& file, FileKind kind = FileKind::anyValueTree);

    /** As above, telling why nothing was read. */
    static juce::ValueTree getValueTreeFromFile (const juce::File& file, FileKind kind, kelvra::bounded::ReadStatus& status);

    /** `getValueTreeFromFile` as XML; null when that tree is invalid. */
    static std::unique_ptr<juce::XmlElement> getXmlFromFile (const juce::File& file, FileKind kind = FileKind::anyValueTree);

private:
    KV_GzipHandler() = delete;
};
