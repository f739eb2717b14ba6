/*
 * Builds the main face out of its sections and free-standing controls and puts them in place. The
 * constructor hands the shared parameters, settings and managers on to the sections, tags the
 * components with layout names and adds them as children. sectionPlaces is the one table behind
 * both the tagging and the bounds set in resized, so a section's name and place cannot drift
 * apart.
 */
#include "MainPanel.h"

#include "Placement.h"

#include <constants/ParameterIds.h>

namespace torvane::panels
{
namespace ids = parameter::ids;
namespace sections = constants::layout::sections;

MainPanel::MainPanel (Parameters& parameters, UserSettings& userSettings, InstanceSettings& instanceSettings,
                      kelvra::MidiKeyboardState& keyboardState, PatchManager& patchManager,
                      components::PatchBrowser& patchBrowser)
    : vintage (ids::voicing::Vintage, components::Slider::BlackCentre, parameters),
      globalRelease (ids::global::Release, components::ToggleButton::OneLedWhite, parameters, 1),
      globalHold (ids::global::Hold, components::ToggleButton::OneLedWhite, parameters, 1),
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
      voicing (parameters),
      layers (parameters, instanceSettings, patchManager, patchBrowser, userSettings),
      keyboardSide (parameters, instanceSettings)
{
    // The keyboard and its split control have no row in sectionPlaces, so they get their names
    // here.
    keyboard.getProperties().set (layoutNameProperty, "keyboard");
    keyboardSplit.getProperties().set (layoutNameProperty, "keyboardSplit");
    for (const auto& [section, name, bounds] : sectionPlaces())
        section->getProperties().set (layoutNameProperty, name);

    // Back to front.
    for (auto* child : std::initializer_list<juce::Component*> {
             &vintage, &keyboard, &keyboardSplit, &keyboardSide, &polyMod, &lfo, &wheelMod, &osc1, &osc2, &mixer, &filter,
             &modulation, &amplifier, &voicing, &layers, &globalRelease, &globalHold, &masterVolume })
        addAndMakeVisible (child);
}

MainPanel::~MainPanel() = default;

// Builds a fresh list on each call. The pointers refer to members of this panel and own nothing,
// so the list must not outlive it. A new section needs a row here for its name and bounds, and
// also an entry in the constructor's child list to become visible.
std::vector<MainPanel::SectionPlace> MainPanel::sectionPlaces()
{
    return {
        { &keyboardSide, "keyboardSide", sections::keyboardSide },
        { &polyMod, "polyMod", sections::polyMod },
        { &lfo, "lfo", sections::lfo },
        { &wheelMod, "wheelMod", sections::wheelMod },
        { &osc1, "osc1", sections::osc1 },
        { &osc2, "osc2", sections::osc2 },
        { &mixer, "mixer", sections::mixer },
        { &filter, "filter", sections::filter },
        { &modulation, "modulation", sections::modulation },
        { &amplifier, "amplifier", sections::amplifier },
        { &voicing, "voicing", sections::voicing },
        { &layers, "layers", sections::layers },
    };
}

void MainPanel::resized()
{
    placeFromLayout (vintage, "vintage");
    placeFromLayout (globalRelease, "global release");
    placeFromLayout (globalHold, "global hold");
    placeFromLayout (masterVolume, "master volume");

    keyboard.setGlobalPosition (sections::keyboard.x, sections::keyboard.y);
    // The thumb's strip follows the keyboard's place.
    keyboardSplit.resized();

    // Sections get a size as well as a position, unlike the keyboard above. JUCE calls a section's
    // resized when its size changes, and that is when it lays out its own controls.
    for (const auto& [section, name, bounds] : sectionPlaces())
        section->setBounds (bounds);
}
} // namespace torvane::panels
