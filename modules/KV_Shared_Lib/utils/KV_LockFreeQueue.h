#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

namespace kelvra
{
/** A single-producer, single-consumer ring of N slots held inline. One slot always stays free, so at
    most N - 1 items wait; a write that finds the ring full drops its item.

    `read` moves the item out and leaves a default-constructed one behind, so the writer never
    destroys the last reference to anything the reader took. */
template <typename T, int N>
class LockFreeQueue
{
public:
    static_assert (N >= 2, "one slot always stays free");

    static constexpr int capacity = N;

    /** Producer side; false when the item was dropped. */
    bool write (T item) noexcept
    {
        const auto writeIndex = writePosition.load (std::memory_order_relaxed);
        const auto next = (writeIndex + 1) % N;

        if (next == readPosition.load (std::memory_order_acquire))
            return false;

        slots[static_cast<std::size_t> (writeIndex)] = std::move (item);
        writePosition.store (next, std::memory_order_release);
        return true;
    }

    /** Consumer side: the oldest item, or an empty one when nothing waits. */
    T read() noexcept
    {
        const auto readIndex = readPosition.load (std::memory_order_relaxed);
        if (readIndex == writePosition.load (std::memory_order_acquire))
            return {};

        auto item = std::exchange (slots[static_cast<std::size_t> (readIndex)], T {});
        readPosition.store ((readIndex + 1) % N, std::memory_order_release);
        return item;
    }

    /** Items waiting; exact on the consumer side. */
    int getNumWaiting() const noexcept
    {
        const auto writeIndex = writePosition.load (std::memory_order_acquire);
        const auto readIndex = readPosition.load (std::memory_order_acquire);
        return (writeIndex - readIndex + N) % N;
    }

private:
    std::array<T, static_cast<std::size_t> (N)> slots {};
    std::atomic<int> readPosition { 0 };
    std::atomic<int> writePosition { 0 };
};
} // namespace kelvra
