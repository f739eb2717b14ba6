#pragma once

#include "FilmStrip.h"
#include "MidiMappableGuiBase.h"

#include <gui/helpers/GlobalPosition.h>
#include <parameters/ActiveLayerManager.h>

#include <KV_Shared_Lib/gui/KV_RefreshClock.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace torvane
{
class Parameters;
class ParameterInt;
class XmoddedParameterBase;

namespace xmod
{
    class Xlfo;
}
} // namespace torvane

namespace torvane::components
{
/** The X-LFO section's display: the target's X-LFO output as a scrolling trace, read on each tick of the
    editor's refresh clock from the feed of the voice the target shows. When no values arrive the trace flattens and, after about half a
    second, fades into a drawing of the selected shape. Under the mouse it shows a grid and eight shape
    buttons; two arrows step the shape with wrap-around. It is the MIDI learn target of the X-LFO Shape. */
class XlfoScope : public juce::Component,
                  private kelvra::gui::RefreshClock::Client,
                  public MidiMappableGuiBase,
                  public helpers::GlobalPosition<XlfoScope>,
                  public ActiveLayerManager::LayerListener
{
public:
    static constexpr int numSamples = 1024;
    static constexpr int numShapes = 8;
    static constexpr int margin = 24;
    static constexpr int shapeButtonPitch = 48;
    /** Ticks without values, counted from 0, after which the fade to the shape starts. */
    static constexpr int idleTicksBeforeFade = 29;
    static constexpr float fadeStep = 0.03333334f;
    static constexpr float traceThickness = 1.5f;

    /** A button drawn from a film strip whose artwork has a layer-B variant. */
    class LayeredArtButton : public juce::Button
    {
    public:
        LayeredArtButton (const juce::String& name, const juce::String& imagePath, const juce::String& layerBImagePath,
                          int numFrames);

        void paintButton (juce::Graphics&, bool, bool) override {}
        /** The artwork sits centred in the button, which may be larger than one frame. */
        void resized() override;

        /** Shows the layer-B artwork, or the layer-A one; a button without a variant keeps its artwork. */
        void setUseLayerBAssets (bool useLayerB);

        FilmStrip strip;
        juce::String imagePath, layerBImagePath, shownPath;
        bool hasLayerBVariant = false;

    private:
        int frames;
    };

    /** One shape button: three frames (normal, hovered, selected). */
    class WaveformButton : public LayeredArtButton
    {
    public:
        enum State
        {
            normal = 0,
            hovered = 1,
            selected = 2
        };

        WaveformButton (const juce::String& name, const juce::String& imagePath, const juce::String& layerBImagePath);

        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;

        void setState (int newState);

        std::function<void (bool)> onHoverChanged;
        int state = normal;
    };

    /** A shape-stepping arrow: two frames (normal, highlighted). */
    class ArrowButton : public LayeredArtButton
    {
    public:
        ArrowButton (const juce::String& name, const juce::String& imagePath);

        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

        void setHighlighted (bool shouldHighlight);

        bool highlighted = false;
    };

    explicit XlfoScope (Parameters& parameters);
    ~XlfoScope() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    /** One tick of the refresh clock, shown or not. */
    void timerCallback();
    void onLayerChanged (int layer) override;

    /** Binds the scope to the X-Mod parameter with base ID `id`, in the edited layer. */
    void setAttachment (const juce::String& id);
    void onAmountChanged (float amount);
    void updateWaveformButtonStates();
    void updateWaveformButtonVisibility();
    void updateLayerAccent();
    void updateDisplayMode (bool hasNewSamples);
    void requestShapeFade();
    /** While both layers are edited, the other layer's shape of the target follows. */
    void applyOffsetEdit (float normalisedShape);
    /** Steps the shape by `delta`, wrapping at both ends. */
    void stepShape (int delta);
    void chooseShape (int shape);

    /** The layer-B variant of a skin image, or an empty string when the archive has none. */
    static juce::String resolveLayerVariantPath (const juce::String& path);
    static bool imageExists (const juce::String& path);

    bool isShowingShapeFully() const;
    bool isShowingTraceFully() const;
    /** The shape drawn now: the rounded Shape value, 0 without a Shape parameter. */
    int getShownShape() const;

    Parameters& parameters;
    /** The target, bound when the attachment or the edited layer changes so a tick looks nothing up. */
    XmoddedParameterBase* targetParameter = nullptr;
    kelvra::gui::RefreshClockRegistration clockRegistration { *this };
    xmod::Xlfo* currentXlfo = nullptr;
    xmod::Xlfo* previousXlfo = nullptr;
    bool isSwitchingXlfo = false;
    bool receivedLastTick = true;
    ParameterInt* shapeParameter = nullptr;
    juce::Rectangle<int> traceArea;
    juce::Rectangle<int> gridArea;
    std::array<float, numSamples> samples {};
    int writePosition = 0;
    ArrowButton leftArrow, rightArrow;
    juce::OwnedArray<WaveformButton> waveformButtons;
    juce::Image gridImage;
    bool needsRepaint = false;
    float samplesPerTick = 0.0f;
    bool isHovered = false;
    int hoveredButton = -1;
    bool showingShape = false;
    bool idleCountdownActive = false;
    int idleTicks = 0;
    bool fadingToShape = false;
    float traceAlpha = 1.0f;
    float shapeAlpha = 0.0f;
    bool amountIsZero = true;
    bool hadNewSamples = false;
    juce::String paramId;
    std::unique_ptr<juce::ParameterAttachment> shapeAttachment;
    std::unique_ptr<juce::ParameterAttachment> amountAttachment;

private:
    /** The clock's tick: skipped while hidden. */
    void refresh() override;
    void initialiseWaveformButtons();
    /** Moves up to what fits the ring from the X-LFO's feed into `samples`; returns how many. */
    int drainFeed (xmod::Xlfo& xlfo);
    void showShapeNow();
    void showTraceNow();
    void clearIdleCountdown();
    bool learnModeOn() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XlfoScope)
};
} // namespace torvane::components
