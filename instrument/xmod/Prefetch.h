#pragma once

#include <cstddef>

namespace torvane::xmod
{
/** Asks the cache for every line from begin up to end, ahead of use. The modulators' state lies far
    apart in memory, so a tick that reaches for one after the other waits on each miss in turn; asking
    for all of them first lets the misses overlap. */
/** A display feed's switch and positions, which its owner's every sample reads, lie in its first bytes. */
constexpr std::ptrdiff_t feedHeadBytes = 64;

inline void prefetchLines (const void* begin, const void* end) noexcept
{
    constexpr std::ptrdiff_t lineSize = 64;

    for (auto* line = static_cast<const char*> (begin); line < static_cast<const char*> (end); line += lineSize)
        __builtin_prefetch (line);
}
} // namespace torvane::xmod
