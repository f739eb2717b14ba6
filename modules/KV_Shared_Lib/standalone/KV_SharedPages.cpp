/*
 * Parses the kernel's text list of this process's mappings, picks the shared ones whose path
 * begins with the prefix and which are large enough, then unlocks each and asks the kernel to drop
 * its pages. A local vector of ranges joins the two passes, so no state outlives a call. When the
 * list cannot be opened, the result is 0.
 */
#include "KV_SharedPages.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <sys/mman.h>
#include <vector>

namespace kelvra
{
std::size_t releaseSharedPages (const std::string& pathPrefix, std::size_t minimumBytes)
{
    struct Range
    {
        void* address;
        std::size_t length;
    };
    std::vector<Range> ranges;

    std::ifstream maps ("/proc/self/maps");

    // A line: "start-end perms offset device inode path", e.g. "7f12c0000000-7f12c6400000 rw-s 00000000 00:1b 6695 /dev/shm/jack-0-0".
    for (std::string line; std::getline (maps, line);)
    {
        std::istringstream fields (line);
        std::string range, permissions, offset, device, inode, path;
        fields >> range >> permissions >> offset >> device >> inode;
        std::getline (fields >> std::ws, path);

        // The fourth permission letter is 's' for a shared mapping; dropping a private page would
        // lose what was written to it.
        if (permissions.size() < 4 || permissions[3] != 's' || path.compare (0, pathPrefix.size(), pathPrefix) != 0)
            continue;

        const auto dash = range.find ('-');
        if (dash == std::string::npos)
            continue;
        const auto start = std::stoull (range.substr (0, dash), nullptr, 16);
        const auto end = std::stoull (range.substr (dash + 1), nullptr, 16);
        // The end is exclusive: 7f12c0000000-7f12c6400000 gives 0x6400000, which is 104857600
        // bytes.
        if (end - start >= minimumBytes)
            ranges.push_back (
                { reinterpret_cast<void*> (static_cast<std::uintptr_t> (start)), static_cast<std::size_t> (end - start) });
    }

    // Changing the mappings while reading their list could skip one.
    std::size_t released = 0;
    for (const auto& range : ranges)
    {
        // Locked pages cannot be dropped.
        ::munlock (range.address, range.length);
        if (::madvise (range.address, range.length, MADV_DONTNEED) == 0)
            released += range.length;
    }
    return released;
}
} // namespace kelvra
