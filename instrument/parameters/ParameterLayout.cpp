// The frame of the main parameter layout, and its "Global" and "Layers" groups.

#include "Parameters.h"
#include "XmoddedParameter.h"

#include <constants/ParameterIds.h>
#include <parameters/Scaling.h>

namespace torvane
{
namespace ids = parameter::ids;
namespace scaling = utils::scaling;

namespace
{
    /** A gain of -6 dB. */
    const float minusSixDecibels = std::pow (10.0f, -0.3f);
    constexpr int lowestMidiNote = 0;
    constexpr int highestMidiNote = 127;
    constexpr int middleC = 60;
    // Tied to the enum: the range of the layer mode ends at Alternate, so a mode placed after it
    // stays out of reach until this changes.
    constexpr int lastLayerMode = Parameters::Enums::Alternate;
} // namespace

// Works in three stages: the shared groups go straight into the layout, each per-layer section is
// created and filled, then the filled groups are moved in layer by layer. The order of the
// layout.add calls sets the order of the parameters in the processor's list, so a change to the
// last stage moves parameters to other indices.
juce::AudioProcessorValueTreeState::ParameterLayout Parameters::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    addGlobal (layout);
    addLayers (layout);
    addFx (layout);

    // The order of these calls does not set the order of the groups in the layout; sectionOrder
    // does that. Each set must exist before its add method fills it.
    auto polyMod = createLayerGroups ("PolyMod", "Poly-Mod");
    auto lfo = createLayerGroups ("LFO", "LFO");
    auto wheelMod = createLayerGroups ("WheelMod", "Wheel-Mod");
    auto osc1 = createLayerGroups ("Osc1", "Osc 1");
    auto osc2 = createLayerGroups ("Osc2", "Osc 2");
    auto mixer = createLayerGroups ("Mixer", "Mixer");
    auto filter = createLayerGroups ("Filter", "Filter");
    auto modulation = createLayerGroups ("Modulation", "Modulation");
    auto amplifier = createLayerGroups ("Amplifier", "Amplifier");
    auto voicing = createLayerGroups ("Voicing", "Voicing");
    auto arp = createLayerGroups ("Arp", "Arp");
    auto chords = createLayerGroups ("Chords", "Chords");
    auto controls = createLayerGroups ("Controls", "Controls");

    addOsc1 (osc1);
    addOsc2 (osc2);
    addFilter (filter);
    addAmplifier (amplifier);
    addMixer (mixer);
    addVoicing (voicing);
    addPolyMod (polyMod);
    addLfo (lfo);
    addWheelMod (wheelMod);
    addModulation (modulation);
    addArp (arp);
    addChords (chords);
    addControls (controls);

    // The array size has to match the list: with 13 kept and one entry removed, the last pointer
    // would be null and the loop below would dereference it. A section left out of the list never
    // reaches the layout, although its groups were filled.
    const std::array<LayerGroups*, 13> sectionOrder { &osc1, &osc2,     &filter,     &amplifier, &mixer,  &voicing, &polyMod,
                                                      &lfo,  &wheelMod, &modulation, &arp,       &chords, &controls };

    // Layers outside, sections inside: everything of layer 0, from Osc1 to Controls, comes before
    // the Osc1 of the next layer.
    for (size_t layerIndex = 0; layerIndex < static_cast<size_t> (numLayers); ++layerIndex)
        for (auto* section : sectionOrder)
            layout.add (std::move ((*section)[layerIndex]));

    return layout;
}

void Parameters::addGlobal (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    auto group = std::make_unique<kelvra::ProcessorParameterGroup> ("Global", "Global", SubgroupSeparator);

    // The default is a linear gain of 10^-0.3, about 0.501, so it sits near the middle of the
    // range; the top, 1.0, is 0 dB.
    XmoddedParameter::addParameterToGroup<XmoddedParameterMaster> (
        ids::global::Volume, "Master Volume", { 0.0f, 1.0f }, minusSixDecibels, *this, *group, 0,
        scaling::getDecibelStringFromValue, keepValueOnFailure (scaling::getValueFromDecibelString), false);
    Parameter<bool>::addToGroup (ids::global::Release, "Release", true, *group);
    Parameter<bool>::addToGroup (ids::global::Hold, "Hold", false, *group);
    Parameter<float>::addParameterToGroup (ids::global::ModWheel, "ModWheel", { 0.0f, 1.0f }, 0.0f, *group,
                                           scaling::getPercentageString,
                                           keepValueOnFailure (scaling::getPercentageValueFromString), 0, false);
    // Bipolar, unlike the wheel above: the default 0 is the middle of the range, with equal room
    // for either direction.
    Parameter<float>::addParameterToGroup (ids::global::PitchBend, "Pitch Bend", { -1.0f, 1.0f }, 0.0f, *group,
                                           scaling::getPercentageString,
                                           keepValueOnFailure (scaling::getPercentageValueFromString), 0, false);
    Parameter<int>::addParameterToGroup (ids::global::KeyboardSplitNote, "Keyboard Split Note",
                                         { lowestMidiNote, highestMidiNote }, middleC, *group, nullptr, nullptr, 0, false);

    layout.add (std::move (group));
}

void Parameters::addLayers (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    auto group = std::make_unique<kelvra::ProcessorParameterGroup> ("Layers", "Layers", SubgroupSeparator);

    Parameter<int>::addParameterToGroup (ids::layers::Mode, "Layer Mode", { 0, lastLayerMode }, 0, *group,
                                         scaling::controls::getLayerModeStringFromValue, nullptr, 0, false);

    for (const auto& [id, name] : { std::pair { ids::layers::PanA, "Pan A" }, std::pair { ids::layers::PanB, "Pan B" } })
        XmoddedParameter::addParameterToGroup<XmoddedParameterMaster> (
            id, name, { -1.0f, 1.0f }, 0.0f, *this, *group, 0, scaling::getPercentageStereoString,
            keepValueOnFailure (scaling::getPercentageStereoValueFromString), false);

    // The layout takes over the group here and leaves the local pointer empty, so parameters have
    // to be added before this line.
    layout.add (std::move (group));
}
} // namespace torvane
