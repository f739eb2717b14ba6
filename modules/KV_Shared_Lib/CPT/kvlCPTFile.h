#pragma once

#include "kvlCPTCipher.h"
#include "kvlCPTFormat.h"
#include "kvlFileSystemProvider.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace kelvra::kvl
{
/** One table-of-contents entry of a CPT archive. */
struct CPTTOCEntry
{
    juce::String name;
    uint64_t dataOffset = 0;
    uint32_t dataSize = 0;
    bool isFolder = false;
    uint32_t id = 0;
    uint32_t parentId = 0;
};

/** A read-only CPT block archive ("data.cpt5"): a file of 4096-byte blocks, optionally enciphered after
    block 0, holding a header, an information text and a table of folder and file entries by relative path.

    The constructor opens and checks the archive and reads its table; every failure is thrown as a
    kelvra::kvl::Exception. Entries are handed out as streams or as plain-file copies in a private cache
    folder keyed by the archive's identity, so a regenerated archive never serves stale copies. */
class CPTFile : public FileSystemProvider
{
public:
    /** Opens the archive. Copies of entries go below `cacheFolder`; an empty file selects the user's
        cache folder ($XDG_CACHE_HOME, else ~/.cache) + "/Kelvra/CPT". */
    explicit CPTFile (juce::String path, juce::File cacheFolder = {});
    ~CPTFile() override;

    bool IsPathFolder (const juce::String& path) override;
    bool PathExists (const juce::String& path) override;
    void GetPathChildren (const juce::String& path, std::vector<juce::String>& children) override;
    Input* CreateInputStreamForPath (const juce::String& path) override;
    juce::File GetJuceFileForPath (const juce::String& path) override;

    const std::vector<CPTTOCEntry>& getEntries() const noexcept { return entries; }
    const juce::String& getInformation() const noexcept { return informationText; }
    float getVersion() const noexcept { return version; }
    bool isEnciphered() const noexcept { return enciphered; }

    /** The folder that holds this archive's entry copies: the cache folder + a name made from the
        archive's path, size, modification time and a fingerprint of its whole content. */
    juce::File getCopyFolder() const;

    /** True for a relative path of non-empty segments without "." or "..", backslashes or a leading "/":
        only such names may become file paths. */
    static bool isSafeEntryName (const juce::String& name);

    /** Where an entry's copy goes inside a copy folder: the name without its file extension + ".kelvra". */
    static juce::String getCopyName (const juce::String& entryName);

    CPTFile (const CPTFile&) = delete;
    CPTFile& operator= (const CPTFile&) = delete;

private:
    bool GetChunkInfo (const char* tag, unsigned int& length);
    void LoadBlock (int n);
    void readAt (uint8_t* destination, uint32_t numBytes);
    uint8_t readByte();
    uint16_t readUInt16();
    uint32_t readUInt32();
    juce::String readName (uint32_t length);
    const CPTTOCEntry* findEntry (const juce::String& path) const;
    [[noreturn]] void fail (const char* message, int line, int code) const;
    uint64_t getContentFingerprint() const;

    juce::String archivePath;
    juce::File archiveFile;
    juce::File cacheRoot;

    struct FileCloser
    {
        void operator() (FILE* file) const noexcept { std::fclose (file); }
    };
    std::unique_ptr<FILE, FileCloser> handle; // closed however the constructor ends
    uint64_t fileSize = 0;
    bool enciphered = false;
    uint32_t seed = 0;
    cipher::Key key {};
    float version = 0.0f;
    uint32_t headerValue = 0;
    uint32_t informationLength = 0;
    juce::String informationText;
    std::vector<CPTTOCEntry> entries;
    uint8_t block[cptformat::blockSize] {};
    int blockIndex = -1;
    mutable std::optional<uint64_t> contentFingerprint; // hashed on the first copy
    uint32_t readPosition = 0;
};
} // namespace kelvra::kvl
