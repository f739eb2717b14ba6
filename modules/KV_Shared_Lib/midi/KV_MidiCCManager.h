#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kelvra
{
/** Learns, stores and applies MIDI controller assignments. Its state tree "MIDICC" carries the
    properties below and one "MAPPING" child per assignment; a controller layout file holds such a tree. */
class MidiCCManager
{
public:
    struct StateNodes
    {
        /** Product name the mapping belongs to; a layout file of another instrument is refused. */
        inline static const juce::Identifier Instrument { "instrument" };
        inline static const juce::Identifier LayoutName { "name" };
        inline static const juce::Identifier MidiLearn { "learn" };
        inline static const juce::Identifier FocussedParam { "param" };
        inline static const juce::Identifier MidiCCNumber { "cc" };
        /** Base parameter ID of a "MAPPING", without the layer prefix. */
        inline static const juce::Identifier ParameterID { "id" };
        inline static const juce::Identifier ModWheelSensitivity { "modWheelSensitivity" };
    };

    /** Extension of controller layout files, leading dot included. */
    inline static const juce::String LayoutFileExtension { ".kvcc" };
};
} // namespace kelvra
