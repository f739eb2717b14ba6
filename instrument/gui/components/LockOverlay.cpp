/*
 * Shows or hides a rounded, coloured cover as one property of a watched tree changes, and passes
 * each verdict to a callback. The tree is held by reference and must outlive the overlay, whose
 * destructor still unregisters from it.
 */
#include "LockOverlay.h"

#include <constants/Colours.h>

namespace torvane::components
{
LockOverlay::LockOverlay (juce::ValueTree& treeToWatch, juce::Identifier propertyToWatch, std::function<void (bool)> callback)
    : tree (treeToWatch),
      property (std::move (propertyToWatch)),
      onLockStateChanged (std::move (callback))
{
    // Calling an empty std::function throws, so a no-op stands in for it.
    if (! onLockStateChanged)
        onLockStateChanged = [] (bool) {};

    setVisible (false);
    tree.addListener (this);
}

LockOverlay::~LockOverlay()
{
    tree.removeListener (this);
}

void LockOverlay::paint (juce::Graphics& g)
{
    g.setColour (lookandfeel::colours::LockOverlay);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerRadius);
}

void LockOverlay::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& changedProperty)
{
    // Listeners also hear changes in child trees, which may use the same property name.
    if (property.isNull() || changedProperty != property || changedTree != tree)
        return;

    // Only 1 locks: 1.5 does not, though it reads as the int 1.
    const auto locked = static_cast<double> (changedTree[property]) == static_cast<double> (lockedValue);
    setVisible (locked);
    onLockStateChanged (locked);
}
} // namespace torvane::components
