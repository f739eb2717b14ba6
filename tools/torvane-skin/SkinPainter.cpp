/*
 * Draws the moving parts of the skin: controls as vertical strips of frames, single pictures,
 * keyboard keys and the layer symbols. paintImage walks through the frames of a catalogue entry,
 * turns the frame number into a state, a pressed flag and a proportion, and hands these to the
 * painter for the entry's kind. The painters work in frame coordinates starting at 0, 0 and rely
 * on paintImage for the shifted origin and the clip. They share small helpers for arcs, lamps,
 * text and symbols. Keyboard keys take another path: paintKeyboardKey builds one picture per key
 * and combination of pressed neighbours.
 */
#include "SkinPainter.h"

#include "SkinStyle.h"

#include <constants/KeyboardLayout.h>

#include <cmath>

namespace torvane::skin
{
using constants::skin::Kind;
using constants::skin::Symbol;
using constants::skin::Variant;

namespace
{
    // Angles count clockwise from twelve o'clock in radians, as juce's arcs do, so the sweep runs
    // from -135 degrees at the lower left over the top to +135 degrees at the lower right.
    constexpr float startAngle = -juce::MathConstants<float>::pi * 0.75f; // the value ring's 270 degree sweep
    constexpr float endAngle = juce::MathConstants<float>::pi * 0.75f;

    // Angle 0 is straight above the centre and positive angles go clockwise, which matches
    // strokeArc; ticks, grooves and pointer therefore line up with the ring.
    juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
    {
        return centre.getPointOnCircumference (radius, angle);
    }

    // Strokes the part of a circle between two angles given in either order. The flat ends make
    // the arc stop exactly at its angles, where round ones would overshoot them.
    void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float thickness)
    {
        // An arc of no length is left out, so a knob at its minimum shows only the dark track.
        if (std::abs (to - from) < 0.001f)
            return;
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, juce::jmin (from, to), juce::jmax (from, to), true);
        g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }

    // A lit lamp first gets a halo that fades to nothing at 2.4 times the radius. At radius 4.5
    // that is 10.8 px from the centre, which can reach past the frame's top edge; the clip set in
    // paintImage cuts it there.
    void drawLamp (juce::Graphics& g, juce::Point<float> centre, float radius, bool lit, juce::Colour colour)
    {
        if (lit)
        {
            g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.55f), centre.x, centre.y, colour.withAlpha (0.0f),
                                                     centre.x + radius * 2.4f, centre.y, true));
            g.fillEllipse (juce::Rectangle<float> (radius * 4.8f, radius * 4.8f).withCentre (centre));
        }

        // The halo lies beneath the dark rim and the body, so it shows only outside the lamp.
        const auto body = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.fillEllipse (body.expanded (1.2f));

        if (lit)
            g.setGradientFill (juce::ColourGradient (colour.brighter (0.9f), centre.x - radius * 0.3f, centre.y - radius * 0.3f,
                                                     colour, centre.x + radius, centre.y + radius, true));
        else
            g.setGradientFill (juce::ColourGradient (colour.darker (2.2f).withSaturation (0.5f), centre.x, centre.y - radius,
                                                     colour.darker (4.0f), centre.x, centre.y + radius, false));
        g.fillEllipse (body);

        // A small glint up and left of the centre; it stays faintly visible on an unlit lamp, so
        // that still looks like glass.
        g.setColour (juce::Colours::white.withAlpha (lit ? 0.7f : 0.15f));
        g.fillEllipse (juce::Rectangle<float> (radius * 0.7f, radius * 0.5f)
                           .withCentre (centre.translated (-radius * 0.25f, -radius * 0.45f)));
    }

    // Draws a single line, squeezed horizontally to no less than 80 percent when it is too wide
    // for the area.
    void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height, bool bold,
                   juce::Colour colour, juce::Justification justification = juce::Justification::centred)
    {
        g.setColour (colour);
        g.setFont (style::font (height, bold));
        g.drawFittedText (text, area.toNearestInt(), justification, 1, 0.8f);
    }

    // Knobs -------------------------------------------------------------------------------------------

    void paintKnobFrame (juce::Graphics& g, const constants::skin::Image& image, const juce::String& path, float proportion)
    {
        // The drawing is sized from the frame's width alone and centred at half of it both ways,
        // so knob frames have to be square.
        const auto size = float (image.frameWidth);
        const juce::Point<float> centre { size * 0.5f, size * 0.5f };
        // Large knobs use other proportions and thicker strokes, and not just a bigger scale, so a
        // knob resized across 100 px changes its look.
        const bool large = size > 100.0f;
        const bool silver = image.knobStyle == 1;
        const bool white = image.knobStyle >= 2;
        // Left, centre and right name where the light falls on the cap; the ring always fills from the start, and
        // the centre variant marks the middle of its scale.
        const auto highlightAngle = path.contains ("-left") ? -0.8f : (path.contains ("-right") ? 0.8f : 0.0f);
        const bool markCentre = path.contains ("centre");
        // Style 3 is the white cap without a scale; style 2 has the same cap with one.
        const bool withScale = image.knobStyle != 3;

        // The radii go outwards from cap over skirt to ring. A knob of 120 px has them at 28.2,
        // 37.2 and 46.2, and its long ticks end at 57.2, just within the 60 px from the centre to
        // the edge.
        const auto ringRadius = size * (large ? 0.385f : 0.43f);
        const auto ringThickness = large ? 5.0f : 3.5f;
        const auto skirtRadius = size * (large ? 0.31f : 0.34f);
        const auto capRadius = size * (large ? 0.235f : 0.25f);
        // Proportion 0 gives -135 degrees, 0.5 points straight up and 1 gives +135 degrees. The
        // ring, the grooves and the pointer all use this one angle.
        const auto angle = startAngle + proportion * (endAngle - startAngle);

        // Scale: minor ticks, with the ends and the centre emphasised.
        if (withScale)
        {
            // Eleven ticks lie 27 degrees apart. The number has to stay odd, as only then does
            // numTicks / 2, here 5, hit the tick at the top.
            constexpr int numTicks = 11;
            for (int i = 0; i < numTicks; ++i)
            {
                const auto tickAngle = startAngle + float (i) / float (numTicks - 1) * (endAngle - startAngle);
                const bool major = i == 0 || i == numTicks - 1 || (markCentre && i == numTicks / 2);
                // Begins 2.5 px outside the lit ring, half of whose thickness lies beyond its
                // radius.
                const auto inner = ringRadius + ringThickness * 0.5f + 2.5f;
                const auto outer = inner + (major ? 6.0f : 3.5f) * (large ? 1.0f : 0.7f);
                g.setColour (style::lightGrey.withAlpha (major ? 0.95f : 0.6f));
                g.drawLine ({ polar (centre, inner, tickAngle), polar (centre, outer, tickAngle) }, major ? 2.0f : 1.4f);
            }
        }

        // Value ring: a dark track and the lit part from the start (or from the top for bipolar knobs).
        g.setColour (style::well);
        // The track is 2 px thicker than the lit arc, so a dark rim of 1 px remains on both sides
        // of it.
        strokeArc (g, centre, ringRadius, startAngle, endAngle, ringThickness + 2.0f);
        g.setColour (style::legend.withAlpha (0.92f));
        strokeArc (g, centre, ringRadius, startAngle, angle, ringThickness);

        // Shadow, skirt and cap.
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // Painted before the skirt and 3 px lower, so only a crescent below the skirt is left to
        // see.
        g.fillEllipse (juce::Rectangle<float> (skirtRadius * 2.0f, skirtRadius * 2.0f)
                           .withCentre (centre.translated (0.0f, 3.0f))
                           .expanded (2.0f));

        const auto skirt = juce::Rectangle<float> (skirtRadius * 2.0f, skirtRadius * 2.0f).withCentre (centre);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF343332), centre.x, skirt.getY(), juce::Colour (0xFF0D0D0D),
                                                 centre.x, skirt.getBottom(), false));
        g.fillEllipse (skirt);
        g.setColour (juce::Colour (0xFF050505));
        g.drawEllipse (skirt, 1.2f);

        // Knurling on the skirt turns with the knob.
        constexpr int numGrooves = 24;
        // The grooves lie 15 degrees apart and stay 1.5 px clear of the cap and of the skirt's
        // edge. Because the value angle is added to their own, they turn from frame to frame.
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        for (int i = 0; i < numGrooves; ++i)
        {
            const auto grooveAngle = angle + float (i) * juce::MathConstants<float>::twoPi / float (numGrooves);
            g.drawLine ({ polar (centre, capRadius + 1.5f, grooveAngle), polar (centre, skirtRadius - 1.5f, grooveAngle) }, 1.0f);
        }

        const auto cap = juce::Rectangle<float> (capRadius * 2.0f, capRadius * 2.0f).withCentre (centre);
        // Style 0 falls through to the dark cap, style 1 is silver, and 2 and above are white. The
        // same test further down picks the strength of the highlights and a dark pointer for light
        // caps.
        if (silver || white)
        {
            const auto top = white ? juce::Colour (0xFFF4F0EC) : juce::Colour (0xFFE9E9E7);
            const auto bottom = white ? juce::Colour (0xFFC2BCB6) : juce::Colour (0xFF8E8E8C);
            g.setGradientFill (juce::ColourGradient (top, centre.x - capRadius * 0.4f, cap.getY(), bottom,
                                                     centre.x + capRadius * 0.4f, cap.getBottom(), false));
        }
        else
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF403F3E), centre.x, cap.getY(), juce::Colour (0xFF181817),
                                                     centre.x, cap.getBottom(), false));
        }
        g.fillEllipse (cap);
        g.setColour (juce::Colours::white.withAlpha (silver || white ? 0.5f : 0.12f));
        g.drawEllipse (cap.reduced (1.0f), 1.0f);

        // Specular highlight on the cap, fixed while the knob turns.
        {
            // The clip to the cap must end with this block, because the pointer drawn next runs
            // out over the skirt.
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (
                [&]
                {
                    juce::Path clip;
                    clip.addEllipse (cap);
                    return clip;
                }());
            // Placed by the picture's highlight angle and not by the value angle, which is what
            // keeps the light still: -0.8 is about 46 degrees left of the top.
            const auto spot = polar (centre, capRadius * 0.55f, highlightAngle);
            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (silver || white ? 0.45f : 0.14f), spot.x,
                                                     spot.y, juce::Colours::white.withAlpha (0.0f), spot.x + capRadius * 0.9f,
                                                     spot.y, true));
            g.fillEllipse (cap);
        }

        // Pointer: from near the centre out over the skirt, high contrast on every cap.
        const auto pointerColour = silver || white ? juce::Colour (0xFF161616) : style::legend;
        g.setColour (pointerColour);
        juce::Path pointer;
        // Drawn last, so that neither the cap nor its highlight covers it. It ends 1 px short of
        // the skirt's edge.
        pointer.startNewSubPath (polar (centre, capRadius * 0.3f, angle));
        pointer.lineTo (polar (centre, skirtRadius - 1.0f, angle));
        g.strokePath (pointer,
                      juce::PathStrokeType (large ? 4.0f : 3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Wheels ------------------------------------------------------------------------------------------

    void paintWheelFrame (juce::Graphics& g, const constants::skin::Image& image, float proportion, bool centred)
    {
        // One frame of a wheel seen from the front: a dark slot, the drum in it, the ribs and the
        // position marker. `centred` adds notches at the middle of the slot's sides.
        const auto w = float (image.frameWidth), h = float (image.frameHeight);
        const juce::Rectangle<float> slot { 0.0f, 0.0f, w, h };

        g.setColour (style::well);
        g.fillRoundedRectangle (slot, 6.0f);
        g.setColour (juce::Colour (0xFF3A3938));
        g.drawRoundedRectangle (slot.reduced (0.5f), 6.0f, 1.0f);

        const auto drum = slot.reduced (7.0f, 10.0f);
        juce::ColourGradient shading (juce::Colour (0xFF0A0A0A), 0.0f, drum.getY(), juce::Colour (0xFF0A0A0A), 0.0f,
                                      drum.getBottom(), false);
        // The lighter colour halfway down, between dark ends, makes the flat drum look round.
        shading.addColour (0.5, juce::Colour (0xFF3C3B3A));
        g.setGradientFill (shading);
        g.fillRoundedRectangle (drum, 4.0f);

        // Ribs move with the wheel; spacing shrinks toward the ends as on a cylinder.
        constexpr int numRibs = 36;
        // Over the whole range the ribs shift by 0.35 of the drum's phase, which is 12.6 of the 36
        // rib spacings.
        const auto travel = proportion * drum.getHeight() * 0.35f;
        for (int i = 0; i < numRibs; ++i)
        {
            // Wraps into the range from 0 to 1, so a rib that leaves at the top comes back at the
            // bottom and their number stays the same.
            auto phase = std::fmod (float (i) / float (numRibs) + travel / drum.getHeight(), 1.0f);
            // Spreads the phase over half a turn, from -90 to +90 degrees. Phase 0.5 lies at the
            // centre, while 0.75 is 45 degrees and lies 0.354 of the drum's height above it. A
            // growing proportion moves the ribs up, the same way as the marker.
            const auto theta = (phase - 0.5f) * juce::MathConstants<float>::pi;
            const auto y = drum.getCentreY() - std::sin (theta) * drum.getHeight() * 0.5f;
            // Falls to zero at both ends of the drum, so the ribs fade out there and their
            // wrapping from top to bottom can't be seen.
            const auto brightness = std::cos (theta);
            g.setColour (juce::Colours::black.withAlpha (0.55f * brightness));
            g.drawHorizontalLine (int (y), drum.getX() + 2.0f, drum.getRight() - 2.0f);
        }

        // Marker: a bright bar at the wheel's position, bottom for 0 and top for 1.
        const auto markerY = drum.getBottom() - 14.0f - proportion * (drum.getHeight() - 28.0f);
        g.setColour (style::legend);
        g.fillRoundedRectangle ({ drum.getX() + 3.0f, markerY - 3.0f, drum.getWidth() - 6.0f, 6.0f }, 2.0f);

        // The marker stands level with these notches at proportion 0.5. Only an odd number of
        // frames has a frame at exactly that value.
        if (centred)
        {
            g.setColour (style::lightGrey.withAlpha (0.8f));
            g.drawLine (1.0f, h * 0.5f, 5.0f, h * 0.5f, 2.0f);
            g.drawLine (w - 5.0f, h * 0.5f, w - 1.0f, h * 0.5f, 2.0f);
        }
    }

    // Buttons -----------------------------------------------------------------------------------------

    juce::Colour ledColour (const constants::skin::Image& image, int ledIndex)
    {
        // The layer B variant is tested first, so its lamps all take the second accent whatever
        // their index.
        if (image.variant == Variant::layerB)
            return style::accentB;
        // The layer lamps of a four-state two-LED button: A red, B amber.
        if (image.numLeds == 2 && image.getNumStates() == 4 && ledIndex == 1)
            return style::accentB;
        return style::accentA;
    }

    // Decodes a button's state into its lamps. A single lamp is on in state 1. With two states one
    // of the two lamps is lit at any time: state 0 lights lamp 0 and state 1 lamp 1. With three,
    // state 0 is dark and states 1 and 2 light lamps 0 and 1. With four, the state is a bit mask,
    // so 3 lights both.
    bool isLedLit (const constants::skin::Image& image, int state, int ledIndex)
    {
        const auto numStates = image.getNumStates();
        if (image.numLeds == 1)
            return state == 1;
        if (numStates == 2)
            return state == ledIndex;
        if (numStates == 3)
            return state == ledIndex + 1;
        return (state & (1 << ledIndex)) != 0;
    }

    void paintLedButtonFrame (juce::Graphics& g, const constants::skin::Image& image, int state, bool pressed)
    {
        const auto w = float (image.frameWidth);
        const auto ledY = 9.0f;
        for (int led = 0; led < image.numLeds; ++led)
        {
            // One lamp sits in the middle and two sit 10 px to either side of it. A third would
            // land on the second, so the drawing is meant for at most two.
            const auto x = image.numLeds == 1 ? w * 0.5f : w * 0.5f + (led == 0 ? -10.0f : 10.0f);
            drawLamp (g, { x, ledY }, 4.5f, isLedLit (image, state, led), ledColour (image, led));
        }

        const auto travel = pressed ? 2.0f : 0.0f;
        // A pressed cap moves down 2 px without changing its size. Raised, it ends 5 px above the
        // frame's bottom, which leaves room for the shadow: 3 px of offset and 1 px of spread.
        const juce::Rectangle<float> cap { 8.0f, 22.0f + travel, w - 16.0f, float (image.frameHeight) - 27.0f };

        // The cap rests on the panel while pressed, so it throws no shadow.
        if (! pressed)
        {
            g.setColour (juce::Colours::black.withAlpha (0.55f));
            g.fillRoundedRectangle (cap.translated (0.0f, 3.0f).expanded (1.0f), 5.0f);
        }

        const auto top = image.whiteCap ? juce::Colour (0xFFF1ECE7) : juce::Colour (0xFF3A3938);
        const auto bottom = image.whiteCap ? juce::Colour (0xFFC4BEB8) : juce::Colour (0xFF171716);
        g.setGradientFill (juce::ColourGradient (pressed ? top.darker (0.25f) : top, 0.0f, cap.getY(),
                                                 pressed ? bottom.darker (0.2f) : bottom, 0.0f, cap.getBottom(), false));
        g.fillRoundedRectangle (cap, 4.0f);
        g.setColour (image.whiteCap ? juce::Colour (0xFF7E7873) : juce::Colour (0xFF050505));
        g.drawRoundedRectangle (cap, 4.0f, 1.2f);
        g.setColour (juce::Colours::white.withAlpha (image.whiteCap ? 0.8f : 0.16f));
        g.drawHorizontalLine (int (cap.getY() + 2.0f), cap.getX() + 4.0f, cap.getRight() - 4.0f);
    }

    // Draws a symbol scaled to `area`. The cases share one path: those that break leave an open
    // line for the stroke at the end, while those that return have already painted themselves,
    // mostly as filled shapes. A new case has to do one or the other.
    void paintSymbol (juce::Graphics& g, Symbol symbol, juce::Rectangle<float> area, juce::Colour colour, float thickness)
    {
        g.setColour (colour);
        juce::Path p;
        const auto stroke = juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        const auto l = area.getX(), r = area.getRight(), t = area.getY(), b = area.getBottom();
        const auto cx = area.getCentreX(), cy = area.getCentreY(), w = area.getWidth(), h = area.getHeight();

        switch (symbol)
        {
            case Symbol::lock:
            {
                const juce::Rectangle<float> body { l + w * 0.15f, cy - h * 0.02f, w * 0.7f, h * 0.5f };
                g.fillRoundedRectangle (body, 2.0f);
                // The shackle is a half arc centred on the top edge of the body, so its ends meet
                // the body without a gap.
                p.addCentredArc (cx, body.getY(), w * 0.24f, h * 0.3f, 0.0f, -juce::MathConstants<float>::halfPi,
                                 juce::MathConstants<float>::halfPi, true);
                g.strokePath (p, juce::PathStrokeType (thickness));
                return;
            }
            case Symbol::link:
                // Each of the two pills takes 55 percent of the width, so they overlap by a tenth
                // of it in the middle and look linked.
                p.addRoundedRectangle (l, cy - h * 0.22f, w * 0.55f, h * 0.44f, h * 0.22f);
                p.addRoundedRectangle (r - w * 0.55f, cy - h * 0.22f, w * 0.55f, h * 0.44f, h * 0.22f);
                g.strokePath (p, stroke);
                return;
            case Symbol::menu:
                for (int i = -1; i <= 1; ++i)
                    g.fillRoundedRectangle ({ l, cy + float (i) * h * 0.33f - thickness * 0.5f, w, thickness }, thickness * 0.5f);
                return;
            case Symbol::arrowUp:
                p.addTriangle (l, b, r, b, cx, t);
                g.fillPath (p);
                return;
            case Symbol::arrowDown:
                p.addTriangle (l, t, r, t, cx, b);
                g.fillPath (p);
                return;
            case Symbol::arrowLeft:
                p.addTriangle (r, t, r, b, l, cy);
                g.fillPath (p);
                return;
            case Symbol::arrowRight:
                p.addTriangle (l, t, l, b, r, cy);
                g.fillPath (p);
                return;
            case Symbol::riseArrow:
                // The shaft and the arrow head are separate subpaths of one path, so a single
                // stroke draws both with the same round joints.
                p.startNewSubPath (l, b);
                p.lineTo (r, t);
                p.startNewSubPath (r - w * 0.45f, t);
                p.lineTo (r, t);
                p.lineTo (r, t + h * 0.45f);
                g.strokePath (p, stroke);
                return;
            case Symbol::fallArrow:
                p.startNewSubPath (l, t);
                p.lineTo (r, b);
                p.startNewSubPath (r - w * 0.45f, b);
                p.lineTo (r, b);
                p.lineTo (r, b - h * 0.45f);
                g.strokePath (p, stroke);
                return;
            case Symbol::sine:
            case Symbol::randomSine:
            {
                constexpr int numPoints = 40;
                for (int i = 0; i <= numPoints; ++i)
                {
                    const auto x = float (i) / float (numPoints);
                    auto y = std::sin (x * juce::MathConstants<float>::twoPi);
                    // Makes the first half-wave lower than the second. The change comes at x 0.5,
                    // where the sine crosses zero, so the line has no jump.
                    if (symbol == Symbol::randomSine)
                        y *= (x < 0.5f ? 0.6f : 1.0f);
                    // The wave is subtracted because y grows downwards, which puts the positive
                    // half on top. Its peaks stay 5 percent of the height away from the area's
                    // edges.
                    const juce::Point<float> point { l + x * w, cy - y * h * 0.45f };
                    if (i == 0)
                        p.startNewSubPath (point);
                    else
                        p.lineTo (point);
                }
                break;
            }
            case Symbol::triangle:
                p.startNewSubPath (l, cy);
                p.lineTo (l + w * 0.25f, t);
                p.lineTo (l + w * 0.75f, b);
                p.lineTo (r, cy);
                break;
            case Symbol::rampUp:
                p.startNewSubPath (l, b);
                p.lineTo (r, t);
                p.lineTo (r, b);
                break;
            case Symbol::rampDown:
                p.startNewSubPath (l, b);
                p.lineTo (l, t);
                p.lineTo (r, b);
                break;
            case Symbol::square:
                p.startNewSubPath (l, b);
                p.lineTo (l, t);
                p.lineTo (cx, t);
                p.lineTo (cx, b);
                p.lineTo (r, b);
                p.lineTo (r, t);
                break;
            // The upper level lies 30 percent below the top and the shape ends on the base line,
            // which sets it apart from the full square above.
            case Symbol::unipolarSquare:
                p.startNewSubPath (l, b);
                p.lineTo (l, t + h * 0.3f);
                p.lineTo (cx, t + h * 0.3f);
                p.lineTo (cx, b);
                p.lineTo (r, b);
                break;
            case Symbol::noise:
            {
                // Fixed levels, measured from the top as parts of the height, make the noise
                // symbol look the same whenever it is painted. The nine points span eight equal
                // steps, so the last one falls on the right edge.
                const float ys[] { 0.5f, 0.1f, 0.8f, 0.3f, 0.95f, 0.0f, 0.6f, 0.25f, 0.7f };
                for (size_t i = 0; i < std::size (ys); ++i)
                {
                    const juce::Point<float> point { l + w * float (i) / float (std::size (ys) - 1), t + h * ys[i] };
                    if (i == 0)
                        p.startNewSubPath (point);
                    else
                        p.lineTo (point);
                }
                break;
            }
            case Symbol::none: return;
        }

        g.strokePath (p, stroke);
    }

    void paintToggleFrame (juce::Graphics& g, const constants::skin::Image& image, bool on)
    {
        const auto area = juce::Rectangle<float> (float (image.frameWidth), float (image.frameHeight)).reduced (1.0f);
        // The accent follows the layer the picture belongs to. It colours the fill, the outline,
        // the strip and the symbol, so one painter serves both layers.
        const auto accent = style::accent (image.variant == Variant::layerB);
        const auto caption = image.captions.isEmpty() ? juce::String() : image.captions[0];
        // Captions "A", "B" and "ON" fill the whole button with the accent when on. Others keep a
        // dark face and get a thin accent strip along the bottom, and their text stays light; on
        // the filled ones it turns dark to remain readable.
        const bool filledWhenOn = caption == "A" || caption == "B" || caption == "ON";

        if (on && filledWhenOn)
        {
            g.setColour (accent);
            g.fillRoundedRectangle (area, 4.0f);
        }
        else
        {
            g.setGradientFill (juce::ColourGradient (on ? juce::Colour (0xFF4A4846) : juce::Colour (0xFF302F2E), 0.0f,
                                                     area.getY(), on ? juce::Colour (0xFF353332) : juce::Colour (0xFF201F1E),
                                                     0.0f, area.getBottom(), false));
            g.fillRoundedRectangle (area, 4.0f);
        }

        g.setColour (on ? accent : juce::Colour (0xFF4E4C4A));
        g.drawRoundedRectangle (area, 4.0f, on ? 1.6f : 1.0f);

        if (on && ! filledWhenOn)
        {
            g.setColour (accent);
            g.fillRoundedRectangle ({ area.getX() + 5.0f, area.getBottom() - 4.0f, area.getWidth() - 10.0f, 2.5f }, 1.0f);
        }

        const auto textColour = on ? (filledWhenOn ? juce::Colour (0xFF1A1918) : style::legend) : style::lightGrey;
        // Icon toggles share the face painted so far but leave before the caption is drawn. The
        // symbol takes 62 percent of the shorter side, so it stays square on oblong buttons.
        if (image.kind == Kind::iconToggle)
        {
            const auto side = juce::jmin (area.getWidth(), area.getHeight()) * 0.62f;
            paintSymbol (g, image.symbol, juce::Rectangle<float> (side, side).withCentre (area.getCentre()),
                         on ? accent.brighter (0.2f) : style::lightGrey, 2.0f);
            return;
        }

        // Only the caption "ON" changes with the state and reads "OFF" when the toggle is off. The
        // fill test above uses the unchanged caption, so it doesn't depend on this swap.
        const auto text = caption == "ON" && ! on ? juce::String ("OFF") : caption;
        // A single letter may grow to 32, longer captions to the normal caption height; both are
        // held to 62 percent of the button's height, so 40 px give at most 24.8.
        const auto height = juce::jmin (area.getHeight() * 0.62f, caption.length() == 1 ? 32.0f : style::captionHeight);
        // Trimming the LED margin on the right centres the caption in the space that is left, away
        // from the margin.
        drawText (g, text, area.reduced (3.0f, 0.0f).withTrimmedRight (float (image.ledMargin)), height, true, textColour);
    }

    // Draws one of three kinds of button: a bare symbol, a window without text, or a captioned
    // cap. The kind is tested before the caption, so an icon button without a caption doesn't turn
    // into a window.
    void paintMomentaryFrame (juce::Graphics& g, const constants::skin::Image& image, bool pressed)
    {
        const auto area = juce::Rectangle<float> (float (image.frameWidth), float (image.frameHeight)).reduced (1.0f);
        const auto accent = style::accent (image.variant == Variant::layerB);
        const auto caption = image.captions.isEmpty() ? juce::String() : image.captions[0];

        if (image.kind == Kind::iconButton)
        {
            // The path decides the inset and the pressed colour: pictures with "xlfo" in their
            // path light up in the layer's accent, others in the legend colour. Renaming such a
            // picture changes how it looks.
            const auto inset = image.path.contains ("xlfo") ? 5.0f : 4.0f;
            const auto symbolArea = area.reduced (inset, inset * 0.9f);
            const auto colour = image.path.contains ("xlfo") ? (pressed ? accent : style::lightGrey)
                                                             : (pressed ? style::legend : style::lightGrey);
            paintSymbol (g, image.symbol, symbolArea, colour, 2.2f);
            return;
        }

        if (caption.isEmpty())
        {
            // The layer name window: a recessed display the name label is drawn into.
            g.setColour (juce::Colour (0xFF121212));
            g.fillRoundedRectangle (area, 5.0f);
            g.setColour (pressed ? style::grey : juce::Colour (0xFF3E3C3B));
            g.drawRoundedRectangle (area, 5.0f, pressed ? 2.0f : 1.2f);
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.drawHorizontalLine (int (area.getY() + 2.0f), area.getX() + 5.0f, area.getRight() - 5.0f);
            return;
        }

        // The raised cap is lighter at the top. Pressed, the gradient runs the other way, darker
        // at the top, so the cap looks sunken; the caption moves down 1 px with it.
        g.setGradientFill (juce::ColourGradient (pressed ? juce::Colour (0xFF2A2928) : juce::Colour (0xFF454342), 0.0f,
                                                 area.getY(), pressed ? juce::Colour (0xFF3A3837) : juce::Colour (0xFF2B2A29),
                                                 0.0f, area.getBottom(), false));
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (pressed ? style::lightGrey : juce::Colour (0xFF5A5856));
        g.drawRoundedRectangle (area, 4.0f, 1.0f);
        drawText (g, caption, area.reduced (3.0f, 0.0f).translated (0.0f, pressed ? 1.0f : 0.0f),
                  juce::jmin (area.getHeight() * 0.6f, style::captionHeight), true,
                  pressed ? juce::Colours::white : style::legend);
    }

    // The states differ by more than the symbol's colour: 0 is a grey symbol, 1 only brightens it,
    // and 2 also lightens the face and gives it a thicker outline in the accent.
    void paintXlfoShapeFrame (juce::Graphics& g, const constants::skin::Image& image, int state)
    {
        const auto area = juce::Rectangle<float> (float (image.frameWidth), float (image.frameHeight)).reduced (0.5f);
        const auto accent = style::accent (image.variant == Variant::layerB);

        g.setColour (state == 2 ? juce::Colour (0xFF3A3837) : juce::Colour (0xFF1C1B1A));
        g.fillRoundedRectangle (area, 3.0f);
        g.setColour (state == 2 ? accent : juce::Colour (0xFF4A4846));
        g.drawRoundedRectangle (area, 3.0f, state == 2 ? 1.5f : 1.0f);

        const auto colour = state == 0 ? style::lightGrey : (state == 1 ? style::legend : accent);
        paintSymbol (g, image.symbol, area.reduced (4.5f, 6.0f), colour, 1.6f);
    }

    // Displays and value lists ------------------------------------------------------------------------

    void paintValueListFrame (juce::Graphics& g, const constants::skin::Image& image, const juce::String& value)
    {
        const auto area = juce::Rectangle<float> (float (image.frameWidth), float (image.frameHeight)).reduced (0.5f);
        g.setColour (juce::Colour (0xFF161615));
        g.fillRoundedRectangle (area, 3.0f);
        g.setColour (juce::Colour (0xFF4A4846));
        g.drawRoundedRectangle (area, 3.0f, 1.0f);

        const auto arrowSize = 7.0f;
        juce::Path arrow;
        const auto ax = area.getRight() - 11.0f, ay = area.getCentreY();
        // The arrow covers 7.5 to 14.5 px from the right edge, and the text area below keeps 18 px
        // free there, so text and arrow stay 3.5 px apart.
        arrow.addTriangle (ax - arrowSize * 0.5f, ay - 2.0f, ax + arrowSize * 0.5f, ay - 2.0f, ax, ay + 3.0f);
        g.setColour (style::grey);
        g.fillPath (arrow);

        // The largest type, down to a floor, at which the value fits beside the arrow.
        const auto textArea = area.withTrimmedLeft (5.0f).withTrimmedRight (18.0f);
        constexpr float smallestHeight = 11.0f;
        auto height = juce::jmin (style::captionHeight, area.getHeight() * 0.62f);
        // Goes down in steps of 0.5 until the measured text fits. The floor is tested before the
        // step, so the height can end slightly below it: 11.2 still becomes 10.7. A value that is
        // too wide even then is left to drawText's squeezing.
        while (height > smallestHeight && style::font (height, true).getStringWidthFloat (value) > textArea.getWidth())
            height -= 0.5f;
        drawText (g, value, textArea, height, true, style::legend);
    }

    /** Seven segments a to g of one digit in a unit box. */
    void paintDigit (juce::Graphics& g, int digit, juce::Rectangle<float> box, juce::Colour colour)
    {
        // Bit s of an entry switches segments[s] on, so the order of the rectangles below and the
        // bits here belong together. The entry is picked by the digit, 0 to 9.
        static const int segmentsOfDigit[10] { 0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F };
        // The stroke width follows the box's width, and the offsets below are parts of it, so the
        // gaps between the segments scale with the digit.
        const auto t = box.getWidth() * 0.22f;
        const auto w = box.getWidth(), h = box.getHeight();
        const auto half = h * 0.5f;
        // These positions are relative to the box's corner; the loop adds the box's position when
        // it draws.
        const juce::Rectangle<float> segments[7] {
            { t * 0.6f, 0.0f, w - t * 1.2f, t }, // a
            { w - t, t * 0.6f, t, half - t * 0.9f }, // b
            { w - t, half + t * 0.3f, t, half - t * 0.9f }, // c
            { t * 0.6f, h - t, w - t * 1.2f, t }, // d
            { 0.0f, half + t * 0.3f, t, half - t * 0.9f }, // e
            { 0.0f, t * 0.6f, t, half - t * 0.9f }, // f
            { t * 0.6f, half - t * 0.5f, w - t * 1.2f, t }, // g
        };

        for (int s = 0; s < 7; ++s)
        {
            // A negative digit means blank. It is tested first, so that it never becomes an index
            // into the table.
            const bool lit = digit >= 0 && (segmentsOfDigit[digit] & (1 << s)) != 0;
            // Unlit segments stay faintly visible, as on a real display. A blank place therefore
            // still shows the ghost of all seven.
            g.setColour (lit ? colour : colour.withAlpha (0.07f));
            g.fillRoundedRectangle (segments[s].translated (box.getX(), box.getY()).reduced (0.6f), t * 0.4f);
        }
    }

    void paintSegmentFrame (juce::Graphics& g, const constants::skin::Image& image, const juce::String& value)
    {
        const auto area = juce::Rectangle<float> (float (image.frameWidth), float (image.frameHeight));
        g.setColour (juce::Colour (0xFF0B0B0B));
        g.fillRoundedRectangle (area.reduced (0.5f), 4.0f);
        g.setColour (juce::Colour (0xFF3A3938));
        g.drawRoundedRectangle (area.reduced (0.5f), 4.0f, 1.0f);

        const auto colour = style::accent (image.variant == Variant::layerB);
        const auto digitHeight = area.getHeight() * 0.72f;
        const auto digitWidth = digitHeight * 0.54f;
        const auto gap = digitWidth * 0.35f;
        const auto top = area.getCentreY() - digitHeight * 0.5f;
        // The right edge of the second digit. Half a gap lies on either side of the picture's
        // centre, so the pair is centred: the first digit starts at centre - digitWidth - gap / 2
        // and the second at centre + gap / 2.
        const auto right = area.getCentreX() + digitWidth + gap * 0.5f;

        // A short value is filled up with spaces on the left, so "7" becomes " 7" and shows a
        // blank first place. Of a longer one only the first two characters are drawn.
        const auto text = value.paddedLeft (' ', 2);
        for (int i = 0; i < 2; ++i)
        {
            const auto c = text[i];
            // Anything but a decimal digit, the padding included, becomes -1 and is drawn blank.
            const auto digit = c >= '0' && c <= '9' ? int (c - '0') : -1;
            const juce::Rectangle<float> box { right - float (2 - i) * digitWidth - float (1 - i) * gap, top, digitWidth,
                                               digitHeight };
            g.setColour (colour.withAlpha (0.25f));
            if (digit >= 0)
            {
                juce::Graphics::ScopedSaveState save (g);
                // The glow is the same digit, 1 px larger and mostly transparent, and must be
                // painted before the digit that goes on top. Blank places have none.
                paintDigit (g, digit, box.expanded (1.0f), colour.withAlpha (0.18f)); // glow
            }
            paintDigit (g, digit, box, colour);
        }
    }

    // One lamp with a caption beneath it for every entry in the caption list, spread evenly: five
    // captions in 150 px give cells of 30 px with lamps at 15, 45 and so on. An index outside the
    // list leaves all lamps dark.
    void paintOctaveFrame (juce::Graphics& g, const constants::skin::Image& image, int litIndex)
    {
        const auto numLamps = image.captions.size();
        const auto cell = float (image.frameWidth) / float (numLamps);
        for (int i = 0; i < numLamps; ++i)
        {
            const auto cx = cell * (float (i) + 0.5f);
            drawLamp (g, { cx, 8.0f }, 4.5f, i == litIndex, style::accent (image.variant == Variant::layerB));
            drawText (g, image.captions[i], { cx - cell * 0.5f, 15.0f, cell, 15.0f }, 13.0f, true, style::lightGrey);
        }
    }

    // Pictures ----------------------------------------------------------------------------------------

    void paintPicture (juce::Graphics& g, const constants::skin::Image& image)
    {
        // Icons are told apart by their kind and the other pictures by their path. A path not
        // listed here paints nothing, and the frame stays transparent.
        const auto w = float (image.frameWidth), h = float (image.frameHeight);
        const auto& path = image.path;

        if (image.kind == Kind::icon)
        {
            paintSymbol (g, image.symbol, juce::Rectangle<float> (w, h).reduced (3.0f), style::lightGrey, 2.0f);
        }
        else if (path == "misc/xlfo-grid.png")
        {
            g.setColour (juce::Colour (0xFF131312));
            g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
            constexpr int divisions = 8;
            for (int i = 1; i < divisions; ++i)
            {
                const auto x = w * float (i) / float (divisions), y = h * float (i) / float (divisions);
                g.setColour (i == divisions / 2 ? juce::Colour (0xFF3C3A39) : juce::Colour (0xFF242322));
                g.drawVerticalLine (int (x), 2.0f, h - 2.0f);
                g.drawHorizontalLine (int (y), 2.0f, w - 2.0f);
            }
            g.setColour (juce::Colour (0xFF403E3D));
            g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 4.0f, 1.0f);
        }
        else if (path == "misc/binding-line.png")
        {
            // A bar along the top with a leg down each side, open at the bottom. Only the legs
            // follow the frame's height.
            g.setColour (style::grey);
            g.drawLine (1.0f, 2.0f, w - 1.0f, 2.0f, 2.0f);
            g.drawLine (1.0f, 1.0f, 1.0f, h, 2.0f);
            g.drawLine (w - 1.0f, 1.0f, w - 1.0f, h, 2.0f);
        }
        else if (path == "sliders/keyboard-split-thumb.png")
        {
            juce::Path thumb;
            // Points downwards, with the tip in the middle of the width, so the thumb's position
            // reads at its centre.
            thumb.addTriangle (1.0f, 1.0f, w - 1.0f, 1.0f, w * 0.5f, h - 1.0f);
            g.setColour (style::legend);
            g.fillPath (thumb);
            g.setColour (style::outline);
            g.strokePath (thumb, juce::PathStrokeType (1.5f));
        }
    }
} // namespace

// Builds the strip for one catalogue entry, with the frames stacked downwards: frame n starts at n
// * frameHeight. Readers of the strip depend on this order. What a painter leaves out stays
// transparent, because the image starts out cleared.
juce::Image paintImage (const constants::skin::Image& image)
{
    juce::Image result (juce::Image::ARGB, image.getImageWidth(), image.getImageHeight(), true);
    juce::Graphics g (result);

    for (int frame = 0; frame < image.numFrames; ++frame)
    {
        // Undoes the origin and the clip after each frame. Without it the offsets would add up, as
        // setOrigin works from the current origin.
        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (0, frame * image.frameHeight);
        // Keeps halos and shadows that reach past a frame's edge out of the frames above and
        // below.
        g.reduceClipRegion (0, 0, image.frameWidth, image.frameHeight);

        // With pressed frames, raised and pressed pictures alternate: frames 0 and 1 are state 0
        // up and down, frames 2 and 3 are state 1 up and down. Without them the frame number is
        // the state itself.
        const auto state = image.hasPressedFrames ? frame / 2 : frame;
        const bool pressed = image.hasPressedFrames && frame % 2 == 1;
        // Dividing by numFrames - 1 lets the last frame reach exactly 1: of 101 frames, frame 50
        // gives 0.5 and frame 100 gives 1. A single frame is handled apart, since it would divide
        // by zero.
        const auto proportion = image.numFrames > 1 ? float (frame) / float (image.numFrames - 1) : 0.0f;

        switch (image.kind)
        {
            case Kind::knob: paintKnobFrame (g, image, image.path, proportion); break;
            case Kind::wheel: paintWheelFrame (g, image, proportion, image.path.contains ("pitch")); break;
            case Kind::ledButton: paintLedButtonFrame (g, image, state, pressed); break;
            case Kind::textToggle:
            case Kind::iconToggle: paintToggleFrame (g, image, state == 1); break;
            // These buttons have just two frames, raised and pressed, and read the pressed one as
            // state 1. The `pressed` flag isn't passed to them; only the LED buttons use it.
            case Kind::textButton:
            case Kind::iconButton: paintMomentaryFrame (g, image, state == 1); break;
            case Kind::led:
                drawLamp (g, { image.frameWidth * 0.5f, image.frameHeight * 0.5f }, 5.0f, state == 1,
                          style::accent (image.variant == Variant::layerB));
                break;
            // The state picks the caption here and in the segment display, so these entries need
            // one caption per frame, in frame order.
            case Kind::valueList: paintValueListFrame (g, image, image.captions[state]); break;
            case Kind::segmentDisplay: paintSegmentFrame (g, image, image.captions[state]); break;
            case Kind::octaveLeds: paintOctaveFrame (g, image, state); break;
            case Kind::xlfoShape: paintXlfoShapeFrame (g, image, state); break;
            case Kind::icon:
            case Kind::picture: paintPicture (g, image); break;
        }
    }

    return result;
}

// Paints one key in one combination of pressed keys. For a black key, asset 1 is down and any
// other value is up. For a white key, `asset` is a bit mask that also tells whether the neighbours
// are down, because their sides show or hide with them.
juce::Image paintKeyboardKey (int note, int asset)
{
    namespace kb = constants::keyboard;
    const auto bounds = kb::getAssetBounds (note);
    juce::Image result (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
    juce::Graphics g (result);
    const auto w = float (bounds.getWidth()), h = float (bounds.getHeight());

    if (kb::isBlack (note))
    {
        const bool down = asset == 1;
        const juce::Rectangle<float> body { 0.0f, 0.0f, w, h };
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRoundedRectangle (body.translated (3.0f, 0.0f).withTrimmedTop (-4.0f), 4.0f);
        g.setColour (juce::Colour (0xFF0C0C0C));
        g.fillRoundedRectangle (body, 3.5f);

        // The front bevel shrinks from 24 to 10 px when the key goes down, which makes it look
        // tilted away. The top surface takes up the difference, so the picture's size doesn't
        // change.
        const auto bevel = down ? 10.0f : 24.0f;
        const auto top = body.reduced (4.0f, 0.0f).withTrimmedBottom (bevel);
        g.setGradientFill (juce::ColourGradient (down ? juce::Colour (0xFF1E1E1E) : juce::Colour (0xFF2A2A2A), 0.0f, 0.0f,
                                                 down ? juce::Colour (0xFF141414) : juce::Colour (0xFF181818), 0.0f,
                                                 top.getBottom(), false));
        g.fillRoundedRectangle (top, 2.5f);
        g.setGradientFill (
            juce::ColourGradient (juce::Colour (0xFF3C3C3C), 0.0f, top.getBottom(), juce::Colour (0xFF121212), 0.0f, h, false));
        // Stops 3 px above the bottom, where the dark body remains as the key's lower edge.
        g.fillRoundedRectangle ({ top.getX(), top.getBottom(), top.getWidth(), bevel - 3.0f }, 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.10f));
        g.drawVerticalLine (int (top.getX() + 2.0f), 4.0f, top.getBottom() - 4.0f);
        return result;
    }

    const bool first = note == kb::firstNote, last = note == kb::lastNote;
    // From the highest bit down, the mask means lower neighbour, this key, upper neighbour. The
    // end keys have one neighbour less and use two bits: this key and upper for the first, lower
    // and this key for the last. Asset 2 thus means "this key down" on inner keys and on the
    // first, but "lower neighbour down" on the last.
    const bool lowerDown = first ? false : (last ? (asset & 2) != 0 : (asset & 4) != 0);
    const bool selfDown = first ? (asset & 2) != 0 : (last ? (asset & 1) != 0 : (asset & 2) != 0);
    const bool upperDown = last ? false : (asset & 1) != 0;

    // The key's outline; the parts under its black neighbours are cut out afterwards, so the picture's
    // solid pixels (its hit area) never cover a black key.
    juce::Path shape;
    // Starts 4 px above the picture, so the rounded upper corners fall outside it and only the
    // lower ones show. The half pixels keep the 1 px outline inside on the other sides.
    shape.addRoundedRectangle (0.5f, -4.0f, w - 1.0f, h + 3.5f, 4.0f);

    const auto face = selfDown ? juce::Colour (0xFFE6E0D6) : juce::Colour (0xFFF4F0EA);
    const auto foot = selfDown ? juce::Colour (0xFFCFC8BC) : juce::Colour (0xFFDDD7CE);
    g.setGradientFill (juce::ColourGradient (face, 0.0f, 0.0f, foot, 0.0f, h, false));
    g.fillPath (shape);

    {
        juce::Graphics::ScopedSaveState save (g);
        // Holds the lip and the shading inside the rounded lower corners. The outline is stroked
        // after this block, as the clip would take away its outer half.
        g.reduceClipRegion (shape);

        // Front lip: tall when up, short when pressed.
        const auto lip = selfDown ? 7.0f : 15.0f;
        g.setGradientFill (
            juce::ColourGradient (juce::Colour (0xFFFFFFFF), 0.0f, h - lip, juce::Colour (0xFFC9C2B7), 0.0f, h, false));
        g.fillRect (0.0f, h - lip, w, lip);
        g.setColour (juce::Colour (0xFF9C958B));
        g.drawHorizontalLine (int (h - lip), 1.0f, w - 1.0f);

        // A pressed key shades its top, where it dips under the key bed.
        if (selfDown)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.28f), 0.0f, 0.0f,
                                                     juce::Colours::transparentBlack, 0.0f, 60.0f, false));
            g.fillRect (0.0f, 0.0f, w, 60.0f);
        }

        // A pressed neighbour bares this key's side.
        constexpr float sideShade = 7.0f;
        // Only a raised key shows its side: when both are down they are level again and there is
        // nothing to shade.
        if (lowerDown && ! selfDown)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.3f), 0.0f, 0.0f,
                                                     juce::Colours::transparentBlack, sideShade, 0.0f, false));
            g.fillRect (0.0f, 0.0f, sideShade, h);
        }
        if (upperDown && ! selfDown)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.3f), w, 0.0f,
                                                     juce::Colours::transparentBlack, w - sideShade, 0.0f, false));
            g.fillRect (w - sideShade, 0.0f, sideShade, h);
        }
    }

    g.setColour (juce::Colour (0xFF6E685F));
    g.strokePath (shape, juce::PathStrokeType (1.0f));

    // Cuts the black neighbours out of the finished key. This must follow the outline, or the
    // outline would be drawn across the openings.
    for (const auto neighbour : { note - 1, note + 1 })
    {
        // The range is tested first, so isBlack is asked only about notes on this keyboard. A
        // white neighbour needs no cut.
        if (neighbour < kb::firstNote || neighbour > kb::lastNote || ! kb::isBlack (neighbour))
            continue;

        const auto span = kb::getKeySpan (neighbour);
        // Turns the black key's span into picture columns, with 1 px to spare on both sides, held
        // within the picture. For a picture at x 100 that is 40 wide and a black key from 130.4 to
        // 152.2, the cut goes from 29 to 40.
        const auto left = juce::jmax (0, int (std::floor (span.getStart())) - bounds.getX() - 1);
        const auto right = juce::jmin (bounds.getWidth(), int (std::ceil (span.getEnd())) - bounds.getX() + 1);
        const auto depth = kb::getAssetBounds (neighbour).getHeight() + 1;
        // Clears the pixels of the image itself, since painting with a transparent colour would
        // leave them as they are. The cut starts at the top row and goes 1 px deeper than the
        // black key's picture.
        result.clear ({ left, 0, right - left, depth });

        g.setColour (juce::Colour (0xFF6E685F));
        // The outline went with the cut, so its edges are drawn anew. A side that falls on the
        // picture's border gets no line, because the opening goes on into the next key there.
        if (left > 0)
            g.drawVerticalLine (left - 1, 0.0f, float (depth));
        if (right < bounds.getWidth())
            g.drawVerticalLine (right, 0.0f, float (depth));
        // Runs one pixel past both sides of the cut, within the picture, so it joins the vertical
        // lines at the corners.
        g.drawHorizontalLine (depth, float (juce::jmax (0, left - 1)), float (juce::jmin (bounds.getWidth(), right + 1)));
    }

    return result;
}

// Returns a complete SVG document. Both layers share the size and the rounded frame and differ
// only in the letter's path. The frame ends at 22.5 and its stroke adds 1, so it stays inside the
// view box of 24.
juce::String makeLayerSymbolSvg (bool layerB)
{
    // Black strokes: the layer displays recolour black to their text colour.
    return juce::String ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">\n")
        + "  <rect x=\"1.5\" y=\"1.5\" width=\"21\" height=\"21\" rx=\"4\" fill=\"none\" stroke=\"#000000\" stroke-width=\"2\"/>\n"
        + (layerB
               ? "  <path d=\"M8 6 H13 A3 3 0 0 1 13 12 H8 Z M8 12 H14 A3 3 0 0 1 14 18 H8 Z\" fill=\"none\" stroke=\"#000000\" stroke-width=\"2\"/>\n"
               : "  <path d=\"M6.5 18 L12 6 L17.5 18 M8.5 13.5 H15.5\" fill=\"none\" stroke=\"#000000\" stroke-width=\"2\"/>\n")
        + "</svg>\n";
}
} // namespace torvane::skin
