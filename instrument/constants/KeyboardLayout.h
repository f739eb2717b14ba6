#pragma once

#include <juce_graphics/juce_graphics.h>

/** Geometry of the on-screen keyboard's 61 keys (notes 36 to 96) and of their pictures in the image
    archive. The key spans follow the keyboard component's own note geometry (white keys 61.6 points
    wide, black keys 0.64 of that and 0.7 of the height), so the pictures, the hit areas made from them
    and the split thumb agree. */
namespace torvane::constants::keyboard
{
static constexpr int firstNote = 36;
static constexpr int lastNote = 96;
static constexpr int numKeys = lastNote - firstNote + 1;
static constexpr int width = 2223;
static constexpr int height = 413;
static constexpr float keyWidth = 61.6f;
static constexpr float blackNoteWidthProportion = 0.64f;
static constexpr float blackNoteLengthProportion = 0.7f;
static constexpr int maxAssets = 8;

bool isBlack (int note);
int getKeyNumber (int note); // 1 to 61
int getLowerNeighbour (int note);
int getUpperNeighbour (int note);

/** The key's horizontal span in keyboard coordinates (note 36 starts at 0). */
juce::Range<float> getKeySpan (int note);

/** Pictures a key has: 2 for black keys (up, down), 4 for the two end keys, 8 for the other white keys. */
int getNumAssets (int note);

/** Where every picture of the key is drawn, in keyboard coordinates. */
juce::Rectangle<int> getAssetBounds (int note);

/** "keyboard/<key number>_<asset>.png". */
juce::String getAssetPath (int note, int asset);

/** The layout file "keyboard/config.xml": Key_<n> elements holding Asset_<k> elements with x, y, width
    and height. */
juce::String createConfigXml();
} // namespace torvane::constants::keyboard
