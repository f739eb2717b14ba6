#pragma once

#include <memory>
#include <utility>

namespace kelvra
{
/** A copyable handle on one shared slot that holds a shared object. Every copy reaches the same slot, so an
    object put into the slot later is seen through all copies; the last copy releases the slot and its
    reference to the object. */
template <typename T>
class SharedPointerHandle
{
public:
    SharedPointerHandle() : slot (std::make_shared<std::shared_ptr<T>>()) {}
    explicit SharedPointerHandle (std::shared_ptr<T> object) : slot (std::make_shared<std::shared_ptr<T>> (std::move (object))) {}

    T* get() const noexcept { return slot->get(); }
    T* operator->() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }

    /** Puts another object into the shared slot, for every copy of this handle. */
    void reset (std::shared_ptr<T> object = nullptr) { *slot = std::move (object); }

    /** The number of handles sharing the slot. */
    long getNumHandles() const noexcept { return slot.use_count(); }

private:
    std::shared_ptr<std::shared_ptr<T>> slot;
};
} // namespace kelvra
