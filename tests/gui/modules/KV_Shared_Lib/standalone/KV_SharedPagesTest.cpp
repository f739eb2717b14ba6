#include <KV_Shared_Lib/standalone/KV_SharedPages.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
constexpr std::size_t tableBytes = 4 << 20;

/** The resident kilobytes of the mapping that starts at `address`, from /proc/self/smaps; -1 when not found. */
long residentKilobytes (const void* address)
{
    std::ifstream smaps ("/proc/self/smaps");
    bool inMapping = false;
    for (std::string line; std::getline (smaps, line);)
    {
        if (const auto dash = line.find ('-'); dash != std::string::npos && line.find (' ') > dash && std::isxdigit (line[0]))
            inMapping = std::stoull (line.substr (0, dash), nullptr, 16) == reinterpret_cast<std::uintptr_t> (address);
        else if (inMapping && line.rfind ("Rss:", 0) == 0)
            return std::stol (line.substr (4));
    }
    return -1;
}

/** A shared memory object mapped twice, as a server and a client map JACK's tables. */
struct SharedTable
{
    SharedTable (const std::string& nameToUse, std::size_t bytes) : name (nameToUse), size (bytes)
    {
        const auto fd = ::shm_open (name.c_str(), O_CREAT | O_RDWR | O_EXCL, 0600);
        EXPECT_GE (fd, 0);
        EXPECT_EQ (::ftruncate (fd, static_cast<off_t> (size)), 0);
        server = static_cast<unsigned char*> (::mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        client = static_cast<unsigned char*> (::mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        ::close (fd);
    }

    ~SharedTable()
    {
        ::munmap (server, size);
        ::munmap (client, size);
        ::shm_unlink (name.c_str());
    }

    const std::string name;
    const std::size_t size;
    unsigned char* server = nullptr;
    unsigned char* client = nullptr;
};
} // namespace

TEST (SharedPages, ReleasesTheLockedPagesOfMatchingMappingsAndKeepsTheirContents)
{
    const auto prefix = "torvane-shared-pages-" + std::to_string (::getpid());
    SharedTable table ("/" + prefix + "-table", tableBytes);
    SharedTable small ("/" + prefix + "-small", tableBytes / 8);
    SharedTable other ("/torvane-other-" + std::to_string (::getpid()), tableBytes);

    for (auto* t : { &table, &small, &other })
    {
        for (std::size_t i = 0; i < t->size; ++i)
            t->client[i] = static_cast<unsigned char> (i * 7);
        // As libjack locks them (root or a large memory-lock limit); without either the pages are resident anyway.
        ::mlock (t->client, t->size);
        ASSERT_GE (residentKilobytes (t->client), static_cast<long> (t->size / 1024));
    }

    const auto released = kelvra::releaseSharedPages ("/dev/shm/" + prefix, tableBytes / 2);

    // Both of the table's mappings are this process's here.
    EXPECT_EQ (released, 2 * tableBytes);
    EXPECT_EQ (residentKilobytes (table.client), 0);
    // Too small, or another object: left as they were.
    EXPECT_GE (residentKilobytes (small.client), static_cast<long> (small.size / 1024));
    EXPECT_GE (residentKilobytes (other.client), static_cast<long> (other.size / 1024));

    // The released pages come back with what was written, through either mapping.
    for (std::size_t i = 0; i < tableBytes; i += 4093)
        ASSERT_EQ (table.client[i], static_cast<unsigned char> (i * 7)) << i;
    table.server[100] = 42;
    EXPECT_EQ (table.client[100], 42);
}

TEST (SharedPages, NothingMatchingReleasesNothing)
{
    EXPECT_EQ (kelvra::releaseSharedPages ("/dev/shm/torvane-no-such-table-"), 0u);
}
