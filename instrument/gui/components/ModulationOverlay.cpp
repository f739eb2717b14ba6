/*
 * Draws modulation feedback over a knob from values the engine publishes. Binding to a parameter
 * looks up everything needed once, then starts the refresh clock; each tick compares the published
 * values with the last ones drawn and repaints on a difference. The modulation amounts arrive
 * separately, through parameter listeners. Selection travels through the settings tree: a click
 * writes the parameter ID there, and the resulting property change sets the highlight, so overlays
 * sharing that tree stay in agreement.
 */
#include "ModulationOverlay.h"

#include <constants/Colours.h>
#include <constants/Settings.h>
#include <engine/ModDestinationForParamId.h>
#include <gui/helpers/XmodTarget.h>
#include <parameters/Parameters.h>
#include <parameters/XmoddedParameter.h>

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>

#include <cmath>

namespace torvane::components
{
namespace
{
    constexpr int amountInlet = 2; // "Amnt" of both the X-LFO and the X-ADSR
    // In radians: a quarter circle is about 1.571, so each bracket corner is approximated by 32
    // points.
    constexpr float bracketArcStep = 0.05f;

    float toRadians (float degrees)
    {
        return degrees * juce::MathConstants<float>::pi / 180.0f;
    }

    bool isZero (float value)
    {
        return kelvra::approximatelyEqual (value, 0.0f);
    }

    juce::PathStrokeType stroke (float thickness)
    {
        return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    }
} // namespace

ModulationOverlay::ModulationOverlay (juce::Component& ownerToUse, Parameters& parametersToUse, const juce::String& baseId)
    : LayeredParameter (baseId, &parametersToUse),
      owner (ownerToUse),
      instanceSettings (parametersToUse.getInstanceSettings().getTree()),
      userSettings (parametersToUse.getUserSettings().getTree())
{
    xlfoAmount = xadsrAmount = 0.0f;
    layerChangedCallback = [this] { repaint(); };
    instanceSettings.addListener (this);
    userSettings.addListener (this);
    // The overlay lets clicks fall through to the knob, so it hears them as a listener on the
    // owner and, with the second argument true, on the owner's children. The owner must outlive
    // the overlay, as the destructor unregisters from it.
    owner.addMouseListener (this, true);
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
}

ModulationOverlay::~ModulationOverlay()
{
    // Stopped first, so no tick can poll during the teardown.
    clockRegistration.setActive (false);
    instanceSettings.removeListener (this);
    userSettings.removeListener (this);
    owner.removeMouseListener (this);
}

//======================================================================================================
void ModulationOverlay::updateAttachment()
{
    // Everything is unbound before the lookups, so an early return leaves no pointer to the
    // previous parameter and no running clock.
    clockRegistration.setActive (false);
    midiModDestination.reset();
    midiModAmount = 0.0f;
    layer = 0;
    polyParameter = nullptr;
    engineParameter = nullptr;
    midiModValue = nullptr;

    if (paramId.isEmpty() || parameters == nullptr)
        return;

    auto* xmodded = dynamic_cast<XmoddedParameterBase*> (parameters->get (paramId, 0));
    if (xmodded == nullptr)
        return;

    // Attaches a listener on the first binding and only swaps its parameter afterwards, so the
    // callback is created once. That callback outlives this call; it may hold references to the
    // target and the overlay because both live as long as the listener, which is a member too.
    auto follow = [] (kelvra::AsyncAudioParameterListener& listener, juce::RangedAudioParameter* amount, float& target,
                      ModulationOverlay& self)
    {
        if (amount == nullptr)
            return;

        if (listener.getParameter() == nullptr)
            listener.attachToValueTreeParameter (amount,
                                                 [&target, &self] (float value)
                                                 {
                                                     target = value;
                                                     // The dot shows at once with its value, not a stale one.
                                                     self.poll();
                                                     self.repaint();
                                                 });
        else
            listener.swapAttachedParameter (amount);
    };

    const auto layeredId = parameters->getLayeredParamId (paramId, 0);
    follow (xlfoAmountListener, parameters->get (parameters->getXlfoParamId (layeredId, amountInlet)), xlfoAmount, *this);
    follow (xadsrAmountListener, parameters->get (parameters->getXadsrParamId (layeredId, amountInlet)), xadsrAmount, *this);

    range = xmodded->getNormalisableRange();

    const auto [parsedLayer, parsedBase] = Parameters::parseLayeredParamId (paramId);
    // A layer in the ID wins over the edited one: an ID parsed as layer 2 stays on layer 2
    // whichever layer is selected.
    layer = parsedLayer >= 1 ? parsedLayer : parameters->activeLayerManager.selectedLayer.load();
    midiModDestination = synth::getModDestForParamId (parsedBase.isNotEmpty() ? parsedBase : paramId);

    auto* parameter = parameters->get (paramId, 0);
    polyParameter = dynamic_cast<XmoddedParameterPoly*> (parameter);
    engineParameter = dynamic_cast<ParameterBase*> (parameter);
    // Layers count from 1 and the array from 0, so layer 2 reads row 1. The range check keeps an
    // unexpected layer from indexing outside the array; the pointer then stays null and polling
    // skips it.
    if (midiModDestination.has_value() && layer >= 1 && layer <= Parameters::numLayers)
        midiModValue = &parameters->midiModValues[static_cast<size_t> (layer) - 1][static_cast<size_t> (*midiModDestination)];

    // Started last, so the first tick finds every binding in place.
    clockRegistration.setActive (true);
}

float ModulationOverlay::readEngineValue() const
{
    // The per-voice value is preferred when the parameter has one. The clamp keeps the index valid
    // even if the last voice lies outside the slots: -1 would read slot 0.
    if (polyParameter != nullptr)
        return polyParameter->getVoiceValue (
            juce::jlimit (0, XmoddedParameterPoly::numVoiceSlots - 1, polyParameter->lastVoice.load()));

    if (engineParameter != nullptr)
        return engineParameter->getPublishedValue();

    return 0.0f;
}

bool ModulationOverlay::hasXmod() const
{
    return ! isZero (xlfoAmount) || ! isZero (xadsrAmount);
}

void ModulationOverlay::refresh()
{
    // Only the clock's tick is gated by visibility; the amount listeners call the poll directly.
    if (kelvra::gui::isVisibleInWindow (*this))
        poll();
}

void ModulationOverlay::poll()
{
    bool changed = false;

    // The engine's value shows only on the X-Mod arc.
    if (hasXmod())
        if (const auto value = readEngineValue(); ! kelvra::approximatelyEqual (value, currentValue))
        {
            currentValue = value;
            changed = true;
        }

    if (midiModValue != nullptr)
    {
        // Relaxed ordering is enough, as the number is only displayed and no other data is read on
        // the strength of it.
        const auto amount = midiModValue->load (std::memory_order_relaxed);
        if (! kelvra::approximatelyEqual (amount, midiModAmount))
        {
            midiModAmount = amount;
            changed = true;
        }
    }

    // Both values share one repaint, however many of them changed.
    if (changed)
        repaint();
}

//======================================================================================================
void ModulationOverlay::mouseDown (const juce::MouseEvent&)
{
    // The base ID, never the layered one: the X-Mod panel resolves it for the edited layer.
    if (isVisible())
        instanceSettings.setProperty (InstanceSettings::SelectedXmodParamId, paramId, nullptr);
}

void ModulationOverlay::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == instanceSettings && property == InstanceSettings::SelectedXmodParamId)
    {
        if (paramId.isEmpty())
            return;

        // Compared on every change, not only on a match, so the overlay that was selected before
        // clears its own highlight.
        isSelected = tree[property].toString() == paramId;
        repaint();
    }
    else if (tree == userSettings && property == UserSettings::ExtendedMode)
    {
        isExtendedMode = static_cast<bool> (tree[property]);
        repaint();
    }
}

//======================================================================================================
juce::Colour ModulationOverlay::getColour() const
{
    return parameters != nullptr ? helpers::layerAccentColour (*parameters, paramId) : lookandfeel::colours::Accent;
}

juce::Point<float> ModulationOverlay::pointOnRing (juce::Point<float> centre, float radius, float proportion) const
{
    // Angles run clockwise from twelve o'clock: proportion 0 gives -150 degrees, 0.5 points
    // straight up and 1 gives 150. The clamp stops an overshooting sum at the end of the sweep.
    const auto angle = -halfSweepRadians + sweepRadians * juce::jlimit (0.0f, 1.0f, proportion);
    return centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * radius;
}

void ModulationOverlay::drawRoundedCorner (juce::Path& path, juce::Rectangle<float> area, int angleDegrees)
{
    // Picks the corner's square, which is one leg wide and high. The bracket is always built in
    // the top-left orientation and then turned about the square's centre. This works because the
    // leg is exactly twice the radius (16 and 8), which puts the pivot in the centre; with another
    // ratio the turned brackets would miss their corners.
    const auto right = angleDegrees == 90 || angleDegrees == 180;
    const auto bottom = angleDegrees == 180 || angleDegrees == 270;
    const auto bx = right ? area.getRight() - bracketLeg : area.getX();
    const auto by = bottom ? area.getBottom() - bracketLeg : area.getY();
    const juce::Point<float> pivot (bx + bracketRadius, by + bracketRadius);

    juce::Path bracket;
    bracket.startNewSubPath (bx, by + bracketLeg);
    bracket.lineTo (bx, by + bracketRadius);
    // Runs from nine o'clock to twelve o'clock, using the same angle convention as the ring.
    for (auto t = 1.5f * juce::MathConstants<float>::pi; t < juce::MathConstants<float>::twoPi; t += bracketArcStep)
        bracket.lineTo (pivot + juce::Point<float> (std::sin (t), -std::cos (t)) * bracketRadius);
    // The loop stops just short of twelve o'clock, so this line closes the remaining gap.
    bracket.lineTo (bx + bracketRadius, by);
    bracket.lineTo (bx + bracketLeg, by);

    path.addPath (bracket, juce::AffineTransform::rotation (toRadians (static_cast<float> (angleDegrees)), pivot.x, pivot.y));
}

void ModulationOverlay::paint (juce::Graphics& g)
{
    if (! owner.isVisible())
        return;

    const auto showsXmod = hasXmod();
    const auto boxThickness = isSelected && isExtendedMode ? 3.0f : 2.0f;
    const auto ringThickness = isSelected ? 3.0f : 2.0f;
    const auto colour = getColour();
    g.setColour (colour);

    if (isSelected && isExtendedMode)
    {
        const auto bounds = getLocalBounds().toFloat();
        // Inset by half the stroke on each side, since a stroke is centred on its path: a 3 px
        // line needs 1.5 px to stay inside the bounds.
        const juce::Rectangle<float> box (boxThickness / 2.0f, boxThickness / 2.0f,
                                          juce::jmax (bounds.getWidth() - boxThickness, 0.0f),
                                          juce::jmax (bounds.getHeight() - boxThickness, 0.0f));
        juce::Path brackets;
        for (const auto angle : { 0, 90, 180, 270 })
            drawRoundedCorner (brackets, box, angle);
        g.strokePath (brackets, stroke (boxThickness));
    }

    // Without a usable arc area the ring takes the overlay's whole bounds.
    const auto ring = arcArea.getWidth() > 0.0f && arcArea.getHeight() > 0.0f ? arcArea : getLocalBounds().toFloat();
    auto shrunk = [&ring] (float by)
    {
        return juce::Rectangle<float> (ring.getX() + by / 2.0f, ring.getY() + by / 2.0f, juce::jmax (ring.getWidth() - by, 0.0f),
                                       juce::jmax (ring.getHeight() - by, 0.0f));
    };

    if (showsXmod)
    {
        const auto area = shrunk (boxThickness);
        const auto centre = area.getCentre();
        const auto radius = juce::jmin (area.getWidth(), area.getHeight()) / 2.0f;

        const auto start = -halfSweepRadians + sweepRadians * knobPosition;
        // The LFO amount widens the arc equally both ways, so its sign does not matter. The ADSR
        // amount extends only the side its sign points to.
        const auto lfoSpan = sweepRadians * std::abs (xlfoAmount);
        // With the knob at 0.5, LFO 0.1 and ADSR 0.2, the arc reaches up to 0 + 30 + 60 = 90
        // degrees and down to -30. With ADSR -0.2 it spans -90 to 30. Both ends stop at 150
        // degrees either way.
        const auto upper = juce::jlimit (-halfSweepRadians, halfSweepRadians,
                                         start + lfoSpan + (xadsrAmount > 0.0f ? sweepRadians * xadsrAmount : 0.0f));
        const auto lower = juce::jlimit (-halfSweepRadians, halfSweepRadians,
                                         start - lfoSpan + (xadsrAmount < 0.0f ? sweepRadians * xadsrAmount : 0.0f));

        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, lower, upper, true);
        g.strokePath (arc, stroke (ringThickness));

        // Placed through the range's own conversion, so the dot sits where the knob would point.
        const auto value = juce::jlimit (range.start, range.end, currentValue);
        const auto dot = 4.0f * ringThickness;
        g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre (pointOnRing (centre, radius, range.convertTo0to1 (value))));
    }

    if (midiModDestination.has_value() && ! isZero (midiModAmount))
    {
        // Drawn after the arc, so this dot stays on top where the two meet. A knob at 0.9 with an
        // amount of 0.3 sums to 1.2 and is held at the end of the sweep.
        const auto area = shrunk (ringThickness);
        const auto centre = area.getCentre();
        const auto radius = juce::jmin (area.getWidth(), area.getHeight()) / 2.0f;
        // The knob's proportion and the amount are both normalised values.
        const auto at = pointOnRing (centre, radius, knobPosition + midiModAmount);
        const auto dot = 4.0f * ringThickness;

        // A disc 2 px wider goes underneath, leaving a 1 px rim around the white dot.
        g.setColour (lookandfeel::colours::MidiModOutline);
        g.fillEllipse (juce::Rectangle<float> (dot + 2.0f, dot + 2.0f).withCentre (at));
        g.setColour (juce::Colours::white);
        g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre (at));
    }
}
} // namespace torvane::components
