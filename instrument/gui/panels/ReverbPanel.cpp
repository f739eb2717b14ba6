/*
 * Fills an effects slot with seven knobs bound to parameters and a preset list bound to the
 * instance settings instead. The constructor sets up the list's range and text conversion, then
 * loads the stored choice; from there on the user's changes are written back through the list's
 * callback. The base class lays out the shared parts before resized() adds the reverb's own, and
 * locking works on parameter IDs, not on the controls.
 */
#include "ReverbPanel.h"

#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <parameters/Parameters.h>
#include <parameters/Scaling.h>

namespace torvane::panels
{
namespace ids = parameter::ids;

namespace
{
    // The list stands a point higher than the knobs of its row.
    constexpr int presetTop = 159;
} // namespace

ReverbPanel::ReverbPanel (Parameters& parametersToUse, InstanceSettings& instanceSettings)
    : FxBasePanel (parametersToUse, instanceSettings, InstanceSettings::LockFx4, ids::fx::ReverbEnableA, ids::fx::ReverbEnableB,
                   {}),
      preDelay ("PRE", ids::reverb::PreDelay, parametersToUse),
      size ("SIZE", ids::reverb::Size, parametersToUse),
      modFrequency ("FREQ", ids::reverb::ModFrequency, parametersToUse),
      modDepth ("DEPTH", ids::reverb::ModDepth, parametersToUse),
      presetDropdown ("PRESET", {}, components::Dropdown::ReverbPreset, parametersToUse),
      decay ("DECAY", ids::reverb::Decay, parametersToUse),
      filter ("FILTER", ids::reverb::Filter, parametersToUse),
      level ("LEVEL", ids::reverb::Level, parametersToUse),
      modBindingLine (bindingLinePath)
{
    setBackground (backgroundPath);
    styleHeading (modLabel, "MOD");
    setFixedName ("Reverb");

    auto& presets = *presetDropdown.control;
    // Five presets give the values 0 to 4 in whole steps. The range is set before the stored value
    // is loaded, so that the value is held against the right limits.
    presets.setRange (0.0, numPresets - 1, 1.0);
    presets.textFromValueFunction = utils::scaling::fx::reverbPresetStringFromValue();
    presets.valueFromTextFunction = utils::scaling::fx::reverbPresetValueFromString();
    auto& settings = instanceSettings.getTree();
    // Both captures are references: the list is owned by this panel, while the settings tree must
    // outlive it. The null undo manager keeps a preset change out of any undo history.
    presets.onValueChange = [&presets, &settings]
    { settings.setProperty (InstanceSettings::ReverbPreset, static_cast<int> (presets.getValue()), nullptr); };
    // An absent or damaged value reads as the first preset.
    presets.setValue (static_cast<double> (static_cast<int> (settings[InstanceSettings::ReverbPreset])),
                      juce::dontSendNotification);

    for (auto* child : std::initializer_list<juce::Component*> { &preDelay, &size, &modFrequency, &modDepth, &presetDropdown,
                                                                 &decay, &filter, &level, &modLabel, &modBindingLine })
        addAndMakeVisible (child);
}

ReverbPanel::~ReverbPanel() = default;

void ReverbPanel::resized()
{
    FxBasePanel::resized();

    // Two rows share four columns; the preset list takes the first column of the lower row with
    // its own top.
    preDelay.setGlobalPosition (wideColumns[0], topRow);
    size.setGlobalPosition (wideColumns[1], topRow);
    modFrequency.setGlobalPosition (wideColumns[2], topRow);
    modDepth.setGlobalPosition (wideColumns[3], topRow);
    presetDropdown.setGlobalPosition (wideColumns[0], presetTop);
    decay.setGlobalPosition (wideColumns[1], bottomRow);
    filter.setGlobalPosition (wideColumns[2], bottomRow);
    level.setGlobalPosition (wideColumns[3], bottomRow);
    modBindingLine.setGlobalPosition (modLinePosition.x, modLinePosition.y);
    // The heading is placed with reference to the binding line, so the line gets its position
    // first.
    placeHeading (modLabel, modBindingLine);
}

// Locking and unlocking go through the same list of seven IDs, so a knob added to the panel is
// frozen only if its ID is added here too.
void ReverbPanel::onLockChange (bool locked)
{
    // The layer switches stay free.
    components::setParametersLocked (parameters,
                                     { ids::reverb::PreDelay, ids::reverb::Size, ids::reverb::ModFrequency, ids::reverb::ModDepth,
                                       ids::reverb::Decay, ids::reverb::Filter, ids::reverb::Level },
                                     locked);
}
} // namespace torvane::panels
