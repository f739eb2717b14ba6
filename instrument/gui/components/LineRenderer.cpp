/*
 * Turns an array of values into a stroked line and a filled shape, and shows them through two
 * stages. A resize recomputes the drawing area and both gradients, then rebuilds the paths; the
 * rebuild itself only marks the cached image as stale and requests a repaint. The next paint
 * redraws that image if needed, then places it and the optional dot. Values must be set before the
 * rebuild is requested, since the paths are computed from them there and not while painting.
 */
#include "LineRenderer.h"

#include <constants/Colours.h>

namespace torvane::components
{
namespace
{
    constexpr float fillOpacity = 0.5f;
    // An amount of 1 divides each colour channel by 1 + 1, so the fill fades to half its
    // brightness at the bottom edge.
    constexpr float fillDarkening = 1.0f;
    constexpr float dotOutlineDarkening = 0.3f;
    /** Turns every visible stop of the stroke gradient opaque. */
    constexpr float strokeOpacityBoost = 255.0f;
} // namespace

juce::Colour LineRenderer::LookAndFeelMethods::getLineColour() const
{
    return lookandfeel::colours::White;
}

void LineRenderer::LookAndFeelMethods::paintLineRenderer (juce::Graphics& g, LineRenderer& renderer)
{
    if (renderer.lineImage.isValid())
        g.drawImageAt (renderer.lineImage, 0, 0);

    if (! renderer.isDotShown())
        return;

    const auto dot = juce::Rectangle<float> (dotDiameter, dotDiameter).withCentre ({ renderer.dotX, renderer.dotY });
    g.setColour (juce::Colours::white);
    g.fillEllipse (dot);
    g.setColour (getLineColour().darker (dotOutlineDarkening));
    g.drawEllipse (dot, dotOutlineThickness);
}

void LineRenderer::LookAndFeelMethods::drawLineRendererLine (juce::Graphics& g, LineRenderer& renderer)
{
    g.setGradientFill (renderer.fillGradient);
    g.fillPath (renderer.fillPath);
    g.setGradientFill (renderer.strokeGradient);
    g.strokePath (renderer.linePath,
                  juce::PathStrokeType (lineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

//======================================================================================================
LineRenderer::LineRenderer()
{
    setBufferedToImage (true);
    setLookAndFeel (&lookAndFeel);
}

LineRenderer::~LineRenderer()
{
    // The look and feel is a member, destroyed before the Component base, so the base must stop
    // pointing at it first.
    setLookAndFeel (nullptr);
}

LineRenderer::LookAndFeelMethods& LineRenderer::methods()
{
    if (auto* custom = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        return *custom;
    return lookAndFeel;
}

void LineRenderer::paint (juce::Graphics& g)
{
    updateLineImage();
    if (! fillPath.isEmpty())
        methods().paintLineRenderer (g, *this);
}

void LineRenderer::updateLineImage()
{
    // At a zero size the flag stays set, so the first paint with a real size still draws the
    // image.
    if (! lineImageStale || getWidth() <= 0 || getHeight() <= 0)
        return;

    lineImageStale = false;
    lineImage = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
    juce::Graphics g (lineImage);
    lookAndFeel.LookAndFeelMethods::drawLineRendererLine (g, *this);
}

void LineRenderer::resized()
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto inset = static_cast<float> (margin);
    // Clamped because a component narrower than both margins would give a negative size: a width
    // of 40 leaves 40 - 48 = -8, which becomes 0.
    drawArea = { inset, inset, juce::jmax (w - 2.0f * inset, 0.0f), juce::jmax (h - 2.0f * inset, 0.0f) };

    const auto colour = methods().getLineColour();
    fillGradient = juce::ColourGradient (colour, 0.0f, 0.0f, colour.darker (fillDarkening), 0.0f, h, false);
    fillGradient.multiplyOpacity (fillOpacity);
    strokeGradient = juce::ColourGradient (colour, 0.0f, 0.0f, colour, 0.0f, h, false);
    strokeGradient.multiplyOpacity (strokeOpacityBoost);

    refreshPath();
}

void LineRenderer::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        repaint();
}

void LineRenderer::refreshPath()
{
    linePath.clear();
    fillPath.clear();

    // The owner guarantees values whenever it asks for a refresh; without them there is nothing to draw.
    if (values != nullptr && numValues >= 1)
    {
        const auto x = drawArea.getX(), y = drawArea.getY();
        const auto dw = drawArea.getWidth(), dh = drawArea.getHeight();
        // Steps are 1/n of the width, not 1/(n - 1): four values sit at 0, 0.25, 0.5 and 0.75 of
        // it. Heights are inverted because y grows downwards, so a value of 0.25 lies 75 px below
        // the top of a 100 px area.
        const auto n = static_cast<float> (numValues);

        linePath.startNewSubPath (x, y + (1.0f - values[0]) * dh);
        for (int i = 1; i < numValues; ++i)
            linePath.lineTo (x + dw * static_cast<float> (i) / n, y + dh * (1.0f - values[i]));

        fillPath = linePath;
        // A closed shape runs down to the bottom corners, filling the area under the line. An open
        // one joins the last point straight back to the first.
        if (! isOpen)
        {
            fillPath.lineTo (x + dw, y + dh);
            fillPath.lineTo (x, y + dh);
        }
        fillPath.closeSubPath();
    }

    lineImageStale = true;
    repaint();
    sendChangeMessage();
}
} // namespace torvane::components
