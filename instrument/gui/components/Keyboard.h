#pragma once

#include "KeyboardKey.h"

#include <gui/helpers/GlobalPosition.h>

#include <KV_Shared_Lib/gui/KV_MidiKeyboardComponent.h>

namespace torvane::components
{
/** The instrument's five-octave keyboard (notes 36 to 96), drawn from the pictures of the image archive
    as "keyboard/config.xml" lays them out. A press plays the key whose pixels lie under it, on channel 1
    at full velocity; keys light while their note is on in the keyboard state, whoever played it. */
class Keyboard : public kelvra::gui::MidiKeyboardComponent, public helpers::GlobalPosition<Keyboard>
{
public:
    static constexpr const char* configPath = "keyboard/config.xml";

    explicit Keyboard (kelvra::MidiKeyboardState& state);
    ~Keyboard() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The note whose key's pixels hold the point (keyboard coordinates); -1 in a gap. */
    int getNoteAt (juce::Point<int> position) const;
    bool isNoteOn (int note) const;

    juce::OwnedArray<KeyboardKey> keys;

protected:
    void refresh() override;

private:
    void updateNoteUnderMouse (const juce::MouseEvent& e, bool isDown);
    void buildKeys();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Keyboard)
};
} // namespace torvane::components
