#pragma once

#include "FilmStrip.h"
#include "ToggleButton.h"

#include <gui/helpers/GlobalPosition.h>
#include <gui/helpers/LayeredParameter.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>
#include <vector>

namespace torvane
{
class Parameters;
}

namespace torvane::components
{
/** A lamp lit while any of the parameters it watches is on (above 0.5). A per-layer base ID follows the
    edited layer; a layered ID ("L2ArpEnable") or a global one keeps its parameter. Dark until attached. */
class Led : public FilmStrip, public juce::ValueTree::Listener, public helpers::LayeredParameter
{
public:
    enum Type
    {
        LayerA = 0,
        LayerB = 1
    };

    /** Off and on. */
    static constexpr int ledFrames = 2;

    static juce::String getImagePath (int type);

    explicit Led (int type);
    ~Led() override;

    /** Watches `ids`, re-bound on every layer change when the first is a per-layer base ID. */
    void attachToParams (Parameters& parameters, const std::vector<juce::String>& ids);
    void updateAttachment() override;

    /** Lit: any watched parameter is on. Hides juce::Component::isEnabled, as the lamp has no other use
        for it. */
    virtual bool isEnabled() const;

    const std::vector<juce::String>& getWatchedIds() const noexcept { return watchedIds; }

private:
    void showState();

    std::vector<bool> onStates;
    std::vector<juce::String> watchedIds;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Led)
};

/** A toggle button with one lamp in its top-right corner; the lamp lets clicks through to the button.
    The owner binds the lamp with `led.attachToParams`. */
class ToggleButtonWithLed : public juce::Component, public helpers::GlobalPosition<ToggleButtonWithLed>
{
public:
    static constexpr int ledTop = 3;

    /** The arguments are the toggle button's. */
    template <typename... Args>
    explicit ToggleButtonWithLed (Args&&... args) : button (std::forward<Args> (args)...),
                                                    led (Led::LayerA)
    {
        led.setInterceptsMouseClicks (false, false);
        setSize (button.getWidth(), button.getHeight());
        addAndMakeVisible (button);
        addAndMakeVisible (led);
    }

    ~ToggleButtonWithLed() override = default;

    void resized() override;

    ToggleButton button;
    Led led;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButtonWithLed)
};

/** A toggle button with a lamp for each layer watching the same base parameter on its own layer, so both
    show whatever layer is edited. Type 1 sits the lamps 2 px further right. */
class ToggleButtonWithLayerLeds : public juce::Component, public helpers::GlobalPosition<ToggleButtonWithLayerLeds>
{
public:
    static constexpr int ledTop = 1;
    /** Gap between the layer-A lamp and the layer-B lamp's left edge, beyond the lamp's width. */
    static constexpr int ledSpacing = 17;
    static constexpr int shiftedTypeOffset = 2;

    /** The remaining arguments are the toggle button's. */
    template <typename... Args>
    explicit ToggleButtonWithLayerLeds (int typeToUse, Args&&... args)
        : type (typeToUse),
          button (std::forward<Args> (args)...),
          layerALed (Led::LayerA),
          layerBLed (Led::LayerB)
    {
        layerALed.setInterceptsMouseClicks (false, false);
        layerBLed.setInterceptsMouseClicks (false, false);
        setSize (button.getWidth(), button.getHeight());
        addAndMakeVisible (button);
        addAndMakeVisible (layerALed);
        addAndMakeVisible (layerBLed);
    }

    ~ToggleButtonWithLayerLeds() override = default;

    /** Each lamp watches `baseId` on its own layer. */
    void attachLedsToParam (Parameters& parameters, const juce::String& baseId);
    void resized() override;

    const int type;
    ToggleButton button;
    Led layerALed;
    Led layerBLed;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButtonWithLayerLeds)
};
} // namespace torvane::components
