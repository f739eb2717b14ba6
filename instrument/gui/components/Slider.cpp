/*
 * Binds a knob to a parameter by its base ID, draws it and carries user edits to the other layer
 * during offset editing. updateAttachment looks the parameter up and bindTo swaps the attachment;
 * boundParameter is what the attachment serves, gestureParameter what a running drag has open. The
 * mouse handlers and applyUserStepValue mark user movement with beginUserGesture and
 * endUserGesture, and valueChanged hands changes to handleOffsetEditing unless a re-bind caused
 * them. The type picks the drawing: film strip, drawn arc, text box or the framework's own.
 * SliderWithIcon reuses the arc with an arrow in its centre.
 */
#include "Slider.h"

#include <gui/helpers/LayeredParameter.h>

#include "MidiMappableGuiBase.h"

#include <constants/ParameterIds.h>
#include <constants/SkinCatalogue.h>
#include <gui/utils/Assets.h>
#include <midi/MidiCCManager.h>
#include <parameters/Parameters.h>
#include <parameters/XmoddedParameter.h>

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBase.h>

#include <cmath>

namespace torvane::components
{
namespace
{
    // The fixed looks of one knob type. A null imagePath means there is no film strip;
    // overlayInset pulls the modulation overlay in from the knob's edges, and ringInset pulls the
    // arc in from the overlay's edges.
    struct KnobStyle
    {
        const char* imagePath;
        bool largeBadge;
        int ringInset;
        int overlayInset;
    };

    // Types 0 to 8; any other type is a plain framework slider.
    constexpr KnobStyle knobStyles[Slider::numTypes] = {
        { "sliders/knob-black-left.png", true, 14, 16 },
        { "sliders/knob-black-centre.png", true, 14, 16 },
        { "sliders/knob-black-right.png", true, 14, 16 },
        { "sliders/knob-silver.png", true, 14, 16 },
        { "sliders/knob-white.png", false, 12, 0 },
        { "sliders/knob-white-no-markers.png", false, 12, 0 },
        { nullptr, false, 14, 16 },
        { nullptr, false, 12, 0 },
        { nullptr, false, 12, 0 },
    };
    constexpr KnobStyle plainStyle { nullptr, false, 14, 16 };

    const KnobStyle& styleOf (int type)
    {
        // The range check keeps a type outside the table from reading past its end.
        return juce::isPositiveAndBelow (type, Slider::numTypes) ? knobStyles[type] : plainStyle;
    }

    juce::Image knobImage (int type)
    {
        const auto* path = styleOf (type).imagePath;
        return path != nullptr ? utils::assets::getImage (path) : juce::Image {};
    }

    int knobFrames (int type)
    {
        // Both a type without an image and an image missing from the catalogue end at
        // continuousFrames.
        if (const auto* path = styleOf (type).imagePath)
            if (const auto* entry = constants::skin::find (path))
                return entry->getNumStates();

        return constants::skin::continuousFrames;
    }

    bool hasPressedFrames (int type)
    {
        if (const auto* path = styleOf (type).imagePath)
            if (const auto* entry = constants::skin::find (path))
                return entry->hasPressedFrames;

        return false;
    }

    bool isDrawnArc (int type)
    {
        return type == Slider::Arc || type == Slider::BipolarArc;
    }

    constexpr float arcStroke = 3.0f;
    constexpr float pointerInner = 20.0f;
    constexpr float pointerOuter = 8.0f;
} // namespace

Slider::Slider (juce::String id, int typeToUse, Parameters& parametersToUse)
    : kelvra::gui::TooltipClient (this),
      OffsetEditable (id, &parametersToUse),
      type (typeToUse),
      filmStrip (*this, knobImage (typeToUse), knobFrames (typeToUse), hasPressedFrames (typeToUse)),
      modulationOverlay (*this, parametersToUse, {})
{
    offsetSlider = this;

    // Inside a constructor this virtual call runs Slider's own version; a subclass's override is
    // not reached.
    updateAttachment();

    badgeOpacity = knobBadgeOpacity;
    setWantsKeyboardFocus (false);

    if (filmStrip.hasImage())
        setSize (filmStrip.getFrameWidth(), filmStrip.getFrameHeight());
    else if (type == ValueBox)
    {
        // A bar shows its text box over the whole control, at any position but none.
        setSliderStyle (juce::Slider::LinearBarVertical);
        setTextBoxStyle (juce::Slider::TextBoxBelow, false, valueBoxWidth, valueBoxHeight);
        setSize (valueBoxWidth, valueBoxHeight);
        valueBox = true;
        // updateAttachment ran above while valueBox was still false and switched text editing off,
        // so it is switched on here.
        setTextBoxIsEditable (true);
    }
    else
        setSize (drawnKnobSize, drawnKnobSize);

    // For the other types both sizes stay 0, which getBadgeArea takes as the whole knob.
    if (styleOf (type).largeBadge)
        badgeWidth = badgeHeight = largeBadgeSize;

    if (auto* state = parametersToUse.mainState.get())
        setTreeState (*state);
}

Slider::~Slider()
{
    // A knob destroyed in mid-drag gets no stoppedDragging, so the gesture is closed here;
    // otherwise the host would go on seeing the parameter as held.
    if (gestureParameter != nullptr)
        gestureParameter->endChangeGesture();

    sliderAttachment.reset();
}

//======================================================================================================
void Slider::updateAttachment()
{
    if (parameters == nullptr || paramId.isEmpty())
        return;

    // An ID without a parameter leaves the earlier binding as it was.
    auto* parameter = parameters->get (paramId, 0);
    if (parameter == nullptr)
        return;

    bindTo (*parameter);
    helpers::followEditedLayer (*this, *this, *parameters, paramId, isLearnableParameterId (paramId));

    // The value box shows its value itself.
    tipParameter = type != ValueBox ? parameter : nullptr;

    // Without this base class the overlay is hidden, and valueChanged then skips its repaint.
    const auto hasXmod = dynamic_cast<XmoddedParameterBase*> (parameter) != nullptr;
    modulationOverlay.setAttachment (hasXmod ? paramId : juce::String());
    modulationOverlay.setVisible (hasXmod);

    setTextBoxIsEditable (valueBox);
}

// The order matters: close the old gesture, replace the attachment, open the new gesture, then
// restart the offset bookkeeping. Binding again to the same parameter during a drag leaves its
// gesture open.
void Slider::bindTo (juce::RangedAudioParameter& parameter)
{
    // A re-bind in the middle of a drag: the framework closes its gesture on whatever the attachment
    // holds at the release, so the old parameter's gesture is closed here and one opened on the new.
    const auto draggingAcross = gestureParameter != nullptr && gestureParameter != &parameter;
    if (draggingAcross)
        gestureParameter->endChangeGesture();

    {
        // The new attachment puts its parameter's value into the slider, which calls valueChanged.
        // The flag keeps that jump from passing as an edit: switching from a layer at 0.2 to one
        // at 0.7 must not move the other layer by 0.5.
        const juce::ScopedValueSetter<bool> quiet (rebinding, true);
        // The old attachment goes first. While it still listened to the slider, the new
        // parameter's starting value would be written into the old parameter.
        sliderAttachment.reset();
        sliderAttachment = std::make_unique<juce::SliderParameterAttachment> (
            parameter, *this, parameters->mainState != nullptr ? parameters->mainState->undoManager : nullptr);
    }
    boundParameter = &parameter;
    // The attachment's constructor has just set the default value along with the framework's
    // Alt-click reset. The value is kept and the modifier emptied, which turns the Alt-click off,
    // so this has to follow each new attachment.
    setDoubleClickReturnValue (true, getDoubleClickReturnValue(), juce::ModifierKeys {});

    if (draggingAcross)
    {
        parameter.beginChangeGesture();
        gestureParameter = &parameter;
    }

    // The other layer followed the old binding; the rest of the gesture starts from the new value.
    if (userGestureActive)
    {
        releaseOtherParameter();
        offsetGestureActive = false;
        // NaN equals no number, so no value can match as already sent.
        lastSentValue = std::numeric_limits<float>::quiet_NaN();
    }
    startValue = lastValue = static_cast<float> (getValue());
}

void Slider::startedDragging()
{
    // Remembers which parameter the drag began on, since boundParameter may change before the
    // release; bindTo and the destructor close the gesture through this pointer.
    gestureParameter = boundParameter;
}

void Slider::stoppedDragging()
{
    gestureParameter = nullptr;
}

//======================================================================================================
void Slider::mouseDown (const juce::MouseEvent& e)
{
    if (auto* manager = getMidiCCManager(); manager != nullptr && parameters != nullptr)
        manager->setFocussedParam (parameters->getLayeredParamId (paramId, 0));

    // Opened before the framework sees the press, because a press alone can already change the
    // value.
    beginUserGesture();
    kelvra::gui::Slider::mouseDown (e);
    handleOffsetEditing();
}

void Slider::mouseUp (const juce::MouseEvent& e)
{
    endUserGesture();
    kelvra::gui::Slider::mouseUp (e);
}

void Slider::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto offsetWasOn = isLayered() && parameters->offsetEditManager.isOffsetEditActive();

    beginUserGesture();
    kelvra::gui::Slider::mouseDoubleClick (e);

    if (offsetWasOn)
    {
        if (auto* other = findFollowingParameter())
        {
            // Let go before the explicit gesture below, so that two gestures on the other
            // parameter do not overlap.
            releaseOtherParameter();
            offsetGestureActive = false;
            rebaseOffsetOn (*other);

            other->beginChangeGesture();
            other->setValueNotifyingHost (other->getDefaultValue());
            other->endChangeGesture();

            // Repeated because the other layer's value has just changed: later offsets must count
            // from the default, not from where it stood before.
            rebaseOffsetOn (*other);
        }
    }

    // The double-click arrives after the release: without this the gesture would stay open, and the next
    // patch load or automation would move the other layer.
    endUserGesture();
}

void Slider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A wheel movement has no release to wait for, so each event is a complete gesture.
    beginUserGesture();
    kelvra::gui::Slider::mouseWheelMove (e, wheel);
    endUserGesture();
}

void Slider::applyUserStepValue (double value)
{
    beginUserGesture();
    // Even with an async notification the framework calls valueChanged at once and defers only the
    // listeners, so offset editing sees the step before the gesture ends on the next line.
    setValue (value, juce::sendNotificationAsync);
    endUserGesture();
}

void Slider::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    kelvra::gui::Slider::modifierKeysChanged (modifiers);

    // The editor turns a held Alt into offset editing; it hears key changes made over a knob this way.
    if (auto* parent = getParentComponent())
        parent->modifierKeysChanged (modifiers);
}

void Slider::valueChanged()
{
    const auto value = getValue();
    // Kept up to date while the overlay is hidden too, so it has the right position when it is
    // next shown.
    modulationOverlay.knobPosition = static_cast<float> (valueToProportionOfLength (value));
    if (modulationOverlay.isVisible())
        modulationOverlay.repaint();

    if (! rebinding)
        handleOffsetEditing();

    // Stored after the offset step, during which lastValue still holds the previous value.
    lastValue = static_cast<float> (value);
}

//======================================================================================================
void Slider::setGlobalPosition (int x, int y)
{
    helpers::placeAtDesignPoint (*this, x, y);
    updateXmodOverlayPosition();
}

void Slider::moved()
{
    updateXmodOverlayPosition();
}

void Slider::resized()
{
    kelvra::gui::Slider::resized();
    updateXmodOverlayPosition();
}

// The overlay is a sibling of the knob, not a child, so it does not move along by itself; this
// method, moved and resized lay it out again. addChildComponent leaves the visibility that
// updateAttachment chose.
void Slider::parentHierarchyChanged()
{
    kelvra::gui::Slider::parentHierarchyChanged();

    // In the parent, so the overlay's rings may reach over neighbouring content.
    if (auto* parent = getParentComponent(); parent != nullptr && modulationOverlay.getParentComponent() != parent)
        parent->addChildComponent (modulationOverlay);

    updateXmodOverlayPosition();
}

// Bounds are in the parent's coordinates, arcArea in the overlay's own. A type 0 knob 100 pixels
// wide gets an overlay of 100 - 2 * 16 = 68 pixels and an arc area of 68 - 2 * 14 = 40. The lower
// limit of 0 covers knobs smaller than their insets.
void Slider::updateXmodOverlayPosition()
{
    const auto& style = styleOf (type);
    const auto bounds = getBounds();
    const auto inset = style.overlayInset;
    modulationOverlay.setBounds (bounds.getX() + inset, bounds.getY() + inset, juce::jmax (0, bounds.getWidth() - 2 * inset),
                                 juce::jmax (0, bounds.getHeight() - 2 * inset));

    const auto ring = static_cast<float> (style.ringInset);
    modulationOverlay.arcArea = { ring, ring, juce::jmax (0.0f, static_cast<float> (modulationOverlay.getWidth()) - 2.0f * ring),
                                  juce::jmax (0.0f, static_cast<float> (modulationOverlay.getHeight()) - 2.0f * ring) };
}

//======================================================================================================
bool Slider::hitTest (int x, int y)
{
    if (! isDrawnArc (type))
        return kelvra::gui::Slider::hitTest (x, y);

    // Only the circle takes clicks. On a 66-pixel knob the radius is 33: a corner, about 47 from
    // the centre, lets the click through to what lies behind, while a point 31 above the centre is
    // hit.
    const auto radius = static_cast<float> (juce::jmin (getWidth(), getHeight())) / 2.0f;
    return getLocalBounds().toFloat().getCentre().getDistanceFrom ({ static_cast<float> (x), static_cast<float> (y) }) <= radius;
}

void Slider::onLearnModeChange (bool learning)
{
    // Passing false brings the overlay forward without taking the keyboard focus.
    if (learning)
        getLearnOverlay().toFront (false);

    kelvra::gui::Slider::onLearnModeChange (learning);
}

juce::Rectangle<float> Slider::getBadgeArea() const
{
    const auto bounds = getLocalBounds();
    const auto textSide = getTextBoxPosition();
    if (valueBox && (textSide == juce::Slider::TextBoxRight || textSide == juce::Slider::TextBoxLeft))
    {
        // A value written at one end of its box leaves the other end free: the badge goes there, so that
        // learning hides no value.
        const auto smallest = juce::jmin (minimumSideBadgeWidth, bounds.getWidth());
        const auto largest = juce::jmax (smallest, juce::roundToInt (static_cast<float> (bounds.getHeight()) * sideBadgeAspect));
        // The badge takes the room the text leaves, within limits. In a box of 84 by 20 the limits
        // are 12 and 30: text 50 wide leaves 34, cut to 30; text 60 wide leaves 24; text 80 wide
        // leaves 4, raised to 12, so the badge then covers part of the text.
        const auto width = juce::jlimit (smallest, largest, bounds.getWidth() - getValueTextWidth());
        return (textSide == juce::Slider::TextBoxRight ? bounds.withWidth (width) : bounds.withLeft (bounds.getRight() - width))
            .toFloat();
    }

    if (badgeWidth <= 0 || badgeHeight <= 0)
        return bounds.toFloat();

    return juce::Rectangle<int> (juce::jmin (badgeWidth, bounds.getWidth()), juce::jmin (badgeHeight, bounds.getHeight()))
        .withCentre (bounds.getCentre())
        .toFloat();
}

int Slider::getValueTextWidth() const
{
    // The framework does not hand out its text box, so it is found as the slider's first Label
    // child.
    for (auto* child : getChildren())
        if (auto* text = dynamic_cast<juce::Label*> (child))
        {
            const auto border = text->getBorderSize();
            return juce::roundToInt (std::ceil (text->getFont().getStringWidthFloat (text->getText())))
                + border.getLeftAndRight();
        }
    return 0;
}

// Drawn after the children, so the badge lies above the text box as well.
void Slider::paintOverChildren (juce::Graphics& g)
{
    if (! isLearning())
        return;

    const auto area = getBadgeArea();
    // At least 1, so that an area without height does not ask for a font of height 0.
    drawMidiCCNumber (g, area, static_cast<float> (juce::jmax (1, juce::roundToInt (area.getHeight()))));
}

void Slider::drawMidiCCNumber (juce::Graphics& g, juce::Rectangle<float> area, float fontHeight)
{
    MidiMappableGuiBase::drawInstrumentBadge (*this, g, area, fontHeight);
}

void Slider::drawArcKnob (juce::Graphics& g, float margin, bool bipolar, bool withPointer)
{
    const auto proportion = static_cast<float> (valueToProportionOfLength (getValue()));
    const auto width = juce::jmax (0.0f, static_cast<float> (getWidth()) - 2.0f * margin);
    const auto height = juce::jmax (0.0f, static_cast<float> (getHeight()) - 2.0f * margin);
    const auto radius = juce::jmin (width, height) / 2.0f;
    const juce::Point<float> centre (width / 2.0f + margin, height / 2.0f + margin);

    constexpr auto sweep = ModulationOverlay::sweepRadians;
    constexpr auto half = ModulationOverlay::halfSweepRadians;
    // Angles run clockwise from twelve o'clock. At proportion 0.25 the bipolar formula gives a
    // quarter of the sweep to the left of the top, and the centre value 0.5 gives 0.
    const auto angle = bipolar ? (proportion - 0.5f) * sweep : proportion * sweep - half;
    const juce::PathStrokeType stroke (arcStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, -half, half, true);
    g.setColour (findColour (juce::Slider::rotarySliderOutlineColourId));
    g.strokePath (track, stroke);

    // The ends are put in rising order: a bipolar angle of -0.6 fills from -0.6 to 0, and 0.6
    // fills from 0 to 0.6. At a one-way knob's minimum or a bipolar knob's centre they coincide
    // and the fill is left out.
    const auto from = bipolar ? juce::jmin (0.0f, angle) : -half;
    const auto to = bipolar ? juce::jmax (0.0f, angle) : angle;
    if (to > from)
    {
        juce::Path value;
        value.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        g.setColour (findColour (juce::Slider::rotarySliderFillColourId));
        g.strokePath (value, stroke);
    }

    if (withPointer)
    {
        // Screen y grows downwards, hence the minus: angle 0 gives (0, -1), straight up. On a
        // 66-pixel knob with margin 4 the radius is 29, so the pointer runs from 9 to 21 pixels
        // from the centre.
        const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
        juce::Path pointer;
        pointer.startNewSubPath (centre + direction * (radius - pointerInner));
        pointer.lineTo (centre + direction * (radius - pointerOuter));
        g.setColour (findColour (juce::Slider::thumbColourId));
        g.strokePath (pointer, stroke);
    }
}

void Slider::paint (juce::Graphics& g)
{
    if (isDrawnArc (type))
    {
        drawArcKnob (g, 4.0f, type == BipolarArc, true);
        return;
    }

    // A value box matches neither branch: its text box is a child that paints itself, and skipping
    // the framework's paint leaves out the bar.
    if (filmStrip.hasImage())
        filmStrip.paint (g); // one frame at the knob's top-left, unscaled
    else if (type != ValueBox)
        kelvra::gui::Slider::paint (g);
}
} // namespace torvane::components

namespace torvane::components
{
namespace
{
    juce::String iconPath (int iconType)
    {
        switch (iconType)
        {
            case SliderWithIcon::RiseArrow: return "icons/rise-arrow.png";
            case SliderWithIcon::FallArrow: return "icons/fall-arrow.png";
            default: return {};
        }
    }

    constexpr float iconKnobMargin = 2.0f;
} // namespace

SliderWithIcon::SliderWithIcon (const juce::String& id, int iconType, Parameters& parametersToUse)
    : Slider (id, Arc, parametersToUse)
{
    icon.setImage (utils::assets::getImage (iconPath (iconType)), juce::RectanglePlacement::centred);
    // Clicks on the arrow fall through to the knob, so a drag can start on it.
    icon.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (icon);
    // Set last, because resized() needs the image's size to centre it; this also replaces the 66
    // pixels given by the base constructor.
    setSize (size, size);
}

void SliderWithIcon::paint (juce::Graphics& g)
{
    // Replaces Slider::paint to get the narrower margin and no pointer: at 40 pixels the arc's
    // radius is (40 - 4) / 2 = 18.
    drawArcKnob (g, iconKnobMargin, false, false);
}

void SliderWithIcon::resized()
{
    // The base call keeps the modulation overlay in place over the resized knob.
    Slider::resized();
    const auto image = icon.getImage();
    icon.setBounds (juce::Rectangle<int> (image.getWidth(), image.getHeight()).withCentre (getLocalBounds().getCentre()));
}
} // namespace torvane::components
