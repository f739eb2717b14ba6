/*
 * Draws the recent output of the xlfo in the target's last used voice as a scrolling trace, and
 * swaps it for a drawing of the selected shape when that output falls idle. Hovering replaces both
 * with a grid of shape buttons. Each clock tick while visible looks up the voice's xlfo, drains
 * its feed into a circular buffer, chooses between trace and shape, advances any fade and requests
 * at most one repaint for the new state. Button clicks and arrow steps write the shape parameter
 * through an attachment and pass the same value on for the other layer. The mode flags and the two
 * alphas are shared by the tick, the amount callback and the paint code, so they have to change
 * together.
 */
#include "XlfoScope.h"

#include "XlfoWaveforms.h"

#include <constants/Colours.h>
#include <gui/helpers/LayeredParameter.h>
#include <gui/helpers/XmodTarget.h>
#include <gui/utils/Assets.h>
#include <midi/MidiCCManager.h>
#include <parameters/ParameterInt.h>
#include <parameters/Parameters.h>
#include <parameters/XmoddedParameter.h>
#include <utils/Paths.h>
#include <xmod/Xlfo.h>

#include <KV_Shared_Lib/CPT/kvlCPTFile.h>
#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>

#include <cmath>

namespace torvane::components
{
namespace
{
    namespace colours = lookandfeel::colours;

    // One frame each for normal, hovered and selected, reached through the strip values 0, 0.5 and
    // 1 that setState assigns.
    constexpr int shapeButtonFrames = 3;
    constexpr int arrowFrames = 2;
    // Share of the old average kept per tick that brings samples: an average of 100 followed by
    // 200 new samples becomes 0.9 * 100 + 0.1 * 200 = 110.
    constexpr float smoothingKeep = 0.9f;
    constexpr float badgeHeightShare = 1.0f / 3.0f;
    const juce::String imageExtension { ".png" };
    const juce::String layerBSuffix { "-b" };
    const juce::String xlfoPrefix { "xlfo-" };

    // The position in this list is the shape value: button k is given image k and selects shape k,
    // so reordering the list without the parameter's values would make buttons select the wrong
    // shape.
    const juce::StringArray& shapeImagePaths()
    {
        static const juce::StringArray ImagePaths { "buttons/xlfo-sine.png",    "buttons/xlfo-triangle.png",
                                                    "buttons/xlfo-ramp-up.png", "buttons/xlfo-ramp-down.png",
                                                    "buttons/xlfo-square.png",  "buttons/xlfo-unipolar-squ.png",
                                                    "buttons/xlfo-noise.png",   "buttons/xlfo-rnd-sine.png" };
        return ImagePaths;
    }

    /** A colour's alpha byte for an opacity: 0 at or below 0, 255 at or above 1. */
    juce::Colour withOpacity (juce::Colour colour, float alpha)
    {
        // Both limits are handled before the cast because a product outside 0 to 255 does not fit
        // the byte. In between, 0.5 gives 127.5, which rounds to 128.
        if (alpha <= 0.0f)
            return colour.withAlpha (static_cast<juce::uint8> (0));
        if (alpha >= 1.0f)
            return colour.withAlpha (static_cast<juce::uint8> (255));
        return colour.withAlpha (static_cast<juce::uint8> (juce::roundToInt (alpha * 255.0f)));
    }

    juce::PathStrokeType traceStroke()
    {
        return { XlfoScope::traceThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    }

    bool approximately (float a, float b)
    {
        return kelvra::approximatelyEqual (a, b);
    }
} // namespace

//======================================================================================================
XlfoScope::LayeredArtButton::LayeredArtButton (const juce::String& name, const juce::String& path, const juce::String& layerBPath,
                                               int numFrames)
    : juce::Button (name),
      strip (*this, utils::assets::getImage (path), numFrames),
      imagePath (path),
      layerBImagePath (layerBPath),
      shownPath (path),
      hasLayerBVariant (layerBPath.isNotEmpty()),
      frames (numFrames)
{
    strip.useOwnValue = true;
    // The strip lies on top of the button as a child, so it has to let the mouse through or the
    // button would miss clicks made on its own image.
    strip.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (strip);
    // Starts at the size of one frame. The scope's layout keeps that size for the arrows but
    // stretches the shape buttons to a full grid cell.
    setSize (strip.getFrameWidth(), strip.getFrameHeight());
}

// Switches between the two layers' artwork. A button without a variant keeps its only image, and
// comparing with shownPath avoids loading the same image again on repeated calls.
void XlfoScope::LayeredArtButton::setUseLayerBAssets (bool useLayerB)
{
    if (! hasLayerBVariant)
        return;

    const auto& path = useLayerB ? layerBImagePath : imagePath;
    if (path == shownPath)
        return;

    shownPath = path;
    strip.setImage (utils::assets::getImage (path), frames, false);
    // Called directly because the button's own bounds have not changed, while the new image may
    // have a different frame size and need centring again.
    resized();
    repaint();
}

void XlfoScope::LayeredArtButton::resized()
{
    strip.setTopLeftPosition ((getWidth() - strip.getWidth()) / 2, (getHeight() - strip.getHeight()) / 2);
}

//======================================================================================================
XlfoScope::WaveformButton::WaveformButton (const juce::String& name, const juce::String& path, const juce::String& layerBPath)
    : LayeredArtButton (name, path, layerBPath, shapeButtonFrames)
{
}

// The base class goes first so that the button's own over state is kept up. The callback then
// tells the scope, which decides the look of all the shape buttons together.
void XlfoScope::WaveformButton::mouseEnter (const juce::MouseEvent& e)
{
    LayeredArtButton::mouseEnter (e);
    if (onHoverChanged)
        onHoverChanged (true);
}

void XlfoScope::WaveformButton::mouseExit (const juce::MouseEvent& e)
{
    LayeredArtButton::mouseExit (e);
    if (onHoverChanged)
        onHoverChanged (false);
}

void XlfoScope::WaveformButton::setState (int newState)
{
    if (newState == state)
        return;

    state = newState;
    // Maps the state to a position along the strip, with selected at the end, hovered in the
    // middle and normal at the start.
    strip.ownValue = state == selected ? 1.0f : state == hovered ? 0.5f : 0.0f;
    strip.repaint();
    repaint();
}

//======================================================================================================
XlfoScope::ArrowButton::ArrowButton (const juce::String& name, const juce::String& path)
    : LayeredArtButton (name, path, resolveLayerVariantPath (path), arrowFrames)
{
}

void XlfoScope::ArrowButton::mouseEnter (const juce::MouseEvent& e)
{
    LayeredArtButton::mouseEnter (e);
    setHighlighted (true);
}

void XlfoScope::ArrowButton::mouseExit (const juce::MouseEvent& e)
{
    LayeredArtButton::mouseExit (e);
    setHighlighted (false);
}

void XlfoScope::ArrowButton::mouseDown (const juce::MouseEvent& e)
{
    LayeredArtButton::mouseDown (e);
    setHighlighted (true);
}

void XlfoScope::ArrowButton::mouseUp (const juce::MouseEvent& e)
{
    LayeredArtButton::mouseUp (e);
    // A press can end outside the arrow, so the highlight follows where the mouse is now. Passing
    // true counts the child strip as part of the arrow.
    setHighlighted (isMouseOver (true));
}

// The single place where the highlight changes; the early return saves a repaint when, for
// example, a press follows an enter that already lit the arrow.
void XlfoScope::ArrowButton::setHighlighted (bool shouldHighlight)
{
    if (shouldHighlight == highlighted)
        return;

    highlighted = shouldHighlight;
    strip.ownValue = highlighted ? 1.0f : 0.0f;
    strip.repaint();
    repaint();
}

//======================================================================================================
XlfoScope::XlfoScope (Parameters& parametersToUse)
    : MidiMappableGuiBase (static_cast<juce::Component&> (*this)),
      parameters (parametersToUse),
      leftArrow ("Xlfo Shape Left", "buttons/xlfo-left-arrow.png"),
      rightArrow ("Xlfo Shape Right", "buttons/xlfo-right-arrow.png")
{
    for (auto* arrow : { &leftArrow, &rightArrow })
    {
        arrow->setWantsKeyboardFocus (false);
        addAndMakeVisible (*arrow);
    }
    leftArrow.onClick = [this] { stepShape (-1); };
    rightArrow.onClick = [this] { stepShape (1); };

    // Binds the first target while the shape buttons do not exist yet, so the button states and
    // layer artwork it sets reach no shape button and are applied again further down.
    setAttachment ("Osc1Freq");
    gridImage = utils::assets::getImage ("misc/xlfo-grid.png");
    initialiseWaveformButtons();
    updateWaveformButtonVisibility();

    // The learn overlay stays above the buttons, so a click anywhere on the scope picks it while learning.
    getLearnOverlay().toFront (false);

    if (shapeAttachment != nullptr)
        shapeAttachment->sendInitialUpdate();

    updateWaveformButtonStates();
    updateLayerAccent();
    clearIdleCountdown();
    showTraceNow();
    needsRepaint = true;
    // Ticks and layer changes are let in last, once the buttons, the attachments and the display
    // mode are all set up.
    clockRegistration.setActive (true);
    parameters.activeLayerManager.addLayerListener (this);
}

XlfoScope::~XlfoScope()
{
    // The clock stops before the feeds are switched off, since a tick could switch one on again.
    clockRegistration.setActive (false);
    parameters.activeLayerManager.removeLayerListener (this);

    // A feed runs only while this scope reads it.
    for (auto* xlfo : { currentXlfo, previousXlfo })
        if (xlfo != nullptr)
            xlfo->getScopeFeed().setEnabled (false);

    // The attachment callbacks capture this scope, so they end here, before the members they use
    // are destroyed.
    shapeAttachment.reset();
    amountAttachment.reset();
}

void XlfoScope::initialiseWaveformButtons()
{
    for (int k = 0; k < numShapes; ++k)
    {
        const auto& path = shapeImagePaths()[k];
        auto* button = waveformButtons.add (new WaveformButton ("Xlfo Waveform", path, resolveLayerVariantPath (path)));
        button->setWantsKeyboardFocus (false);
        button->onClick = [this, k] { chooseShape (k); };
        // When the mouse moves between neighbours, the new button's enter may be handled before
        // the old one's exit. A button therefore clears the hover only while it still owns it, and
        // learn mode suppresses hover altogether.
        button->onHoverChanged = [this, k] (bool over)
        {
            if (learnModeOn())
                hoveredButton = -1;
            else if (over)
                hoveredButton = k;
            else if (hoveredButton == k)
                hoveredButton = -1;

            updateWaveformButtonStates();
        };
        addAndMakeVisible (button);
    }
}

bool XlfoScope::learnModeOn() const
{
    return parameters.midiCCManager != nullptr && parameters.midiCCManager->isLearning();
}

//======================================================================================================
void XlfoScope::setAttachment (const juce::String& id)
{
    const auto shapeId = parameters.getXlfoParamId (id, xmod::Xlfo::Shape);
    // The cast gives null both for an unknown id and for a parameter of another type, so one null
    // check covers both.
    auto* shape = dynamic_cast<ParameterInt*> (parameters.get (shapeId, 0));

    // The shape parameter identifies the binding; choosing the current target again leaves its
    // attachments, trace and feed as they are.
    if (shape == shapeParameter)
        return;

    paramId = id;
    shapeParameter = shape;
    targetParameter = helpers::findXmoddedParameter (parameters, paramId);
    hoveredButton = -1;

    if (shape == nullptr)
        return;

    helpers::followEditedLayer (*this, *this, parameters, shapeId);

    auto* undoManager = parameters.mainState != nullptr ? parameters.mainState->undoManager : nullptr;
    shapeAttachment = std::make_unique<juce::ParameterAttachment> (
        *shape, [this] (float) { updateWaveformButtonStates(); }, undoManager);

    if (auto* amount = parameters.get (parameters.getXlfoParamId (id, xmod::Xlfo::Amount), 0))
    {
        amountAttachment = std::make_unique<juce::ParameterAttachment> (
            *amount, [this] (float value) { onAmountChanged (value); }, undoManager);
        // Delivers the current amount at once, so amountIsZero matches the new target before the
        // next tick relies on it.
        amountAttachment->sendInitialUpdate();
    }
    else
    {
        amountAttachment.reset();
        // A target without an amount parameter is treated as having amount zero, which keeps the
        // trace on show instead of fading to the shape.
        onAmountChanged (0.0f);
    }

    auto* target = targetParameter;
    auto* xlfo = target != nullptr ? target->getXlfo (target->lastVoice.load()) : nullptr;
    // Old samples belong to the previous target. With the whole buffer at zero, writePosition can
    // stay where it is.
    samples.fill (0.0f);
    // The old feed goes off before the new one goes on: if both are the same xlfo, the reverse
    // order would leave it disabled.
    if (currentXlfo != nullptr)
        currentXlfo->getScopeFeed().setEnabled (false);
    currentXlfo = xlfo;
    if (currentXlfo != nullptr)
        currentXlfo->getScopeFeed().setEnabled (true);

    updateWaveformButtonStates();
    updateLayerAccent();
}

// Only the target pointer and the artwork change here. The next tick finds that the target's xlfo
// differs and switches the feeds itself.
void XlfoScope::onLayerChanged (int)
{
    targetParameter = helpers::findXmoddedParameter (parameters, paramId);
    updateLayerAccent();
}

//======================================================================================================
int XlfoScope::drainFeed (xmod::Xlfo& xlfo)
{
    auto& feed = xlfo.getScopeFeed();
    // Takes at most one full buffer per call, since more would overwrite samples written moments
    // earlier.
    const auto wanted = juce::jmin (feed.getNumReady(), numSamples);
    auto read = 0;

    // At most two runs: up to the end of the ring, then from its start.
    while (read < wanted)
    {
        // With 10 slots left before the end and 30 samples wanted, the first run reads 10 and the
        // second reads 20 from index 0.
        const auto run = juce::jmin (wanted - read, numSamples - writePosition);
        const auto got = feed.read (samples.data() + writePosition, run);
        // A read that yields nothing has to end the loop, because read would never reach wanted.
        if (got == 0)
            break;
        read += got;
        // Always left on the slot to be overwritten next, which holds the oldest sample; paint
        // starts its trace there.
        writePosition = (writePosition + got) % numSamples;
    }

    return read;
}

// While the scope is hidden, the whole tick is skipped: feeds are not drained, and countdown and
// fades stand still until it is visible again.
void XlfoScope::refresh()
{
    if (kelvra::gui::isVisibleInWindow (*this))
        timerCallback();
}

void XlfoScope::timerCallback()
{
    // Looked up afresh on every tick, so the trace moves to another voice as soon as lastVoice
    // changes.
    auto* target = targetParameter;
    auto* xlfo = target != nullptr ? target->getXlfo (target->lastVoice.load()) : nullptr;

    if (xlfo != currentXlfo)
    {
        isSwitchingXlfo = true;
        if (currentXlfo != nullptr)
            previousXlfo = currentXlfo;
        currentXlfo = xlfo;
        if (currentXlfo != nullptr)
            currentXlfo->getScopeFeed().setEnabled (true);
    }

    // Drained before the previous voice, and counted separately because only the current voice's
    // samples count as activity for the display mode.
    const auto fromCurrent = currentXlfo != nullptr && currentXlfo->getScopeFeed().isEnabled() ? drainFeed (*currentXlfo) : 0;
    auto total = fromCurrent;

    if (isSwitchingXlfo)
    {
        // The voice shown last is drained once more, so the trace continues without a gap.
        if (previousXlfo != nullptr)
        {
            auto& feed = previousXlfo->getScopeFeed();
            // The old voice fills in only when the new one has delivered nothing; otherwise its
            // older samples would land after newer ones in the buffer.
            if (fromCurrent == 0 && feed.isEnabled())
                total += drainFeed (*previousXlfo);
            feed.setEnabled (false);
        }
        previousXlfo = nullptr;
        isSwitchingXlfo = false;
    }

    // While the shape is shown or fading in, samples are still collected but do not cause a
    // repaint by themselves.
    const auto traceShown = ! showingShape && ! fadingToShape;
    if (total > 0)
    {
        samplesPerTick = smoothingKeep * samplesPerTick + (1.0f - smoothingKeep) * static_cast<float> (total);
        receivedLastTick = true;
        needsRepaint = needsRepaint || traceShown;
    }
    else if (receivedLastTick)
    {
        // The first empty tick only clears the flag and leaves the trace still, so one late
        // delivery does not put a flat gap into the curve. Zeros start with the second empty tick
        // in a row.
        receivedLastTick = false;
    }
    else
    {
        // The trace keeps scrolling at its last rate and flattens to the centre line.
        const auto zeros = juce::jmin (static_cast<int> (std::nearbyint (samplesPerTick)), numSamples);
        for (int i = 0; i < zeros; ++i)
        {
            samples[static_cast<size_t> (writePosition)] = 0.0f;
            writePosition = (writePosition + 1) % numSamples;
        }
        needsRepaint = needsRepaint || (zeros > 0 && traceShown);
    }

    // Polled here instead of relying on enter and exit events, because true also counts the child
    // buttons: moving from the scope onto one of them does not end the hover.
    const auto over = ! learnModeOn() && isMouseOver (true);
    if (over != isHovered)
    {
        isHovered = over;
        updateWaveformButtonVisibility();
        if (! over)
            hoveredButton = -1;
        updateWaveformButtonStates();
        repaint();
    }

    // Runs before the fade step below, so a fade requested here already advances in this same
    // tick.
    updateDisplayMode (fromCurrent > 0);

    if (fadingToShape)
    {
        // The trace fades out completely before the shape fades in. If fadeStep were 0.25, the
        // trace would go 0.75, 0.5, 0.25, 0, and the shape would reach 0.25 on that fourth tick
        // and 1 on the seventh.
        traceAlpha = juce::jmax (traceAlpha - fadeStep, 0.0f);
        needsRepaint = true;

        if (approximately (traceAlpha, 0.0f))
        {
            showingShape = true;
            updateWaveformButtonVisibility();
            shapeAlpha = juce::jmin (shapeAlpha + fadeStep, 1.0f);
            // The flag stays set through both halves of the fade and drops only at full opacity,
            // so this block keeps running until then.
            if (shapeAlpha >= 1.0f)
                fadingToShape = false;
        }
    }

    if (needsRepaint)
    {
        repaint();
        needsRepaint = false;
    }
}

//======================================================================================================
bool XlfoScope::isShowingShapeFully() const
{
    return showingShape && approximately (shapeAlpha, 1.0f) && approximately (traceAlpha, 0.0f);
}

bool XlfoScope::isShowingTraceFully() const
{
    return ! showingShape && ! fadingToShape && approximately (traceAlpha, 1.0f) && approximately (shapeAlpha, 0.0f);
}

// Jumps to the shape and cancels a running fade. The early return matters because
// updateDisplayMode calls this on every hovered tick, and without it each one would repaint.
void XlfoScope::showShapeNow()
{
    if (isShowingShapeFully())
        return;

    fadingToShape = false;
    showingShape = true;
    traceAlpha = 0.0f;
    shapeAlpha = 1.0f;
    updateWaveformButtonVisibility();
    needsRepaint = true;
}

// Counterpart of showShapeNow, reached on every tick that has new samples or a zero amount, so it
// too returns early when nothing would change.
void XlfoScope::showTraceNow()
{
    if (isShowingTraceFully())
        return;

    fadingToShape = false;
    showingShape = false;
    traceAlpha = 1.0f;
    shapeAlpha = 0.0f;
    updateWaveformButtonVisibility();
    needsRepaint = true;
}

void XlfoScope::clearIdleCountdown()
{
    idleCountdownActive = false;
    idleTicks = 0;
}

// The order of the branches is the priority: hover shows the shape, then a zero amount or fresh
// samples show the trace, then a fade or finished shape is left alone. Only when none of these
// applies does the idle countdown run.
void XlfoScope::updateDisplayMode (bool hasNewSamples)
{
    // Kept for onAmountChanged, which runs between ticks and needs to know whether the last one
    // brought samples.
    hadNewSamples = hasNewSamples;

    if (isHovered)
    {
        clearIdleCountdown();
        showShapeNow();
    }
    else if (amountIsZero || hasNewSamples)
    {
        clearIdleCountdown();
        showTraceNow();
    }
    else if (fadingToShape || isShowingShapeFully())
    {
        clearIdleCountdown();
    }
    else if (! idleCountdownActive)
    {
        idleCountdownActive = true;
        idleTicks = 0;
    }
    else if (idleTicks++ >= idleTicksBeforeFade)
    {
        clearIdleCountdown();
        requestShapeFade();
    }
}

void XlfoScope::requestShapeFade()
{
    if (amountIsZero)
    {
        clearIdleCountdown();
        showTraceNow();
        return;
    }

    if (isShowingShapeFully())
        return;

    fadingToShape = true;
    updateWaveformButtonVisibility();
    needsRepaint = true;
}

// Reacts only when the amount reaches or leaves zero. Moves between two non-zero amounts change
// nothing, so dragging the amount does not restart the countdown.
void XlfoScope::onAmountChanged (float amount)
{
    if (approximately (amount, 0.0f))
    {
        amountIsZero = true;
        clearIdleCountdown();
        if (isHovered)
            showShapeNow();
        else
            showTraceNow();
        return;
    }

    if (! amountIsZero)
        return;

    amountIsZero = false;
    // Under the mouse the shape is already on show, and the next tick keeps it there.
    if (isHovered)
        return;

    if (! hadNewSamples)
    {
        // A countdown already running is not restarted. Starting it here leaves the trace visible
        // for now, and the ticks carry it on to the fade.
        if (! idleCountdownActive)
        {
            idleCountdownActive = true;
            idleTicks = 0;
        }
    }
    else
    {
        clearIdleCountdown();
        showTraceNow();
    }
}

//======================================================================================================
int XlfoScope::getShownShape() const
{
    // The parameter holds a normalised value, so it is converted to its own range and rounded to
    // an index. Without a parameter, shape 0 stands in.
    return shapeParameter != nullptr ? juce::roundToInt (shapeParameter->convertFrom0to1 (shapeParameter->getValue())) : 0;
}

void XlfoScope::updateWaveformButtonVisibility()
{
    // Buttons appear only under the mouse; the shape that fades in after idling is drawn by paint
    // without them. They also take the shape's alpha, so both stay at the same opacity.
    const auto visible = isHovered && (showingShape || fadingToShape || shapeAlpha > 0.0f);
    for (auto* button : waveformButtons)
    {
        button->setVisible (visible);
        button->setAlpha (shapeAlpha);
    }
}

void XlfoScope::updateWaveformButtonStates()
{
    if (shapeParameter == nullptr)
        return;

    const auto shape = getShownShape();
    // Selected is tested before hovered, so the current shape keeps its selected look under the
    // mouse.
    for (int k = 0; k < waveformButtons.size(); ++k)
        waveformButtons[k]->setState (k == shape               ? WaveformButton::selected
                                          : k == hoveredButton ? WaveformButton::hovered
                                                               : WaveformButton::normal);
}

void XlfoScope::updateLayerAccent()
{
    // The second layer's artwork is chosen by colour: any accent other than the standard one
    // selects it.
    const auto useLayerB = helpers::layerAccentColour (parameters, paramId) != colours::Accent;
    leftArrow.setUseLayerBAssets (useLayerB);
    rightArrow.setUseLayerBAssets (useLayerB);
    for (auto* button : waveformButtons)
        button->setUseLayerBAssets (useLayerB);
}

void XlfoScope::chooseShape (int shape)
{
    if (learnModeOn() || shapeAttachment == nullptr || shapeParameter == nullptr)
        return;

    // The attachment takes the plain shape index, while applyOffsetEdit expects the normalised
    // value, hence the conversion on the next line.
    shapeAttachment->setValueAsCompleteGesture (static_cast<float> (shape));
    applyOffsetEdit (shapeParameter->getNormalisableRange().convertTo0to1 (static_cast<float> (shape)));
}

void XlfoScope::stepShape (int delta)
{
    if (learnModeOn() || shapeAttachment == nullptr || shapeParameter == nullptr)
        return;

    const auto& range = shapeParameter->getNormalisableRange();
    // The upper limit is never allowed below the lower one, so the wrap always lands on a valid
    // pair of ends. With a range of 0 to 7, stepping right from 7 gives 8 and wraps to 0, and
    // stepping left from 0 wraps to 7.
    const auto lo = juce::roundToInt (range.start), hi = juce::jmax (juce::roundToInt (range.end), lo);
    auto shape = getShownShape() + delta;
    if (shape < lo)
        shape = hi;
    else if (shape > hi)
        shape = lo;

    shapeAttachment->setValueAsCompleteGesture (static_cast<float> (shape));
    applyOffsetEdit (range.convertTo0to1 (static_cast<float> (shape)));
}

void XlfoScope::applyOffsetEdit (float normalisedShape)
{
    if (paramId.isEmpty())
        return;

    helpers::setOtherLayerValue (parameters, parameters.getXlfoParamId (paramId, xmod::Xlfo::Shape), normalisedShape);
}

//======================================================================================================
juce::String XlfoScope::resolveLayerVariantPath (const juce::String& path)
{
    // Tries two spellings. For "buttons/xlfo-sine.png" these are "buttons/xlfo-sine-b.png" and
    // then, without the prefix, "buttons/sine-b.png". An empty result means no variant, and
    // LayeredArtButton then keeps its single image.
    auto candidate = path;
    if (path.isNotEmpty() && path.endsWithIgnoreCase (imageExtension))
        candidate = path.dropLastCharacters (imageExtension.length()) + layerBSuffix + imageExtension;

    if (imageExists (candidate))
        return candidate;

    const auto dot = path.lastIndexOfChar ('.');
    if (dot < 0)
        return {};

    const auto extension = path.substring (dot);
    const auto stem = path.substring (0, dot);
    // Without a slash the search returns -1, so the length becomes 0 and the directory is empty;
    // otherwise the slash stays with the directory.
    const auto directory = stem.substring (0, stem.lastIndexOfChar ('/') + 1);
    const auto file = stem.substring (directory.length());

    if (! file.startsWithIgnoreCase (xlfoPrefix))
        return {};

    const auto shortened = directory + file.substring (xlfoPrefix.length()) + layerBSuffix + extension;
    return imageExists (shortened) ? shortened : juce::String();
}

bool XlfoScope::imageExists (const juce::String& path)
{
    // Only plain relative entry names may become file paths.
    if (path.isEmpty() || ! kelvra::kvl::CPTFile::isSafeEntryName (path))
        return false;

    const juce::File archive (utils::paths::getPathToImagesCPT());
    // A loose file in the Images folder beside the archive is enough by itself, and the archive is
    // not opened in that case.
    const auto loose = archive.getSiblingFile ("Images").getChildFile (path);
    if (loose.existsAsFile())
        return true;

    if (! archive.existsAsFile())
        return false;

    try
    {
        // Opens the archive and scans its entries on every call that gets this far, which suits
        // the lookups made while buttons are constructed but would be costly in a tick or paint.
        // Names have to match exactly, including case.
        kelvra::kvl::CPTFile images (archive.getFullPathName());
        for (const auto& entry : images.getEntries())
            if (! entry.isFolder && entry.name == path)
                return true;
    }
    catch (...)
    {
        // An unreadable archive holds no variants.
    }

    return false;
}

//======================================================================================================
void XlfoScope::resized()
{
    const auto w = getWidth(), h = getHeight();
    traceArea = { margin, margin, juce::jmax (w - 2 * margin, 0), juce::jmax (h - 2 * margin, 0) };

    // Centres a grid of two columns and four rows. Button k sits in column k % 2 and row k / 2, so
    // button 5 is in the second column of the third row.
    const auto column = (w - 2 * shapeButtonPitch) / 2;
    const auto row = (h - 4 * shapeButtonPitch) / 2;
    for (int k = 0; k < waveformButtons.size(); ++k)
        // The whole cell takes the click; the frame is drawn in its middle.
        waveformButtons[k]->setBounds (column + shapeButtonPitch * (k % 2), row + shapeButtonPitch * (k / 2), shapeButtonPitch,
                                       shapeButtonPitch);

    gridArea = { (w - gridImage.getWidth()) / 2, (h - gridImage.getHeight()) / 2, gridImage.getWidth(), gridImage.getHeight() };

    const auto arrowWidth = leftArrow.getWidth(), arrowHeight = leftArrow.getHeight();
    // Each arrow is centred in a side margin. In a narrow scope the left margin is served first:
    // with a width of 30 and a margin of 20, the left span is 20 and the right one gets the
    // remaining 10.
    const auto leftSpan = juce::jmin (w, margin);
    const auto rightSpan = juce::jmin (w - leftSpan, margin);
    leftArrow.setBounds ((leftSpan - arrowWidth) / 2, (h - arrowHeight) / 2, arrowWidth, arrowHeight);
    rightArrow.setBounds (w - rightSpan + (rightSpan - arrowWidth) / 2, (h - arrowHeight) / 2, arrowWidth, arrowHeight);
}

void XlfoScope::paint (juce::Graphics& g)
{
    // Under the mouse only the grid is painted here, and the buttons draw themselves as children;
    // trace and shape curve are left out.
    if (isHovered)
    {
        if (shapeAlpha > 0.0f && gridImage.isValid())
        {
            g.setOpacity (juce::jlimit (0.0f, 1.0f, shapeAlpha));
            g.drawImageAt (gridImage, gridArea.getX(), gridArea.getY());
        }
        return;
    }

    const auto x = static_cast<float> (traceArea.getX()), width = static_cast<float> (traceArea.getWidth());
    const auto midY = static_cast<float> (traceArea.getY() + traceArea.getHeight() / 2);
    const auto halfHeight = static_cast<float> (traceArea.getHeight()) / 2.0f;
    // The divisor is one less than the number of points, so the first lies on the left edge and
    // the last exactly on the right.
    const auto last = static_cast<float> (numSamples - 1);

    // Shared by trace and shape. Screen y grows downwards, so values are subtracted from the
    // middle: 1 reaches half the height above it and -1 half the height below.
    const auto drawCurve = [&] (auto valueAt, float alpha)
    {
        juce::Path path;
        // Each point takes three floats in the path, a marker and two coordinates, so reserving
        // them up front avoids growing the storage while the curve is built.
        path.preallocateSpace (3 * numSamples);
        path.startNewSubPath (x, midY - valueAt (0) * halfHeight);
        for (int i = 1; i < numSamples; ++i)
            path.lineTo (x + static_cast<float> (i) / last * width, midY - valueAt (i) * halfHeight);

        g.setColour (withOpacity (colours::White, alpha));
        g.strokePath (path, traceStroke());
    };

    // Starts at writePosition, the oldest sample, and wraps round, which puts the newest at the
    // right edge.
    if (traceAlpha > 0.0f)
        drawCurve ([this] (int i) { return samples[static_cast<size_t> ((writePosition + i) % numSamples)]; }, traceAlpha);

    if (shapeAlpha > 0.0f)
    {
        const auto shape = getShownShape();
        if (shape >= 0 && shape < XlfoWaveforms::numShapes)
        {
            // The tables lie one after another, so shape 2 starts at 2 * length. The curve reads
            // numSamples values from there, so length must not be smaller or it would run into the
            // next shape.
            const auto* table = XlfoWaveforms::waveforms.data() + shape * XlfoWaveforms::length;
            drawCurve ([table] (int i) { return table[i]; }, shapeAlpha);
        }
    }
}

void XlfoScope::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children so that the controller number is not covered by the buttons or the
    // learn overlay.
    if (learnModeOn())
        drawMidiCCNumber (g, getLocalBounds().toFloat(), static_cast<float> (getHeight()) * badgeHeightShare);
}
} // namespace torvane::components
