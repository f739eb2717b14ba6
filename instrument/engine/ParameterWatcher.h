#pragma once

#include <atomic>
#include <functional>

namespace torvane::synth
{
/** Reads a parameter's raw value once per block and calls its function when the value moved. */
struct ParameterWatcher
{
    std::atomic<float>* raw = nullptr;
    std::function<void (float)> function;
    float lastValue = 0.0f;

    bool wouldFire() const noexcept;
    void check();
};
} // namespace torvane::synth
