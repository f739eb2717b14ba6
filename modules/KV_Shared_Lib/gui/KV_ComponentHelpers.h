#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelvra::ComponentHelpers
{
/** Calls `function` on every descendant of `parent` that is a T, depth first: a child before its own
    children, children in child order. */
template <typename T>
void callOnAllChildren (juce::Component* parent, const std::function<void (T*)>& function)
{
    if (parent == nullptr)
        return;

    for (auto* child : parent->getChildren())
    {
        if (auto* match = dynamic_cast<T*> (child))
            function (match);

        callOnAllChildren<T> (child, function);
    }
}
} // namespace kelvra::ComponentHelpers
