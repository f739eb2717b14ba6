/*
 * Builds the table of skin images in memory and answers lookups in it. Small builder functions
 * each fill an Image for one kind of artwork, makeImages() strings their results together in a
 * fixed order, and getImages() keeps that vector for the life of the program. find() scans the
 * same vector, so the pointers it returns refer to the shared entries and not to copies.
 * getLayerBPath() works on the text of a path alone and never consults the table. No call order is
 * needed, because whichever lookup comes first triggers the build.
 */
#include "SkinCatalogue.h"

namespace torvane::constants::skin
{
namespace
{
    // Frame sizes are for one frame, not the file: a large knob strip is 120 wide and 120 * 127 =
    // 15240 high.
    constexpr int largeKnobSize = 120; // 88-point learn badge and modulation ring centred inside
    constexpr int smallKnobSize = 62;
    constexpr int ledButtonWidth = 52;
    constexpr int ledButtonHeight = 60;

    // The frame is square, so size serves as both width and height. The braces fill Image by
    // position up to captions, and the members after that keep their defaults unless set by name.
    // A new member placed before captions in Image would therefore shift the values in all these
    // builders.
    Image knob (const char* path, int size, int style)
    {
        Image image { path, Kind::knob, size, size, continuousFrames, false, {} };
        image.knobStyle = style;
        return image;
    }

    // Takes the number of states, not frames. Each state needs a normal and a pressed frame, so
    // three states give 6 frames and a file 6 * 60 = 360 high, and getNumStates() halves the 6
    // back to 3.
    Image ledButton (const char* path, int numLeds, int numStates, bool whiteCap, Variant variant = Variant::layerA)
    {
        // The true flag must go together with the doubled count; without it getNumStates() would
        // report twice as many states.
        Image image { path, Kind::ledButton, ledButtonWidth, ledButtonHeight, numStates * 2, true, {} };
        image.numLeds = numLeds;
        image.whiteCap = whiteCap;
        image.variant = variant;
        return image;
    }

    // The two frames are off and on, with no pressed frames, so getNumStates() returns 2. The
    // single caption serves both frames. A non-zero ledMargin narrows the room for the legend but
    // leaves the frame width as it is.
    Image textToggle (const char* path, int width, int height, const char* caption, Variant variant = Variant::layerA,
                      int ledMargin = 0)
    {
        Image image { path, Kind::textToggle, width, height, 2, false, { caption } };
        image.variant = variant;
        image.ledMargin = ledMargin;
        return image;
    }

    // The composite LED buttons put one lamp in the top-right corner, or a pair (layer A, layer B) there.
    constexpr int oneLedMargin = 16;
    // Twice oneLedMargin, as two lamps sit side by side. On the 84-point ARP toggle it leaves 84 -
    // 32 = 52 points for the legend.
    constexpr int layerLedsMargin = 32;

    // Like textToggle, but the symbol carries the meaning. The captions list gets one entry even
    // when the caller passes no legend.
    Image iconToggle (const char* path, int width, int height, Symbol symbol, const char* caption = "")
    {
        Image image { path, Kind::iconToggle, width, height, 2, false, { caption } };
        image.symbol = symbol;
        return image;
    }

    Image textButton (const char* path, int width, int height, const char* caption)
    {
        return { path, Kind::textButton, width, height, 2, false, { caption } };
    }

    // Two frames, normal and pressed, yet hasPressedFrames stays false: that flag is for files
    // where the pair repeats per state. getNumStates() thus gives 2 here, not 1.
    Image iconButton (const char* path, int width, int height, Symbol symbol, Variant variant = Variant::layerA)
    {
        Image image { path, Kind::iconButton, width, height, 2, false, {} };
        image.symbol = symbol;
        image.variant = variant;
        return image;
    }

    // The frame count comes from the list itself, so adding or removing a value resizes the strip
    // with no other number to update. Frame i shows values[i], which makes the order of the
    // strings the order of the frames.
    Image valueList (const char* path, int width, int height, juce::StringArray values)
    {
        // Read before the list is moved into the image, since a moved-from list can't be relied on
        // for its size.
        const auto numValues = values.size();
        return { path, Kind::valueList, width, height, numValues, false, std::move (values) };
    }

    // Makes one frame per whole number from first to last, both included. The frame index is value
    // - first: for 1 to 10 there are 10 frames and the value 4 is frame 3. If first were greater
    // than last, the loop would not run and the image would have no frames.
    Image segmentDisplay (const char* path, int width, int height, int first, int last, Variant variant)
    {
        juce::StringArray values;
        for (int value = first; value <= last; ++value)
            values.add (juce::String (value));

        Image image { path, Kind::segmentDisplay, width, height, values.size(), false, values };
        image.variant = variant;
        return image;
    }

    // Three frames of 22 by 22, giving a file 66 high. Symbol and variant are both required, as
    // each shape is entered once per layer.
    Image xlfoShape (const char* path, Symbol symbol, Variant variant)
    {
        Image image { path, Kind::xlfoShape, 22, 22, 3, false, {} };
        image.symbol = symbol;
        image.variant = variant;
        return image;
    }

    // Single-frame artwork, so the file is exactly the frame size. The kind parameter lets the
    // small icons share this builder with the larger pictures.
    Image picture (const char* path, int width, int height, Kind kind = Kind::picture, Symbol symbol = Symbol::none)
    {
        Image image { path, kind, width, height, 1, false, {} };
        image.symbol = symbol;
        return image;
    }

    Image led (const char* path, Variant variant)
    {
        Image image { path, Kind::led, 14, 14, 2, false, {} };
        image.variant = variant;
        return image;
    }

    // The order of the add calls is the order of the table, which callers of getImages() see.
    // Paths should stay unique, because find() stops at the first match and a second entry under
    // the same path could never be reached through it.
    std::vector<Image> makeImages()
    {
        std::vector<Image> images;
        const auto add = [&images] (Image image) { images.push_back (std::move (image)); };

        // Knobs: black with the scale's emphasis left, centre (bipolar) or right; silver; white (layers).
        add (knob ("sliders/knob-black-left.png", largeKnobSize, 0));
        add (knob ("sliders/knob-black-centre.png", largeKnobSize, 0));
        add (knob ("sliders/knob-black-right.png", largeKnobSize, 0));
        add (knob ("sliders/knob-silver.png", largeKnobSize, 1));
        add (knob ("sliders/knob-white.png", smallKnobSize, 2));
        add (knob ("sliders/knob-white-no-markers.png", smallKnobSize, 3));
        add (picture ("sliders/keyboard-split-thumb.png", 26, 22));

        // Wheels.
        add ({ "misc/wheel-pitch.png", Kind::wheel, 56, 300, continuousFrames, false, { "PITCH" } });
        // The wheels have no builder of their own and list the members directly; 127 frames of 300
        // make a file 38100 high.
        add ({ "misc/wheel-mod.png", Kind::wheel, 56, 300, continuousFrames, false, { "MOD" } });

        // Push buttons with LEDs: every state is a normal and a pressed frame.
        add (ledButton ("buttons/one-led-black.png", 1, 2, false));
        add (ledButton ("buttons/one-led-black-b.png", 1, 2, false, Variant::layerB));
        add (ledButton ("buttons/one-led-white.png", 1, 2, true));
        add (ledButton ("buttons/one-led-white-b.png", 1, 2, true, Variant::layerB));
        add (ledButton ("buttons/two-led-two-states-black.png", 2, 2, false));
        add (ledButton ("buttons/two-led-three-states-black.png", 2, 3, false));
        add (ledButton ("buttons/two-led-three-states-on-white.png", 2, 3, true));
        // Four states with a pressed frame each make 8 frames, so this file is 480 high, against
        // 240 for the two-state buttons.
        add (ledButton ("buttons/two-led-white.png", 2, 4, true));

        // Toggles with a legend: off, on.
        add (textToggle ("buttons/arp-chord-enable.png", 56, 26, "ON"));
        add (textToggle ("buttons/arp-chord-enable-b.png", 56, 26, "ON", Variant::layerB));
        add (textToggle ("buttons/velocity.png", 68, 26, "VEL"));
        add (textToggle ("buttons/release-velocity.png", 68, 26, "REL VEL"));
        add (textToggle ("buttons/timbre.png", 68, 26, "TIMBRE"));
        add (textToggle ("buttons/pressure.png", 68, 26, "PRESS"));
        add (textToggle ("buttons/sync.png", 56, 24, "SYNC"));
        add (textToggle ("buttons/sample-and-hold.png", 92, 26, "S&H", Variant::layerA, oneLedMargin));
        add (textToggle ("buttons/layer-a.png", 52, 52, "A"));
        add (textToggle ("buttons/layer-b.png", 52, 52, "B", Variant::layerB));
        add (textToggle ("buttons/solo.png", 48, 26, "SOLO"));
        add (textToggle ("buttons/control.png", 92, 30, "CONTROL"));
        add (textToggle ("buttons/arp.png", 84, 30, "ARP", Variant::layerA, layerLedsMargin));
        add (textToggle ("buttons/chord.png", 90, 30, "CHORD", Variant::layerA, layerLedsMargin));
        add (textToggle ("buttons/layer.png", 64, 26, "LAYER"));
        add (textToggle ("buttons/small-layer-a.png", 34, 26, "A"));
        add (textToggle ("buttons/small-layer-b.png", 34, 26, "B", Variant::layerB));
        add (iconToggle ("buttons/lock.png", 20, 22, Symbol::lock));
        add (iconToggle ("buttons/lock-square.png", 28, 26, Symbol::lock));
        add (textToggle ("buttons/sync-square.png", 38, 26, "SYNC"));
        add (textToggle ("buttons/loop.png", 38, 26, "LOOP"));
        add (textToggle ("buttons/crossfeed.png", 50, 26, "XFEED"));
        add (iconToggle ("buttons/link.png", 30, 24, Symbol::link));
        add (textToggle ("buttons/retrigger.png", 38, 26, "RTRG"));
        add (textToggle ("buttons/qcomp.png", 96, 26, "Q-COMP"));

        // Momentary buttons: normal, pressed.
        add ({ "buttons/layer-display.png", Kind::textButton, 232, 52, 2, false, { "" } });
        add (textButton ("buttons/copy-a-to-b.png", 48, 26, "A>B"));
        add (textButton ("buttons/copy-b-to-a.png", 48, 26, "B>A"));
        add (textButton ("buttons/copy.png", 100, 34, "COPY"));
        add (textButton ("buttons/paste.png", 100, 34, "PASTE"));
        add (textButton ("buttons/clear.png", 100, 34, "CLEAR"));
        add (textButton ("buttons/both.png", 44, 20, "BOTH"));
        add (iconButton ("buttons/menu.png", 28, 26, Symbol::menu));
        add (iconButton ("buttons/arrow-up.png", 24, 16, Symbol::arrowUp));
        add (iconButton ("buttons/arrow-down.png", 24, 16, Symbol::arrowDown));
        add (iconButton ("buttons/arrow-left.png", 20, 20, Symbol::arrowLeft));
        add (iconButton ("buttons/arrow-right.png", 20, 20, Symbol::arrowRight));

        // X-LFO shape buttons (normal, hovered, selected) and arrows, with layer-B accents.
        const std::pair<const char*, Symbol> shapes[] { { "sine", Symbol::sine },      { "triangle", Symbol::triangle },
                                                        { "ramp-up", Symbol::rampUp }, { "ramp-down", Symbol::rampDown },
                                                        { "square", Symbol::square },  { "unipolar-squ", Symbol::unipolarSquare },
                                                        { "noise", Symbol::noise },    { "rnd-sine", Symbol::randomSine } };
        // Adds two entries per shape, 16 in all, with the layer-A image directly before its
        // layer-B partner.
        for (const auto& [name, symbol] : shapes)
        {
            // The raw pointer refers to a temporary string that lives until the end of this
            // statement. That is long enough, because Image copies the text into its own path;
            // storing the pointer for later use would leave it dangling.
            add (xlfoShape ((juce::String ("buttons/xlfo-") + name + ".png").toRawUTF8(), symbol, Variant::layerA));
            // The suffix matches what getLayerBPath() produces: "buttons/xlfo-sine.png" becomes
            // "buttons/xlfo-sine-b.png".
            add (xlfoShape ((juce::String ("buttons/xlfo-") + name + "-b.png").toRawUTF8(), symbol, Variant::layerB));
        }
        add (iconButton ("buttons/xlfo-left-arrow.png", 20, 22, Symbol::arrowLeft));
        add (iconButton ("buttons/xlfo-left-arrow-b.png", 20, 22, Symbol::arrowLeft, Variant::layerB));
        add (iconButton ("buttons/xlfo-right-arrow.png", 20, 22, Symbol::arrowRight));
        add (iconButton ("buttons/xlfo-right-arrow-b.png", 20, 22, Symbol::arrowRight, Variant::layerB));

        // Value lists of the drop-downs: one frame per value.
        // Destination names short enough to stay legible at half size.
        const juce::StringArray velocityDestinations { "CUTOFF", "AMP", "ENV AMT", "OSC 1", "OSC 2", "NOISE", "RESO" };
        // The same list is used for the pressure strip below, so an edit here changes both files.
        add (valueList ("dropdowns/mod-vel-dest.png", 118, 24, velocityDestinations));
        // Differs from the velocity list only in its second entry, AMP REL in place of AMP.
        add (valueList ("dropdowns/mod-rel-vel-dest.png", 118, 24,
                        { "CUTOFF", "AMP REL", "ENV AMT", "OSC 1", "OSC 2", "NOISE", "RESO" }));
        add (valueList ("dropdowns/mod-aft-dest.png", 118, 24,
                        { "CUTOFF", "LFO AMT", "PM ENV", "PM OSC 2", "LFO FREQ", "SRC MIX", "PW 1", "PW 2", "RESO" }));
        add (valueList ("dropdowns/mod-press-dest.png", 118, 24, velocityDestinations));
        add (valueList ("dropdowns/mode.png", 70, 20, { "UP", "DOWN", "UP/DOWN", "RANDOM", "ASSIGN" }));
        add (valueList ("dropdowns/chorus-mode.png", 84, 30, { "I", "II", "III", "IV" }));
        add (valueList ("dropdowns/distortion-type.png", 84, 30, { "SOFT", "HARD", "EXP", "HARM" }));
        add (valueList ("dropdowns/filter-mode.png", 84, 30, { "LP", "BP", "HP", "NOTCH" }));
        add (valueList ("dropdowns/phaser-poles.png", 66, 30, { "6", "12" }));
        add (valueList ("dropdowns/reverb-preset.png", 84, 30, { "SLAP", "SMALL", "MEDIUM", "LARGE", "HUGE" }));
        add (valueList ("dropdowns/tremolo-shape.png", 84, 30, { "SINE", "TRI", "RAMP UP", "RAMP DN", "SQUARE" }));

        // Digit displays, red for layer A and amber for layer B.
        add (segmentDisplay ("displays/polyphony.png", 64, 46, 1, 10, Variant::layerA));
        add (segmentDisplay ("displays/polyphony-layerb.png", 64, 46, 1, 10, Variant::layerB));
        // Starting at 0, the range 0 to 24 gives 25 frames and the frame index equals the value,
        // unlike the polyphony displays, which start at 1.
        add (segmentDisplay ("displays/pitch-bend-range.png", 64, 40, 0, 24, Variant::layerA));
        add (segmentDisplay ("displays/pitch-bend-range-layerb.png", 64, 40, 0, 24, Variant::layerB));

        // Lamps.
        add (led ("misc/led.png", Variant::layerA));
        add (led ("misc/led-b.png", Variant::layerB));
        add ({ "misc/octave-leds.png", Kind::octaveLeds, 150, 30, 5, false, { "-2", "-1", "0", "+1", "+2" } });
        // A named variable is needed because variant comes after captions in Image and is set
        // separately. Octave 0 is the middle frame, index 2 of 5.
        Image octaveB { "misc/octave-leds-layerb.png", Kind::octaveLeds, 150, 30, 5, false, { "-2", "-1", "0", "+1", "+2" } };
        octaveB.variant = Variant::layerB;
        add (octaveB);

        // Icons and pictures.
        add (picture ("icons/rise-arrow.png", 18, 18, Kind::icon, Symbol::riseArrow));
        add (picture ("icons/fall-arrow.png", 18, 18, Kind::icon, Symbol::fallArrow));
        add (picture ("misc/xlfo-grid.png", 192, 192));
        add (picture ("misc/binding-line.png", 100, 14));

        // Backgrounds.
        add (picture ("backgrounds/main.png", 2600, 1111));
        // The height is that of the main background plus the extended panel: 1111 + 283 = 1394. A
        // change to one of the three heights has to be carried into the others.
        add (picture ("backgrounds/main-extended.png", 2600, 1394));
        add (picture ("backgrounds/extended-panel.png", 2600, 283));
        add (picture ("backgrounds/extended-panel-separator.png", 2568, 271));
        add (picture ("backgrounds/xmod-panel.png", 1220, 271));
        add (picture ("backgrounds/fx-panel.png", 264, 271));
        add (picture ("backgrounds/fx-delay-reverb-panel.png", 408, 271));
        add (picture ("backgrounds/arp-chord.png", 133, 356));
        add (picture ("backgrounds/sample-and-hold.png", 200, 130));
        add (picture ("backgrounds/layers-glass.png", 334, 140));

        return images;
    }
} // namespace

// The table is built on the first call and never changed afterwards, so references and pointers
// into it stay valid until the program shuts down.
const std::vector<Image>& getImages()
{
    // Initialisation of a local static runs once, even if several threads make the first call
    // together.
    static const auto images = makeImages();
    return images;
}

// A linear scan that compares paths exactly, including upper and lower case. An empty or unknown
// path gives nullptr, so callers must check before using the result.
const Image* find (const juce::String& path)
{
    for (const auto& image : getImages())
        if (image.path == path)
            return &image;
    return nullptr;
}

// The result is not checked against the table. The digit displays and octave lamps name their
// layer-B files with "-layerb", so for them this function doesn't give the table's path.
juce::String getLayerBPath (const juce::String& path)
{
    // Four characters are the length of ".png". The new ending is lower case whatever the old one
    // was, and a path already ending in "-b.png" would gain a second "-b".
    if (path.isNotEmpty() && path.endsWithIgnoreCase (".png"))
        return path.dropLastCharacters (4) + "-b.png";
    // An empty path or one with another extension comes back unchanged.
    return path;
}
} // namespace torvane::constants::skin
