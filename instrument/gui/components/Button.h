#pragma once

#include "FilmStrip.h"
#include "MidiMappableGuiBase.h"

#include <gui/helpers/GlobalPosition.h>
#include <gui/helpers/LayeredParameter.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace torvane
{
class Parameters;
}

namespace torvane::components
{
/** A momentary image button (copy, paste, menu, arrows, ...): its owner gives it its click action. It is
    unbound until the owner hands it the parameter model (`parameters`) and calls updateAttachment; bound,
    its toggle state follows the parameter and a mapped MIDI controller clicks it. A parameter change
    never runs the click action: a patch load or undo restoring the parameter is not a press. */
class Button : public juce::Button,
               public MidiMappableGuiBase,
               public helpers::LayeredParameter,
               public helpers::GlobalPosition<Button>
{
public:
    enum Type
    {
        LayerDisplay = 0,
        CopyAToB = 1,
        CopyBToA = 2,
        Copy = 3,
        Paste = 4,
        Clear = 5,
        Menu = 6,
        ArrowUp = 7,
        ArrowDown = 8,
        ArrowLeft = 9,
        ArrowRight = 10,
        Both = 11,
        NoImage = 12
    };

    static constexpr int numTypes = 13;
    /** Normal and pressed. */
    static constexpr int numFrames = 2;

    /** The skin image of a type; empty for NoImage and unknown types. */
    static juce::String getImagePath (int type);

    Button (const juce::String& id, int type, Parameters* parameters = nullptr);
    ~Button() override;

    /** Binds to the selected layer's parameter of the base ID; does nothing while unbound. */
    void updateAttachment() override;

    /** Shows the toggle state in place of the pressed state. */
    void setShowsToggleState (bool shouldShow);
    bool getShowsToggleState() const noexcept { return showsToggleState; }

    void paintOverChildren (juce::Graphics& g) override;

    juce::RangedAudioParameter* getParameter() const noexcept { return boundParameter; }

    FilmStrip filmStrip;
    std::unique_ptr<juce::ParameterAttachment> buttonAttachment;

protected:
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void clicked() override;

private:
    /** Makes this button the one a controller mapped to its internal ID clicks. */
    void takeSpecialHandler (kelvra::MidiCCManager& manager);
    /** Removes the special handler if it is still this button's. */
    void releaseSpecialHandler();

    bool showsToggleState = false;
    juce::RangedAudioParameter* boundParameter = nullptr;
    kelvra::MidiCCManager* handlerManager = nullptr;
    juce::String handlerId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Button)
};
} // namespace torvane::components
