/*
 * Attaches a kelvra::ValueTreeListener to a tree and records what its function objects receive.
 * Two routes lead to a callback: a real change in the tree, and sendInitialUpdate(), which reports
 * properties that were set before anyone listened. A second, plain listener on the same root shows
 * what the rest of the tree's audience hears meanwhile. The listener keeps a pointer to the tree,
 * so the root is declared first and outlives it in each test that sets the pointer.
 */
#include <KV_Shared_Lib/utils/KV_ValueTreeListener.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
const juce::Identifier rootType { "root" };
const juce::Identifier childType { "child" };
const juce::Identifier grandchildType { "grandchild" };
const juce::Identifier alpha { "alpha" };
const juce::Identifier beta { "beta" };
const juce::Identifier gamma { "gamma" };
const juce::Identifier delta { "delta" };

using Heard = std::vector<std::pair<juce::Identifier, juce::Identifier>>; // tree type, property

/** Records every property change a listener hears as (tree type, property). */
void recordInto (kelvra::ValueTreeListener& listener, Heard& heard)
{
    // Captures heard by reference, so the vector has to exist for as long as the listener can
    // still be called.
    listener.onPropertyChanged = [&heard] (juce::ValueTree& tree, const juce::Identifier& property)
    { heard.emplace_back (tree.getType(), property); };
}

/** A plain listener on the same root: stands for any other owner watching the tree. */
struct OtherListener : juce::ValueTree::Listener
{
    Heard heard;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        heard.emplace_back (tree.getType(), property);
    }
};

TEST (ValueTreeListener, ForwardsCallbacksToTheFunctionObjects)
{
    juce::ValueTree root (rootType);
    kelvra::ValueTreeListener listener;
    // The pointer and the registration are two separate steps here. Since locals are destroyed in
    // reverse order, root is still there when the listener unregisters itself.
    listener.tree = &root;
    root.addListener (&listener);

    Heard heard;
    recordInto (listener, heard);
    std::vector<juce::ValueTree> added;
    std::vector<int> removedAt;
    listener.onChildAdded = [&] (juce::ValueTree& parent, juce::ValueTree& child)
    {
        EXPECT_EQ (parent, root);
        added.push_back (child);
    };
    listener.onChildRemoved = [&] (juce::ValueTree& parent, juce::ValueTree&, int index)
    {
        EXPECT_EQ (parent, root);
        removedAt.push_back (index);
    };

    root.setProperty (alpha, 1, nullptr);
    juce::ValueTree first (childType), second (childType);
    root.appendChild (first, nullptr);
    root.appendChild (second, nullptr);
    root.removeChild (second, nullptr);

    // One entry, because adding and removing children goes to the other two callbacks and not to
    // this one.
    EXPECT_EQ (heard, (Heard { { rootType, alpha } }));
    EXPECT_EQ (added, (std::vector<juce::ValueTree> { first, second }));
    // The second child was appended after the first, so it sat at index 1 when it was removed.
    EXPECT_EQ (removedAt, std::vector<int> { 1 });
}

TEST (ValueTreeListener, WithoutCallbacksIgnoresEveryChange)
{
    juce::ValueTree root (rootType);
    kelvra::ValueTreeListener listener;
    listener.tree = &root;
    root.addListener (&listener);
    OtherListener other;
    root.addListener (&other);

    // An empty callback called would throw.
    juce::ValueTree child (childType);
    EXPECT_NO_THROW (root.setProperty (alpha, 1, nullptr));
    EXPECT_NO_THROW (root.appendChild (child, nullptr));
    EXPECT_NO_THROW (root.moveChild (0, 0, nullptr));
    EXPECT_NO_THROW (root.removeChild (child, nullptr));
    EXPECT_NO_THROW (listener.sendInitialUpdate (true));

    // The changes happened and went on to the tree's other listeners.
    EXPECT_EQ (root.getNumChildren(), 0);
    EXPECT_EQ (other.heard, (Heard { { rootType, alpha } }));
    // other is destroyed before root and does not unregister itself, so it must be taken off the
    // tree by hand.
    root.removeListener (&other);
}

TEST (ValueTreeListener, InitialUpdateSendsRootPropertiesOnlyToItselfAndDescendantsToAll)
{
    juce::ValueTree root (rootType);
    // The whole tree is built before any listener is attached. What is heard later therefore comes
    // from the initial update and not from these calls.
    root.setProperty (alpha, 1, nullptr);
    root.setProperty (beta, 2, nullptr);
    juce::ValueTree child (childType);
    child.setProperty (gamma, 3, nullptr);
    juce::ValueTree grandchild (grandchildType);
    grandchild.setProperty (delta, 4, nullptr);
    child.appendChild (grandchild, nullptr);
    root.appendChild (child, nullptr);

    kelvra::ValueTreeListener listener;
    listener.tree = &root;
    root.addListener (&listener);
    Heard heard;
    recordInto (listener, heard);

    OtherListener other;
    root.addListener (&other);

    // The flag does not stop the descent.
    listener.sendInitialUpdate (false);

    // The order is part of the check: a node's own properties come before those of its children,
    // from the root down to the grandchild.
    EXPECT_EQ (heard, (Heard { { rootType, alpha }, { rootType, beta }, { childType, gamma }, { grandchildType, delta } }));
    // Two entries against the listener's four. The root's alpha and beta reach the listener alone,
    // while a property message sent from a descendant travels up through its parents and so
    // reaches whoever listens on the root.
    EXPECT_EQ (other.heard, (Heard { { childType, gamma }, { grandchildType, delta } }));

    root.removeListener (&other);
}

TEST (ValueTreeListener, InitialUpdateWithoutATreeDoesNothing)
{
    kelvra::ValueTreeListener listener;
    int calls = 0;
    // No tree is set, so there is nothing to walk; the counter would reveal a stray call.
    listener.onPropertyChanged = [&] (juce::ValueTree&, const juce::Identifier&) { ++calls; };
    listener.sendInitialUpdate();
    EXPECT_EQ (calls, 0);
}

TEST (ValueTreeListener, DestructionUnregistersFromTheWatchedTree)
{
    juce::ValueTree root (rootType);
    int calls = 0;
    {
        // Ownership by unique_ptr in an inner block ends the listener's life while root goes on
        // living.
        auto listener = std::make_unique<kelvra::ValueTreeListener>();
        listener->tree = &root;
        root.addListener (listener.get());
        listener->onPropertyChanged = [&] (juce::ValueTree&, const juce::Identifier&) { ++calls; };
        root.setProperty (alpha, 1, nullptr);
    }
    // A dangling registration would call into freed memory here (caught by the address sanitizer).
    root.setProperty (alpha, 2, nullptr);
    // The value changes from 1 to 2 after the listener is gone. A real change is needed, since
    // setting an equal value would send no message and prove nothing.
    EXPECT_EQ (calls, 1);

    // A listener whose tree was never set touches nothing on destruction.
    {
        kelvra::ValueTreeListener unbound;
    }
}
} // namespace
