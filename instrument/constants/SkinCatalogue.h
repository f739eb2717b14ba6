#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Every skin image of the instrument's image archive: its path, the size of one frame in design points
    (the controls take one frame's size), how many frames the file holds and how the controls count them,
    and its layer-B variant. The skin generator draws from this table and the controls read their artwork
    from it, so the two can never disagree. Frames always run top to bottom. */
namespace torvane::constants::skin
{
/** How an image is drawn: the generator's recipe, and a hint to readers of the table. */
enum class Kind
{
    knob, // value ring and pointer, one frame per position
    wheel, // pitch or mod wheel, one frame per position
    ledButton, // push button with LEDs above its cap, states x (normal, pressed)
    textToggle, // labelled toggle: off, on
    iconToggle, // toggle with a drawn symbol: off, on
    textButton, // momentary button: normal, pressed
    iconButton, // momentary button with a drawn symbol: normal, pressed
    led, // lamp: off, on
    valueList, // drop-down value strip: one frame per value
    segmentDisplay, // seven-segment digits: one frame per value
    octaveLeds, // row of five lamps: one frame per octave
    xlfoShape, // X-LFO shape button: normal, hovered, selected
    icon, // single small picture
    picture // single larger picture (backdrops, grids, thumbs, lines)
};

/** The symbol drawn on icon buttons, toggles and icons. */
enum class Symbol
{
    none,
    lock,
    link,
    menu,
    arrowUp,
    arrowDown,
    arrowLeft,
    arrowRight,
    riseArrow,
    fallArrow,
    sine,
    triangle,
    rampUp,
    rampDown,
    square,
    unipolarSquare,
    noise,
    randomSine
};

enum class Variant
{
    layerA, // the image every control loads first
    layerB // the image shown while layer B is edited
};

struct Image
{
    juce::String path;
    Kind kind;
    int frameWidth;
    int frameHeight;
    int numFrames; // frames in the file
    bool hasPressedFrames; // frames alternate normal and pressed, so the control counts numFrames / 2
    juce::StringArray captions; // text per frame (value lists, displays) or the one legend of a button
    Symbol symbol = Symbol::none;
    Variant variant = Variant::layerA;
    int numLeds = 0; // LED buttons: lamps above the cap
    bool whiteCap = false; // LED buttons and knobs: the light variant
    int knobStyle = 0; // knobs: 0 black, 1 silver, 2 white with scale, 3 white without scale
    int ledMargin = 0; // toggles: points at the right kept clear for the LEDs the control lays on top

    /** Frames as the control counts them (states, positions or values). */
    int getNumStates() const noexcept { return hasPressedFrames ? numFrames / 2 : numFrames; }
    int getImageWidth() const noexcept { return frameWidth; }
    int getImageHeight() const noexcept { return frameHeight * numFrames; }
};

/** Frame count of every knob, wheel and film strip that follows a continuous value. */
static constexpr int continuousFrames = 127;

/** The whole table, in archive order. */
const std::vector<Image>& getImages();

/** The entry of a path, or nullptr. */
const Image* find (const juce::String& path);

/** The layer-B path the toggles use: ".png" (any case) replaced by "-b.png". */
juce::String getLayerBPath (const juce::String& path);

/** Paths of the data files of the archive, besides the images. */
static constexpr const char* keyboardConfigPath = "keyboard/config.xml";
static constexpr const char* layerASymbolPath = "misc/layer-a.svg";
static constexpr const char* layerBSymbolPath = "misc/layer-b.svg";
} // namespace torvane::constants::skin
