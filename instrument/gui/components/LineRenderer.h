#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane::components
{
/** A series of values drawn as a line over a filled area, with an optional marker dot. Line and fill are
    drawn into a cached image at the first paint after the values or the size change, so the owner's
    frequent dot moves cost one image blit and a small circle, and a layout that moves the curve several
    times before it is shown draws it once. The owner keeps `values` alive (at least `numValues` floats,
    at least one) whenever `refreshPath` runs. */
class LineRenderer : public juce::Component,
                     public juce::ComponentListener,
                     public juce::ValueTree::Listener,
                     public juce::ChangeBroadcaster
{
public:
    /** Space left free around the values on every side, so the line's stroke and the dot fit. */
    static constexpr int margin = 24;
    static constexpr float lineThickness = 2.0f;
    static constexpr float dotDiameter = 10.0f;
    static constexpr float dotOutlineThickness = 2.0f;
    /** A dot position this close to 0 hides the dot. */
    static constexpr float dotHiddenBelow = 1.0e-5f;

    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;

        virtual juce::Colour getLineColour() const;
        virtual void paintLineRenderer (juce::Graphics& g, LineRenderer& renderer);
        virtual void drawLineRendererLine (juce::Graphics& g, LineRenderer& renderer);
    };

    /** Keeps the default drawing. */
    class LookAndFeel : public juce::LookAndFeel_V4, public LookAndFeelMethods
    {
    };

    LineRenderer();
    ~LineRenderer() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    /** Rebuilds the paths from `values` and marks the cached image for the next paint; sends a change message. */
    void refreshPath();

    /** Whether a dot is drawn at `dotPosition`. */
    bool isDotShown() const noexcept { return std::abs (dotPosition) > dotHiddenBelow; }

    juce::Rectangle<float> drawArea;
    juce::Path linePath;
    juce::Path fillPath;
    juce::ColourGradient strokeGradient;
    juce::ColourGradient fillGradient;
    juce::Image lineImage;
    float dotPosition = 0.0f;
    float dotX = 0.0f;
    float dotY = 0.0f;
    int numValues = -1;
    const float* values = nullptr;
    bool isOpen = false;
    LookAndFeel lookAndFeel;

private:
    /** The renderer's look and feel when it draws renderers, else its own. */
    LookAndFeelMethods& methods();
    /** Draws the paths into `lineImage` if they changed since it was drawn (not at a zero size). */
    void updateLineImage();

    bool lineImageStale = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LineRenderer)
};
} // namespace torvane::components
