#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kelvra::gui
{
/** The editor's one display clock: every view that follows the engine or another thread (the X-Mod overlays,
    the X-LFO scope, the X-ADSR dot, the keyboard, the value tip, the tempo display) refreshes from its tick,
    so the message thread wakes once a frame however many views are on screen, and nothing else wakes for it.

    The frames come from a timer descriptor the message thread's event loop watches, which wakes that thread
    alone (where no descriptor can be had, from a `juce::Timer`); they run only while a client is registered
    or, while the clock paces the windows, a repaint waits.

    Pacing (`ScopedWindowPacing`, the stand-alone application's): JUCE's window peers flush repaints only
    from a frame timer of their own, which runs at the display's rate for as long as a window exists and
    costs JUCE's timer thread four to five wakeups a tick even when nothing changed. While pacing, those
    timers rest at `restingFramesPerSecond` (the peers read the rate from the desktop's display list), every
    window on the desktop tells the clock when something in it asks for a repaint, and the clock flushes that
    window at its next frame: at once after a quiet spell, then at most once every `intervalMilliseconds`.
    The resting timers still flush what no window can tell (an X expose, a window the clock has not seen yet).
    Clients that have had nothing to show for half a second tick four times less often: a note's first meter
    or key lights up to 64 ms later than the sound, after which everything follows at the full rate.

    Shared by every editor of the process through `juce::SharedResourcePointer`. */
class RefreshClock : private juce::Timer
{
public:
    static constexpr int intervalMilliseconds = 16;
    /** The rate of JUCE's own window frames while the clock paces the windows. Not 10: a JUCE 7 peer keeps
        its timer when the timer's interval in milliseconds equals the new rate in hertz. */
    static constexpr int restingFramesPerSecond = 8;
    /** While pacing, clients whose ticks repainted nothing this many times in a row tick only once every
        `restingTickFrames` frames, until a tick repaints or the player presses or scrolls in a window. */
    static constexpr int quietTicksBeforeResting = 32;
    static constexpr int restingTickFrames = 4;

    class Client
    {
    public:
        virtual ~Client() = default;
        /** Message thread, once a tick: read what changed and repaint only that. */
        virtual void refresh() = 0;
    };

    RefreshClock();
    ~RefreshClock() override;

    /** Adding a client twice keeps one entry. */
    void add (Client& client);
    void remove (Client& client);
    bool contains (const Client& client) const;
    int getNumClients() const;
    /** Whether clients tick. */
    bool isRunning() const { return running; }

    /** Turns pacing on or off (counted: pacing lasts while any request for it does). Without a timer
        descriptor the clock cannot pace, and JUCE's frames keep their rate. */
    void requestPacing (bool shouldPace);
    bool isPacingWindows() const { return pacing; }
    /** Whether the clients tick at the resting rate. */
    bool areClientsResting() const { return isResting(); }
    /** Whether a frame is due: false once nothing moves and every repaint asked for is on screen. */
    bool isFrameDue() const { return due == Due::frame; }

    /** One tick of the clients, as a frame runs it. */
    void tick();

private:
    class RepaintWatch;
    /** What the clock's timer is set for: a frame, or only a look for new windows. */
    enum class Due
    {
        nothing,
        look,
        frame
    };

    void timerCallback() override { frame(); }
    void frame();
    /** While pacing, clients whose ticks have repainted nothing for a while tick less often. */
    bool isResting() const;
    std::int64_t nextTickNanoseconds() const;
    void scheduleFrame();
    void repaintAsked (RepaintWatch& watch);
    /** A press, release or wheel turn in a paced window: a menu or dialog it opens is watched at the next
        frame, and resting clients wake. */
    void inputArrived();
    /** A frame of JUCE's own at the resting rate. */
    void restingFrame();
    void watchNewWindows();
    void flushRepaints();
    void stopWatching();
    void restJuceFrames();
    void restoreJuceFrames();
    void forget (RepaintWatch& watch);

    std::vector<Client*> clients;
    std::vector<RepaintWatch*> watches;
    std::vector<juce::ComponentPeer*> peersToFlush;
    bool ticking = false;
    bool running = false;
    bool pacing = false;
    int pacingRequests = 0;
    bool inFrame = false;
    Due due = Due::nothing;
    std::int64_t dueNanoseconds = 0;
    std::int64_t lastTickNanoseconds = 0;
    int quietTicks = 0;
    bool tickRepainted = false;
    int framesToScan = 0;
    int timerDescriptor = -1;
    std::int64_t lastFrameNanoseconds = 0;
    /** The displays' own rates while pacing, restored when it ends. */
    std::vector<std::optional<double>> displayRates;
    /** The event loop may already hold a copy of the descriptor's callback when the clock goes. */
    std::shared_ptr<RefreshClock*> liveness;

    JUCE_DECLARE_NON_COPYABLE (RefreshClock)
};

/** Whether `component` and every parent up to its window are visible and the window is on the desktop: what a
    tick asks before it reads and repaints. Unlike `juce::Component::isShowing` it asks the window system
    nothing (on X11 that asks the server whether the window is minimised, a round trip per call). */
bool isVisibleInWindow (const juce::Component& component);

/** A client's registration with the shared clock: on while `setActive (true)`, off when destroyed. */
class RefreshClockRegistration
{
public:
    explicit RefreshClockRegistration (RefreshClock::Client& clientToUse) : client (clientToUse) {}
    ~RefreshClockRegistration() { setActive (false); }

    void setActive (bool shouldBeActive)
    {
        if (shouldBeActive == active)
            return;
        active = shouldBeActive;
        if (active)
            clock->add (client);
        else
            clock->remove (client);
    }

    bool isActive() const noexcept { return active; }
    RefreshClock& getClock() { return *clock; }

private:
    RefreshClock::Client& client;
    juce::SharedResourcePointer<RefreshClock> clock;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE (RefreshClockRegistration)
};

/** While one exists, the shared clock paces the repaints of every window on the desktop. Best made before the
    windows: a window made earlier keeps JUCE's full frame rate until it is next moved or resized. */
class ScopedWindowPacing
{
public:
    ScopedWindowPacing() { clock->requestPacing (true); }
    ~ScopedWindowPacing() { clock->requestPacing (false); }

    RefreshClock& getClock() { return *clock; }

private:
    juce::SharedResourcePointer<RefreshClock> clock;

    JUCE_DECLARE_NON_COPYABLE (ScopedWindowPacing)
};
} // namespace kelvra::gui
