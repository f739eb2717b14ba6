/*
 * Turns note numbers into key geometry and into the picture list of the image archive. Starts are
 * measured from note 0 in white-key widths, then getKeySpan subtracts the first key's start.
 * getAssetBounds rounds that span to whole pixels, and createConfigXml writes the result for each
 * key's assets.
 */
#include "KeyboardLayout.h"

#include <cmath>

namespace torvane::constants::keyboard
{
namespace
{
    constexpr int notesPerOctave = 12;
    constexpr int whiteKeysPerOctave = 7;

    // Start of each note inside its octave, in white-key widths (the keyboard component's note geometry).
    float getNotePosition (int noteInOctave)
    {
        // The factor after ratio is the share of the black key left of the white-key boundary:
        // note 1 starts at 1 - 0.64 * 0.6 = 0.616.
        const auto ratio = blackNoteWidthProportion;
        const float positions[notesPerOctave] { 0.0f, 1 - ratio * 0.6f, 1.0f, 2 - ratio * 0.4f, 2.0f, 3.0f, 4 - ratio * 0.7f,
                                                4.0f, 5 - ratio * 0.5f, 5.0f, 6 - ratio * 0.3f, 6.0f };
        return positions[noteInOctave];
    }

    float getAbsoluteStart (int note)
    {
        return float (note / notesPerOctave) * float (whiteKeysPerOctave) * keyWidth
            + getNotePosition (note % notesPerOctave) * keyWidth;
    }
} // namespace

bool isBlack (int note)
{
    // The second modulo brings negative remainders back into 0 to 11: note -2 gives 10, a black
    // key.
    const auto position = ((note % notesPerOctave) + notesPerOctave) % notesPerOctave;
    return position == 1 || position == 3 || position == 6 || position == 8 || position == 10;
}

int getKeyNumber (int note)
{
    return note - firstNote + 1;
}

// Finds the nearest white key below: 62 gives 60, 61 gives 60 and 60 gives 59. Nothing is clamped,
// so firstNote gives 35.
int getLowerNeighbour (int note)
{
    switch (note % notesPerOctave)
    {
        case 2:
        case 4:
        case 7:
        case 9:
        case 11: return note - 2;
        default: return note - 1;
    }
}

int getUpperNeighbour (int note)
{
    switch (note % notesPerOctave)
    {
        case 0:
        case 2:
        case 5:
        case 7:
        case 9: return note + 2;
        default: return note + 1;
    }
}

juce::Range<float> getKeySpan (int note)
{
    const auto start = getAbsoluteStart (note) - getAbsoluteStart (firstNote);
    return { start, start + (isBlack (note) ? blackNoteWidthProportion * keyWidth : keyWidth) };
}

int getNumAssets (int note)
{
    if (isBlack (note))
        return 2;
    return note == firstNote || note == lastNote ? 4 : maxAssets;
}

juce::Rectangle<int> getAssetBounds (int note)
{
    const auto span = getKeySpan (note);
    const auto left = int (std::floor (span.getStart()));
    // Floor and ceil keep fractional edges inside the picture: note 37 spans about 37.95 to 77.37,
    // giving x 37 and width 41.
    const auto right = juce::jmin (width, int (std::ceil (span.getEnd())));
    const auto keyHeight = isBlack (note) ? juce::roundToInt (float (height) * blackNoteLengthProportion) : height;
    return { left, 0, right - left, keyHeight };
}

juce::String getAssetPath (int note, int asset)
{
    return "keyboard/" + juce::String (getKeyNumber (note)) + "_" + juce::String (asset) + ".png";
}

juce::String createConfigXml()
{
    juce::XmlElement root ("keyboard");
    for (int note = firstNote; note <= lastNote; ++note)
    {
        // The parent element owns its children, so these raw pointers need no delete.
        auto* key = root.createNewChildElement ("Key_" + juce::String (getKeyNumber (note)));
        const auto bounds = getAssetBounds (note);
        for (int asset = 0; asset < getNumAssets (note); ++asset)
        {
            auto* element = key->createNewChildElement ("Asset_" + juce::String (asset));
            element->setAttribute ("x", bounds.getX());
            element->setAttribute ("y", bounds.getY());
            element->setAttribute ("width", bounds.getWidth());
            element->setAttribute ("height", bounds.getHeight());
        }
    }
    return root.toString();
}
} // namespace torvane::constants::keyboard
