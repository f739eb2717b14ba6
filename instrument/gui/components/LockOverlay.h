#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace torvane::components
{
/** Dims and blocks a panel while an int property of a settings tree holds 1. It takes every click over the
    panel and handles none, so nothing under it can be operated; whatever lies above it (the lock toggle)
    still can. Created hidden; any other value of the property, or its absence, counts as unlocked. */
class LockOverlay : public juce::Component, private juce::ValueTree::Listener
{
public:
    static constexpr int lockedValue = 1;
    static constexpr float cornerRadius = 4.0f;

    LockOverlay (juce::ValueTree& tree, juce::Identifier property, std::function<void (bool)> onLockStateChanged = {});
    ~LockOverlay() override;

    void paint (juce::Graphics& g) override;

    bool isLocked() const noexcept { return isVisible(); }

private:
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& changedProperty) override;

    juce::ValueTree& tree;
    const juce::Identifier property;
    /** Called on every change of the property with the new verdict. */
    std::function<void (bool)> onLockStateChanged;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LockOverlay)
};
} // namespace torvane::components
