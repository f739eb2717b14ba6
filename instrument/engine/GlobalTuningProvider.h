#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <optional>

/** The instrument's global tuning (the pitch of A4) and the reference-tone switch.

    Changes are made on the message thread and marked pending; the processor delivers a pending
    change to every listener at the start of its next audio block, on the audio thread, so the
    engine never sees the tuning move inside a block.

    Registration may happen while blocks run (the editor's footer comes and goes). Both sides
    share one lock: the message thread takes it, the audio thread only tries it and, when it is
    busy, leaves the change pending for the following block. */
class GlobalTuningProvider
{
public:
    /** Fits in one 8-byte word so the audio thread reads it in one atomic load. */
    struct Info
    {
        float frequency = defaultFrequency;
        bool referenceToneOn = false;
    };

    static constexpr float defaultFrequency = 440.0f;

    /** The range of the footer's tuning control; a tuning restored from a host state is held to it. */
    static constexpr float minimumRestoredFrequency = 430.0f;
    static constexpr float maximumRestoredFrequency = 450.0f;

    class Listener
    {
    public:
        Listener() = default;
        virtual ~Listener();

        /** Called on the audio thread with the delivered tuning: must not lock, allocate or touch the GUI. */
        virtual void globalTuningInfoChanged (Info) {}

        /** The last tuning handed to this listener (at registration or delivery). */
        Info getTuningInfo() const noexcept { return info.load(); }

        /** The number of providers this listener is registered with (0 or 1). */
        int getRegistrationCount() const noexcept { return registrationCount; }

    private:
        friend class GlobalTuningProvider;

        std::atomic<Info> info { Info {} };
        int registrationCount = 0;

        JUCE_DECLARE_NON_COPYABLE (Listener)
    };

    GlobalTuningProvider();
    ~GlobalTuningProvider();

    /** Registers a listener and hands it the current tuning at once, without calling it back. */
    void addListener (Listener*);
    void removeListener (Listener*);

    /** Stores a new pitch of A4 in Hz. A value that is not finite or not above zero is ignored. */
    void setFrequency (float newFrequency);
    void setReferenceToneOn (bool shouldBeOn);

    Info getInfo() const noexcept { return info.load(); }
    bool isChangePending() const noexcept { return changePending.load(); }

    /** Called by the processor at the start of every audio block: hands a pending change to every
        listener in registration order and clears the pending flag. Returns true when it delivered.
        Never waits: while the listener list is being changed the change stays pending. */
    bool deliverPendingChange() noexcept;

    /** The frequency a host-state restore applies for a stored "referenceToneTuning": held to the
        footer control's range; nothing for a value that is not finite or not above zero. */
    static std::optional<float> frequencyForRestore (double storedFrequency) noexcept;

private:
    std::atomic<Info> info { Info {} };
    juce::Array<Listener*> listeners;
    std::atomic<bool> changePending { false };

    // Guards `listeners` and `deliveryIndex`. Recursive, so a listener may leave from inside its callback.
    juce::CriticalSection listenerLock;
    int deliveryIndex = -1;

    static_assert (sizeof (Info) == 8);
    static_assert (std::atomic<Info>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalTuningProvider)
};
