#pragma once

#include "FilmStrip.h"
#include "MidiMappableGuiBase.h"
#include "ToggleButtonAttachment.h"

#include <gui/helpers/GlobalPosition.h>
#include <gui/helpers/LayeredParameter.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace torvane
{
class Parameters;
}

namespace torvane::components
{
/** A latching image toggle bound to an instrument parameter or to an int property of a settings tree.
    It is on while the bound value equals its on value; a click writes the on value, or flips a plain
    switch, but the button never toggles itself: its state only ever comes from the bound value. Radio
    groups are several buttons on one value with different on values. Parameter-bound buttons follow the
    edited layer, show layer-B artwork while layer B is edited (Types 0 to 2 only) and are MIDI-mappable. */
class ToggleButton : public juce::ToggleButton,
                     public juce::ValueTree::Listener,
                     public MidiMappableGuiBase,
                     public helpers::LayeredParameter,
                     public helpers::GlobalPosition<ToggleButton>
{
    template <typename T>
    struct NoDeduction
    {
        using type = T;
    };

public:
    enum Type
    {
        OneLedBlack = 0,
        OneLedWhite = 1,
        ArpChordEnable = 2,
        Velocity = 3,
        ReleaseVelocity = 4,
        Timbre = 5,
        Pressure = 6,
        Sync = 7,
        SampleAndHold = 8,
        LayerA = 9,
        LayerB = 10,
        Solo = 11,
        Control = 12,
        Arp = 13,
        Chord = 14,
        Layer = 15,
        SmallLayerA = 16,
        SmallLayerB = 17,
        Lock = 18,
        LockSquare = 19,
        SyncSquare = 20,
        Loop = 21,
        Crossfeed = 22,
        Link = 23,
        Retrigger = 24
    };

    static constexpr int numTypes = 25;
    /** Off and on. */
    static constexpr int numFrames = 2;

    struct FilmStripAssets
    {
        int type = 0;
        bool hasPressedFrames = false;
        bool hasLayerBArtwork = false;
        juce::String imagePath;
        juce::String layerBImagePath;
    };

    static FilmStripAssets makeFilmStripAssets (int type);

    /** Bound to the edited layer's parameter `id`. T is an enumeration or int: only the values matter. */
    template <typename T>
    ToggleButton (juce::String id, int type, Parameters& parameters, T onValue,
                  std::optional<typename NoDeduction<T>::type> offValue = std::nullopt)
        : ToggleButton (id, type, &parameters, {}, {}, static_cast<int> (onValue), toInt (offValue))
    {
    }

    /** Bound to the int property `property` of `tree`; its state arrives with the property's first change
        notification (the editor re-sends every setting once it is built). */
    template <typename T>
    ToggleButton (const juce::Identifier& property, int type, juce::ValueTree& tree, T onValue,
                  std::optional<typename NoDeduction<T>::type> offValue = std::nullopt)
        : ToggleButton ({}, type, nullptr, tree, property, static_cast<int> (onValue), toInt (offValue))
    {
    }

    ~ToggleButton() override;

    /** Re-targets a parameter-bound button to another base ID. */
    void setAttachment (const juce::String& id) override;
    void updateAttachment() override;
    /** Shows the layer-B artwork while layer B is edited, for the types that have it. */
    void updateLayerColourState();
    /** Applies `decorativeState` and repaints. */
    void updateFilmStripForDecorativeState();

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void paintOverChildren (juce::Graphics& g) override;

    attachments::ToggleButtonAttachment* getAttachment() const noexcept { return attachment.get(); }
    const juce::String& getCurrentImagePath() const noexcept { return currentImagePath; }
    bool isShowingLayerB() const noexcept { return showsLayerB; }
    int getOnValue() const noexcept { return onValue; }

    /** A fixed frame shown in place of the toggle state while it holds a value. */
    std::optional<bool> decorativeState;

protected:
    void clicked (const juce::ModifierKeys& modifiers) override;
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    ToggleButton (const juce::String& id, int type, Parameters* parameters, juce::ValueTree tree,
                  const juce::Identifier& property, int onValue, std::optional<int> offValue);

    template <typename T>
    static std::optional<int> toInt (const std::optional<T>& value)
    {
        return value.has_value() ? std::optional<int> (static_cast<int> (*value)) : std::nullopt;
    }

    void applyDecorativeState();

    juce::ValueTree boundTree;
    std::unique_ptr<attachments::ToggleButtonAttachment> attachment;
    FilmStripAssets assets;
    juce::String currentImagePath;
    bool isHold = false;
    bool showsLayerB = false;

public:
    FilmStrip filmStrip;

private:
    juce::Identifier boundProperty;
    int onValue;
    std::optional<int> offValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButton)
};
} // namespace torvane::components
