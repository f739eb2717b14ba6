/*
 * Relays an owner's mouse events to a list of other components by registering as its mouse
 * listener for as long as the forwarder lives. Each handler passes a small lambda to forward,
 * which does the null check and coordinate conversion in one place.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace torvane::helpers
{
/** Hears the mouse events of its owner (not of the owner's children) and passes each to every target,
    converted into the target's coordinates. */
template <class Owner, class Base>
class MouseForwarder : public juce::MouseListener
{
public:
    // The owner is held by reference and used again in the destructor, so it must outlive the
    // forwarder.
    explicit MouseForwarder (Owner& ownerToUse) : owner (ownerToUse) { owner.addMouseListener (this, false); }
    ~MouseForwarder() override { owner.removeMouseListener (this); }

    void mouseMove (const juce::MouseEvent& e) override
    {
        forward (e, [] (Base& t, const auto& ev) { t.mouseMove (ev); });
    }
    void mouseEnter (const juce::MouseEvent& e) override
    {
        forward (e, [] (Base& t, const auto& ev) { t.mouseEnter (ev); });
    }
    void mouseExit (const juce::MouseEvent& e) override
    {
        forward (e, [] (Base& t, const auto& ev) { t.mouseExit (ev); });
    }
    void mouseDown (const juce::MouseEvent& e) override
    {
        forward (e, [] (Base& t, const auto& ev) { t.mouseDown (ev); });
    }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        forward (e, [] (Base& t, const auto& ev) { t.mouseDrag (ev); });
    }
    void mouseUp (const juce::MouseEvent& e) override
    {
        forward (e, [] (Base& t, const auto& ev) { t.mouseUp (ev); });
    }
    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        forward (e, [] (Base& t, const auto& ev) { t.mouseDoubleClick (ev); });
    }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        forward (e, [&wheel] (Base& t, const auto& ev) { t.mouseWheelMove (ev, wheel); });
    }

    Owner& owner;
    // Not owned: a target must be taken out, or its entry set to null, before it is deleted.
    std::vector<Base*> targets;

private:
    template <typename Call>
    void forward (const juce::MouseEvent& e, Call&& call)
    {
        // Targets are called in list order while the vector is being iterated, so a target's
        // handler must not add or remove entries.
        for (auto* target : targets)
            if (target != nullptr)
                call (*target, e.getEventRelativeTo (target));
    }
};
} // namespace torvane::helpers
