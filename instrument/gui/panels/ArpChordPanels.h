#pragma once

#include "MidiLearnAlphaPanel.h"

#include <gui/components/Dropdown.h>
#include <gui/components/Image.h>
#include <gui/components/Labeled.h>
#include <gui/components/Slider.h>
#include <gui/components/Stepped.h>
#include <gui/components/ToggleButton.h>
#include <parameters/Parameters.h>

#include <KV_Shared_Lib/parameters/KV_AsyncAudioParameterListener.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace torvane::panels
{
/** What the arpeggiator and chord pages share: a title naming the page and the edited layer in that
    layer's accent, the page background, and the setting controls that dim while the page's function is
    off on the edited layer. */
class SidePage : public MidiLearnAlphaPanel, public ActiveLayerManager::LayerListener
{
public:
    SidePage (Parameters& parameters, const juce::String& word);
    ~SidePage() override;

    void updateAlphas (float a) override;

    juce::Label& getTitle() noexcept { return title; }
    /** The card the page's controls stand on. */
    juce::Component& getBackground() noexcept { return background; }

protected:
    /** Names the layer in the title. */
    void showLayer (int layer);
    /** Moves a listener to the parameter `id` of `layer`; a missing parameter leaves it where it was. */
    void follow (kelvra::AsyncAudioParameterListener& listener, const juce::String& id, int layer);
    /** Installs the rule, runs it once with 0 so the first real value always counts as a change, then
        follows the edited layer's parameter. */
    void watch (kelvra::AsyncAudioParameterListener& listener, const juce::String& id, std::function<void (float)> rule);
    void placeTitle();

    Parameters& parameters;
    juce::Label title;
    components::Image background;
    /** The setting controls that dim; title, background and enable button stay bright. */
    std::vector<juce::Component*> dimmedControls;

private:
    const juce::String word;
};

/** The arpeggiator page: dims its settings while the edited layer's arpeggiator is off. */
class ArpPanel : public SidePage
{
public:
    explicit ArpPanel (Parameters& parameters);
    ~ArpPanel() override;

    void resized() override;
    void onLayerChanged (int layer) override;

    components::ToggleButton enableButton;
    components::Labeled<components::Dropdown> rate;
    components::Labeled<components::Dropdown> octave;
    components::Labeled<components::Slider> gate;
    components::Labeled<components::Slider> swing;
    components::Labeled<components::Dropdown> mode;
    components::Labeled<components::Dropdown> pattern;
    components::Labeled<components::Slider> chance;

private:
    void arpSwitched (float value);

    kelvra::AsyncAudioParameterListener enableListener;
    bool arpOn = true;
};

/** The chord page: dims its settings while the edited layer's chords are off, and blocks strum while the
    chords run before a running arpeggiator (which then plays the notes one by one anyway). */
class ChordsPanel : public SidePage
{
public:
    explicit ChordsPanel (Parameters& parameters);
    ~ChordsPanel() override;

    void resized() override;
    void updateAlphas (float a) override;
    void onLayerChanged (int layer) override;

    components::Labeled<components::Dropdown> chordType;
    components::ToggleButton enableButton;
    components::Labeled<components::Slider> strum;
    components::Stepped<components::Slider> position;

private:
    void chordsSwitched (float value);
    void arpSwitched (float value);
    void positionChanged (float value);
    void applyStrumRule();

    kelvra::AsyncAudioParameterListener chordsListener;
    bool chordsOn = true;
    kelvra::AsyncAudioParameterListener arpListener;
    kelvra::AsyncAudioParameterListener positionListener;
    bool arpOn = true;
    bool positionZero = true;
};
} // namespace torvane::panels
