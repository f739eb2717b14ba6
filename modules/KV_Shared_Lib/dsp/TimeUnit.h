#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace kelvra::vusk::mppi
{
/** The time base of a tempo-syncable setting: whether it counts in beats or in seconds and which
    tempo turns beats into seconds (the host's while synced, a fixed 120 otherwise). */
class TimeUnit
{
public:
    enum Unit
    {
        Beats = 1,
        Seconds = 2
    };

    static constexpr double FreeTempo = 120.0;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void timeUnitChanged (const TimeUnit&) {}
    };

    TimeUnit() = default;
    virtual ~TimeUnit() = default;

    /** Switches sync on or off; the tempo in use follows and the listeners are told. */
    void setSync (bool shouldSync);
    /** A new host tempo: used at once while synced, kept for later otherwise. */
    void setHostTempo (double bpm);

    bool isSynced() const noexcept { return sync.load(); }
    Unit getUnit() const noexcept { return static_cast<Unit> (unit.load()); }
    double getTempo() const noexcept { return tempoInUse.load(); }
    double getHostTempo() const noexcept { return hostTempo.load(); }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

private:
    std::atomic<bool> sync { false };
    std::atomic<int> unit { Seconds };
    std::atomic<double> tempoInUse { FreeTempo };
    std::atomic<double> hostTempo { FreeTempo };
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (TimeUnit)
};
} // namespace kelvra::vusk::mppi
