#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>

namespace torvane::midi
{
/** One wheel move: the modulation wheel or pitch bend and its value. */
struct WheelEvent
{
    enum Kind
    {
        modWheel = 0,
        pitchBend = 1
    };

    int kind = modWheel;
    float value = 0.0f;
};

/** Wheel moves from one thread to one other, without locks or allocation.

    The queue holds Size - 1 moves. When it is full, a move is not lost: the latest value of each wheel
    waits beside the queue, and later moves of that wheel join it there until the reader has taken it, so
    the reader always ends on the writer's last value. */
template <int Size>
class WheelQueue
{
public:
    WheelQueue()
    {
        for (auto& value : latest)
            value.store (none);
    }

    /** Writer thread. */
    void push (WheelEvent event) noexcept
    {
        auto& waiting = latest[static_cast<size_t> (event.kind)];

        if (std::isnan (waiting.load()))
        {
            const auto scope = fifo.write (1);

            if (scope.blockSize1 > 0)
            {
                events[static_cast<size_t> (scope.startIndex1)] = event;
                return;
            }

            if (scope.blockSize2 > 0)
            {
                events[static_cast<size_t> (scope.startIndex2)] = event;
                return;
            }
        }

        waiting.store (event.value);
    }

    /** Reader thread: hands at most maxEvents queued moves to `use`, oldest first; once the queue is
        empty, also the latest values that found it full. */
    template <typename Use>
    void pop (int maxEvents, Use&& use)
    {
        if (const auto ready = fifo.getNumReady(); ready > 0)
        {
            // The moves count as taken once the scope ends.
            const auto scope = fifo.read (juce::jmin (ready, maxEvents));
            scope.forEach ([this, &use] (int index) { use (events[static_cast<size_t> (index)]); });
        }

        if (fifo.getNumReady() > 0)
            return;

        for (int kind : { WheelEvent::modWheel, WheelEvent::pitchBend })
        {
            // Looked at before it is taken: the exchange is the dearer operation, and nothing waits mostly.
            if (std::isnan (latest[static_cast<size_t> (kind)].load (std::memory_order_relaxed)))
                continue;

            const auto value = latest[static_cast<size_t> (kind)].exchange (none);

            if (! std::isnan (value))
                use (WheelEvent { kind, value });
        }
    }

    int getNumReady() const noexcept { return fifo.getNumReady(); }

private:
    static constexpr float none = std::numeric_limits<float>::quiet_NaN();

    juce::AbstractFifo fifo { Size };
    std::array<WheelEvent, static_cast<size_t> (Size)> events {};
    std::array<std::atomic<float>, 2> latest;
};
} // namespace torvane::midi
