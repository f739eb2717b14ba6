#pragma once

#include "AmplifierPanel.h"
#include "FilterPanel.h"
#include "KeyboardSidePanel.h"
#include "LayersPanel.h"
#include "LfoPanel.h"
#include "MixerPanel.h"
#include "ModulationPanel.h"
#include "Osc1Panel.h"
#include "Osc2Panel.h"
#include "PolyModPanel.h"
#include "VoicingPanel.h"
#include "WheelModPanel.h"

#include <gui/components/Keyboard.h>
#include <gui/components/KeyboardSplit.h>
#include <gui/components/Slider.h>
#include <gui/components/ToggleButton.h>
#include <gui/helpers/TopLevel.h>

namespace kelvra
{
class MidiKeyboardState;
}

namespace torvane
{
class PatchManager;
class UserSettings;
} // namespace torvane

namespace torvane::components
{
class PatchBrowser;
}

namespace torvane::panels
{
/** The classic face under the header: the global controls, the keyboard, the layers section, the
    keyboard's side panel and the ten synthesizer sections, all placed from the layout table. Every
    control below it takes its design coordinates in this panel's space. */
class MainPanel : public helpers::TopLevel
{
public:
    MainPanel (Parameters& parameters, UserSettings& userSettings, InstanceSettings& instanceSettings,
               kelvra::MidiKeyboardState& keyboardState, PatchManager& patchManager, components::PatchBrowser& patchBrowser);
    ~MainPanel() override;

    void resized() override;

    components::Slider vintage;
    components::ToggleButton globalRelease;
    components::ToggleButton globalHold;
    components::Slider masterVolume;
    components::Keyboard keyboard;
    components::KeyboardSplit keyboardSplit;
    PolyModPanel polyMod;
    LfoPanel lfo;
    WheelModPanel wheelMod;
    Osc1Panel osc1;
    Osc2Panel osc2;
    MixerPanel mixer;
    FilterPanel filter;
    ModulationPanel modulation;
    AmplifierPanel amplifier;
    VoicingPanel voicing;
    LayersPanel layers;
    KeyboardSidePanel keyboardSide;

private:
    struct SectionPlace
    {
        juce::Component* section;
        const char* layoutName;
        juce::Rectangle<int> bounds;
    };
    /** Every section with its name in the layout table and its place. */
    std::vector<SectionPlace> sectionPlaces();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainPanel)
};
} // namespace torvane::panels
