/*
 * Builds the integer reads on the virtual Read, most significant byte first; the buffers start
 * zeroed, so bytes that Read leaves unwritten count as zero.
 */
#include "kvlInput.h"

namespace kelvra::kvl
{
int Input::ReadShort (ENDIANNESS)
{
    uint8_t bytes[2] {};
    Read (bytes, sizeof (bytes));
    // The cast through int16_t sign-extends: bytes FF FE give -2, not 65534.
    return int (int16_t (uint16_t ((bytes[0] << 8) | bytes[1])));
}

uint32_t Input::ReadLong (ENDIANNESS)
{
    uint8_t bytes[4] {};
    Read (bytes, sizeof (bytes));
    return (uint32_t (bytes[0]) << 24) | (uint32_t (bytes[1]) << 16) | (uint32_t (bytes[2]) << 8) | uint32_t (bytes[3]);
}

uint8_t Input::ReadByte()
{
    uint8_t byte = 0;
    Read (&byte, 1);
    return byte;
}
} // namespace kelvra::kvl
