#pragma once

#include "kvlCPTCipher.h"
#include "kvlCPTFormat.h"
#include "kvlInput.h"

#include <juce_core/juce_core.h>

#include <cstdio>

namespace kelvra::kvl
{
/** A stream over one entry of a CPT archive, with its own read handle of the archive file. Built by
    CPTFile::CreateInputStreamForPath; reads never go past the entry's end. */
class CPTFileInput : public Input
{
public:
    CPTFileInput (juce::String archivePath, unsigned long long dataOffset, unsigned int size, unsigned int* key, bool enciphered);
    ~CPTFileInput() override;

    uint32_t Read (uint8_t* buffer, uint32_t count) override;
    uint32_t ReadLine (uint8_t* buffer, uint32_t length) override;
    float ReadFloat (ENDIANNESS endianness) override;
    void Seek (uint32_t offset, POS origin) override;
    uint32_t CurPos() override { return position; }
    bool Eof() override { return position >= size; }
    void Close() override;
    uint32_t GetSize() override { return size; }

    CPTFileInput (const CPTFileInput&) = delete;
    CPTFileInput& operator= (const CPTFileInput&) = delete;

private:
    void LoadBlock (int n);

    juce::String archivePath;
    FILE* handle = nullptr;
    uint64_t dataOffset = 0;
    uint32_t size = 0;
    cipher::Key key {};
    bool enciphered = false;
    uint32_t position = 0;
    uint8_t block[cptformat::blockSize] {};
    int blockIndex = -1;
};
} // namespace kelvra::kvl
