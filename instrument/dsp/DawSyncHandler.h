#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace torvane::dsp
{
/** Holds the host tempo and hands every change of it to the tempo-synced parts of the instrument.

    Listeners are added and removed on the message thread (engine parts at construction and
    destruction, editor displays as they come and go) while the audio thread may be running a
    notification pass. The list is therefore an immutable snapshot that writers replace with one
    atomic pointer swap; a pass walks the snapshot it started with and takes no lock. A remover does
    not return while a pass on another thread might still call the removed listener, so an owner may
    delete its listener right after removing it. Changing the list from inside a callback is allowed
    and keeps the pass order rules (no listener skipped or called twice, listeners added during the
    pass not called in it); that path allocates, which the engine never does on the audio thread. */
class DawSyncHandler
{
public:
    /** Child of the host state holding the tempo, and its property. */
    static inline const juce::Identifier StateNode { "dawSyncHandler" };
    static inline const juce::Identifier Tempo { "tempo" };

    static constexpr double DefaultTempo = 120.0;
    /** Tempos are clamped into this range before anything divides by them or turns a length into
        a sample count. */
    static constexpr double MinTempo = 5.0;
    static constexpr double MaxTempo = 999.0;

    /** The host timing record handed to listeners. */
    struct TimeInfo
    {
        double bpm = DefaultTempo;
    };

    static_assert (std::atomic<TimeInfo>::is_always_lock_free, "listeners store the record with one atomic exchange");

    class Listener
    {
    public:
        Listener() = default;
        /** Does not unregister: the owner removes its listener in its own destructor. */
        virtual ~Listener();

        /** Called after the handler stored the new record in this listener, on the thread that runs
            the notification (the audio thread in the instrument). */
        virtual void timeInfoChanged (TimeInfo) {}

        /** The last record handed to this listener; readable from any thread. */
        TimeInfo getTimeInfo() const noexcept { return timeInfo.load(); }
        double getTempo() const noexcept { return getTimeInfo().bpm; }
        int getRegistrationCount() const noexcept { return registrationCount.load(); }

    private:
        friend class DawSyncHandler;
        std::atomic<TimeInfo> timeInfo { TimeInfo {} };
        std::atomic<int> registrationCount { 0 };

        JUCE_DECLARE_NON_COPYABLE (Listener)
    };

    DawSyncHandler();
    ~DawSyncHandler();

    /** Adds the listener once and stores the current record in it (without calling it). */
    void addListener (Listener* listener);
    /** Removes the listener if it is registered; otherwise changes nothing. */
    void removeListener (Listener* listener);

    int getNumListeners() const noexcept;
    bool hasListeners() const noexcept { return getNumListeners() > 0; }
    bool containsListener (const Listener* listener) const noexcept;

    TimeInfo getTimeInfo() const noexcept { return timeInfo.load(); }
    double getTempo() const noexcept { return getTimeInfo().bpm; }

    /** Stores a new tempo, clamped into MinTempo..MaxTempo. A non-finite or non-positive tempo is
        ignored and the previous one stays. Returns true when the stored tempo changed. */
    bool setTempo (double bpm) noexcept;

    /** The audio callback's step for a tempo reported by the host: stores it when it differs from the
        current one and then notifies the listeners, if there are any. */
    void processHostTempo (double bpm);

    /** A tempo set off the audio thread (host state, editor) reaches the listeners through this
        flag at the start of the next audio block. */
    void setNotificationPending() noexcept { notificationPending.store (true); }
    bool isNotificationPending() const noexcept { return notificationPending.load(); }
    /** Notifies the listeners if a notification is pending and clears the flag. */
    void handlePendingNotification();

    /** One notification pass over the listeners registered when it starts. */
    void triggerNotification();

    /** Clamps a tempo into the sane range; a non-finite or non-positive tempo gives fallback. Inline:
        every X-Mod modulator follows its tempo record with it once per sub-block. */
    static double sanitiseTempo (double bpm, double fallback) noexcept
    {
        if (! std::isfinite (bpm) || bpm <= 0.0)
            return fallback;

        return std::clamp (bpm, MinTempo, MaxTempo);
    }

private:
    /** The list a pass walks: the first `count` slots of `storage`. While listeners are only added, the
        snapshots share one storage: an addition fills the slot after the newest list's end, which no pass
        reads, and publishes a longer snapshot, so building a list of n listeners copies O(n), not O(n^2). */
    struct Snapshot
    {
        std::shared_ptr<std::vector<Listener*>> storage;
        std::size_t count = 0;

        Listener* const* begin() const noexcept { return storage != nullptr ? storage->data() : nullptr; }
        Listener* const* end() const noexcept { return begin() + count; }
        std::size_t size() const noexcept { return count; }
    };
    struct Pass;
    class ReadScope;

    /** Installs a new list; frees the old one once no pass can still read it. */
    void publish (std::unique_lock<std::mutex>& lock, const Snapshot* next);
    /** The notification passes of this handler running on the calling thread, innermost first. */
    Pass* findPassOnThisThread() const noexcept;

    static thread_local Pass* innermostPass;

    std::atomic<TimeInfo> timeInfo { TimeInfo {} };
    std::atomic<const Snapshot*> snapshot;
    mutable std::atomic<int> activeReaders { 0 };
    std::atomic<bool> notificationPending { false };

    /** Serialises writers; the notification pass never takes it. */
    std::mutex writerMutex;
    /** Snapshots replaced from inside a pass, freed once no pass can read them. */
    std::vector<const Snapshot*> retiredSnapshots;

    JUCE_DECLARE_NON_COPYABLE (DawSyncHandler)
};
} // namespace torvane::dsp
