/*
 * Paints the synthesizer's panel faces into transparent images, choosing the painter by the
 * picture's catalogue path. The main face is built back to front: canvas, section cards, keyboard
 * side and bed, wordmark, dividers and last the control legends, so a later step covers an earlier
 * one. Section frames and control legends take their places from the shared layout table, while
 * the wordmark and the dividers partly use fixed panel coordinates. The helpers draw relative to
 * the current graphics origin, which lets the same main face sit at the top of one picture and
 * below the extension strip in another.
 */
#include "Backgrounds.h"

#include "SkinStyle.h"

#include <constants/KeyboardLayout.h>
#include <constants/PanelLayout.h>

namespace torvane::skin
{
namespace layout = constants::layout;
using constants::skin::Kind;

namespace
{
    constexpr float sectionCorner = 8.0f;
    // Also used by paintMainPanel to end the modulation divider above the title band, so a change
    // here moves both.
    constexpr int titleBandHeight = 26;
    constexpr int legendGap = 1;
    // legendArea measures with this kerning and drawLegend draws with it; if the two differed, the
    // measured width would no longer match the text.
    constexpr float legendKerning = 0.06f;

    // Knob frames keep a margin around the ring; their legend goes right under the ring, not the frame.
    constexpr float knobVisualBottom = 0.925f;

    // Width of the X-Mod panel's X-ADSR value column (the labelled DELAY control: caption 64, value box 84 and
    // the text dropdown's margin 8) and of its fixed side margins.
    constexpr int xadsrValueColumnWidth = 156;
    // Together with the value column this is what paintXmodPanel takes off the space right of the
    // X-LFO part; the rest is the width of the editor recess.
    constexpr int xadsrEditorMargins = 158;

    void fillCanvas (juce::Graphics& g, juce::Rectangle<float> area)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF272625), 0.0f, area.getY(), juce::Colour (0xFF1D1C1B), 0.0f,
                                                 area.getBottom(), false));
        g.fillRect (area);
    }

    // Layers the card from back to front: a shadow 2 px lower, the face, the edge and a faint
    // highlight. The shadow has to come first because the face covers all of it but the lower rim.
    void paintCard (juce::Graphics& g, juce::Rectangle<float> area)
    {
        g.setColour (style::sectionShadow.withAlpha (0.8f));
        g.fillRoundedRectangle (area.translated (0.0f, 2.0f), sectionCorner);
        g.setColour (style::section);
        g.fillRoundedRectangle (area, sectionCorner);
        g.setColour (style::sectionEdge);
        // Pulled in by half a pixel so that the 1 px stroke, which is centred on its path, stays
        // inside the card's area.
        g.drawRoundedRectangle (area.reduced (0.5f), sectionCorner, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        // Starts and ends one corner radius in, so the highlight doesn't run out over the rounded
        // corners.
        g.drawHorizontalLine (int (area.getY()) + 1, area.getX() + sectionCorner, area.getRight() - sectionCorner);
    }

    // Draws one centred line. Text too wide for the area is first squeezed horizontally, down to
    // 85 percent of its width; areas from legendArea are measured so that this isn't needed.
    void drawLegend (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, float height = style::legendHeight,
                     juce::Colour colour = style::legend)
    {
        auto font = style::font (height, true);
        font.setExtraKerningFactor (legendKerning);
        g.setFont (font);
        g.setColour (colour);
        g.drawFittedText (text, area, juce::Justification::centred, 1, 0.85f);
    }

    /** A section: a card with its title in a band along the bottom edge, where the controls leave room. */
    void paintSection (juce::Graphics& g, const layout::Section& section)
    {
        const auto area = section.bounds.toFloat();
        paintCard (g, area);

        if (section.title.isEmpty())
            return;

        // Moves only the top edge, so the band is the card's lowest 26 px.
        const auto band = area.withTop (area.getBottom() - float (titleBandHeight));
        g.setColour (juce::Colour (0xFF232221));
        juce::Path bandShape;
        // Only the bottom corners are rounded. The band is 1 px inside the card and its radius 1
        // px smaller, so the card's edge line stays visible around it.
        bandShape.addRoundedRectangle (band.getX() + 1.0f, band.getY(), band.getWidth() - 2.0f, band.getHeight() - 1.0f,
                                       sectionCorner - 1.0f, sectionCorner - 1.0f, false, false, true, true);
        g.fillPath (bandShape);
        g.setColour (style::sectionEdge.withAlpha (0.7f));
        g.drawHorizontalLine (int (band.getY()), band.getX() + 1.0f, band.getRight() - 1.0f);

        auto font = style::font (style::titleHeight, true);
        font.setExtraKerningFactor (0.12f);
        g.setFont (font);
        g.setColour (style::legend);
        // The title and a short accent rule after it, which ties the face to the instrument's accent.
        constexpr float inset = 16.0f, ruleGap = 10.0f, ruleWidth = 22.0f;
        // Has to be measured after the kerning is set, because the accent rule is placed from this
        // width.
        const auto titleWidth = font.getStringWidthFloat (section.title);
        // On the right, title, gap and rule together end 16 px before the band's edge. With the
        // edge at 500 and a title 100 wide, the title starts at 352 and the rule runs from 462 to
        // 484.
        const auto titleX =
            section.titleOnRight ? band.getRight() - inset - ruleWidth - ruleGap - titleWidth : band.getX() + inset;
        // The 2 px of extra width keep the rounding to whole pixels from cutting off the last
        // letter.
        g.drawText (section.title,
                    juce::Rectangle<float> (titleX, band.getY(), titleWidth + 2.0f, band.getHeight()).toNearestInt(),
                    juce::Justification::centredLeft, false);
        g.setColour (style::accentA.withAlpha (0.85f));
        g.fillRoundedRectangle (titleX + titleWidth + ruleGap, band.getCentreY() - 1.5f, ruleWidth, 3.0f, 1.5f);
    }

    // Knobs get the larger legend and other controls the smaller one. A control whose picture
    // isn't found counts as one of the others, so a null pointer is fine here.
    float legendHeightFor (const constants::skin::Image* image)
    {
        return image != nullptr && image->kind == Kind::knob ? style::legendHeight : style::smallLegendHeight;
    }

    // Works out the legend's box in main panel coordinates. The box is centred on the control and
    // may be wider than it, so long legends of close neighbours can overlap. Any place other than
    // "above" gives a box below the control. For a knob at y 200 that is 80 px high, the ring's
    // bottom counts as 200 + 74, so the legend starts at 275.
    juce::Rectangle<int> legendArea (const layout::Control& control)
    {
        const auto bounds = layout::getBounds (control);
        const auto* image = constants::skin::find (control.imagePath);
        auto bottom = bounds.getBottom();
        if (image != nullptr && image->kind == Kind::knob)
            bottom = bounds.getY() + juce::roundToInt (float (bounds.getHeight()) * knobVisualBottom);

        // As wide as the text needs, at least as wide as the control: legends are never squeezed.
        auto font = style::font (legendHeightFor (image), true);
        font.setExtraKerningFactor (legendKerning);
        // Rounded up and widened by 4 px, so that drawFittedText has room to spare and leaves the
        // letters at full width.
        const auto textWidth = juce::roundToInt (std::ceil (font.getStringWidthFloat (control.legend))) + 4;
        const auto legendWidth = juce::jmax (textWidth, bounds.getWidth());
        // The box has the same height for both legend sizes, so the text centres of large and
        // small legends line up next to each other.
        const auto height = juce::roundToInt (style::legendHeight) + 2;
        if (control.place == layout::LegendPlace::above)
            return { bounds.getCentreX() - legendWidth / 2, bounds.getY() - height - legendGap, legendWidth, height };
        return { bounds.getCentreX() - legendWidth / 2, bottom + legendGap, legendWidth, height };
    }

    // The bed reaches 10 px past the keys on both sides and 30 px above them. Its height adds
    // those 30 px back, so it ends exactly at the bottom of the panel.
    void paintKeyboardBed (juce::Graphics& g)
    {
        const auto origin = layout::sections::keyboard;
        const juce::Rectangle<float> bed { float (origin.x) - 10.0f, float (origin.y) - 30.0f,
                                           float (constants::keyboard::width) + 20.0f,
                                           float (layout::mainPanelHeight - origin.y) + 30.0f };
        g.setColour (juce::Colour (0xFF121110));
        g.fillRoundedRectangle (bed, 6.0f);
        g.setColour (style::sectionEdge.withAlpha (0.6f));
        g.drawRoundedRectangle (bed.reduced (0.5f), 6.0f, 1.0f);

        // Felt strip behind the keys' far ends.
        g.setColour (juce::Colour (0xFF5E1B1B));
        g.fillRect (float (origin.x), float (origin.y) - 6.0f, float (constants::keyboard::width), 6.0f);
    }

    void paintWordmark (juce::Graphics& g)
    {
        // The upper 46 px hold the name and the remaining 18 px the line beneath it; both trims
        // below have to use the same 46.
        const juce::Rectangle<int> area { 548, 606, 860, 64 };
        auto font = style::font (44.0f, true);
        font.setExtraKerningFactor (0.35f);
        g.setFont (font);
        g.setColour (style::legend);
        g.drawText ("TORVANE", area.withHeight (46), juce::Justification::centredLeft, false);

        auto small = style::font (style::captionHeight, true);
        small.setExtraKerningFactor (0.18f);
        g.setFont (small);
        g.setColour (style::lightGrey);
        g.drawText ("KELVRA  |  TWO-LAYER POLYPHONIC SYNTHESIZER", area.withTrimmedTop (46), juce::Justification::centredLeft,
                    false);
    }

    // Draws the whole main face with its top edge at `top`. The origin is moved once, so
    // everything below works in panel coordinates, as the layout table does; the saved state puts
    // the origin back on return.
    void paintMainPanel (juce::Graphics& g, int top)
    {
        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (0, top);
        fillCanvas (g, { 0.0f, 0.0f, float (layout::mainPanelWidth), float (layout::mainPanelHeight) });

        for (const auto& section : layout::getMainSections())
            paintSection (g, section);

        // Keyboard side panel: a card behind the wheels, tabs and pitch-bend controls.
        paintCard (g, layout::sections::keyboardSide.withBottom (layout::mainPanelHeight - 6).toFloat());
        paintKeyboardBed (g);
        paintWordmark (g);

        // The filter's envelope row.
        const auto filter = layout::sections::filter;
        g.setColour (style::sectionEdge);
        g.drawHorizontalLine (232, float (filter.getX() + 16), float (filter.getRight() - 16));
        drawLegend (g, "ENVELOPE", { filter.getRight() - 16 - 110, 222, 110, 20 }, style::captionHeight, style::lightGrey);

        // The modulation section's two halves.
        const auto modulation = layout::sections::modulation;
        // The x is a fixed panel coordinate and doesn't follow the section when it moves. The ends
        // do: the line stops 8 px above the title band, which is 34 px above the section's bottom.
        g.drawVerticalLine (2296, float (modulation.getY() + 14), float (modulation.getBottom() - titleBandHeight - 8));

        // Legends come after the cards, since a card painted later would cover them.
        for (const auto& control : layout::getMainControls())
        {
            if (control.place == layout::LegendPlace::none || control.legend.isEmpty())
                continue;
            drawLegend (g, control.legend, legendArea (control), legendHeightFor (constants::skin::find (control.imagePath)));
        }
    }

    // Draws the legends of controls that start hidden. The test looks at startsHidden and not at
    // the legend place, so a hidden control with the place "none" still gets its text here, below
    // the control.
    void paintSampleAndHoldBackdrop (juce::Graphics& g, const constants::skin::Image& image)
    {
        // Flat section colour, so the backdrop sits seamlessly on the LFO section; it carries the legends of the
        // controls it shows.
        g.setColour (style::section);
        g.fillRect (0, 0, image.frameWidth, image.frameHeight);

        const auto origin = layout::sections::sampleAndHoldBackdrop.getPosition();
        for (const auto& control : layout::getMainControls())
        {
            if (! control.startsHidden || control.legend.isEmpty())
                continue;
            // legendArea answers in panel coordinates, and taking off the backdrop's position
            // turns them into picture coordinates: a legend at x 1010 over a backdrop at x 1000 is
            // drawn at x 10.
            const auto area = legendArea (control) - origin;
            drawLegend (g, control.legend, area, legendHeightFor (constants::skin::find (control.imagePath)));
        }
    }

    // A card with a header band at its top, the counterpart of paintSection's band at the bottom,
    // so here only the upper corners are rounded. With a header of 48 in a picture starting at 0,
    // the band covers y 1 to 49 and the dividing line follows at 49.
    void paintEffectCard (juce::Graphics& g, juce::Rectangle<float> area, float headerHeight)
    {
        paintCard (g, area.reduced (2.0f, 0.0f));
        g.setColour (juce::Colour (0xFF232221));
        juce::Path header;
        header.addRoundedRectangle (area.getX() + 3.0f, area.getY() + 1.0f, area.getWidth() - 6.0f, headerHeight,
                                    sectionCorner - 1.0f, sectionCorner - 1.0f, true, true, false, false);
        g.fillPath (header);
        g.setColour (style::sectionEdge.withAlpha (0.7f));
        g.drawHorizontalLine (int (area.getY() + headerHeight + 1.0f), area.getX() + 3.0f, area.getRight() - 3.0f);
    }

    // `area` is the content's own area. The recess is painted around it and, with its outline,
    // takes up 4 px more on each side.
    void paintRecess (juce::Graphics& g, juce::Rectangle<float> area)
    {
        g.setColour (juce::Colour (0xFF131312));
        g.fillRoundedRectangle (area.expanded (3.0f), 6.0f);
        g.setColour (style::sectionEdge.withAlpha (0.8f));
        g.drawRoundedRectangle (area.expanded (3.5f), 6.0f, 1.0f);
    }

    void paintXmodPanel (juce::Graphics& g, const constants::skin::Image& image)
    {
        const auto w = float (image.frameWidth), h = float (image.frameHeight);
        paintEffectCard (g, { 0.0f, 0.0f, w, h }, 48.0f);

        const auto xlfoWidth = float (layout::extension::xlfoWidth);
        g.setColour (style::sectionEdge);
        g.drawVerticalLine (int (xlfoWidth), 58.0f, h - 10.0f);

        paintRecess (g, { 120.0f, 56.0f, 192.0f, 192.0f });
        // The left margin is the 118 px used below, which leaves 40 px of margin and the value
        // column on the right. If 700 px lie right of the divider, the editor is 700 - 156 - 158 =
        // 386 wide, and 118 + 386 + 40 + 156 gives 700 again. The picture has to be wide enough to
        // leave a positive rest.
        const auto editorWidth = w - xlfoWidth - float (xadsrValueColumnWidth) - float (xadsrEditorMargins);
        paintRecess (g, { xlfoWidth + 118.0f, 56.0f, editorWidth, 192.0f });
    }

    // The edges are computed from the widths of the panel pictures, so they follow a change in the
    // catalogue. The three pictures looked up here must be listed there, because the results are
    // used without a check.
    void paintSeparator (juce::Graphics& g, const constants::skin::Image& image)
    {
        // Hairlines between the strip's panels (positions relative to the separator's own left edge).
        const auto xmodWidth = constants::skin::find ("backgrounds/xmod-panel.png")->frameWidth;
        const auto fxWidth = constants::skin::find ("backgrounds/fx-panel.png")->frameWidth;
        const auto delayWidth = constants::skin::find ("backgrounds/fx-delay-reverb-panel.png")->frameWidth;
        // The first line lies in the middle of the gap, the others on the right edges of the
        // panels that follow. Widths of 900, 300 and 500 with a gap of 10 give 905, 1210, 1510 and
        // 2010.
        const int edges[] { xmodWidth + layout::extension::xmodToFxGap / 2, xmodWidth + layout::extension::xmodToFxGap + fxWidth,
                            xmodWidth + layout::extension::xmodToFxGap + 2 * fxWidth,
                            xmodWidth + layout::extension::xmodToFxGap + 2 * fxWidth + delayWidth };
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        for (const auto x : edges)
            g.drawVerticalLine (x, 12.0f, float (image.frameHeight) - 12.0f);
    }

    // A translucent sheen that fades out at half height, so what lies beneath the picture shows
    // through. Nothing opaque may be painted here.
    void paintGlass (juce::Graphics& g, const constants::skin::Image& image)
    {
        const auto area = juce::Rectangle<float> (float (image.frameWidth), float (image.frameHeight)).reduced (1.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.07f), 0.0f, area.getY(),
                                                 juce::Colours::white.withAlpha (0.0f), 0.0f, area.getCentreY(), false));
        g.fillRoundedRectangle (area, 8.0f);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.drawRoundedRectangle (area, 8.0f, 1.0f);
    }
} // namespace

// Returns a picture of one frame's size. The image starts out cleared, so a path that matches no
// branch comes back fully transparent rather than failing.
juce::Image paintBackground (const constants::skin::Image& image)
{
    juce::Image result (juce::Image::ARGB, image.frameWidth, image.frameHeight, true);
    juce::Graphics g (result);
    const auto& path = image.path;
    const auto area = juce::Rectangle<float> (float (image.frameWidth), float (image.frameHeight));

    if (path == "backgrounds/main.png")
    {
        paintMainPanel (g, 0);
    }
    else if (path == "backgrounds/main-extended.png")
    {
        // The extension strip gets a canvas of its own, with its own gradient, above the main
        // panel. The picture must be as high as both together, or the bottom of the main panel is
        // cut off.
        fillCanvas (g, area.withHeight (float (layout::extensionPanelHeight)));
        paintMainPanel (g, layout::extensionPanelHeight);
    }
    else if (path == "backgrounds/extended-panel.png")
    {
        fillCanvas (g, area);
    }
    else if (path == "backgrounds/extended-panel-separator.png")
    {
        paintSeparator (g, image);
    }
    else if (path == "backgrounds/xmod-panel.png")
    {
        paintXmodPanel (g, image);
    }
    else if (path == "backgrounds/fx-panel.png" || path == "backgrounds/fx-delay-reverb-panel.png")
    {
        paintEffectCard (g, area, 48.0f);
    }
    else if (path == "backgrounds/arp-chord.png")
    {
        // Opaque to its edges: the control page's wheel legends are part of the panel face beneath it.
        g.fillAll (style::section);
        paintCard (g, area.reduced (1.0f));
    }
    else if (path == "backgrounds/sample-and-hold.png")
    {
        paintSampleAndHoldBackdrop (g, image);
    }
    else if (path == "backgrounds/layers-glass.png")
    {
        paintGlass (g, image);
    }

    return result;
}
} // namespace torvane::skin
