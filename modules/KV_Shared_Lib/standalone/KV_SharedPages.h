#pragma once

#include <cstddef>
#include <string>

namespace kelvra
{
/** Takes the pages of this process's shared mappings of files whose path starts with `pathPrefix` out of its
    resident set; the contents stay in the shared object, and a page comes back, as it was, when the process
    next reads or writes it. Mappings smaller than `minimumBytes` are left alone; locked ones are unlocked
    first. Returns the bytes released.

    Every JACK client maps the server's whole port and graph table (/dev/shm/jack-*, about 100 MB with the
    server's defaults) and libjack locks all of it, although a client touches a few pages of it: its own
    ports' buffers and the connection tables. The server keeps its own locked mapping of the same memory, so
    the pages stay in RAM either way. */
std::size_t releaseSharedPages (const std::string& pathPrefix, std::size_t minimumBytes = 0);
} // namespace kelvra
