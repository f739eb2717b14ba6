#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace torvane::xmod
{
/** Values written on the audio thread for an editor display: a lock-free single-producer
    single-consumer queue that the producer fills only while the display has switched it on. A value
    that finds the queue full is dropped. A queue of Capacity slots holds Capacity - 1 values. The
    slots are allocated the first time the display switches the feed on (on its thread), so the
    feed's owner stays small: every X-Mod modulator of every voice owns one, most never shown, and
    slots held inside them would spread their state a page or more apart. */
template <int Capacity>
class DisplayFeed
{
public:
    /** Producer (audio thread). */
    void push (float value) noexcept
    {
        if (! enabled.load (std::memory_order_acquire))
            return;

        const auto scope = fifo.write (1);

        if (scope.blockSize1 > 0)
            buffer[scope.startIndex1] = value;
    }

    /** Consumer (message thread): starts or stops following. Both ways the queue is emptied from
        the consumer's side, so a display never sees values from an earlier session, and the
        producer is never disturbed. */
    void setEnabled (bool shouldBeEnabled) noexcept
    {
        if (! shouldBeEnabled)
            enabled.store (false, std::memory_order_release);
        else if (buffer == nullptr)
            // Left unwritten: only queued slots are ever read. Published by the switch's release below.
            buffer.reset (new float[static_cast<size_t> (Capacity)]);

        discardAll();

        if (shouldBeEnabled)
            enabled.store (true, std::memory_order_release);
    }

    bool isEnabled() const noexcept { return enabled.load (std::memory_order_acquire); }

    /** Consumer: moves up to maxValues queued values into dest, oldest first; returns how many. */
    int read (float* dest, int maxValues) noexcept
    {
        const auto scope = fifo.read (juce::jmin (maxValues, fifo.getNumReady()));

        for (int i = 0; i < scope.blockSize1; ++i)
            dest[i] = buffer[scope.startIndex1 + i];

        for (int i = 0; i < scope.blockSize2; ++i)
            dest[scope.blockSize1 + i] = buffer[scope.startIndex2 + i];

        return scope.blockSize1 + scope.blockSize2;
    }

    /** Consumer: drops everything queued. */
    void discardAll() noexcept { fifo.finishedRead (fifo.getNumReady()); }

    int getNumReady() const noexcept { return fifo.getNumReady(); }
    static constexpr int getCapacity() noexcept { return Capacity; }

private:
    // The switch first: a push reads it every sample, and ahead of the buffer it shares a cache line with
    // the owner's own state rather than one of its own behind the buffer.
    std::atomic<bool> enabled { false };
    juce::AbstractFifo fifo { Capacity };
    // Null until first switched on; the producer writes it only while on.
    std::unique_ptr<float[]> buffer;
};
} // namespace torvane::xmod
