#pragma once

#include <cstdint>

namespace kelvra::kvl
{
/** A read-only byte input. Multi-byte integers are read big-endian: the endianness argument is kept
    for callers and has no effect. */
class Input
{
public:
    enum class ENDIANNESS
    {
        big,
        little
    };

    /** Seek origin: from the start, from the current position, or back from the end. */
    enum POS
    {
        start = 0,
        current = 1,
        end = 2
    };

    virtual ~Input() = default;

    virtual uint32_t Read (uint8_t* buffer, uint32_t count) = 0;
    virtual uint32_t ReadLine (uint8_t* buffer, uint32_t length) = 0;
    virtual int ReadShort (ENDIANNESS endianness);
    virtual uint32_t ReadLong (ENDIANNESS endianness);
    virtual uint8_t ReadByte();
    virtual float ReadFloat (ENDIANNESS endianness) = 0;
    virtual void Seek (uint32_t offset, POS origin) = 0;
    virtual uint32_t CurPos() = 0;
    virtual bool Eof() = 0;
    virtual void Close() = 0;
    virtual uint32_t GetSize() = 0;
};
} // namespace kelvra::kvl
