#pragma once

#include "LineRenderer.h"

#include <dsp/DawSyncHandler.h>
#include <gui/helpers/LayeredParameter.h>
#include <xmod/Xadsr.h>

#include <KV_Shared_Lib/gui/KV_RefreshClock.h>
#include <KV_Shared_Lib/parameters/KV_AsyncAudioParameterListener.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace torvane
{
class XmoddedParameterBase;
}

namespace torvane::components
{
/** The X-ADSR section's envelope editor: the target's envelope drawn as a filled curve with seven handles
    (start, attack peak, decay point with the sustain level, release end, and a curve handle in the middle of
    each segment). Dragging a handle writes the target's times, sustain and curves, one undo transaction per
    press, and the other layer's copy too while both layers are edited. A dot rides on the curve at the
    envelope's position, read on each tick of the editor's refresh clock from the elapsed-time feed of the voice
    the target shows. */
class XadsrEditor : public juce::Component,
                    private kelvra::gui::RefreshClock::Client,
                    public dsp::DawSyncHandler::Listener,
                    public helpers::LayeredParameter
{
public:
    static constexpr int numCurveValues = 1024;
    /** Curve values per unit of a segment's normalised time: three segments fill the curve. */
    static constexpr int valuesPerSegment = (numCurveValues - 1) / 3;
    static constexpr int numBeatDivisions = 34;
    static constexpr float minimumSustain = 0.0001f;
    static constexpr float maximumSustain = 0.9999f;

    /** One handle: 40 x 40, of which only the central 16 x 16 square takes clicks. */
    class ControlPoint : public juce::Component
    {
    public:
        static constexpr int size = 40;
        static constexpr int markerSize = 16;

        ControlPoint (juce::UndoManager* undoManager, bool isCurveHandle, ControlPoint* previous, ControlPoint* next);

        void mouseEnter (const juce::MouseEvent&) override { repaint(); }
        void mouseExit (const juce::MouseEvent&) override { repaint(); }
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent&) override { repaint(); }
        bool hitTest (int x, int y) override;
        void paint (juce::Graphics& g) override;

        std::function<void (const juce::MouseEvent&)> onDrag;
        juce::UndoManager* undoManager = nullptr;
        ControlPoint* previous = nullptr;
        ControlPoint* next = nullptr;
        juce::Colour colour;
        bool dragsVertically = false;
        bool isCurveHandle = false;
        float dragStartValue = 0.0f;
        float* value = nullptr;
        std::function<void (float)> onValueChange;

    private:
        JUCE_DECLARE_NON_COPYABLE (ControlPoint)
    };

    XadsrEditor (Parameters& parameters, dsp::DawSyncHandler& dawSyncHandler);
    ~XadsrEditor() override;

    void resized() override;
    void updateAttachment() override;
    /** One tick of the refresh clock, shown or not. */
    void timerCallback();
    bool isTicking() const { return clockRegistration.isActive(); }
    void timeInfoChanged (dsp::DawSyncHandler::TimeInfo info) override;

    /** Re-delivers every time, level and curve value, so the layout follows a new snapping or tempo. */
    void triggerUpdate();
    void updateLayerAccentColour();
    /** While both layers are edited: the other layer's copy of the inlet's sub-parameter takes `value`. */
    void applyOffsetEdit (xmod::Xadsr::Inlets inlet, float value) const;
    /** Switches one of the panel's time controls between free time and beat steps; with `convertValue`
        (a user's change of Sync) its value moves to the nearest equivalent at the current tempo. */
    void updateSliderRange (juce::Slider& slider, bool synced, bool convertValue);

    /** A normalised time after the snapping of the current Sync state. */
    float snap (float value) const;
    /** A normalised time in seconds at the current Sync state and tempo. */
    float seconds (float normalisedTime) const;

    dsp::DawSyncHandler& dawSyncHandler;
    LineRenderer lineRenderer;
    std::unique_ptr<float[]> curveValues;
    xmod::Xadsr* xadsr = nullptr;
    /** The target, bound in updateAttachment so a tick looks nothing up. */
    XmoddedParameterBase* targetParameter = nullptr;
    kelvra::gui::RefreshClockRegistration clockRegistration { *this };
    float delayTime = 0.0f, attackTime = 0.0f, decayTime = 0.0f, releaseTime = 0.0f;
    float delaySeconds = 0.0f, attackSeconds = 0.0f, decaySeconds = 0.0f;
    float sustainLevel = minimumSustain;
    float releaseSeconds = 0.0f;
    float attackCurve = 0.0f, decayCurve = 0.0f, releaseCurve = 0.0f;
    kelvra::AsyncAudioParameterListener delayListener, attackListener, decayListener, sustainListener, releaseListener,
        attackCurveListener, decayCurveListener, releaseCurveListener, syncListener;
    bool isSynced = false;
    juce::NormalisableRange<float> timeRange { 0.0f, 1.0f, 0.0f };
    ControlPoint startPoint, attackCurvePoint, attackPoint, decayCurvePoint, decayPoint, releaseCurvePoint, releasePoint;
    juce::Colour accentColour;
    DADSR::ElapsedFeed* elapsedFeed = nullptr;
    std::unique_ptr<float[]> elapsedBuffer;

private:
    /** The clock's tick: skipped while hidden, unless a tempo change waits. */
    void refresh() override;
    /** Writes one inlet from a handle: one change gesture on the bound sub-parameter, then the other layer. */
    void writeInlet (xmod::Xadsr::Inlets inlet, float value);
    kelvra::AsyncAudioParameterListener& listenerFor (xmod::Xadsr::Inlets inlet);
    void switchFeedTo (xmod::Xadsr* newXadsr);
    void layOutCurve (float editorWidth, float editorHeight);
    void placeCurveHandle (ControlPoint& handle, float fromX, float toX, float level, float curve, DADSR::Stage stage,
                           float height);
    std::array<ControlPoint*, 7> handles();

    /** Tempo changes arrive on the audio thread; the timer applies them. */
    std::atomic<bool> tempoChangePending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XadsrEditor)
};
} // namespace torvane::components
