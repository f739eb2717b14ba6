/*
 * Draws an envelope as a curve with draggable handles and a dot that follows a playing voice. A
 * drag writes a parameter through writeInlet(); the parameter's listener then stores the shown
 * value and calls resized(), which places the handles and refills the curve buffer.
 * updateAttachment() points the listeners at a target's envelope parameters and starts the clock.
 * Each tick reads elapsed time from the voice's feed and looks up the dot's height in the same
 * buffer. Tempo changes only set a flag, which a tick turns into fresh values on the message
 * thread.
 */
#include "XadsrEditor.h"

#include <constants/Colours.h>
#include <gui/helpers/XmodTarget.h>
#include <parameters/Parameters.h>
#include <parameters/XmoddedParameter.h>
#include <utils/Ranges.h>

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>

#include <cmath>

namespace torvane::components
{
namespace
{
    namespace colours = lookandfeel::colours;
    using Inlets = xmod::Xadsr::Inlets;
    using TimeRange = utils::RangeBaseLog<xmod::Xadsr::Range, xmod::Xadsr::XadsrRangeBeatDivisions>;

    constexpr float margin = static_cast<float> (LineRenderer::margin);
    constexpr float handleOutlineThickness = 2.0f;
    constexpr juce::uint8 pressedFillAlpha = 0x4c;
    /** The dot's elapsed-time arithmetic never divides by a stage shorter than this. */
    constexpr float shortestStageSeconds = 1.0e-6f;
    constexpr float secondsPerMinute = 60.0f;

    float syncedInterval (bool synced)
    {
        // N divisions lie N - 1 steps apart on the 0 to 1 scale, so 5 divisions would give 0.25.
        // An interval of 0 means a continuous range.
        return synced ? 1.0f / static_cast<float> (XadsrEditor::numBeatDivisions - 1) : 0.0f;
    }

    float beatSeconds (double bpm)
    {
        // At 120 bpm a beat lasts 0.5 s.
        return secondsPerMinute / static_cast<float> (bpm);
    }

    juce::Path diamond (juce::Rectangle<float> area)
    {
        juce::Path path;
        path.startNewSubPath (area.getCentreX(), area.getY());
        path.lineTo (area.getRight(), area.getCentreY());
        path.lineTo (area.getCentreX(), area.getBottom());
        path.lineTo (area.getX(), area.getCentreY());
        path.closeSubPath();
        return path;
    }
} // namespace

//======================================================================================================
XadsrEditor::ControlPoint::ControlPoint (juce::UndoManager* undoManagerToUse, bool curveHandle, ControlPoint* previousPoint,
                                         ControlPoint* nextPoint)
    : undoManager (undoManagerToUse),
      previous (previousPoint),
      next (nextPoint),
      colour (colours::Accent),
      isCurveHandle (curveHandle)
{
    setSize (size, size);
    setRepaintsOnMouseActivity (true);
}

void XadsrEditor::ControlPoint::mouseDown (const juce::MouseEvent&)
{
    // A new transaction at each press keeps one drag apart from the next in the undo history.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    // Horizontal drags are measured from this value, so the shown value may change during the drag
    // without adding up.
    if (value != nullptr)
        dragStartValue = *value;

    repaint();
}

void XadsrEditor::ControlPoint::mouseDrag (const juce::MouseEvent& e)
{
    auto* parent = getParentComponent();
    if (value == nullptr || ! onValueChange || parent == nullptr)
        return;

    // The handle itself moves during the drag, so positions are taken in the editor's coordinates,
    // which stay put.
    const auto event = e.getEventRelativeTo (parent);
    const auto inset = static_cast<int> (margin);
    float newValue = 0.0f;

    if (dragsVertically)
    {
        const auto top = static_cast<float> (previous != nullptr ? previous->getY() : 0);
        const auto bottom = static_cast<float> (next != nullptr ? next->getY() : juce::jmax (parent->getHeight() - 2 * inset, 0));
        // The attack rises, so its previous point lies below its next one; sorting the two gives a
        // positive span in either case.
        const auto lo = juce::jmin (top, bottom), hi = juce::jmax (top, bottom);

        // Neighbours on one level leave no span to measure the drag against.
        if (! (hi > lo))
            return;

        // The span between the neighbours maps to -1 at the top and 1 at the bottom: with lo 0 and
        // hi 100, a pointer 25 below the margin gives -0.5.
        newValue = ((event.position.y - margin) - lo) / (hi - lo) * 2.0f - 1.0f;
    }
    else
    {
        // A time of 1 fills a third of the drawing width. With 300 pixels the step is 100, so
        // dragging 25 pixels right from 0.5 gives 0.75.
        const auto step = juce::jmax (parent->getWidth() - 2 * inset, 0) / 3;

        // An editor too narrow for a whole point per segment has no drag scale.
        if (step == 0)
            return;

        newValue =
            (event.position.x - static_cast<float> (juce::roundToInt (event.mouseDownPosition.x))) / static_cast<float> (step)
            + dragStartValue;
    }

    // Both kinds of handle share this limit; writeInlet() then fits the value to the parameter's
    // own range.
    onValueChange (juce::jlimit (-1.0f, 1.0f, newValue));

    // The decay point uses this second callback to set the sustain level from the same drag, and
    // expects editor coordinates.
    if (onDrag)
        onDrag (event);
}

bool XadsrEditor::ControlPoint::hitTest (int x, int y)
{
    // Only the marker's centred square takes the mouse, whatever the size of the whole component.
    return getLocalBounds().withSizeKeepingCentre (markerSize, markerSize).contains (x, y);
}

void XadsrEditor::ControlPoint::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    if (isMouseOver() || isMouseButtonDown())
    {
        // The outline is 2 pixels thick and centred on this edge, so an inset of 1 keeps the
        // circle's stroke inside the component.
        const juce::Rectangle<float> area (1.0f, 1.0f, juce::jmax (bounds.getWidth() - 2.0f, 0.0f),
                                           juce::jmax (bounds.getHeight() - 2.0f, 0.0f));

        if (isMouseButtonDown())
        {
            g.setColour (colours::White.withAlpha (pressedFillAlpha));
            if (isCurveHandle)
                g.fillPath (diamond (area));
            else
                g.fillEllipse (area);
        }

        g.setColour (colours::White);
        if (isCurveHandle)
            g.strokePath (diamond (area), juce::PathStrokeType (handleOutlineThickness));
        else
            g.drawEllipse (area, handleOutlineThickness);
    }

    const auto marker = bounds.withSizeKeepingCentre (static_cast<float> (markerSize), static_cast<float> (markerSize));
    g.setColour (colour);
    if (isCurveHandle)
        g.fillPath (diamond (marker));
    else
        g.fillEllipse (marker);
}

//======================================================================================================
XadsrEditor::XadsrEditor (Parameters& parametersToUse, dsp::DawSyncHandler& handler)
    : LayeredParameter ({}, &parametersToUse),
      dawSyncHandler (handler),
      curveValues (new float[numCurveValues]()),
      startPoint (nullptr, false, nullptr, nullptr),
      attackCurvePoint (parametersToUse.mainState->undoManager, true, &startPoint, &attackPoint),
      attackPoint (parametersToUse.mainState->undoManager, false, nullptr, nullptr),
      decayCurvePoint (parametersToUse.mainState->undoManager, true, &attackPoint, &decayPoint),
      decayPoint (parametersToUse.mainState->undoManager, false, nullptr, nullptr),
      releaseCurvePoint (parametersToUse.mainState->undoManager, true, &decayPoint, &releasePoint),
      releasePoint (parametersToUse.mainState->undoManager, false, nullptr, nullptr),
      accentColour (colours::Accent),
      elapsedBuffer (new float[DADSR::ElapsedFeed::getCapacity()]())
{
    dawSyncHandler.addListener (this);
    // The start point is a fixed anchor: it marks the curve's origin and the lower neighbour of
    // the attack curve handle, and is never dragged.
    startPoint.setInterceptsMouseClicks (false, false);

    // A handle reads the shown value through a pointer but never changes it. It writes the
    // parameter, and the listener's callback then moves the handle. For curve handles the pointer
    // only has to be non-null, since vertical drags do not use the start value.
    const auto bindHandle = [this] (ControlPoint& handle, bool vertical, float* shown, Inlets inlet)
    {
        handle.dragsVertically = vertical;
        handle.value = shown;
        handle.onValueChange = [this, inlet] (float v) { writeInlet (inlet, v); };
    };
    bindHandle (attackCurvePoint, true, &attackCurve, Inlets::AttackCurve);
    bindHandle (attackPoint, false, &attackTime, Inlets::Attack);
    bindHandle (decayCurvePoint, true, &decayCurve, Inlets::DecayCurve);
    bindHandle (decayPoint, false, &decayTime, Inlets::Decay);
    bindHandle (releaseCurvePoint, true, &releaseCurve, Inlets::ReleaseCurve);
    bindHandle (releasePoint, false, &releaseTime, Inlets::Release);

    // Moving the decay point vertically sets sustain, with 1 at the top and 0 at the bottom: at a
    // height of 200, a pointer 50 below the margin gives 0.75.
    decayPoint.onDrag = [this] (const juce::MouseEvent& e)
    {
        const auto height = static_cast<float> (juce::jmax (getHeight() - 2 * static_cast<int> (margin), 0));
        // An editor without drawing height has no level scale.
        if (height > 0.0f)
            writeInlet (Inlets::Sustain, 1.0f - (e.position.y - margin) / height);
    };

    // The references must name members of this editor, as the returned callback keeps them. The
    // time is snapped before its seconds are worked out, so the dot and the handle agree on the
    // stage's length.
    const auto timeCallback = [this] (float& time, float& timeSeconds)
    {
        return [this, &time, &timeSeconds] (float v)
        {
            time = snap (v);
            timeSeconds = seconds (time);
            resized();
        };
    };
    const auto curveCallback = [this] (float& curve)
    {
        return [this, &curve] (float v)
        {
            // Handles write -1 to 1, while the stored curve is scaled for DADSR::applyCurve().
            curve = v * xmod::Xadsr::CurveScale;
            resized();
        };
    };

    // The callbacks are installed once with no parameter; updateAttachment() later swaps
    // parameters beneath them.
    delayListener.attachToValueTreeParameter (nullptr, timeCallback (delayTime, delaySeconds));
    attackListener.attachToValueTreeParameter (nullptr, timeCallback (attackTime, attackSeconds));
    decayListener.attachToValueTreeParameter (nullptr, timeCallback (decayTime, decaySeconds));
    sustainListener.attachToValueTreeParameter (nullptr,
                                                [this] (float v)
                                                {
                                                    sustainLevel = juce::jlimit (minimumSustain, maximumSustain, v);
                                                    resized();
                                                });
    releaseListener.attachToValueTreeParameter (nullptr, timeCallback (releaseTime, releaseSeconds));
    attackCurveListener.attachToValueTreeParameter (nullptr, curveCallback (attackCurve));
    decayCurveListener.attachToValueTreeParameter (nullptr, curveCallback (decayCurve));
    releaseCurveListener.attachToValueTreeParameter (nullptr, curveCallback (releaseCurve));
    syncListener.attachToValueTreeParameter (nullptr,
                                             [this] (float v)
                                             {
                                                 // This flag is set before triggerUpdate() because
                                                 // seconds() reads it while the times are delivered
                                                 // again.
                                                 isSynced = ! kelvra::approximatelyEqual (v, 0.0f);
                                                 const auto interval = syncedInterval (isSynced);
                                                 if (kelvra::approximatelyEqual (timeRange.interval, interval))
                                                     return;
                                                 // A new interval changes both the snapping and the
                                                 // meaning of the times, so every stage has to be
                                                 // delivered again.
                                                 timeRange = { 0.0f, 1.0f, interval };
                                                 triggerUpdate();
                                             });

    layerChangedCallback = [this] { updateLayerAccentColour(); };

    // The line is added first so that the handles lie above it and receive the mouse.
    addAndMakeVisible (lineRenderer);
    for (auto* handle : handles())
        addAndMakeVisible (*handle);

    updateLayerAccentColour();
    updateAttachment();
}

XadsrEditor::~XadsrEditor()
{
    // The clock stops first so that no tick can reach the feed or the listeners during teardown.
    clockRegistration.setActive (false);
    dawSyncHandler.removeListener (this);

    if (elapsedFeed != nullptr)
        elapsedFeed->setEnabled (false);
}

std::array<XadsrEditor::ControlPoint*, 7> XadsrEditor::handles()
{
    return { &startPoint, &attackCurvePoint, &attackPoint, &decayCurvePoint, &decayPoint, &releaseCurvePoint, &releasePoint };
}

//======================================================================================================
float XadsrEditor::snap (float value) const
{
    auto v = value;
    // Adding 0.5 before the floor rounds to the nearest step: with interval 0.25, 0.3 becomes 0.25
    // and 0.4 becomes 0.5.
    if (timeRange.interval > 0.0f)
        v = std::floor ((v - timeRange.start) / timeRange.interval + 0.5f) * timeRange.interval + timeRange.start;

    return v <= timeRange.start ? timeRange.start : juce::jmin (v, timeRange.end);
}

float XadsrEditor::seconds (float normalisedTime) const
{
    if (isSynced)
        return beatSeconds (getTempo()) * TimeRange::denormalise (normalisedTime, true);

    return TimeRange::denormalise (normalisedTime, false);
}

void XadsrEditor::triggerUpdate()
{
    // The listeners' callbacks lay out components, which belongs on the message thread. Elsewhere
    // only the flag is set, and a later tick does the work.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        tempoChangePending = true;
        return;
    }

    // These calls run the callbacks at once with the current values. The sync listener is left out
    // because its own callback calls this method.
    for (auto* listener : { &delayListener, &attackListener, &decayListener, &sustainListener, &releaseListener,
                            &attackCurveListener, &decayCurveListener, &releaseCurveListener })
        listener->handleAsyncUpdate();
}

void XadsrEditor::timeInfoChanged (dsp::DawSyncHandler::TimeInfo)
{
    // The audio thread only leaves a mark; the next tick re-delivers the values on the message thread.
    tempoChangePending = true;
}

void XadsrEditor::updateLayerAccentColour()
{
    const auto colour = parameters != nullptr ? helpers::layerAccentColour (*parameters, paramId) : colours::Accent;
    if (colour == accentColour)
        return;

    accentColour = colour;
    for (auto* handle : handles())
    {
        if (handle->colour != colour)
        {
            handle->colour = colour;
            handle->repaint();
        }
    }
    repaint();
}

//======================================================================================================
void XadsrEditor::switchFeedTo (xmod::Xadsr* newXadsr)
{
    // The old feed is disabled before the new one is enabled, so passing the same envelope again
    // still ends with its feed on.
    if (elapsedFeed != nullptr)
        elapsedFeed->setEnabled (false);

    xadsr = newXadsr;
    elapsedFeed = xadsr != nullptr ? &xadsr->getElapsedFeed() : nullptr;

    if (elapsedFeed != nullptr)
        elapsedFeed->setEnabled (true);
}

void XadsrEditor::updateAttachment()
{
    // The clock stays off while the target and listeners are exchanged, and also when an early
    // return finds nothing to show.
    clockRegistration.setActive (false);

    if (paramId.isEmpty() || parameters == nullptr)
        return;

    auto* parameter = helpers::findXmoddedParameter (*parameters, paramId);
    if (parameter == nullptr)
        return;

    targetParameter = parameter;

    // Voice 0 is only the starting choice; timerCallback() moves to the voice played last.
    switchFeedTo (parameter->getXadsr (0));

    for (const auto inlet : { Inlets::Delay, Inlets::Attack, Inlets::AttackCurve, Inlets::Decay, Inlets::DecayCurve,
                              Inlets::Sustain, Inlets::ReleaseCurve, Inlets::Release, Inlets::Sync })
        if (auto* subParameter = parameters->get (parameters->getXadsrParamId (paramId, inlet), 0))
            listenerFor (inlet).swapAttachedParameter (subParameter);

    clockRegistration.setActive (true);
    updateLayerAccentColour();
}

void XadsrEditor::refresh()
{
    // A hidden editor skips the dot's work, but a pending tempo change still gets through so that
    // its stored times stay current.
    if (kelvra::gui::isVisibleInWindow (*this) || tempoChangePending.load())
        timerCallback();
}

kelvra::AsyncAudioParameterListener& XadsrEditor::listenerFor (Inlets inlet)
{
    // Callers should pass only the inlets bound in updateAttachment(): any without a listener of
    // its own ends at the sync listener.
    switch (inlet)
    {
        case Inlets::Delay: return delayListener;
        case Inlets::Attack: return attackListener;
        case Inlets::AttackCurve: return attackCurveListener;
        case Inlets::Decay: return decayListener;
        case Inlets::DecayCurve: return decayCurveListener;
        case Inlets::Sustain: return sustainListener;
        case Inlets::Release: return releaseListener;
        case Inlets::ReleaseCurve: return releaseCurveListener;
        case Inlets::Loop:
        case Inlets::Amount:
        case Inlets::Velocity:
        case Inlets::NumInlets:
        case Inlets::Sync: break;
    }
    return syncListener;
}

void XadsrEditor::writeInlet (Inlets inlet, float value)
{
    // The value is in the parameter's real units. Before a target is attached there is no
    // parameter, and a drag has no effect.
    auto* parameter = listenerFor (inlet).getParameter();
    if (parameter == nullptr)
        return;

    auto v = value;
    // A parameter with whole steps gets a whole number, so 0.6 is sent as 1; the other layer below
    // receives the same rounded value.
    if (kelvra::approximatelyEqual (parameter->getNormalisableRange().interval, 1.0f))
        v = std::round (v);

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 (v)));
    parameter->endChangeGesture();

    applyOffsetEdit (inlet, v);
}

void XadsrEditor::applyOffsetEdit (Inlets inlet, float value) const
{
    if (paramId.isEmpty() || parameters == nullptr)
        return;

    // The other layer's helper takes a normalised value, so the real value is converted with the
    // edited parameter's range.
    const auto id = parameters->getXadsrParamId (paramId, inlet);
    if (auto* edited = parameters->get (id, 0))
        helpers::setOtherLayerValue (*parameters, id, edited->convertTo0to1 (value));
}

//======================================================================================================
void XadsrEditor::resized()
{
    // This also runs after each value change, not only after a change of size, so the handles and
    // the curve are always derived from the same stored values.
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto width = juce::jmax (w - 2.0f * margin, 0.0f), height = juce::jmax (h - 2.0f * margin, 0.0f);
    const auto segment = width / 3.0f;

    // The stages follow one another, each at most a third of the width: with 300 pixels and times
    // 0.5, 1 and 0.2, they end 50, 150 and 170 pixels from the margin.
    const auto xA = margin + attackTime * segment;
    const auto xD = xA + decayTime * segment;
    const auto xR = xD + releaseTime * segment;
    const auto yBottom = margin + height;
    const auto ySustain = margin + (1.0f - sustainLevel) * height;

    startPoint.setCentrePosition (static_cast<int> (margin), static_cast<int> (yBottom));
    attackPoint.setCentrePosition (static_cast<int> (xA), static_cast<int> (margin));
    decayPoint.setCentrePosition (static_cast<int> (xD), static_cast<int> (ySustain));
    releasePoint.setCentrePosition (static_cast<int> (xR), static_cast<int> (yBottom));

    // The full size is passed, margin included, because the line renderer covers the whole editor.
    layOutCurve (w, h);

    placeCurveHandle (attackCurvePoint, margin, xA, 0.5f, attackCurve, DADSR::attack, height);
    // The level passed is the stage's midpoint before shaping: with sustain at 0.4, decay uses 0.7
    // and release uses 0.2.
    placeCurveHandle (decayCurvePoint, xA, xD, sustainLevel + (1.0f - sustainLevel) * 0.5f, decayCurve, DADSR::decay, height);
    placeCurveHandle (releaseCurvePoint, xD, xR, sustainLevel * 0.5f, releaseCurve, DADSR::release, height);
}

void XadsrEditor::placeCurveHandle (ControlPoint& handle, float fromX, float toX, float level, float curve, DADSR::Stage stage,
                                    float height)
{
    // A stage of no length has no curve to bend, so its handle is hidden instead of lying on top
    // of its neighbours.
    const auto hasWidth = ! kelvra::approximatelyEqual (fromX, toX);
    handle.setVisible (hasWidth);
    if (! hasWidth)
        return;

    // Using the same shaping function as layOutCurve() puts the handle on the drawn line.
    const auto y = margin + (1.0f - DADSR::applyCurve (level, curve, stage, sustainLevel)) * height;
    handle.setCentrePosition (static_cast<int> ((fromX + toX) / 2.0f), static_cast<int> (y));
}

void XadsrEditor::layOutCurve (float editorWidth, float editorHeight)
{
    auto* curve = curveValues.get();
    // Slot 0 stays at 0 as the start of the attack, and slots after the release stay at 0 as the
    // silent tail.
    std::fill (curve, curve + numCurveValues, 0.0f);
    constexpr int last = numCurveValues - 1;
    constexpr auto perSegment = static_cast<float> (valuesPerSegment);

    const auto attackSteps = static_cast<int> (attackTime * perSegment);
    // The attack starts at slot 1, so limiting its length to the last index keeps it inside the
    // buffer.
    const auto attackLength = juce::jmin (attackSteps, last);
    // With 100 steps the level runs from 0 to 0.99, and the decay then starts at 1. The lower
    // limit of 1 on the divisor prevents a division by zero.
    for (int j = 0; j < attackLength; ++j)
        curve[1 + j] = DADSR::applyCurve (static_cast<float> (j) / juce::jmax (attackTime * perSegment, 1.0f), attackCurve,
                                          DADSR::attack, sustainLevel);

    auto k = 1 + attackLength;
    // Without an attack the line jumps to full level in slot 1, so the peak shows even if the
    // decay is zero too.
    if (kelvra::approximatelyEqual (attackTime, 0.0f))
        curve[k++] = 1.0f;

    // Both falling stages share the write position k, so release continues where decay stopped,
    // and both end at the buffer's last slot.
    const auto fall = [&] (float time, float startLevel, float endLevel, float shape, DADSR::Stage stage)
    {
        const auto steps = static_cast<int> (time * perSegment);
        if (steps <= 0 || k > last)
            return;

        // The level falls evenly before shaping: from 1 to 0.4 in 100 steps it loses 0.006 each
        // time.
        const auto decrement = (startLevel - endLevel) / juce::jmax (time * perSegment, 1.0f);
        auto level = startLevel;
        for (int j = 0; j < steps && k <= last; ++j, ++k)
        {
            curve[k] = DADSR::applyCurve (level, shape, stage, sustainLevel);
            level -= decrement;
        }
    };
    // Decay must come before release, as each call moves k on.
    fall (decayTime, 1.0f, sustainLevel, decayCurve, DADSR::decay);
    fall (releaseTime, sustainLevel, 0.0f, releaseCurve, DADSR::release);

    // The values are handed over before the bounds are set, because setting them can rebuild the
    // path at once.
    lineRenderer.values = curve;
    lineRenderer.numValues = numCurveValues;

    const juce::Rectangle<int> bounds (0, 0, static_cast<int> (editorWidth), static_cast<int> (editorHeight));
    // Setting unchanged bounds would not trigger a layout, so new values at the same size need the
    // explicit refresh.
    if (lineRenderer.getBounds() != bounds)
        lineRenderer.setBounds (bounds); // rebuilds the path from the new values
    else
        lineRenderer.refreshPath();

    lineRenderer.repaint();
}

//======================================================================================================
void XadsrEditor::timerCallback()
{
    // The flag is cleared before the update, so a tempo change arriving meanwhile marks it again
    // for the next tick. This comes before the feed check because the times need updating even
    // without a feed.
    if (tempoChangePending.exchange (false))
        triggerUpdate();

    if (elapsedFeed == nullptr)
        return;

    // The dot follows the voice played last; if that voice has no envelope, the current feed
    // stays.
    if (targetParameter != nullptr)
        if (auto* shown = targetParameter->getXadsr (targetParameter->lastVoice.load()); shown != xadsr && shown != nullptr)
            switchFeedTo (shown);

    const auto count = elapsedFeed->read (elapsedBuffer.get(), DADSR::ElapsedFeed::getCapacity());
    auto t = 0.0f;

    if (count >= 1)
    {
        // Only the newest reading matters for the dot, so earlier ones in the buffer are passed
        // over. With nothing read, t stays at 0.
        const auto elapsed = elapsedBuffer[static_cast<size_t> (count - 1)];
        const auto afterDelay = elapsed - delaySeconds;
        const auto afterAttack = afterDelay - attackSeconds;
        const auto afterDecay = afterAttack - decaySeconds;

        // Each stage turns its elapsed share into its share of the drawn width. With a delay of
        // 0.1 s, an attack of 0.2 s and attackTime 0.5, an elapsed time of 0.2 s is halfway
        // through the attack, so t is 0.5 / 3 * 0.5, about 0.083.
        if (elapsed <= delaySeconds)
            t = 0.0f;
        else if (afterAttack <= 0.0f)
            t = attackTime / 3.0f * afterDelay / juce::jmax (attackSeconds, shortestStageSeconds);
        else if (afterDecay <= 0.0f)
            t = attackTime / 3.0f + decayTime / 3.0f * afterAttack / juce::jmax (decaySeconds, shortestStageSeconds);
        else
            t = (attackTime + decayTime) / 3.0f
                + releaseTime / 3.0f * afterDecay / juce::jmax (releaseSeconds, shortestStageSeconds);

        // The limit holds the dot at the right edge at the latest and keeps the buffer index below
        // within 0 to 1023.
        t = juce::jlimit (0.0f, 1.0f, t);
    }

    const auto area = lineRenderer.drawArea;
    const auto x = area.getX() + t * area.getWidth();
    // The height comes from the buffer that shapes the line, so the dot stays on it. The buffer
    // must hold at least 1024 values for this index.
    const auto y = area.getY() + (1.0f - curveValues[static_cast<size_t> (static_cast<int> (1023.0f * t))]) * area.getHeight();
    // The old visibility is read before dotPosition changes, so that a dot appearing or vanishing
    // in place also causes a repaint.
    const auto wasShown = lineRenderer.isDotShown();
    lineRenderer.dotPosition = t;

    if (! kelvra::approximatelyEqual (x, lineRenderer.dotX) || ! kelvra::approximatelyEqual (y, lineRenderer.dotY)
        || wasShown != lineRenderer.isDotShown())
    {
        lineRenderer.dotX = x;
        lineRenderer.dotY = y;
        lineRenderer.repaint();
    }
}

//======================================================================================================
void XadsrEditor::updateSliderRange (juce::Slider& slider, bool synced, bool convertValue)
{
    // The interval and position are read before setRange(), which replaces the interval and may
    // move the value.
    const auto interval = static_cast<double> (syncedInterval (synced));
    const auto changed = ! kelvra::approximatelyEqual (slider.getInterval(), interval);
    const auto proportion = static_cast<float> (slider.valueToProportionOfLength (slider.getValue()));

    slider.setRange (0.0, 1.0, interval);

    // Without a change of mode, or when the caller wants the value left alone, only the range is
    // set.
    if (! changed || ! convertValue)
        return;

    const auto beat = beatSeconds (getTempo());
    auto newValue = 0.0f;

    if (synced)
    {
        // Turning sync on keeps the length in seconds as close as it can: for 0.6 s at 120 bpm, a
        // division of 1 beat (0.5 s) beats one of 2 beats (1 s). On a tie the earlier division
        // stays.
        const auto target = TimeRange::denormalise (proportion, false);
        const auto& divisions = TimeRange::beatDivisions();
        auto nearest = 0;
        for (int i = 1; i < divisions.size(); ++i)
            if (std::abs (beat * divisions[i] - target) < std::abs (beat * divisions[nearest] - target))
                nearest = i;

        // The index becomes a slider position: index 3 of 7 divisions gives 0.5.
        newValue = static_cast<float> (nearest) / static_cast<float> (divisions.size() - 1);
    }
    else
    {
        const auto time = beat * TimeRange::denormalise (proportion, true);
        // This inverts the logarithmic time range, where Range::start maps to 0. A time of 0 has
        // no logarithm, so it goes straight to 0.
        newValue = time > 0.0f ? std::log (time / xmod::Xadsr::Range::start) / xmod::Xadsr::Range::logRatio : 0.0f;
    }

    slider.setValue (newValue, juce::sendNotificationAsync);
    slider.repaint();
}
} // namespace torvane::components
