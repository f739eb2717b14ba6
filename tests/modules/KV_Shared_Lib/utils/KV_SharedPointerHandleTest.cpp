/*
 * Follows one object through two handles that share a slot, watching its lifetime from outside
 * with a weak_ptr.
 */
#include <KV_Shared_Lib/utils/KV_SharedPointerHandle.h>

#include <gtest/gtest.h>

#include <optional>

TEST (SharedPointerHandle, CopiesShareOneSlotAndTheLastReleasesTheObject)
{
    // The optionals let the test end each handle at a chosen line.
    auto handle = std::make_optional<kelvra::SharedPointerHandle<int>> (std::make_shared<int> (1));
    auto copy = std::make_optional (*handle);
    EXPECT_EQ (copy->get(), handle->get());
    EXPECT_EQ (handle->getNumHandles(), 2);

    // A replacement is seen through every copy, and the old object goes.
    auto replacement = std::make_shared<int> (2);
    std::weak_ptr<int> watch = replacement;
    handle->reset (std::move (replacement));
    EXPECT_EQ (**copy, 2);

    // Resets the optional and so destroys the handle, unlike handle->reset above, which swaps the
    // shared object.
    handle.reset();
    EXPECT_FALSE (watch.expired());
    copy.reset();
    EXPECT_TRUE (watch.expired());

    EXPECT_FALSE (static_cast<bool> (kelvra::SharedPointerHandle<int>()));
}
