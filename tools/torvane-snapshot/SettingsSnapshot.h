#pragma once

#include <juce_graphics/juce_graphics.h>

namespace torvane::snapshot
{
/** The settings dialogue's content at 600 x 700 with fresh user settings; stand-alone, the audio and MIDI
    page shows above the settings, its holder running on a fake device type. */
juce::Image paintSettingsDialogue (bool standalone);
} // namespace torvane::snapshot
