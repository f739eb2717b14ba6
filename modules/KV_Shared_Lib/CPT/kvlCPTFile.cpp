/*
 * Opens an archive, reads its whole table of entries into memory once, and afterwards answers path
 * lookups from that table and copies single entries out to a cache folder on disk. The constructor
 * does the parsing: small readers pull little-endian fields through one buffered block, which is
 * deciphered as it is loaded, and any fault throws. Entry data takes another route, through a
 * separate input stream that gets its offset, size and key from the table. Block buffer, read
 * position and file handle are shared, changing state, so the parsing reads must run strictly in
 * file order.
 */
#include "kvlCPTFile.h"

#include "kvlCPTFileInput.h"
#include "kvlException.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace kelvra::kvl
{
namespace
{
    constexpr const char* sourceName = "modules/KV_Shared_Lib/CPT/kvlCPTFile";
    constexpr int openFailureCode = -69999;
    constexpr int formatFailureCode = -64444;
    constexpr int noOpenFileCode = 1;
    constexpr int copyChunkSize = 256;
    constexpr int copyStreamBufferSize = 16384;
    constexpr const char* copyExtension = ".kelvra";

    juce::File getDefaultCacheRoot()
    {
        juce::File base;
        // A relative or unset XDG_CACHE_HOME is passed over for ~/.cache. With /var/c the copies
        // go under /var/c/Kelvra/CPT.
        if (const auto* xdgCache = std::getenv ("XDG_CACHE_HOME"); xdgCache != nullptr && juce::File::isAbsolutePath (xdgCache))
            base = juce::File (xdgCache);
        else
            base = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache");

        return base.getChildFile ("Kelvra").getChildFile ("CPT");
    }

    // Cache folder names are built from hashes that start here, so another start value would leave
    // the copies already on disk unfound.
    constexpr uint64_t hashStart = 0xCBF29CE484222325ull;
    // Affects only how much is read at a time: hashing a file in pieces gives the same result as
    // hashing it whole.
    constexpr size_t fingerprintChunkSize = 65536;

    /** 64-bit FNV-1a, continued over more bytes: stable in every run. */
    uint64_t hashBytes (uint64_t hash, const uint8_t* bytes, size_t numBytes) noexcept
    {
        // The incoming hash is carried on, so feeding "ab" equals feeding "a" and then "b"; zero
        // bytes return it unchanged.
        for (size_t i = 0; i < numBytes; ++i)
        {
            hash ^= bytes[i];
            hash *= 0x100000001B3ull;
        }
        return hash;
    }

    uint64_t hashIdentity (const juce::String& identity)
    {
        return hashBytes (hashStart, reinterpret_cast<const uint8_t*> (identity.toRawUTF8()), identity.getNumBytesAsUTF8());
    }

    /** Information text: plain ASCII as it is; otherwise valid UTF-8, else nothing. */
    juce::String decodeInformation (const std::vector<char>& bytes)
    {
        // The buffer must hold a terminating zero; the constructor makes it one byte longer than
        // the text for that.
        const auto length = std::strlen (bytes.data());
        bool isAscii = true;
        // The cast matters where char is signed: byte 0xC3 would be negative there and pass as
        // below 128.
        for (size_t i = 0; i < length; ++i)
            isAscii = isAscii && uint8_t (bytes[i]) < 128;

        if (isAscii)
            return juce::String (bytes.data(), length);

        if (juce::CharPointer_UTF8::isValidString (bytes.data(), int (length)))
            return juce::String::fromUTF8 (bytes.data(), int (length));

        return {};
    }

    /** Names: UTF-8 when valid, else one Latin-1 character a byte; either way up to the first NUL. */
    juce::String decodeName (const std::vector<char>& bytes)
    {
        const auto length = std::strlen (bytes.data());
        if (juce::CharPointer_UTF8::isValidString (bytes.data(), int (length)))
            return juce::String::fromUTF8 (bytes.data(), int (length));

        juce::String name;
        // Without the cast to uint8_t a signed char would widen to a wrong character; byte 0xE9
        // has to become U+00E9.
        for (size_t i = 0; i < length; ++i)
            name += juce::String::charToString (juce::juce_wchar (uint8_t (bytes[i])));
        return name;
    }
} // namespace

CPTFile::CPTFile (juce::String path, juce::File cacheFolder)
    : archivePath (std::move (path)),
      cacheRoot (cacheFolder == juce::File() ? getDefaultCacheRoot() : cacheFolder)
{
    // An absolute path comes through getChildFile as it is; a relative one is resolved here, so a
    // later change of working directory does not move archiveFile.
    if (archivePath.isNotEmpty())
        archiveFile = juce::File::getCurrentWorkingDirectory().getChildFile (archivePath);

    handle.reset (std::fopen (archivePath.toRawUTF8(), "rb"));
    if (handle == nullptr)
        fail ("Couldn't open file", __LINE__, openFailureCode);

    struct stat status
    {
    };
    // Asked of the open handle, not the path, so the size belongs to the file being read. fopen
    // can succeed on a directory on some systems, hence the regular-file test.
    if (fstat (fileno (handle.get()), &status) != 0 || ! S_ISREG (status.st_mode))
        fail ("Couldn't open file", __LINE__, openFailureCode);
    fileSize = uint64_t (status.st_size);

    // Block 0 is never enciphered; a file too short to hold it reads as zeros.
    LoadBlock (0);
    if (block[0] == cptformat::encipheredFlag)
    {
        // The seed is stored lowest byte first: bytes 78 56 34 12 give 0x12345678.
        seed = uint32_t (block[cptformat::seedOffset]) | (uint32_t (block[cptformat::seedOffset + 1]) << 8)
            | (uint32_t (block[cptformat::seedOffset + 2]) << 16) | (uint32_t (block[cptformat::seedOffset + 3]) << 24);
        key = cipher::deriveKey (seed);
        // Set only after block 0 was loaded as plain bytes and the key derived: from here on
        // LoadBlock deciphers what it reads.
        enciphered = true;
    }

    // Tested before the magic is read, so a very short file is reported as not being an archive
    // and not as a damaged one.
    if (fileSize < cptformat::headerOffset + sizeof (uint32_t))
        fail ("Not a valid CPT file", __LINE__, formatFailureCode);

    readPosition = cptformat::headerOffset;
    if (readUInt32() != cptformat::magic)
        fail ("Not a valid CPT file", __LINE__, formatFailureCode);

    const auto major = readUInt16();
    const auto minor = readUInt16();
    version = float (major) + cptformat::minorVersionStep * float (minor);
    if (version != cptformat::requiredVersion)
        fail ("Wrong Version of CPT File", __LINE__, formatFailureCode);

    headerValue = readUInt32();

    unsigned int length = 0;
    if (! GetChunkInfo (cptformat::infoTag, length))
        fail ("Invalid CPT File", __LINE__, formatFailureCode);

    informationLength = length;
    // Added in 64 bits so that a huge length cannot wrap, and checked before the buffer is
    // allocated, so a corrupt length fails instead of asking for gigabytes.
    if (uint64_t (readPosition) + informationLength > fileSize)
        fail ("Invalid CPT File", __LINE__, formatFailureCode);
    std::vector<char> informationBytes (size_t (informationLength) + 1, 0);
    readAt (reinterpret_cast<uint8_t*> (informationBytes.data()), informationLength);
    informationText = decodeInformation (informationBytes);

    // The index chunk has to follow the information text directly, as nothing here searches for a
    // tag.
    unsigned int indexLength = 0;
    if (! GetChunkInfo (cptformat::indexTag, indexLength))
        fail ("Invalid CPT File", __LINE__, formatFailureCode);

    const auto count = readUInt32();
    // The count is not used to reserve memory. Each entry takes 22 bytes plus its name, 24 for
    // "bg", so a count too large for the file soon runs into the bounds check in readAt.
    for (uint32_t i = 0; i < count; ++i)
    {
        CPTTOCEntry entry;
        // These reads are the file layout: kind, name length, name, offset, size, id, parent id.
        // Reordering them would shift every later field.
        entry.isFolder = readUInt16() == cptformat::folderKind;
        entry.name = readName (readUInt32());
        entry.dataOffset = readUInt32();
        entry.dataSize = readUInt32();
        entry.id = readUInt32();
        entry.parentId = readUInt32();

        // An entry whose data lies past the end of the file would read stale or foreign bytes.
        if (entry.dataOffset + entry.dataSize > fileSize)
            fail ("Invalid CPT File", __LINE__, formatFailureCode);

        entries.push_back (std::move (entry));
    }
}

CPTFile::~CPTFile() = default;

void CPTFile::fail (const char* message, int line, int code) const
{
    // Always throws, so callers rely on nothing after a failed check being run.
    throw Exception (message, sourceName, line, code);
}

void CPTFile::LoadBlock (int n)
{
    if (handle == nullptr)
        fail ("Couldn't seek to offset in CPT archive", __LINE__, noOpenFileCode);

    // The block number is widened before multiplying so that offsets past 2 GB do not overflow. A
    // failed seek passes its result on as the exception's code.
    if (const auto result = fseeko (handle.get(), off_t (int64_t (n) * cptformat::blockSize), SEEK_SET); result != 0)
        fail ("Couldn't seek to offset in CPT archive", __LINE__, result);

    std::fread (block, 1, sizeof (block), handle.get());
    if (enciphered)
        cipher::decipher (block, sizeof (block), key);

    // Recorded last, so a failed seek leaves the index naming the block still in the buffer.
    blockIndex = n;
}

void CPTFile::readAt (uint8_t* destination, uint32_t numBytes)
{
    // The table is read with bounds: a truncated archive fails instead of decoding stale block bytes.
    if (uint64_t (readPosition) + numBytes > fileSize)
        fail ("Invalid CPT File", __LINE__, formatFailureCode);

    uint32_t copied = 0;
    while (copied < numBytes)
    {
        // A read may span blocks: with 10 bytes left in this one and 25 wanted, the first pass
        // copies 10 and the next takes 15 from the following block.
        const auto n = int (readPosition / cptformat::blockSize);
        const auto offsetInBlock = readPosition % cptformat::blockSize;
        if (n != blockIndex)
            LoadBlock (n);

        const auto chunk = std::min (cptformat::blockSize - offsetInBlock, numBytes - copied);
        std::memcpy (destination + copied, block + offsetInBlock, chunk);
        copied += chunk;
        readPosition += chunk;
    }
}

uint8_t CPTFile::readByte()
{
    uint8_t value = 0;
    readAt (&value, 1);
    return value;
}

uint16_t CPTFile::readUInt16()
{
    uint8_t bytes[2] {};
    readAt (bytes, sizeof (bytes));
    // Lowest byte first: 34 12 gives 0x1234.
    return uint16_t (bytes[0] | (bytes[1] << 8));
}

uint32_t CPTFile::readUInt32()
{
    uint8_t bytes[4] {};
    readAt (bytes, sizeof (bytes));
    return uint32_t (bytes[0]) | (uint32_t (bytes[1]) << 8) | (uint32_t (bytes[2]) << 16) | (uint32_t (bytes[3]) << 24);
}

juce::String CPTFile::readName (uint32_t length)
{
    // Checked here as well as in readAt because the buffer is allocated in between.
    if (uint64_t (readPosition) + length > fileSize)
        fail ("Invalid CPT File", __LINE__, formatFailureCode);

    std::vector<char> bytes (size_t (length) + 1, 0);
    readAt (reinterpret_cast<uint8_t*> (bytes.data()), length);
    return decodeName (bytes);
}

bool CPTFile::GetChunkInfo (const char* tag, unsigned int& length)
{
    char found[4] {};
    readAt (reinterpret_cast<uint8_t*> (found), sizeof (found));
    // A mismatch has already consumed the four tag bytes and does not step back, so another tag
    // cannot be tried at the same place.
    if (std::strncmp (found, tag, sizeof (found)) != 0)
    {
        length = 0;
        return false;
    }

    length = readUInt32();
    return true;
}

const CPTTOCEntry* CPTFile::findEntry (const juce::String& path) const
{
    // Names are compared exactly, case included, and the first match in table order wins.
    for (const auto& entry : entries)
        if (entry.name == path)
            return &entry;
    return nullptr;
}

bool CPTFile::IsPathFolder (const juce::String& path)
{
    // Does not use findEntry: a folder is found even when a file of the same name stands before it
    // in the table.
    for (const auto& entry : entries)
        if (entry.isFolder && entry.name == path)
            return true;
    return false;
}

bool CPTFile::PathExists (const juce::String& path)
{
    return findEntry (path) != nullptr;
}

void CPTFile::GetPathChildren (const juce::String& path, std::vector<juce::String>& children)
{
    for (const auto& folder : entries)
    {
        if (folder.isFolder && folder.name == path)
        {
            // Direct children only, matched by parent id and appended to what the vector already
            // holds. An unknown path or a file adds nothing.
            for (const auto& entry : entries)
                if (entry.parentId == folder.id)
                    children.push_back (entry.name);
            return;
        }
    }
}

Input* CPTFile::CreateInputStreamForPath (const juce::String& path)
{
    const auto* entry = findEntry (path);
    if (entry == nullptr)
        return nullptr;

    auto keyCopy = key;
    // The caller owns the stream and must delete it. It receives a pointer to a copy of the key,
    // so nothing written through that pointer can alter ours.
    return new CPTFileInput (archivePath, entry->dataOffset, entry->dataSize, keyCopy.data(), enciphered);
}

bool CPTFile::isSafeEntryName (const juce::String& name)
{
    // The name becomes a path below the copy folder, and getChildFile would follow an absolute
    // name or ".." out of it. "img/a.png" passes; "/a", "a//b" and "a/../b" do not.
    if (name.isEmpty() || name.startsWithChar ('/') || name.containsChar ('\\'))
        return false;

    for (const auto& segment : juce::StringArray::fromTokens (name, "/", {}))
        if (segment.isEmpty() || segment == "." || segment == "..")
            return false;

    return true;
}

juce::String CPTFile::getCopyName (const juce::String& entryName)
{
    // Only the last segment's extension goes: a dot in a folder name must not cut the path.
    const auto lastSlash = entryName.lastIndexOfChar ('/');
    const auto lastDot = entryName.lastIndexOfChar ('.');
    // "img/a.png" becomes "img/a.kelvra". "v1.2/knob" keeps its whole name, and so does
    // "img/.png", because a dot that opens the last segment is not an extension.
    const auto stem = lastDot > lastSlash + 1 ? entryName.substring (0, lastDot) : entryName;
    return stem + copyExtension;
}

uint64_t CPTFile::getContentFingerprint() const
{
    // Read once through the handle opened with the table, so a file replaced since still names this content.
    if (! contentFingerprint.has_value())
    {
        // Hashes the bytes as stored, still enciphered if they are. This moves the handle's
        // position, which does no harm because LoadBlock seeks before each read.
        auto hash = hashStart;
        std::vector<uint8_t> chunk (fingerprintChunkSize);
        if (fseeko (handle.get(), 0, SEEK_SET) == 0)
            while (const auto numRead = std::fread (chunk.data(), 1, chunk.size(), handle.get()))
                hash = hashBytes (hash, chunk.data(), numRead);
        contentFingerprint = hash;
    }
    return *contentFingerprint;
}

juce::File CPTFile::getCopyFolder() const
{
    // Size and time alone let an archive replaced by another of the same size and time (block padding makes
    // equal sizes usual; cp -p, tar and package installs keep times) serve the old one's copies.
    const auto identity = archiveFile.getFullPathName() + "|" + juce::String (int64_t (fileSize)) + "|"
        + juce::String (archiveFile.getLastModificationTime().toMilliseconds()) + "|"
        + juce::String::toHexString (int64_t (getContentFingerprint()));
    // A changed archive therefore gets a folder of its own, and copies made from the earlier one
    // are not overwritten.
    return cacheRoot.getChildFile ("archive-" + juce::String::toHexString (int64_t (hashIdentity (identity))));
}

juce::File CPTFile::GetJuceFileForPath (const juce::String& path)
{
    // Every failure from here on returns an empty File instead of throwing, so callers must test
    // the result.
    const auto* entry = findEntry (path);
    if (entry == nullptr || entry->isFolder || ! isSafeEntryName (entry->name))
        return {};

    if (archiveFile == juce::File() || ! archiveFile.existsAsFile())
        return {};

    const auto copyFolder = getCopyFolder();
    const auto target = copyFolder.getChildFile (getCopyName (entry->name));
    // An existing copy is returned without comparing its contents: the folder name stands for the
    // archive's content, and only finished copies get this name.
    if (target.existsAsFile())
        return target;
    // Something other than a file, such as a folder, holds the name; it is left alone.
    if (target.exists())
        return {};

    // Copies of the user's artwork are private to the user.
    if (! copyFolder.createDirectory())
        return {};
    ::chmod (copyFolder.getFullPathName().toRawUTF8(), S_IRWXU);

    // Not null: the same path was found above and the table does not change after construction.
    std::unique_ptr<Input> input (CreateInputStreamForPath (path));

    // Written under a temporary name and renamed, so a crash never leaves a half copy in use.
    const auto partial = target.getSiblingFile (target.getFileName() + ".part-"
                                                + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    // Also creates missing parent folders, which an entry such as "img/a.png" needs. The random
    // suffix keeps two processes copying the same entry out of each other's partial file.
    if (! partial.create())
        return {};

    bool complete = false;
    {
        // The inner scope closes the stream before the file is renamed or deleted.
        juce::FileOutputStream output (partial, copyStreamBufferSize);
        if (output.openedOk())
        {
            uint8_t chunk[copyChunkSize];
            uint32_t total = 0;
            while (! input->Eof())
            {
                const auto numRead = input->Read (chunk, copyChunkSize);
                output.write (chunk, numRead);
                total += numRead;
                // A short read ends the copy: 600 bytes arrive as 256, 256 and 88.
                if (numRead < uint32_t (copyChunkSize))
                    break;
            }
            output.flush();
            // The total is compared as well, since a stream that ends early causes no write error.
            complete = output.getStatus().wasOk() && total == entry->dataSize;
        }
    }

    // An incomplete file is never renamed, because the first test already decides. The partial
    // lies beside the target, so the rename stays within one folder and replaces the name in a
    // single step.
    if (! complete || std::rename (partial.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        partial.deleteFile();
        return {};
    }

    return target;
}
} // namespace kelvra::kvl
