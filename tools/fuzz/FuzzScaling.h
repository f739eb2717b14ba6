#pragma once

// The size-scaling case of the harnesses: libFuzzer keeps its inputs to a few kilobytes, far below the
// readers' caps, where a cost that grows with the square of the input hides. An input that starts with
// "SCALE" is a recipe instead: a repetition count (3 bytes, little-endian), the lengths of a head and a
// body (2 bytes each), then the head, the body and the tail. The harness reads head + count x body + tail,
// cut at the kind's size cap, so a few bytes reach every cap and a slow reader shows as a timeout. Each
// byte 0x01 of the body becomes the repetition's number in letters (a, b, ..., z, ba, ...), so the copies
// can carry distinct names.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace torvane::fuzz
{
inline std::vector<std::uint8_t> expand (const std::uint8_t* data, std::size_t size, std::size_t maximumBytes)
{
    constexpr char magic[] = "SCALE";
    constexpr std::size_t magicBytes = sizeof (magic) - 1;
    constexpr std::size_t headerBytes = magicBytes + 3 + 2 + 2;

    if (size < headerBytes || std::memcmp (data, magic, magicBytes) != 0)
        return { data, data + std::min (size, maximumBytes) };

    const auto* header = data + magicBytes;
    const std::size_t count = header[0] | (header[1] << 8) | (header[2] << 16);
    const std::size_t headBytes = header[3] | (header[4] << 8);
    const std::size_t bodyBytes = header[5] | (header[6] << 8);
    const auto* head = data + headerBytes;
    const auto* end = data + size;
    const auto* body = head + std::min (headBytes, static_cast<std::size_t> (end - head));
    const auto* tail = body + std::min (bodyBytes, static_cast<std::size_t> (end - body));

    // Copied a run at a time: a byte at a time, a recipe of hundreds of megabytes would outlast the timeout.
    std::vector<std::size_t> numbers;
    for (const auto* byte = body; byte < tail; ++byte)
        if (*byte == 1)
            numbers.push_back (static_cast<std::size_t> (byte - body));

    std::vector<std::uint8_t> input (head, body);
    input.reserve (maximumBytes + 64);
    std::uint8_t letters[16];
    for (std::size_t i = 0; i < count && body < tail && input.size() < maximumBytes; ++i)
    {
        auto length = sizeof (letters);
        for (auto n = i;; n /= 26)
        {
            letters[--length] = static_cast<std::uint8_t> ('a' + n % 26);
            if (n < 26)
                break;
        }

        std::size_t copied = 0;
        for (const auto at : numbers)
        {
            input.insert (input.end(), body + copied, body + at);
            input.insert (input.end(), letters + length, letters + sizeof (letters));
            copied = at + 1;
        }
        input.insert (input.end(), body + copied, tail);
    }
    input.insert (input.end(), tail, end);
    if (input.size() > maximumBytes)
        input.resize (maximumBytes);
    return input;
}
} // namespace torvane::fuzz
