#pragma once

#include <KV_Shared_Lib/CPT/kvlCPTWriter.h>

#include <algorithm>
#include <optional>

namespace torvane::test
{
/** Bytes that fill `size` bytes with a pattern that differs at every offset of a block. */
inline juce::MemoryBlock patternData (size_t size, uint8_t salt = 0)
{
    juce::MemoryBlock data (size);
    auto* bytes = static_cast<uint8_t*> (data.getData());
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t ((i * 131 + i / 256 + salt) & 0xFF);
    return data;
}

inline juce::MemoryBlock textData (const char* text)
{
    return juce::MemoryBlock (text, std::strlen (text));
}

/** Writes the writer's archive to `file` and returns the file. */
inline juce::File writeArchive (const kelvra::kvl::CPTWriter& writer, const juce::File& file)
{
    const auto result = writer.write (file);
    jassert (result.wasOk());
    return file;
}

/** The offset of the first occurrence of `text` in the bytes, or -1. */
inline int64_t findBytes (const juce::MemoryBlock& data, const char* text)
{
    const auto* begin = static_cast<const char*> (data.getData());
    const auto* end = begin + data.getSize();
    const auto* found = std::search (begin, end, text, text + std::strlen (text));
    return found == end ? -1 : int64_t (found - begin);
}

/** Replaces the first occurrence of `from` with `to` (the same length) in the file. */
inline bool patchBytes (const juce::File& file, const juce::String& from, const juce::String& to)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    auto* begin = static_cast<char*> (data.getData());
    auto* end = begin + data.getSize();
    const auto* pattern = from.toRawUTF8();
    auto* found = std::search (begin, end, pattern, pattern + from.getNumBytesAsUTF8());
    if (found == end || from.getNumBytesAsUTF8() != to.getNumBytesAsUTF8())
        return false;
    std::memcpy (found, to.toRawUTF8(), to.getNumBytesAsUTF8());
    return file.replaceWithData (data.getData(), data.getSize());
}

/** Overwrites bytes at an offset of the file. */
inline void patchAt (const juce::File& file, size_t offset, std::initializer_list<uint8_t> bytes)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    std::copy (bytes.begin(), bytes.end(), static_cast<uint8_t*> (data.getData()) + offset);
    file.replaceWithData (data.getData(), data.getSize());
}
} // namespace torvane::test
