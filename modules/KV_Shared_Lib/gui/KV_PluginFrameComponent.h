#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvra::gui
{
/** The layer of an instrument's editor that carries the header bar at the top and the footer bar at the
    bottom, with a soft shadow under the header. It covers the whole editor but takes mouse events only
    over the bars, so the panels below stay usable. */
template <typename Header, typename Footer>
class PluginFrameComponent : public juce::Component
{
public:
    /** Both bars are built on the instrument's parameter state. */
    explicit PluginFrameComponent (juce::AudioProcessorValueTreeState& state) : header (state), footer (state)
    {
        addAndMakeVisible (header);
        addAndMakeVisible (footer);
    }

    ~PluginFrameComponent() override
    {
        // No popup menu of a bar may outlive the bars.
        juce::PopupMenu::dismissAllActiveMenus();
    }

    virtual int getHeaderHeight() { return 73; }
    virtual int getFooterHeight() { return 40; }

    bool hitTest (int x, int y) override { return header.getBounds().contains (x, y) || footer.getBounds().contains (x, y); }

    void paint (juce::Graphics& g) override
    {
        if (! shadowImage.isValid() || ! g.getClipBounds().intersects (shadowImage.getBounds()))
            return;

        // Scaled to the width, so the shadow follows the frame even before the next rebuild.
        const auto transform = shadowImage.getWidth() > 0
            ? juce::AffineTransform::scale (static_cast<float> (getWidth()) / static_cast<float> (shadowImage.getWidth()), 1.0f)
            : juce::AffineTransform();
        g.drawImageTransformed (shadowImage, transform);
    }

    void resized() override
    {
        const auto w = getWidth();
        const auto h = getHeight();
        const auto headerHeight = juce::jmin (h, getHeaderHeight());
        header.setBounds (0, 0, w, headerHeight);
        const auto footerHeight = juce::jmin (h, getFooterHeight());
        footer.setBounds (0, h - footerHeight, w, footerHeight);

        // Drawn once per size rather than on every repaint.
        if (! isVisible())
            return;

        if (w <= 0 || h <= 0)
        {
            shadowImage = {};
            return;
        }

        // Only the band the shadow reaches: drawn over the whole frame, an image of its size cost a full
        // frame's pixels in memory and in every paint (scaled, on the default scale).
        const auto shadowBottom = header.getBottom() + shadowOffset + shadowRadius;
        shadowImage = juce::Image (juce::Image::ARGB, w, juce::jmin (h, shadowBottom), true);
        juce::Graphics g (shadowImage);
        juce::DropShadow (shadowColour, shadowRadius, { 0, shadowOffset })
            .drawForRectangle (g, { -10, 0, header.getWidth() + 20, header.getHeight() });
    }

    Header header;
    Footer footer;
    int shadowRadius = 35;
    static constexpr int shadowOffset = 5;
    juce::Colour shadowColour { juce::Colours::black };
    juce::Image shadowImage;

private:
    JUCE_DECLARE_NON_COPYABLE (PluginFrameComponent)
};
} // namespace kelvra::gui
