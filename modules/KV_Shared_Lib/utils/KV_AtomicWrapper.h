#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace kelvra
{
/** A copyable holder of one atomic value.

    Lets juce::CachedValue keep a setting that the message thread writes and the audio thread
    reads without a lock: juce::CachedValue<kelvra::AtomicWrapper<int>>. Every access is
    sequentially consistent. */
template <typename T>
class AtomicWrapper
{
public:
    static_assert (std::atomic<T>::is_always_lock_free, "the audio thread must never wait on this value");

    AtomicWrapper() noexcept = default;
    AtomicWrapper (T newValue) noexcept : value (newValue) {}
    AtomicWrapper (const AtomicWrapper& other) noexcept : value (other.value.load()) {}

    AtomicWrapper& operator= (const AtomicWrapper& other) noexcept
    {
        value.store (other.value.load());
        return *this;
    }

    operator T() const noexcept { return value.load(); }

private:
    std::atomic<T> value {};
};
} // namespace kelvra

namespace juce
{
template <typename T>
struct VariantConverter<kelvra::AtomicWrapper<T>>
{
    static kelvra::AtomicWrapper<T> fromVar (const var& v) { return static_cast<T> (v); }
    static var toVar (const kelvra::AtomicWrapper<T>& wrapper) { return static_cast<T> (wrapper); }
};
} // namespace juce
