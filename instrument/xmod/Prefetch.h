#pragma once

#include <cstdint>

namespace torvane::xmod
{
/** Asks the cache for every line from begin up to end, ahead of use. The modulators' state lies in
    many small objects, so a tick that reaches for one after the other waits on each miss in turn;
    asking for all of them first lets the misses overlap. */
inline void prefetchLines (const void* begin, const void* end) noexcept
{
    constexpr std::uintptr_t lineSize = 64;

    for (auto line = reinterpret_cast<std::uintptr_t> (begin) & ~(lineSize - 1); line < reinterpret_cast<std::uintptr_t> (end);
         line += lineSize)
        __builtin_prefetch (reinterpret_cast<const void*> (line));
}
} // namespace torvane::xmod
