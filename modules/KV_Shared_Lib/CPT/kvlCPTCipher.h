#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kelvra::kvl::cipher
{
/** The archive cipher: XTEA (a 64-bit block cipher with a 128-bit key, 32 rounds), applied to 8-byte units
    read as two big-endian 32-bit words.

    The key is derived from the 32-bit seed stored in block 0 of an enciphered archive. Each key word is
    the seed offset by a multiple of the golden-ratio constant and a per-format salt ("KVL5"), run through
    a 32-bit integer finaliser (xor-shift / multiply, good avalanche), so neighbouring seeds give unrelated
    keys. The seed is not secret: encipherment only keeps casual readers from lifting the artwork. */
using Key = std::array<uint32_t, 4>;

static constexpr uint32_t roundConstant = 0x9E3779B9u;
static constexpr int numRounds = 32;
static constexpr uint32_t keySalt = 0x4B564C35u; // "KVL5"
static constexpr size_t unitSize = 8;

inline uint32_t finalise (uint32_t x) noexcept
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

inline Key deriveKey (uint32_t seed) noexcept
{
    Key key {};
    for (uint32_t i = 0; i < key.size(); ++i)
        key[i] = finalise ((seed ^ keySalt) + (i + 1) * roundConstant);
    return key;
}

inline uint32_t loadBigEndian (const uint8_t* p) noexcept
{
    return (uint32_t (p[0]) << 24) | (uint32_t (p[1]) << 16) | (uint32_t (p[2]) << 8) | uint32_t (p[3]);
}

inline void storeBigEndian (uint8_t* p, uint32_t value) noexcept
{
    p[0] = uint8_t (value >> 24);
    p[1] = uint8_t (value >> 16);
    p[2] = uint8_t (value >> 8);
    p[3] = uint8_t (value);
}

/** Enciphers every whole 8-byte unit of the buffer in place. */
inline void encipher (uint8_t* data, size_t numBytes, const Key& key) noexcept
{
    for (size_t unit = 0; unit + unitSize <= numBytes; unit += unitSize)
    {
        auto v0 = loadBigEndian (data + unit);
        auto v1 = loadBigEndian (data + unit + 4);
        uint32_t sum = 0;

        for (int round = 0; round < numRounds; ++round)
        {
            v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
            sum += roundConstant;
            v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
        }

        storeBigEndian (data + unit, v0);
        storeBigEndian (data + unit + 4, v1);
    }
}

/** Deciphers every whole 8-byte unit of the buffer in place. */
inline void decipher (uint8_t* data, size_t numBytes, const Key& key) noexcept
{
    for (size_t unit = 0; unit + unitSize <= numBytes; unit += unitSize)
    {
        auto v0 = loadBigEndian (data + unit);
        auto v1 = loadBigEndian (data + unit + 4);
        uint32_t sum = roundConstant * uint32_t (numRounds);

        for (int round = 0; round < numRounds; ++round)
        {
            v1 -= (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
            sum -= roundConstant;
            v0 -= (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
        }

        storeBigEndian (data + unit, v0);
        storeBigEndian (data + unit + 4, v1);
    }
}
} // namespace kelvra::kvl::cipher
