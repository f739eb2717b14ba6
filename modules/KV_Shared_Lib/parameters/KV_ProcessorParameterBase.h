#pragma once

#include <atomic>
#include <cmath>

namespace kelvra
{
/** The lock every shared-library parameter carries. A locked parameter ignores new values: effect
    slots that keep their settings across patch loads, and the pitch-bend range while it is held.

    Reached from a plain parameter pointer with a dynamic_cast. The flags are atomics because the lock
    is set on the message thread but tested wherever a value arrives (the MIDI mapping runs on the
    audio thread). */
class ProcessorParameterBase
{
public:
    /** While true, setValue changes nothing. */
    std::atomic<bool> locked { false };

    /** The patch loader writes a parameter only while this is true and the parameter is unlocked. */
    std::atomic<bool> restoreEnabled { true };

protected:
    ProcessorParameterBase() = default;
    ~ProcessorParameterBase() = default;

    /** Whether a normalised value may be stored: the parameter is unlocked and the value is a number.
        A NaN or infinity would otherwise be clamped into the range or spread to everything that
        reads the parameter. */
    bool acceptsNewValue (float normalisedValue) const noexcept
    {
        return ! locked.load (std::memory_order_relaxed) && std::isfinite (normalisedValue);
    }
};

/** The lock of any parameter; false for parameters without one. */
template <typename ParameterType>
inline bool isParameterLocked (const ParameterType* parameter) noexcept
{
    if (auto* lockable = dynamic_cast<const ProcessorParameterBase*> (parameter))
        return lockable->locked.load (std::memory_order_relaxed);

    return false;
}
} // namespace kelvra
