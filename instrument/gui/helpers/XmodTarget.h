#pragma once

#include <juce_graphics/juce_graphics.h>

namespace torvane
{
class Parameters;
class XmoddedParameterBase;
} // namespace torvane

/** Rules the X-Mod editor's displays and controls share for the parameter they edit. */
namespace torvane::helpers
{
/** The X-Mod parameter that `id` names for the edited layer (an ID fixed to a layer stays on it); null when
    `id` names no parameter or one without X-Mod. Looks up without building strings, so timers may call it. */
XmoddedParameterBase* findXmoddedParameter (const Parameters& parameters, const juce::String& id);

/** The accent of the layer a control bound to `id` edits: the edited layer's for a per-layer ID, the fixed
    layer's for an ID tied to one, layer A's for global and effect parameters. */
juce::Colour layerAccentColour (const Parameters& parameters, const juce::String& id);

/** The layer not being edited (an edited layer outside A and B counts as A). */
int otherLayer (const Parameters& parameters);

/** Editing both layers from an X-Mod display: while offset editing is on, gives the other layer's copy of
    the per-layer parameter `id` the same normalised value inside one change gesture, unless it is locked. */
void setOtherLayerValue (Parameters& parameters, const juce::String& id, float normalisedValue);
} // namespace torvane::helpers
