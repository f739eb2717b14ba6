/*
 * Builds the tables of section frames and controls for the main panel and answers lookups in them.
 * Each table is built on the first call of its getter and then shared by reference. Most positions
 * are literal design points, but the layers grid is computed from skin image sizes, so the skin
 * catalogue must be able to answer before getMainControls is first called. getMainControl finds a
 * row by name, and getBounds turns a row into a rectangle, sized by the skin or else by the row
 * itself.
 */
#include "PanelLayout.h"

#include "SkinCatalogue.h"

namespace torvane::constants::layout
{
namespace
{
    // The three black knob images follow the knob's place across the panel: the left one is used
    // up to x 797, the centre one from 991 to 1282 and the right one from 1473. Choose by x when
    // adding a black knob.
    constexpr const char* blackLeft = "sliders/knob-black-left.png";
    constexpr const char* blackCentre = "sliders/knob-black-centre.png";
    constexpr const char* blackRight = "sliders/knob-black-right.png";
    constexpr const char* silver = "sliders/knob-silver.png";
    constexpr const char* white = "sliders/knob-white.png";
    constexpr const char* blackSwitch = "buttons/one-led-black.png";
    constexpr const char* whiteSwitch = "buttons/one-led-white.png";

    // Sizes of the controls that draw themselves (no skin image).
    const juce::Rectangle<int> iconKnobSize { 0, 0, 40, 40 };

    std::vector<Section> makeSections()
    {
        // Most frames reuse the rectangles in sections, so a frame and its component move
        // together; VINTAGE and MASTER have no entry there and carry literal bounds. The layers
        // component is 682 points high, but its frame is cut to 182: it ends at 414 + 182 = 596,
        // just above the layer browser at 598. The trailing true puts its title on the right.
        return {
            { "POLY-MOD", sections::polyMod },      { "LFO", sections::lfo },
            { "WHEEL-MOD", sections::wheelMod },    { "OSCILLATOR 1", sections::osc1 },
            { "OSCILLATOR 2", sections::osc2 },     { "MIXER", sections::mixer },
            { "VINTAGE", { 1274, 218, 148, 182 } }, { "FILTER", sections::filter },
            { "MODULATION", sections::modulation }, { "AMPLIFIER", sections::amplifier },
            { "VOICING", sections::voicing },       { "LAYERS", sections::layers.withHeight (182), true },
            { "MASTER", { 2256, 414, 322, 182 } },
        };
    }

    // Rows use main panel coordinates, not section ones: the first knob at (34, 52) lies 6 points
    // right of and 18 below the poly-mod frame's corner at (28, 34). Do not call getMainControls
    // or getMainControl from here, as that would re-enter the static that is still being
    // initialised.
    std::vector<Control> makeControls()
    {
        using P = LegendPlace;
        // Names must be unique, since the lookup stops at the first match. P::none keeps a legend
        // from being placed even where text is given, as for the sample-and-hold ON switch. A
        // final true lets two views share an area: that switch at (306, 282) lies over the
        // sawtooth switch at (302, 283).
        std::vector<Control> controls {
            // Poly-mod.
            { "poly-mod filter envelope amount", { 34, 52 }, blackLeft, {}, "FILT ENV" },
            { "poly-mod oscillator 2 amount", { 163, 52 }, blackLeft, {}, "OSC 2" },
            { "poly-mod frequency 1", { 301, 90 }, blackSwitch, {}, "FREQ 1" },
            { "poly-mod pulse width 1", { 365, 90 }, blackSwitch, {}, "PW 1" },
            { "poly-mod filter", { 430, 90 }, blackSwitch, {}, "FILTER" },

            // LFO (the sample-and-hold backdrop carries the legends of its own view).
            { "LFO sync", { 203, 218 }, "buttons/sync.png", {}, "", P::none },
            { "LFO sample-and-hold view", { 357, 221 }, "buttons/sample-and-hold.png", {}, "", P::none },
            { "LFO initial amount", { 35, 246 }, blackLeft, {}, "INITIAL AMT" },
            { "LFO frequency", { 164, 246 }, blackLeft, {}, "FREQUENCY" },
            { "LFO sawtooth", { 302, 283 }, "buttons/two-led-three-states-black.png", {}, "SAW" },
            { "LFO triangle", { 367, 283 }, blackSwitch, {}, "TRI" },
            { "LFO square", { 431, 283 }, blackSwitch, {}, "SQUARE" },
            // The sample-and-hold view: its legends are on the backdrop that covers the waveform switches.
            { "LFO sample-and-hold", { 306, 282 }, whiteSwitch, {}, "ON", P::none, true },
            { "LFO sample-and-hold rate", { 370, 246 }, blackLeft, {}, "RATE", P::none, true },

            // Wheel-mod.
            { "wheel-mod source mix", { 37, 440 }, blackLeft, {}, "LFO - NOISE" },
            { "wheel-mod frequency 1", { 173, 476 }, blackSwitch, {}, "FREQ 1" },
            { "wheel-mod frequency 2", { 237, 476 }, blackSwitch, {}, "FREQ 2" },
            { "wheel-mod pulse width 1", { 303, 476 }, blackSwitch, {}, "PW 1" },
            { "wheel-mod pulse width 2", { 368, 476 }, blackSwitch, {}, "PW 2" },
            { "wheel-mod filter", { 432, 476 }, blackSwitch, {}, "FILTER" },

            // Oscillator 1.
            { "oscillator 1 frequency", { 538, 52 }, blackLeft, {}, "FREQUENCY" },
            { "oscillator 1 sawtooth", { 676, 90 }, blackSwitch, {}, "SAW" },
            { "oscillator 1 square", { 741, 90 }, blackSwitch, {}, "PULSE" },
            { "oscillator 1 pulse width", { 797, 52 }, blackLeft, {}, "PULSE WIDTH" },
            { "oscillator 1 sync", { 935, 90 }, blackSwitch, {}, "SYNC" },

            // Oscillator 2.
            { "oscillator 2 frequency", { 539, 246 }, blackLeft, {}, "FREQUENCY" },
            { "oscillator 2 fine", { 668, 246 }, blackLeft, {}, "FINE" },
            { "oscillator 2 sawtooth", { 806, 283 }, blackSwitch, {}, "SAW" },
            { "oscillator 2 triangle", { 870, 283 }, blackSwitch, {}, "TRI" },
            { "oscillator 2 square", { 935, 283 }, blackSwitch, {}, "PULSE" },
            { "oscillator 2 pulse width", { 991, 246 }, blackCentre, {}, "PULSE WIDTH" },
            { "oscillator 2 low frequency", { 1129, 283 }, blackSwitch, {}, "LOW" },
            { "oscillator 2 keyboard tracking", { 1193, 283 }, blackSwitch, {}, "KEYBD" },

            // Mixer and vintage.
            { "mixer oscillator 1 level", { 1023, 52 }, blackCentre, {}, "OSC 1" },
            { "mixer oscillator 2 level", { 1152, 52 }, blackCentre, {}, "OSC 2" },
            { "mixer noise level", { 1282, 52 }, blackCentre, {}, "NOISE" },
            { "vintage", { 1282, 246 }, blackCentre, {}, "", P::none },

            // Filter.
            { "filter model", { 1452, 90 }, "buttons/two-led-two-states-black.png", {}, "MODEL" },
            { "filter cutoff", { 1508, 52 }, blackRight, {}, "CUTOFF" },
            { "filter resonance", { 1637, 52 }, blackRight, {}, "RESONANCE" },
            { "filter envelope amount", { 1767, 52 }, blackRight, {}, "ENV AMOUNT" },
            { "filter keyboard amount", { 1897, 52 }, silver, {}, "KEYBOARD" },
            { "filter Q compensation", { 1650, 193 }, "buttons/qcomp.png", {}, "", P::none },
            { "filter attack", { 1473, 246 }, blackRight, {}, "ATTACK" },
            { "filter decay", { 1602, 246 }, blackRight, {}, "DECAY" },
            { "filter sustain", { 1731, 246 }, blackRight, {}, "SUSTAIN" },
            { "filter release", { 1860, 246 }, blackRight, {}, "RELEASE" },

            // Modulation (the tab switches show only with MPE on, rise and fall only on the pressure tab).
            { "modulation left amount", { 2046, 52 }, blackRight, {}, "AMOUNT" },
            { "modulation left destination", { 2181, 90 }, "dropdowns/mod-vel-dest.png", {}, "", P::none },
            { "modulation right amount", { 2304, 52 }, blackRight, {}, "AMOUNT" },
            { "modulation right destination", { 2440, 90 }, "dropdowns/mod-aft-dest.png", {}, "", P::none },
            { "modulation velocity tab", { 2160, 58 }, "buttons/velocity.png", {}, "", P::none, true },
            { "modulation release-velocity tab", { 2233, 58 }, "buttons/release-velocity.png", {}, "", P::none, true },
            { "modulation timbre tab", { 2414, 58 }, "buttons/timbre.png", {}, "", P::none, true },
            { "modulation pressure tab", { 2487, 58 }, "buttons/pressure.png", {}, "", P::none, true },
            { "pressure rise", { 2446, 114 }, "", iconKnobSize, "", P::none, true },
            { "pressure fall", { 2501, 114 }, "", iconKnobSize, "", P::none, true },

            // Amplifier.
            { "amplifier attack", { 2044, 246 }, blackRight, {}, "ATTACK" },
            { "amplifier decay", { 2174, 246 }, blackRight, {}, "DECAY" },
            { "amplifier sustain", { 2303, 246 }, blackRight, {}, "SUSTAIN" },
            { "amplifier release", { 2432, 246 }, blackRight, {}, "RELEASE" },

            // Voicing.
            { "glide", { 540, 440 }, blackLeft, {}, "GLIDE" },
            { "portamento/glissando", { 677, 476 }, "buttons/two-led-white.png", {}, "MODE" },
            { "polyphony", { 823, 483 }, "displays/polyphony.png", {}, "VOICES" },
            { "poly mode poly", { 936, 476 }, whiteSwitch, {}, "POLY" },
            { "poly mode mono", { 1010, 476 }, whiteSwitch, {}, "MONO" },
            { "poly mode legato", { 1084, 476 }, whiteSwitch, {}, "LEGATO" },
            { "unison", { 1193, 476 }, whiteSwitch, {}, "UNISON" },
            { "detune", { 1249, 440 }, silver, {}, "DETUNE" },

            // Master.
            { "global release", { 2258, 476 }, whiteSwitch, {}, "RELEASE" },
            { "global hold", { 2348, 476 }, whiteSwitch, {}, "HOLD" },
            { "master volume", { 2430, 440 }, silver, {}, "VOLUME" },

            // Keyboard side panel (the wheels page sits 28 points right of the page's own origin).
            { "control tab", { 40, 718 }, "buttons/control.png", {}, "", P::none },
            { "arp tab", { 140, 718 }, "buttons/arp.png", {}, "", P::none },
            { "chord tab", { 228, 718 }, "buttons/chord.png", {}, "", P::none },
            { "lower pitch-bend range", { 184, 769 }, "displays/pitch-bend-range.png", {}, "DOWN" },
            { "upper pitch-bend range", { 274, 769 }, "displays/pitch-bend-range.png", {}, "UP" },
            { "pitch-bend lock", { 253, 781 }, "buttons/lock.png", {}, "", P::none },
            { "octave", { 180, 873 }, "misc/octave-leds.png", {}, "OCTAVE" },
            { "pan mode", { 189, 982 }, "buttons/two-led-two-states-black.png", {}, "PAN MODE" },
            { "pan spread", { 239, 951 }, blackLeft, {}, "SPREAD" },
            { "pitch wheel", { 30, 781 }, "misc/wheel-pitch.png", {}, "PITCH" },
            { "mod wheel", { 115, 781 }, "misc/wheel-mod.png", {}, "MOD" },
        };

        // Layers section: a grid that follows from the sizes of its parts (origin at the section's top-left).
        const auto origin = sections::layers.getPosition();
        // Wraps a path in a throwaway Control at (0, 0) so that getBounds yields the size of one
        // frame. An image the skin lacks gives 0 by 0, because the fallback is empty too, and the
        // later columns would close up.
        const auto size = [] (const char* path) { return getBounds ({ {}, {}, path, {}, {} }); };
        // Layer A's button stands for both select buttons, so the two images need equal sizes for
        // the grid to fit.
        const auto select = size ("buttons/layer-a.png");
        const auto display = size ("buttons/layer-display.png");
        // Also the size assumed for the copy buttons, which share these places.
        const auto solo = size ("buttons/solo.png");
        // The volume knobs use the same image, so this size serves both knob columns.
        const auto pan = size (white);
        // Row B starts 10 points under the row A button: a height of 60 gives 60 + 52 = 112, while
        // row A ends at 42 + 60 = 102. The cap of 114 stops row B from starting lower than 166,
        // inside the 182-point frame.
        const int selectX = 30, rowA = 42, rowB = juce::jmin (select.getHeight(), 114) + 52;
        // Each column starts where the previous one ends plus a gap, so a wider image pushes the
        // later columns right. A select button 100 points wide puts the displays at 30 + 100 + 10
        // = 140.
        const int displayX = selectX + select.getWidth() + 10;
        const int soloX = displayX + display.getWidth() + 10;
        const int panX = soloX + solo.getWidth() + 14;
        const int volumeX = panX + pan.getWidth() + 10;
        const int knobTop = 37;
        constexpr int labelWidth = 66, labelGap = 12; // the panel's EDIT label, under the layer B button
        // Centres the label under the select button: a width of 100 gives 30 + (100 - 66) / 2 =
        // 47.
        const int editLabelX = selectX + (select.getWidth() - labelWidth) / 2;
        // The button for editing both layers hangs on this label: it starts 2 points inside its
        // right end and 4 points above its top.
        const int editLabelY = rowB + select.getHeight() + labelGap;

        // Offsets are relative to the section, and adding origin makes them panel coordinates. The
        // last three switches have fixed offsets and do not move with the grid: y 62 becomes 414 +
        // 62 = 476, level with the switches of the voicing section.
        const std::vector<Control> layers {
            { "layer A select", origin + juce::Point<int> (selectX, rowA), "buttons/layer-a.png", {}, "", P::none },
            { "layer B select", origin + juce::Point<int> (selectX, rowB), "buttons/layer-b.png", {}, "", P::none },
            { "layer A display", origin + juce::Point<int> (displayX, rowA), "buttons/layer-display.png", {}, "", P::none },
            { "layer B display", origin + juce::Point<int> (displayX, rowB), "buttons/layer-display.png", {}, "", P::none },
            // Each copy button shares its place with the solo button of the other row; the edited layer's row
            // shows its solo button.
            { "copy B to A", origin + juce::Point<int> (soloX, rowA), "buttons/copy-b-to-a.png", {}, "", P::none },
            { "solo A", origin + juce::Point<int> (soloX, rowA), "buttons/solo.png", {}, "", P::none },
            { "solo B", origin + juce::Point<int> (soloX, rowB), "buttons/solo.png", {}, "", P::none },
            { "copy A to B", origin + juce::Point<int> (soloX, rowB), "buttons/copy-a-to-b.png", {}, "", P::none },
            { "edit both",
              origin + juce::Point<int> (editLabelX + labelWidth - 2, editLabelY - 4),
              "buttons/both.png",
              {},
              "",
              P::none },
            { "pan A", origin + juce::Point<int> (panX, knobTop), white, {}, "", P::none },
            { "pan B", origin + juce::Point<int> (panX, knobTop + pan.getHeight()), white, {}, "", P::none },
            { "volume A", origin + juce::Point<int> (volumeX, knobTop), white, {}, "", P::none },
            { "volume B", origin + juce::Point<int> (volumeX, knobTop + pan.getHeight()), white, {}, "", P::none },
            { "layer mode", origin + juce::Point<int> (545, 62), "buttons/two-led-white.png", {}, "MODE" },
            { "split", origin + juce::Point<int> (610, 62), whiteSwitch, {}, "SPLIT" },
            { "alternate", origin + juce::Point<int> (674, 62), whiteSwitch, {}, "ALT" },
        };
        controls.insert (controls.end(), layers.begin(), layers.end());
        return controls;
    }
} // namespace

const std::vector<Section>& getMainSections()
{
    static const auto mainSections = makeSections();
    return mainSections;
}

const std::vector<Control>& getMainControls()
{
    // Image sizes are read only during this first call, so a skin change afterwards does not move
    // the layers grid.
    static const auto controls = makeControls();
    return controls;
}

// Searches the rows in order for an exact, case-sensitive name. The returned reference points into
// a static object, so callers may keep it while the program runs.
const Control& getMainControl (juce::StringRef name)
{
    for (const auto& control : getMainControls())
        if (control.name == name)
            return control;

    // Stops a debug build; a release build goes on with the empty control.
    jassertfalse;
    // Static because the function returns a reference, which an ordinary local would leave
    // dangling.
    static const Control none;
    return none;
}

juce::Rectangle<int> getBounds (const Control& control)
{
    if (const auto* image = skin::find (control.imagePath))
        return { control.topLeft.x, control.topLeft.y, image->frameWidth, image->frameHeight };

    // Only the fallback's size counts, as its position is replaced: pressure rise becomes 40 by 40
    // at (2446, 114).
    return control.fallbackBounds.withPosition (control.topLeft);
}
} // namespace torvane::constants::layout
