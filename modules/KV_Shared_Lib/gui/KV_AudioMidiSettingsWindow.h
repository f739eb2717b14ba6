#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kelvra::gui
{
/** The stand-alone application's audio and MIDI settings page. */
class AudioMidiSettingsWindow
{
public:
    struct StateNodes
    {
        /** User setting ("userSettings"): 0 passes every channel, 1 to 16 only that MIDI channel. */
        inline static const juce::Identifier ActiveMIDIChannel { "activeMidiChannel" };
    };
};
} // namespace kelvra::gui
