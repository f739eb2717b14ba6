#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Keys of the settings that the shared library's GUI classes own but headless code (the settings trees
    and the processor) reads. The GUI classes name them as their own members. */
namespace kelvra::gui
{
struct AudioMidiSettingsWindowStateNodes
{
    /** User setting ("userSettings"): 0 passes every channel, 1 to 16 only that MIDI channel. */
    inline static const juce::Identifier ActiveMIDIChannel { "activeMidiChannel" };
};

struct TooltipHandlerStateNodes
{
    /** User setting ("userSettings"): the chosen item of the value-tip timeout. */
    inline static const juce::Identifier TimeoutLength { "TimeoutLength" };
};
} // namespace kelvra::gui
