#pragma once

#include "FilmStrip.h"
#include "ModulationOverlay.h"

#include <gui/helpers/GlobalPosition.h>
#include <gui/helpers/OffsetEditable.h>

#include <KV_Shared_Lib/gui/KV_Slider.h>
#include <KV_Shared_Lib/gui/KV_TooltipHandler.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace torvane
{
class Parameters;
}

namespace torvane::components
{
/** The instrument's knob, base of every value control. Bound by base ID to the edited layer's parameter
    and re-bound at once on a layer change (value, name, learn focus and badge follow); shows its value as
    a film-strip frame, a value box or a drawn arc; carries the X-Mod overlay; moves the other layer by
    the same offset while both layers are edited. A double-click resets (both layers while offset editing
    is on); an Alt-click does not. */
class Slider : public kelvra::gui::Slider,
               public kelvra::gui::TooltipClient,
               public helpers::OffsetEditable,
               public helpers::GlobalPosition<Slider>
{
public:
    enum Type
    {
        BlackLeft = 0,
        BlackCentre = 1,
        BlackRight = 2,
        Silver = 3,
        White = 4,
        WhiteNoMarkers = 5,
        ValueBox = 6,
        Arc = 7,
        BipolarArc = 8
    };

    static constexpr int numTypes = 9;
    static constexpr int largeBadgeSize = 88;
    static constexpr int drawnKnobSize = 66;
    static constexpr int valueBoxWidth = 84;
    static constexpr int valueBoxHeight = 20;
    static constexpr float knobBadgeOpacity = 0.75f;

    Slider (juce::String paramId, int type, Parameters& parameters);
    ~Slider() override;

    void setGlobalPosition (int x, int y) override;
    void drawMidiCCNumber (juce::Graphics& g, juce::Rectangle<float> area, float fontHeight) override;
    void onLearnModeChange (bool learning) override;
    void updateAttachment() override;

    /** A step of a stepping control: one user gesture. */
    void applyUserStepValue (double value);
    /** Lays the modulation overlay over the knob, in the knob's parent. */
    void updateXmodOverlayPosition();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void parentHierarchyChanged() override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
    void valueChanged() override;
    void moved() override;
    void resized() override;
    void startedDragging() override;
    void stoppedDragging() override;

    int getType() const noexcept { return type; }
    juce::RangedAudioParameter* getBoundParameter() const noexcept { return boundParameter; }
    /** The badge area: the badge size clipped to the knob and centred on it; the whole knob without one. A
        value box whose text stands at one end keeps the badge at the other end, beside the value. */
    juce::Rectangle<float> getBadgeArea() const;
    /** The width the value box's text takes with its border; 0 without a text box. */
    int getValueTextWidth() const;

    static constexpr int minimumSideBadgeWidth = 12;
    static constexpr float sideBadgeAspect = 1.5f;

    const int type;
    FilmStrip filmStrip;
    ModulationOverlay modulationOverlay;
    std::unique_ptr<juce::SliderParameterAttachment> sliderAttachment;
    bool valueBox = false;
    int badgeWidth = 0;
    int badgeHeight = 0;

protected:
    /** The drawn arc of types 7 and 8, inside `margin` pixels; with or without the pointer. */
    void drawArcKnob (juce::Graphics& g, float margin, bool bipolar, bool withPointer);

private:
    void bindTo (juce::RangedAudioParameter& parameter);

    juce::RangedAudioParameter* boundParameter = nullptr;
    /** The parameter the framework's drag gesture is open on, while a drag runs. */
    juce::RangedAudioParameter* gestureParameter = nullptr;
    bool rebinding = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Slider)
};
} // namespace torvane::components

namespace torvane::components
{
/** A drawn-arc knob (type 7) with a rise or fall arrow in its centre and no pointer. */
class SliderWithIcon : public Slider
{
public:
    enum Type
    {
        RiseArrow = 0,
        FallArrow = 1
    };

    static constexpr int size = 40;

    SliderWithIcon (const juce::String& paramId, int iconType, Parameters& parameters);

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::ImageComponent icon;
};
} // namespace torvane::components
