#include "MainPanel.h"

#include "Placement.h"

#include <constants/ParameterIds.h>

namespace torvane::panels
{
namespace ids = parameter::ids;
namespace sections = constants::layout::sections;

MainPanel::MainPanel (Parameters& parameters, UserSettings&, InstanceSettings& instanceSettings,
                      kelvra::MidiKeyboardState& keyboardState, PatchManager& patchManager, components::PatchBrowser&)
    : vintage (ids::voicing::Vintage, components::Slider::BlackCentre, parameters),
      masterVolume (ids::global::Volume, components::Slider::Silver, parameters),
      keyboard (keyboardState),
      keyboardSplit (ids::global::KeyboardSplitNote, parameters, keyboard),
      polyMod (parameters),
      lfo (parameters, instanceSettings, patchManager),
      wheelMod (parameters),
      osc1 (parameters),
      osc2 (parameters),
      mixer (parameters),
      filter (parameters),
      modulation (parameters, instanceSettings),
      amplifier (parameters),
      voicing (parameters)
{
    // Back to front.
    for (auto* child : std::initializer_list<juce::Component*> { &vintage, &keyboard, &keyboardSplit, &keyboardSide, &polyMod,
                                                                 &lfo, &wheelMod, &osc1, &osc2, &mixer, &filter, &modulation,
                                                                 &amplifier, &voicing, &layers, &masterVolume })
        addAndMakeVisible (child);
}

MainPanel::~MainPanel() = default;

void MainPanel::resized()
{
    placeFromLayout (vintage, "vintage");
    placeFromLayout (masterVolume, "master volume");

    keyboard.setGlobalPosition (sections::keyboard.x, sections::keyboard.y);
    // The thumb's strip follows the keyboard's place.
    keyboardSplit.resized();

    keyboardSide.setBounds (sections::keyboardSide);
    polyMod.setBounds (sections::polyMod);
    lfo.setBounds (sections::lfo);
    wheelMod.setBounds (sections::wheelMod);
    osc1.setBounds (sections::osc1);
    osc2.setBounds (sections::osc2);
    mixer.setBounds (sections::mixer);
    filter.setBounds (sections::filter);
    modulation.setBounds (sections::modulation);
    amplifier.setBounds (sections::amplifier);
    voicing.setBounds (sections::voicing);
    layers.setBounds (sections::layers);
}
} // namespace torvane::panels
