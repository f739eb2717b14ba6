/*
 * Polls an atomic value against the last one delivered, so the function runs on the polling
 * thread, and only for a move the approximate comparison can tell.
 */
#include "ParameterWatcher.h"

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>

namespace torvane::synth
{
bool ParameterWatcher::wouldFire() const noexcept
{
    if (raw == nullptr)
        return false;

    const auto current = raw->load (std::memory_order_relaxed);
    return current != lastValue && ! kelvra::approximatelyEqual (current, lastValue);
}

void ParameterWatcher::check()
{
    if (raw == nullptr)
        return;

    const auto current = raw->load (std::memory_order_relaxed);

    if (kelvra::approximatelyEqual (current, lastValue))
        return;

    // Updated only when firing, so tiny steps add up against the old value.
    lastValue = current;

    if (function)
        function (current);
}
} // namespace torvane::synth
