#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace kelvra
{
/** A value-tree listener that forwards its callbacks to optional function objects.

    The owner points `tree` at the watched tree, registers the listener with it and assigns the
    callbacks it needs. Empty callbacks are skipped. */
class ValueTreeListener : public juce::ValueTree::Listener
{
public:
    ValueTreeListener() = default;
    ~ValueTreeListener() override;

    std::function<void (juce::ValueTree&, const juce::Identifier&)> onPropertyChanged;
    std::function<void (juce::ValueTree& parent, juce::ValueTree& child)> onChildAdded;
    std::function<void (juce::ValueTree& parent, juce::ValueTree& child, int index)> onChildRemoved;

    /** The watched tree; not owned. The destructor unregisters from it when set. */
    juce::ValueTree* tree = nullptr;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}
    void valueTreeRedirected (juce::ValueTree&) override {}

    /** Replays the watched tree's current state so its owner can apply it at once.

        The root's properties go to this listener only. The properties of every descendant are
        re-announced through the tree, so every listener registered on them or above hears them.
        The replay always descends into the children; the flag is kept for callers that pass it. */
    void sendInitialUpdate (bool descendIntoChildren = true);

    /** The descending part of the replay: announces the properties of each child of `node`, then
        recurses into it. */
    void sendInitialUpdateRecurse (juce::ValueTree node);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueTreeListener)
};
} // namespace kelvra
