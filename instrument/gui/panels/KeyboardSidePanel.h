/*
 * Declares the component beside the keyboard and the wheels page it holds. The pages, tabs and
 * controls are held by value and live exactly as long as the panel, while the parameters and
 * instance settings are kept as references and must outlive it. As a value tree listener the panel
 * hears of changed properties through valueTreePropertyChanged, so its display can follow state
 * that is set elsewhere.
 */
#pragma once

#include "ArpChordPanels.h"

#include <gui/components/IncButton.h>
#include <gui/components/Led.h>
#include <gui/components/LockOverlay.h>
#include <gui/components/OctaveLeds.h>
#include <gui/components/SegmentDisplay.h>
#include <gui/components/Slider.h>
#include <gui/components/ToggleButton.h>
#include <gui/components/Wheel.h>
#include <parameters/Parameters.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane
{
class InstanceSettings;
}

namespace torvane::panels
{
/** The wheels page of the keyboard side panel. */
class PitchModPanel : public juce::Component
{
public:
    explicit PitchModPanel (Parameters& parameters);
    ~PitchModPanel() override;

    void resized() override;

    components::Wheel pitchWheel;
    components::Wheel modWheel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchModPanel)
};

/** The strip left of the keyboard: three pages (wheels, arpeggiator, chords) chosen by tabs and kept in
    "keyboardSideTab", the pitch-bend ranges with their lock, octave transpose, pan mode and pan spread. */
class KeyboardSidePanel : public juce::Component, public juce::ValueTree::Listener
{
public:
    // The values count up from 0 like the tab indices of juce::TabbedComponent, so a value can
    // serve as an index only while the tabs are added in this order.
    enum Page
    {
        wheelsPage = 0,
        arpPage = 1,
        chordPage = 2
    };

    KeyboardSidePanel (Parameters& parameters, InstanceSettings& settings);
    ~KeyboardSidePanel() override;

    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    Parameters& parameters;
    InstanceSettings& instanceSettings;
    juce::TabbedComponent pages { juce::TabbedButtonBar::TabsAtTop };
    components::ToggleButton controlTab;
    components::ToggleButtonWithLayerLeds arpTab;
    components::ToggleButtonWithLayerLeds chordTab;
    components::SegmentDisplay lowerPitchBend;
    components::SegmentDisplay upperPitchBend;
    components::LockOverlay lowerLockOverlay;
    components::LockOverlay upperLockOverlay;
    components::ToggleButton pitchBendLockButton;
    components::OctaveLeds octaveLeds;
    components::IncButton panMode;
    components::Slider panSpread;
    // The three pages are members, so the tabbed component must not be told to delete its content:
    // that would destroy them a second time.
    PitchModPanel wheels;
    ArpPanel arp;
    ChordsPanel chords;

private:
    void placeShownPage();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardSidePanel)
};
} // namespace torvane::panels
