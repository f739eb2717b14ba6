#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <sys/types.h>

namespace kelvra
{
/** Whether a JACK client may be opened now. A server that has sent its shutdown notice is still going down
    for a while, and a client that connects to it then (a rescan, say) makes its exit fail with SIGPIPE and
    leaves its entry in JACK's registry of servers, which has room for eight. So from a shutdown notice on no
    client is opened until another server has replaced the server's socket; JACK names the socket
    `jack_<server>_<user>_0` in /dev/shm. Where no socket was found when the client connected, the gone
    server is given `settleMilliseconds` to finish instead.

    One for the process. `serverWentAway` is called on JACK's threads (the shutdown notice); the rest on the
    message thread. */
class JackServerWatch
{
public:
    static constexpr int settleMilliseconds = 5000;

    static JackServerWatch& get();

    /** A client of ours has just connected: the server it reached is the one to watch. */
    void connected();
    /** The server sent its shutdown notice. Any thread; touches nothing but a flag. */
    void serverWentAway() noexcept;
    /** False from a shutdown notice until another server runs. */
    bool mayOpenClient();
    /** Whether a shutdown notice has come and no other server has been seen since. */
    bool isAwaitingServer() const noexcept { return lost.load(); }

    /** The socket of the server JACK_DEFAULT_SERVER names (or "default"); empty when there is none. */
    static juce::File findServerSocket();

private:
    struct Identity
    {
        bool exists = false;
        dev_t device {};
        ino_t inode {};
        long long modified = 0;

        bool operator== (const Identity& other) const noexcept
        {
            return exists == other.exists && device == other.device && inode == other.inode && modified == other.modified;
        }
    };

    static Identity identify (const juce::File& socket);

    Identity connectedTo;
    std::atomic<bool> lost { false };
    juce::uint32 noticeSeenAt = 0;
};
} // namespace kelvra
