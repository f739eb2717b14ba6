#pragma once

#include <engine/ModulationDestinations.h>
#include <gui/helpers/LayeredParameter.h>

#include <KV_Shared_Lib/gui/KV_RefreshClock.h>
#include <KV_Shared_Lib/parameters/KV_AsyncAudioParameterListener.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace torvane
{
class Parameters;
class ParameterBase;
class XmoddedParameterPoly;
} // namespace torvane

namespace torvane::components
{
/** Laid over a knob of an X-Mod parameter: corner brackets while it is the X-Mod target in the extended
    view, an arc over the range its X-LFO and X-ADSR sweep it through with a dot at the value the engine
    uses now, and a white dot where expression modulation puts it. A click on the knob makes its base ID
    the X-Mod target. Follows the engine on the editor's refresh clock while shown, through the parameter
    it was bound to once, and repaints only on a change. */
class ModulationOverlay : public juce::Component,
                          private kelvra::gui::RefreshClock::Client,
                          private juce::ValueTree::Listener,
                          public helpers::LayeredParameter
{
public:
    static constexpr float sweepRadians = juce::MathConstants<float>::pi * 300.0f / 180.0f;
    static constexpr float halfSweepRadians = sweepRadians / 2.0f;
    static constexpr float bracketLeg = 16.0f;
    static constexpr float bracketRadius = 8.0f;

    ModulationOverlay (juce::Component& owner, Parameters& parameters, const juce::String& baseId);
    ~ModulationOverlay() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void updateAttachment() override;

    /** Appends one corner bracket of `area` to `path`: 0 top-left, 90 top-right, 180 bottom-right, 270
        bottom-left. */
    static void drawRoundedCorner (juce::Path& path, juce::Rectangle<float> area, int angleDegrees);

    /** The colour of the knob's layer. */
    juce::Colour getColour() const;
    bool isPolling() const { return clockRegistration.isActive(); }
    /** Reads the engine's values and repaints on a change, shown or not (the clock's tick skips a hidden
        overlay). */
    void poll();

    juce::Component& owner;
    juce::ValueTree instanceSettings;
    juce::ValueTree userSettings;
    bool isSelected = true;
    bool isExtendedMode = true;
    float currentValue = 0.0f;
    float xlfoAmount = 0.0f;
    float xadsrAmount = 0.0f;
    float knobPosition = 0.0f;
    float midiModAmount = 0.0f;
    int layer = 0;
    juce::Rectangle<float> arcArea;
    juce::NormalisableRange<float> range { 0.0f, 1.0f, 0.0f, 1.0f };
    std::optional<synth::ModDestination> midiModDestination;
    kelvra::AsyncAudioParameterListener xlfoAmountListener;
    kelvra::AsyncAudioParameterListener xadsrAmountListener;

private:
    void refresh() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    float readEngineValue() const;
    bool hasXmod() const;
    juce::Point<float> pointOnRing (juce::Point<float> centre, float radius, float value) const;

    // Bound in updateAttachment, so a tick neither looks anything up nor casts.
    XmoddedParameterPoly* polyParameter = nullptr;
    ParameterBase* engineParameter = nullptr;
    const std::atomic<float>* midiModValue = nullptr;
    kelvra::gui::RefreshClockRegistration clockRegistration { *this };

    JUCE_DECLARE_NON_COPYABLE (ModulationOverlay)
};
} // namespace torvane::components
