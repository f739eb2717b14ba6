#pragma once

namespace torvane::dsp
{
/** How far back a ring holds what was written since it was last cleared. Clearing is then constant work
    on the audio thread: nothing is zeroed, and a slot written before the clear reads as silence until it is
    written again. */
struct RingHistory
{
    RingHistory() = default;
    explicit RingHistory (int ringSize) noexcept { setSize (ringSize); }

    /** A new ring is zeroed, so all of it counts as written. */
    void setSize (int ringSize) noexcept
    {
        size = ringSize;
        written = ringSize;
    }

    void clear() noexcept { written = 0; }

    /** After each write. */
    void wrote() noexcept
    {
        if (written < size)
            ++written;
    }

    /** After count writes. */
    void wrote (int count) noexcept { written = count < size - written ? written + count : size; }

    /** Every slot written since the clear: reads need no check. */
    bool isSettled() const noexcept { return written >= size; }

    /** Whether slot index was written since the clear, given the slot written next. */
    bool holds (int index, int nextWrite) const noexcept
    {
        // How many writes ago the slot was written, less one: the slot about to be written is the oldest.
        auto age = nextWrite - 1 - index;

        if (age < 0)
            age += size;

        return age < written;
    }

    int size = 0;
    int written = 0;
};
} // namespace torvane::dsp
