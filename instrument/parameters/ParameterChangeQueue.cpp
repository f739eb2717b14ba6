#include <parameters/ParameterChangeQueue.h>

#include <parameters/ParameterBase.h>

namespace torvane
{
void ParameterChangeQueue::registerParameters (const std::vector<ParameterBase*>& parameters)
{
    jassert (registry.empty()); // the population never changes after construction

    for (auto* parameter : parameters)
        if (parameter != nullptr)
            registry.push_back (parameter);

    queueSize = static_cast<uint32_t> (registry.size());
    queueFlags = std::make_unique<std::atomic<bool>[]> (queueSize);
    dispatchTable = registry;

    const auto slotCount = static_cast<uint64_t> (juce::nextPowerOfTwo (juce::jmax (1, static_cast<int> (queueSize))));
    slots = std::make_unique<Slot[]> (slotCount);
    slotMask = slotCount - 1;

    for (uint64_t position = 0; position < slotCount; ++position)
        slots[position].sequence.store (position, std::memory_order_relaxed);

    writePosition.store (0);
    readPosition.store (0);

    for (size_t i = 0; i < registry.size(); ++i)
    {
        registry[i]->owner = this;
        registry[i]->index = i;
        queueFlags[i].store (false);
    }

    for (size_t i = 0; i < registry.size(); ++i)
        markForUpdate (i);
}

void ParameterChangeQueue::markForUpdate (size_t parameterIndex) noexcept
{
    if (parameterIndex >= queueSize)
        return;

    if (queueFlags[parameterIndex].exchange (true, std::memory_order_acq_rel))
        return; // already waiting for a drain

    auto position = writePosition.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& slot = slots[position & slotMask];
        const auto sequence = slot.sequence.load (std::memory_order_acquire);
        const auto lag = static_cast<int64_t> (sequence - position);

        if (lag == 0)
        {
            if (writePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                slot.parameterIndex = static_cast<uint32_t> (parameterIndex);
                slot.sequence.store (position + 1, std::memory_order_release);
                return;
            }
        }
        else if (lag < 0)
        {
            // Full: impossible while each index is queued at most once. The flag stays set.
            jassertfalse;
            return;
        }
        else
        {
            position = writePosition.load (std::memory_order_relaxed);
        }
    }
}

void ParameterChangeQueue::drain (int numSamples) noexcept
{
    const auto end = writePosition.load (std::memory_order_acquire);
    auto position = readPosition.load (std::memory_order_relaxed);
    auto moved = false;

    while (position != end)
    {
        auto& slot = slots[position & slotMask];

        // A writer that claimed this slot but has not filled it yet: take it next time.
        if (slot.sequence.load (std::memory_order_acquire) != position + 1)
            break;

        const auto parameterIndex = slot.parameterIndex;
        slot.sequence.store (position + slotMask + 1, std::memory_order_release);
        readPosition.store (++position, std::memory_order_relaxed);

        // Cleared before tick, so a change that arrives during tick queues the parameter again. An
        // exchange, not a store: it acquires the writer's flag update, so tick sees every value whose
        // writer found the flag still set; a plain store lets tick read the value early and lose it.
        queueFlags[parameterIndex].exchange (false, std::memory_order_acq_rel);

        if (auto* parameter = dispatchTable[parameterIndex])
        {
            const auto before = parameter->getEngineValue();
            parameter->tick (numSamples);
            moved = moved || ! sameBits (before, parameter->getEngineValue());
        }
    }

    if (moved)
        ++engineChanges;
}

ParameterBase* ParameterChangeQueue::getParameter (size_t parameterIndex) const noexcept
{
    return parameterIndex < registry.size() ? registry[parameterIndex] : nullptr;
}

bool ParameterChangeQueue::isQueued (size_t parameterIndex) const noexcept
{
    return parameterIndex < queueSize && queueFlags[parameterIndex].load (std::memory_order_acquire);
}
} // namespace torvane
