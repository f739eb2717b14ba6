#pragma once

#include <gui/components/FxBase.h>
#include <gui/components/FxSelector.h>
#include <gui/components/Image.h>
#include <gui/components/LockOverlay.h>
#include <gui/components/ToggleButton.h>

#include <KV_Shared_Lib/parameters/KV_AsyncAudioParameterListener.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace torvane
{
class InstanceSettings;
class Parameters;
} // namespace torvane

namespace torvane::panels
{
/** The frame every effect panel of the extension strip is built on: the layer A and B switches, the effect
    selector, the lock toggle with its overlay, and the background, which gives the panel its size.

    The lock freezes the panel's parameters against every change (controls, controller mapping, host, patch
    loads); an assignable slot also freezes its effect choice and its two switches. The frame of an
    assignable slot keeps the two slots apart: a slot set to the effect the other slot holds is emptied. */
class FxBasePanel : public juce::Component
{
public:
    /** The bracket over two knobs, left open where its heading stands on it: the header leaves too little
        room above the line for the heading's capitals. */
    class BindingLine : public components::Image
    {
    public:
        using components::Image::Image;

        /** The heading that stands on the line, a sibling; null for none. */
        void setHeading (const juce::Label* newHeading);
        /** The opening under the heading's text, in the line's own coordinates; empty without a heading. */
        juce::Rectangle<int> getGap() const;

        void paint (juce::Graphics& g) override;

    private:
        const juce::Label* heading = nullptr;
    };

    inline static const juce::String backgroundPath { "backgrounds/fx-panel.png" };
    inline static const juce::String bindingLinePath { "misc/binding-line.png" };
    /** Where the frame's row of switches, selector and lock stands. */
    static constexpr int frameRowTop = 12;
    static constexpr int enableALeft = 7;
    static constexpr int enableBLeft = 43;
    static constexpr int lockRightInset = 7;
    static constexpr int selectorGap = 2;
    static constexpr int headingWidth = 58;
    static constexpr int headingHeight = 20;
    static constexpr int headingInset = 21;
    /** Where the line's stroke runs, from the line's top, and the room the opening leaves each side. */
    static constexpr int lineStrokeCentre = 2;
    static constexpr int headingGapPadding = 5;
    /** The delay and the reverb lay their knobs on four columns and two rows. */
    static constexpr int wideColumns[] { 24, 122, 220, 318 };
    static constexpr int topRow = 64;
    static constexpr int bottomRow = 160;
    /** Where the modulation heading's binding line lies in both. */
    inline static const juce::Point<int> modLinePosition { 252, 57 };

    /** `slotParamId` is empty for the delay and the reverb, which have no effect choice. */
    FxBasePanel (Parameters& parameters, InstanceSettings& instanceSettings, const juce::Identifier& lockProperty,
                 const juce::String& enableAId, const juce::String& enableBId, const juce::String& slotParamId);
    ~FxBasePanel() override;

    /** Locks or unlocks the slot parameter and the two switches. */
    virtual void onLockChange (bool locked);
    /** The slot's effect changed (assignable slots only). */
    virtual void onSelectedFxChanged (components::FxBase::FxType) {}

    void resized() override;

    bool isLocked() const noexcept { return lockOverlay.isLocked(); }
    const juce::Identifier& getSlotParamId() const noexcept { return slotParamId; }

protected:
    /** Replaces the background and takes its size. */
    void setBackground (const juce::String& path);
    /** A panel without an effect choice shows one fixed name in its selector. */
    void setFixedName (const juce::String& name);
    /** Hands each slot listener's current value to the slot-change rule. */
    void deliverSlotValues();

    /** A heading over a binding line: small bold accent text, centred. */
    static void styleHeading (juce::Label& heading, const juce::String& text);
    /** Centres the heading on its binding line's stroke, right of the line's left edge, and opens the line
        where the heading's text stands. */
    static void placeHeading (juce::Label& heading, BindingLine& bindingLine);

    Parameters& parameters;
    const juce::Identifier slotParamId;
    const juce::Identifier enableAParamId;
    const juce::Identifier enableBParamId;

public:
    components::ToggleButton enableAButton;
    components::ToggleButton enableBButton;
    components::FxSelector fxSelector;
    components::ToggleButton lockButton;
    components::LockOverlay lockOverlay;
    components::Image backgroundImage;

protected:
    const juce::StringArray slotParamIds;
    std::vector<std::unique_ptr<kelvra::AsyncAudioParameterListener>> slotListeners;

private:
    void onSlotParameterChanged (const juce::String& id, float value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxBasePanel)
};
} // namespace torvane::panels
