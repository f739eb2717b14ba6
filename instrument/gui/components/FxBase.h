#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane
{
class Parameters;
}

namespace torvane::components
{
/** The body of an assignable effect slot: the controls of one effect type. It takes no clicks itself, so a
    press between its controls reaches the slot's frame below it. */
class FxBase : public juce::Component
{
public:
    /** The value of a slot parameter; item n of the slot's choice list names type n. */
    enum FxType
    {
        None = 0,
        Chorus = 1,
        Phaser = 2,
        Distortion = 3,
        Filter = 4,
        Tremolo = 5,
        Compressor = 6
    };

    static constexpr int numTypes = 7;

    FxBase() { setInterceptsMouseClicks (false, true); }
    ~FxBase() override = default;

    /** Locks or unlocks the parameters the body shows. */
    virtual void onLockChange (bool) {}
};

/** Locks or unlocks each of the parameters (with their X-Mod sub-parameters), in the given order. */
void setParametersLocked (Parameters& parameters, const juce::StringArray& ids, bool locked);
} // namespace torvane::components
