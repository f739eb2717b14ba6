#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace torvane
{
class ParameterBase;

/** Carries parameter changes from any thread to the audio thread.

    A changed parameter puts its index on the queue; the audio thread drains the queue once per
    sub-block and ticks each queued parameter once, however often it changed. A per-parameter flag
    keeps an index in the queue at most once, so the queue never holds more than the number of
    registered parameters and never fills.

    Writers claim a slot with a compare-and-swap and publish it with a per-slot sequence number
    (a bounded multi-producer queue), so no thread ever waits for another: the audio thread, which
    re-queues ramping parameters from inside tick, cannot be held up by a preempted writer. Nothing
    is allocated after registration. */
class ParameterChangeQueue
{
public:
    ParameterChangeQueue() = default;
    ~ParameterChangeQueue() = default;

    /** Takes the parameters in order (null entries are skipped), gives each its index and this queue
        as owner, sizes the queue once, and queues every parameter once so that the first drain
        applies every value. Message thread, before any audio runs; called once. */
    void registerParameters (const std::vector<ParameterBase*>& parameters);

    /** Queues a registered parameter unless it is already queued. Any thread. */
    void markForUpdate (size_t parameterIndex) noexcept;

    /** Ticks every parameter queued when the drain starts, in the order they were queued, with the
        sub-block's sample count. A parameter queued during the drain, including one that re-queues
        itself from tick, waits for the next drain. Audio thread only. */
    void drain (int numSamples) noexcept;

    size_t size() const noexcept { return registry.size(); }
    ParameterBase* getParameter (size_t parameterIndex) const noexcept;

    /** Whether the parameter waits for a drain. */
    bool isQueued (size_t parameterIndex) const noexcept;

    /** Counts the drains in which some parameter's engine value moved: while it stands still, every value
        the engine reads is as it was. A tick that recomputes the same value (a parameter whose modulators
        run with no voice to drive) does not count. Audio thread only. */
    uint64_t getEngineChangeCount() const noexcept { return engineChanges; }

private:
    struct Slot
    {
        std::atomic<uint64_t> sequence { 0 };
        uint32_t parameterIndex = 0;
    };

    std::vector<ParameterBase*> registry;
    std::unique_ptr<std::atomic<bool>[]> queueFlags;
    std::vector<ParameterBase*> dispatchTable;
    uint32_t queueSize = 0;

    std::unique_ptr<Slot[]> slots;
    uint64_t slotMask = 0;
    std::atomic<uint64_t> writePosition { 0 };
    std::atomic<uint64_t> readPosition { 0 };
    uint64_t engineChanges = 0;

    JUCE_DECLARE_NON_COPYABLE (ParameterChangeQueue)
};
} // namespace torvane
