/*
 * Serves one archive entry as a stream by loading whole blocks, counted from the entry's own
 * start, and copying out the part asked for. Read turns the position into a block number and an
 * offset, and LoadBlock fills the one-block cache that Read copies from. Seek moves only the
 * position, so the next read decides whether another block is needed.
 */
#include "kvlCPTFileInput.h"

#include "kvlException.h"

#include <algorithm>
#include <cstring>

namespace kelvra::kvl
{
namespace
{
    constexpr const char* sourceName = "modules/KV_Shared_Lib/CPT/kvlCPTFileInput";
    constexpr int openFailureCode = -69999;
    constexpr int formatFailureCode = -64444;
} // namespace

CPTFileInput::CPTFileInput (juce::String archivePathToUse, unsigned long long dataOffsetToUse, unsigned int sizeToUse,
                            unsigned int* keyToUse, bool isEnciphered)
    : archivePath (std::move (archivePathToUse)),
      dataOffset (dataOffsetToUse),
      size (sizeToUse),
      enciphered (isEnciphered)
{
    // Copies key.size() values, so the caller's array must hold at least that many.
    if (keyToUse != nullptr)
        std::copy (keyToUse, keyToUse + key.size(), key.begin());

    handle = std::fopen (archivePath.toRawUTF8(), "rb");
    if (handle == nullptr)
        throw Exception ("Couldn't open file", sourceName, __LINE__, openFailureCode);
}

CPTFileInput::~CPTFileInput()
{
    Close();
}

void CPTFileInput::LoadBlock (int n)
{
    const auto offset = dataOffset + uint64_t (n) * cptformat::blockSize;
    if (handle == nullptr)
        throw Exception ("Couldn't seek to offset in CPT2 archive", sourceName, __LINE__, 1);

    if (const auto result = fseeko (handle, off_t (offset), SEEK_SET); result != 0)
        throw Exception ("Couldn't seek to offset in CPT2 archive", sourceName, __LINE__, result);

    std::fread (block, 1, sizeof (block), handle);
    if (enciphered)
        cipher::decipher (block, sizeof (block), key);

    // Recorded after the seek has succeeded, so a failed seek leaves the old block and its index
    // in agreement.
    blockIndex = n;
}

uint32_t CPTFileInput::Read (uint8_t* buffer, uint32_t count)
{
    uint32_t copied = 0;

    while (copied < count && position < size)
    {
        const auto n = int (position / cptformat::blockSize);
        const auto offsetInBlock = position % cptformat::blockSize;

        if (n != blockIndex)
            LoadBlock (n);

        // Stops at the block's end, the request's end or the entry's end, whichever is nearest. At
        // position 4000 of a 10000-byte entry, a request for 200 bytes copies 96 from block 0 and
        // then 104 from block 1.
        const auto chunk = std::min ({ cptformat::blockSize - offsetInBlock, count - copied, size - position });
        std::memcpy (buffer + copied, block + offsetInBlock, chunk);
        copied += chunk;
        position += chunk;
    }

    return copied;
}

uint32_t CPTFileInput::ReadLine (uint8_t* buffer, uint32_t length)
{
    if (length == 0)
        return 0;

    uint32_t kept = 0;
    // One byte stays reserved for the terminating zero: a length of 8 takes at most 7 bytes.
    while (kept + 1 < length && ! Eof())
    {
        const auto byte = ReadByte();
        buffer[kept++] = byte;
        if (byte == '\n')
            break;
    }

    buffer[kept] = 0;
    buffer[length - 1] = 0;
    return length - 1;
}

float CPTFileInput::ReadFloat (ENDIANNESS)
{
    throw Exception ("Unimplemented", sourceName, __LINE__, formatFailureCode);
}

void CPTFileInput::Seek (uint32_t offset, POS origin)
{
    switch (origin)
    {
        case POS::start: position = offset; break;
        case POS::current: position += offset; break;
        // Counts backwards from the end: an offset of 10 in a 100-byte entry gives position 90.
        case POS::end: position = size - offset; break;
        default: break;
    }
}

void CPTFileInput::Close()
{
    if (handle != nullptr)
    {
        std::fclose (handle);
        // The destructor calls Close again after an explicit Close; the null handle keeps the file
        // from being closed twice.
        handle = nullptr;
        position = 0;
    }
}
} // namespace kelvra::kvl
