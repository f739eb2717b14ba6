/*
 * Collects folders and files in memory and lays them out as one archive image. addFolder and
 * addFile check the name, let addParents supply the folders above it and append to the shared
 * entry list; addFolderContents feeds both from disk. build turns that list into header, table and
 * data without changing it, and write stores the result. Parents come before their children in the
 * list because they are appended first.
 */
#include "kvlCPTWriter.h"

#include "kvlCPTFile.h"
#include "kvlCPTFormat.h"

#include <KV_Shared_Lib/utils/KV_AtomicFileWrite.h>

namespace kelvra::kvl
{
namespace
{
    // Whole blocks stay as they are: 0 gives 0, 4096 gives 4096 and 4097 gives 8192.
    uint64_t roundUpToBlock (uint64_t value)
    {
        return (value + cptformat::blockSize - 1) / cptformat::blockSize * cptformat::blockSize;
    }

    void appendUInt16 (juce::MemoryOutputStream& out, uint16_t value)
    {
        out.writeShort (short (value));
    }
    void appendUInt32 (juce::MemoryOutputStream& out, uint32_t value)
    {
        out.writeInt (int (value));
    }

    void appendTag (juce::MemoryOutputStream& out, const char* tag)
    {
        out.write (tag, 4);
    }
} // namespace

// The returned pointer refers into the entry vector, so it must not be used after another entry is
// appended. The search is linear and compares full relative paths.
const CPTWriter::Entry* CPTWriter::find (const juce::String& name) const
{
    for (const auto& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// Visits every segment but the last and leaves the id of the nearest folder in parentId. For
// "a/b/c.png" it finds or creates "a" and "a/b" and returns the id of "a/b"; a name without a
// slash keeps the top-level id.
juce::Result CPTWriter::addParents (const juce::String& name, uint32_t& parentId)
{
    parentId = cptformat::topLevelParentId;
    const auto segments = juce::StringArray::fromTokens (name, "/", {});
    juce::String folderName;

    for (int i = 0; i < segments.size() - 1; ++i)
    {
        folderName += (i == 0 ? "" : "/") + segments[i];
        if (const auto* existing = find (folderName))
        {
            // A file in the way is met before this call has created any folder, because the file's
            // own parents are already in the list. A failure here therefore leaves the entries
            // unchanged.
            if (! existing->isFolder)
                return juce::Result::fail ("a file is in the way of folder " + folderName);
            parentId = existing->id;
            continue;
        }

        Entry folder;
        folder.name = folderName;
        folder.isFolder = true;
        // Ids are list positions counted from 1, which keeps 0 free for the top level. This relies
        // on entries being appended and never removed.
        folder.id = uint32_t (entries.size()) + 1;
        folder.parentId = parentId;
        parentId = folder.id;
        entries.push_back (std::move (folder));
    }

    return juce::Result::ok();
}

juce::Result CPTWriter::addFolder (const juce::String& name)
{
    if (! CPTFile::isSafeEntryName (name))
        return juce::Result::fail ("unsafe entry name: " + name);

    // Naming an existing folder again succeeds, so a folder created earlier as a parent can still
    // be added explicitly.
    if (const auto* existing = find (name))
        return existing->isFolder ? juce::Result::ok() : juce::Result::fail ("a file has the name " + name);

    uint32_t parentId = 0;
    if (auto result = addParents (name, parentId); result.failed())
        return result;

    Entry folder;
    folder.name = name;
    folder.isFolder = true;
    // The id is taken after addParents has run, since that call may have lengthened the list.
    folder.id = uint32_t (entries.size()) + 1;
    folder.parentId = parentId;
    entries.push_back (std::move (folder));
    return juce::Result::ok();
}

juce::Result CPTWriter::addFile (const juce::String& name, juce::MemoryBlock data)
{
    if (! CPTFile::isSafeEntryName (name))
        return juce::Result::fail ("unsafe entry name: " + name);

    // Unlike addFolder, a name already taken by a folder fails here as well as one taken by a
    // file.
    if (find (name) != nullptr)
        return juce::Result::fail ("duplicate entry name: " + name);

    uint32_t parentId = 0;
    if (auto result = addParents (name, parentId); result.failed())
        return result;

    Entry file;
    file.name = name;
    file.data = std::move (data);
    file.id = uint32_t (entries.size()) + 1;
    file.parentId = parentId;
    entries.push_back (std::move (file));
    return juce::Result::ok();
}

juce::Result CPTWriter::addFolderContents (const juce::File& folder)
{
    if (! folder.isDirectory())
        return juce::Result::fail ("not a folder: " + folder.getFullPathName());

    auto children = folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no);
    // Sorting makes the entry order, and with it ids and offsets, independent of the order in
    // which the file system lists the children.
    std::sort (children.begin(), children.end(),
               [&folder] (const juce::File& a, const juce::File& b)
               { return a.getRelativePathFrom (folder) < b.getRelativePathFrom (folder); });

    for (const auto& child : children)
    {
        const auto name = child.getRelativePathFrom (folder);
        juce::Result result = juce::Result::ok();

        if (child.isDirectory())
        {
            result = addFolder (name);
        }
        else
        {
            juce::MemoryBlock data;
            if (! child.loadFileAsData (data))
                return juce::Result::fail ("cannot read " + child.getFullPathName());
            result = addFile (name, std::move (data));
        }

        if (result.failed())
            return result;
    }

    return juce::Result::ok();
}

int CPTWriter::getNumFiles() const noexcept
{
    int count = 0;
    for (const auto& entry : entries)
        count += entry.isFolder ? 0 : 1;
    return count;
}

// The table stores data offsets but comes before the data, so its full length is worked out first,
// then the offsets, and only then are the index and the data written.
juce::MemoryBlock CPTWriter::build() const
{
    const bool enciphered = encipherSeed.has_value();

    // Header and table, from the header offset on.
    juce::MemoryOutputStream table;
    appendUInt32 (table, cptformat::magic);
    appendUInt16 (table, cptformat::majorVersion);
    appendUInt16 (table, cptformat::minorVersion);
    appendUInt32 (table, 0); // header value: unused by readers

    const auto infoBytes = information.toUTF8();
    // The UTF-8 size counts the terminating zero, which is not stored.
    const auto infoLength = uint32_t (infoBytes.sizeInBytes() - 1);
    appendTag (table, cptformat::infoTag);
    appendUInt32 (table, infoLength);
    table.write (infoBytes.getAddress(), infoLength);

    // Covers the entry count plus, for each entry, a 16-bit kind, five 32-bit fields and the
    // name's bytes. A single entry called "a.png" gives 4 + 2 + 20 + 5 = 31. Any change to the
    // fields written below must be repeated here.
    uint64_t indexLength = sizeof (uint32_t);
    for (const auto& entry : entries)
        indexLength += sizeof (uint16_t) + 5 * sizeof (uint32_t) + entry.name.getNumBytesAsUTF8();

    // The 8 bytes are the index tag and its length field, which are not in the table yet.
    const auto tableEnd = cptformat::headerOffset + table.getDataSize() + 8 + indexLength;
    auto dataOffset = enciphered ? roundUpToBlock (tableEnd) : tableEnd;
    std::vector<uint64_t> offsets;

    for (const auto& entry : entries)
    {
        offsets.push_back (entry.isFolder ? 0 : dataOffset);
        // An enciphered entry of 5000 bytes advances the offset by 8192, a plain one by 5000. An
        // empty file advances it by nothing.
        if (! entry.isFolder)
            dataOffset += enciphered ? roundUpToBlock (entry.data.getSize()) : entry.data.getSize();
    }

    appendTag (table, cptformat::indexTag);
    appendUInt32 (table, uint32_t (indexLength));
    appendUInt32 (table, uint32_t (entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        appendUInt16 (table, entry.isFolder ? cptformat::folderKind : cptformat::fileKind);
        appendUInt32 (table, uint32_t (entry.name.getNumBytesAsUTF8()));
        table.write (entry.name.toRawUTF8(), entry.name.getNumBytesAsUTF8());
        appendUInt32 (table, uint32_t (offsets[i]));
        appendUInt32 (table, uint32_t (entry.isFolder ? 0 : entry.data.getSize()));
        appendUInt32 (table, entry.id);
        appendUInt32 (table, entry.parentId);
    }
    jassert (cptformat::headerOffset + table.getDataSize() == tableEnd);

    // By now dataOffset is the end of the last entry and so the archive's size. Zero filling
    // supplies the unused part of block 0 and the padding between entries.
    juce::MemoryBlock archive (size_t (dataOffset), true);
    auto* bytes = static_cast<uint8_t*> (archive.getData());

    if (enciphered)
    {
        bytes[0] = cptformat::encipheredFlag;
        // The seed is stored lowest byte first: 0x11223344 becomes 44 33 22 11. Block 0 stays
        // unenciphered because the key is derived from this seed.
        for (int i = 0; i < 4; ++i)
            bytes[cptformat::seedOffset + size_t (i)] = uint8_t (*encipherSeed >> (8 * i));
    }

    std::memcpy (bytes + cptformat::headerOffset, table.getData(), table.getDataSize());
    for (size_t i = 0; i < entries.size(); ++i)
        if (! entries[i].isFolder && entries[i].data.getSize() > 0)
            std::memcpy (bytes + offsets[i], entries[i].data.getData(), entries[i].data.getSize());

    if (enciphered)
    {
        // Every block after block 0 is enciphered as the reader loads it: the table's blocks from the file's
        // start, each entry's blocks from the entry's own start (both block-aligned here).
        const auto key = cipher::deriveKey (*encipherSeed);
        cipher::encipher (bytes + cptformat::headerOffset, size_t (archive.getSize() - cptformat::headerOffset), key);
    }

    return archive;
}

juce::Result CPTWriter::write (const juce::File& archive) const
{
    const auto data = build();
    const auto written = writeFileAtomically (
        archive, [&data] (juce::OutputStream& stream) { return stream.write (data.getData(), data.getSize()); });
    if (! written)
        return juce::Result::fail ("cannot write " + archive.getFullPathName());

    return juce::Result::ok();
}
} // namespace kelvra::kvl
