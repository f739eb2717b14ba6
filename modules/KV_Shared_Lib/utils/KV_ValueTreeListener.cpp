/*
 * Forwards value-tree changes to whichever function objects are set, and can replay the present
 * state as if each property had just changed. The replay calls this listener directly for the root
 * but sends the levels below through the tree, so those arrive here only while the listener is
 * registered.
 */
#include "KV_ValueTreeListener.h"

namespace kelvra
{
ValueTreeListener::~ValueTreeListener()
{
    // The watched tree must therefore outlive this listener, or the pointer be cleared first.
    if (tree != nullptr)
        tree->removeListener (this);
}

void ValueTreeListener::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    if (onPropertyChanged)
        onPropertyChanged (changedTree, property);
}

void ValueTreeListener::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (onChildAdded)
        onChildAdded (parent, child);
}

void ValueTreeListener::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index)
{
    if (onChildRemoved)
        onChildRemoved (parent, child, index);
}

void ValueTreeListener::sendInitialUpdate (bool /*descendIntoChildren*/)
{
    if (tree == nullptr)
        return;

    for (int i = 0; i < tree->getNumProperties(); ++i)
        valueTreePropertyChanged (*tree, tree->getPropertyName (i));

    sendInitialUpdateRecurse (*tree);
}

void ValueTreeListener::sendInitialUpdateRecurse (juce::ValueTree node)
{
    // Parents are announced before their children. The copied handles still refer to the same
    // shared nodes.
    for (auto child : node)
    {
        for (int i = 0; i < child.getNumProperties(); ++i)
            child.sendPropertyChangeMessage (child.getPropertyName (i));

        if (child.getNumChildren() > 0)
            sendInitialUpdateRecurse (child);
    }
}
} // namespace kelvra
