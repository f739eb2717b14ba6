/*
 * Decides whether a JACK client may be opened by comparing the identity of the server's socket
 * before and after a shutdown notice. A successful connection records the socket it finds; the
 * notice, on JACK's thread, raises one atomic flag and leaves the other fields to the message
 * thread. While the flag is up, a question looks at the socket folder afresh and lowers the flag
 * once a different socket is there, or once the settling time has passed when none was recorded.
 */
#include "KV_JackServerWatch.h"

#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvra
{
namespace
{
    const char* const socketFolder = "/dev/shm";
} // namespace

JackServerWatch& JackServerWatch::get()
{
    static JackServerWatch watch;
    return watch;
}

juce::File JackServerWatch::findServerSocket()
{
    const auto* named = std::getenv ("JACK_DEFAULT_SERVER");
    const juce::String server = named != nullptr && *named != 0 ? named : "default";
    const auto prefix = "jack_" + server + "_";

    // The user's own first; a server started for all users (JACK_PROMISCUOUS_SERVER) carries another number.
    const auto own = juce::File (socketFolder).getChildFile (prefix + juce::String (static_cast<int> (::geteuid())) + "_0");
    if (identify (own).exists)
        return own;

    juce::File found;
    if (auto* folder = ::opendir (socketFolder))
    {
        while (auto* entry = ::readdir (folder))
        {
            const juce::String name (juce::CharPointer_UTF8 (entry->d_name));
            if (! name.startsWith (prefix) || ! name.endsWith ("_0"))
                continue;
            // With the prefix "jack_default_", "jack_default_1000_0" leaves "1000". A server named
            // "default_x" leaves "x_1000", which the digits test turns away.
            const auto user = name.substring (prefix.length(), name.length() - 2);
            if (user.isNotEmpty() && user.containsOnly ("0123456789"))
            {
                found = juce::File (socketFolder).getChildFile (name);
                break;
            }
        }
        ::closedir (folder);
    }
    return found;
}

JackServerWatch::Identity JackServerWatch::identify (const juce::File& socket)
{
    Identity identity;
    struct stat info
    {
    };
    if (socket == juce::File() || ::lstat (socket.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISSOCK (info.st_mode))
        return identity;

    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    // Nanoseconds in one number: 2 s and 5 ns give 2000000005. A new socket may get the old inode
    // number, and the time then tells them apart.
    identity.modified = static_cast<long long> (info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return identity;
}

void JackServerWatch::connected()
{
    // A client connecting after a notice reached another server: what it noticed is over.
    connectedTo = identify (findServerSocket());
    lost.store (false);
    noticeSeenAt = 0;
}

void JackServerWatch::serverWentAway() noexcept
{
    lost.store (true);
}

bool JackServerWatch::mayOpenClient()
{
    if (! lost.load())
        return true;

    const auto now = juce::Time::getMillisecondCounter();
    // 0 stands for "no notice seen yet", so a counter that reads 0 is stored as 1.
    if (noticeSeenAt == 0)
        noticeSeenAt = juce::jmax (now, 1u);

    bool otherServer = false;
    if (connectedTo.exists)
    {
        // The gone server's socket stays while it goes down, and for good when it was killed.
        const auto socket = identify (findServerSocket());
        otherServer = socket.exists && ! (socket == connectedTo);
    }
    else
    {
        otherServer = now - noticeSeenAt >= static_cast<juce::uint32> (settleMilliseconds);
    }

    if (otherServer)
    {
        lost.store (false);
        noticeSeenAt = 0;
    }
    return otherServer;
}
} // namespace kelvra
