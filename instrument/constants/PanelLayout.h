#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The main panel's face in design points (origin at the main panel's top-left, 2600 x 1111): every
    section's frame and title and every control's top-left corner and legend. The panels place their
    controls from this table and the skin generator paints the frames and legends into the backgrounds
    from it, so artwork and controls stay aligned. */
namespace torvane::constants::layout
{
static constexpr int mainPanelWidth = 2600;
static constexpr int mainPanelHeight = 1111;
static constexpr int extensionPanelHeight = 283;

struct Section
{
    juce::String title;
    juce::Rectangle<int> bounds;
    bool titleOnRight = false; // where the section's own labels take the left of its title band
};

enum class LegendPlace
{
    below, // centred under the control
    above, // centred over the control
    none // the control carries its own legend
};

struct Control
{
    juce::String name; // the control's role, for readers
    juce::Point<int> topLeft;
    juce::String imagePath; // the skin image that sizes it (empty: sized by code)
    juce::Rectangle<int> fallbackBounds; // size when no image gives it
    juce::String legend;
    LegendPlace place = LegendPlace::below;
    bool startsHidden = false; // shown only in another view of its section
};

/** The section frames of the main panel. */
const std::vector<Section>& getMainSections();

/** The controls of the main panel, in design coordinates of the main panel. */
const std::vector<Control>& getMainControls();

/** The control of that role; a name the table does not hold is a programming error (an empty control). */
const Control& getMainControl (juce::StringRef name);

/** The bounds of a control: its top-left and the size of one frame of its image. */
juce::Rectangle<int> getBounds (const Control& control);

/** Section bounds inside the main panel that the panels give their section components. */
namespace sections
{
    static const juce::Rectangle<int> polyMod { 28, 34, 474, 182 };
    static const juce::Rectangle<int> lfo { 28, 218, 474, 182 };
    static const juce::Rectangle<int> wheelMod { 28, 414, 474, 182 };
    static const juce::Rectangle<int> osc1 { 530, 34, 474, 182 };
    static const juce::Rectangle<int> osc2 { 530, 218, 734, 182 };
    static const juce::Rectangle<int> mixer { 1018, 34, 404, 182 };
    static const juce::Rectangle<int> filter { 1432, 34, 598, 378 };
    static const juce::Rectangle<int> modulation { 2044, 34, 534, 182 };
    static const juce::Rectangle<int> amplifier { 2044, 218, 534, 182 };
    static const juce::Rectangle<int> voicing { 530, 414, 890, 182 };
    static const juce::Rectangle<int> layers { 1432, 414, 822, 682 };
    static const juce::Rectangle<int> keyboardSide { 28, 702, 332, 416 };
    static const juce::Point<int> keyboard { 352, 698 };
    static const juce::Rectangle<int> sampleAndHoldBackdrop { 295, 259, 200, 130 };
    static const juce::Point<int> layersGlass { 1448, 444 };
    static const juce::Point<int> layerBrowser { 1432, 598 }; // under the layers section's top band
    static const juce::Point<int> arpChordBackground { 35, 750 };
} // namespace sections

/** The arpeggiator and chord pages of the keyboard side panel: their controls stand in one column in
    design coordinates, on the page's card (x 35 to 168, left of the pitch-bend, octave and pan controls and
    the pan-mode legend); each labelled control's value ends at the column's right edge in a compact box. */
namespace sidePages
{
    static const juce::Rectangle<int> title { 12, 76, 124, 30 }; // in the page's own coordinates
    static const juce::Point<int> enableButton { 74, 815 }; // centred on the card, under the title
    static constexpr int controlsX = 44;
    static constexpr int arpTop = 864;
    static constexpr int arpRowPitch = 34;
    static constexpr int chordTop = 864;
    static constexpr int chordRowPitch = 32;
    static constexpr int compactBoxWidth = 50;
    static constexpr int compactBoxHeight = 20;
    static constexpr int positionStepperWidth = 114;
} // namespace sidePages

/** Extension strip (283 points high): the X-Mod editor and the four effect slots, left to right. */
namespace extension
{
    static constexpr int top = 6;
    static constexpr int left = 16;
    static constexpr int xmodToFxGap = 4;
    static constexpr int xlfoWidth = 500;
} // namespace extension
} // namespace torvane::constants::layout
