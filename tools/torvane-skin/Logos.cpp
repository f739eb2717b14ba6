/*
 * Draws the wordmark as vector outlines and scales it into the sizes listed in a fixed table.
 * Lettering and dot are separate paths because they differ in colour, but one transform places
 * both.
 */
#include "Logos.h"

#include "SkinStyle.h"

#include <KV_Shared_Lib/gui/KV_GlobalStyleSheet.h>

namespace torvane::skin
{
const std::vector<Logo>& getLogos()
{
    static const std::vector<Logo> logos {
        { "KVwhite.png", 400, 152, juce::Colours::white },
        { "KVgrey.png", 270, 102, juce::Colour (0xFF9C9A98) },
        { "KVsettings.png", 264, 100, juce::Colours::white },
    };
    return logos;
}

juce::Image paintLogo (const Logo& logo)
{
    juce::Image image (juce::Image::ARGB, logo.width, logo.height, true);
    juce::Graphics g (image);

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (style::font (100.0f, true), "kelvra", 0.0f, 0.0f);
    juce::Path lettering;
    glyphs.createPath (lettering);
    const auto letters = lettering.getBounds();

    // The dot sits on the baseline after the last letter, a full stop in the maker's orange.
    const auto dotSize = letters.getHeight() * 0.24f;
    const auto gap = dotSize * 0.35f;
    juce::Path dot;
    // The text was laid out with its baseline at y 0, so a dot from -dotSize to 0 stands on it.
    dot.addEllipse (letters.getRight() + gap, -dotSize, dotSize, dotSize);

    // Serves only to measure both parts together; fitting them singly would lose their spacing.
    juce::Path whole (lettering);
    whole.addPath (dot);
    const auto area =
        juce::Rectangle<float> (float (logo.width), float (logo.height)).reduced (logo.width * 0.06f, logo.height * 0.18f);
    const auto fit = juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (whole.getBounds(), area);

    g.setColour (logo.lettering);
    g.fillPath (lettering, fit);
    g.setColour (kelvra::gui::GlobalStyleSheet::Orange);
    g.fillPath (dot, fit);
    return image;
}
} // namespace torvane::skin
