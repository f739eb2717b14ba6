/*
 * Draws a piano keyboard from one picture component per note and turns pointer positions into
 * notes. Construction reads the XML layout and gives each key its picture paths and rectangles;
 * pictures after the first wait for a paint that shows them. A pointer event finds the note by
 * solid pixels and hands it to the base class. Changes in the note state come back through
 * refresh(), which updates the keys and repaints them.
 */
#include "Keyboard.h"

#include <constants/KeyboardLayout.h>
#include <gui/utils/Assets.h>

#include <iostream>
#include <utility>

namespace torvane::components
{
namespace layout = constants::keyboard;

namespace
{
    constexpr int keyPressOctave = 4;
    // Only nearly clear pixels, with an alpha below about 3 of 255, fall outside a key's hit area.
    constexpr float solidAlpha = 3.0f / 255.0f;

    juce::ValueTree readLayout()
    {
        const auto data = utils::assets::readData (Keyboard::configPath);
        if (auto xml = juce::parseXML (data.toString()))
            return juce::ValueTree::fromXml (*xml);
        // An unreadable layout gives an invalid tree, which has no children, so no key then gets a
        // path or rectangle from it.
        return {};
    }
} // namespace

//======================================================================================================
KeyboardKey::KeyboardKey (Keyboard& owner, int noteToUse, int number)
    : keyboard (owner),
      note (noteToUse),
      keyNumber (number),
      lowerNeighbour (layout::getLowerNeighbour (noteToUse)),
      upperNeighbour (layout::getUpperNeighbour (noteToUse)),
      isBlack (layout::isBlack (noteToUse))
{
    // Each key component covers the whole keyboard, so clicks must pass through them to the
    // keyboard, which finds the key itself.
    setInterceptsMouseClicks (false, false);
}

KeyboardKey::~KeyboardKey() = default;

bool KeyboardKey::loadAssets (const juce::ValueTree& keyboardLayout)
{
    // Elements are numbered from 1, so the first key reads "Key_1", while the assets inside it
    // count from 0.
    const auto element = keyboardLayout.getChildWithName (Identifiers::Key.toString() + juce::String (keyNumber));
    // A key holds at most eight pictures; more in the file are not for it.
    const auto numAssets = juce::jmin (element.getNumChildren(), maxAssets);

    for (int k = 0; k < numAssets; ++k)
    {
        assetPaths[static_cast<size_t> (k)] = layout::getAssetPath (note, k);
        const auto asset = element.getChildWithName (Identifiers::Asset.toString() + juce::String (k));
        // A missing number becomes 0, which puts the picture at the keyboard's left or top edge.
        assetBounds[static_cast<size_t> (k)] = { static_cast<int> (asset.getProperty (Identifiers::AssetXPosition, 0)),
                                                 static_cast<int> (asset.getProperty (Identifiers::AssetYPosition, 0)),
                                                 static_cast<int> (asset.getProperty (Identifiers::AssetWidth, 0)),
                                                 static_cast<int> (asset.getProperty (Identifiers::AssetHeight, 0)) };
    }

    for (auto k = static_cast<size_t> (numAssets); k < maxAssets; ++k)
        assetPaths[k] = {};
    // Forgets the pictures and hit area of an earlier load, so the method can be called again with
    // another layout.
    assetImages = {};
    assetsRead = {};
    hitArea.clear();
    hitAreaFound = false;
    // Picture 0 has to be fetched here: getHitArea() is const and uses only what is already in
    // assetImages[0].
    return getAssetImage (0).isValid();
}

const juce::Image& KeyboardKey::getAssetImage (size_t index)
{
    // The flag is set before the read, so a missing picture is looked up once and not again at
    // each paint.
    if (! std::exchange (assetsRead[index], true))
        assetImages[index] = utils::assets::getImage (assetPaths[index]);
    return assetImages[index];
}

const juce::RectangleList<int>& KeyboardKey::getHitArea() const
{
    // Also tried just once: without picture 0 the area stays empty until the next loadAssets().
    if (! std::exchange (hitAreaFound, true) && assetImages[0].isValid())
    {
        assetImages[0].createSolidAreaMask (hitArea, solidAlpha);
        // The pictures are drawn from the keyboard's top, so only the left offset applies.
        hitArea.offsetAll (assetBounds[0].getX(), 0);
    }
    return hitArea;
}

int KeyboardKey::getAssetIndex() const
{
    // A black key has two pictures and uses the isDown that refresh() stored; a white key asks the
    // keyboard state at paint time.
    if (isBlack)
        return isDown ? 1 : 0;

    const auto own = keyboard.isNoteOn (note) ? 1 : 0;
    const auto lower = keyboard.isNoteOn (lowerNeighbour) ? 1 : 0;
    const auto upper = keyboard.isNoteOn (upperNeighbour) ? 1 : 0;

    // The first key has no drawn neighbour below, so two bits are enough: own and upper note on
    // give 2 + 1 = 3.
    if (note == layout::firstNote)
        return 2 * own + upper;
    // The last key drops the upper bit instead: only the lower neighbour on gives 2.
    if (note == layout::lastNote)
        return 2 * lower + own;
    // Both neighbours on with the own note off give 4 + 0 + 1 = 5. The highest index is 7, which
    // fits maxAssets.
    return 4 * lower + 2 * own + upper;
}

void KeyboardKey::paint (juce::Graphics& g)
{
    const auto index = static_cast<size_t> (getAssetIndex());
    if (index >= maxAssets)
        return;
    // Drawn at its natural size: only the position of the layout rectangle is used here.
    if (const auto& image = getAssetImage (index); image.isValid())
        g.drawImageAt (image, assetBounds[index].getX(), assetBounds[index].getY());
}

//======================================================================================================
Keyboard::Keyboard (kelvra::MidiKeyboardState& stateToUse) : kelvra::gui::MidiKeyboardComponent (stateToUse)
{
    // The keys must exist before setSize(), because resized() gives them their bounds.
    buildKeys();

    setScrollButtonsVisible (false);
    setAvailableRange (layout::firstNote, layout::lastNote);
    setKeyPressBaseOctave (keyPressOctave);
    setSize (layout::width, layout::height);
    setKeyWidth (layout::keyWidth);
    setBlackNoteWidthProportion (layout::blackNoteWidthProportion);
}

Keyboard::~Keyboard()
{
    // Last key first.
    while (! keys.isEmpty())
        keys.removeLast();
}

void Keyboard::buildKeys()
{
    const auto keyboardLayout = readLayout();
    keys.ensureStorageAllocated (layout::numKeys);
    int keysWithoutHitArea = 0;

    for (int i = 0; i < layout::numKeys; ++i)
    {
        auto* key = keys.add (std::make_unique<KeyboardKey> (*this, layout::firstNote + i, i + 1));
        if (! key->loadAssets (keyboardLayout))
            ++keysWithoutHitArea;
        // Children paint in the order they were added, so a higher key's picture lies over a lower
        // key's.
        addAndMakeVisible (key);
    }

    if (keysWithoutHitArea > 0)
        std::cerr << "Keyboard: " << keysWithoutHitArea << " keys cannot be played: " << configPath
                  << " or their pictures are missing from the image archive" << std::endl;
}

bool Keyboard::isNoteOn (int note) const
{
    // A note out of range reads as off, so a key at either end can ask for a neighbour that does
    // not exist.
    return juce::isPositiveAndBelow (note, kelvra::MidiKeyboardState::numNotes)
        && state.isNoteOnForChannels (midiInChannelMask, note);
}

int Keyboard::getNoteAt (juce::Point<int> position) const
{
    // Keys are searched from the lowest up and the first hit wins, so where solid pixels overlap
    // the lower note is taken.
    for (const auto* key : keys)
        for (const auto& rectangle : key->getHitArea())
            if (rectangle.contains (position))
                return key->note;
    return -1;
}

void Keyboard::mouseDown (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e, true);
}

void Keyboard::mouseDrag (const juce::MouseEvent& e)
{
    // A drag counts as still pressed, so sliding to another key passes on that key's note.
    updateNoteUnderMouse (e, true);
}

void Keyboard::mouseUp (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e, false);
}

void Keyboard::updateNoteUnderMouse (const juce::MouseEvent& e, bool isDown)
{
    // Each touch has its own index and its own slot in mouseOverNotes; touches beyond the last
    // slot are ignored.
    const auto finger = e.source.getIndex();
    if (! juce::isPositiveAndBelow (finger, maxPointers))
        return;

    const auto position = e.getEventRelativeTo (this).position;
    const auto newNote = getNoteAt ({ static_cast<int> (position.x), static_cast<int> (position.y) });

    if (newNote != mouseOverNotes.getUnchecked (finger))
        mouseOverNotes.set (finger, newNote);

    // Full velocity wherever the key is struck; the timer repaints.
    constexpr float fullVelocity = 1.0f;
    // In a gap newNote is -1 and is passed on as it is.
    updateFingerNote (finger, newNote, isDown, fullVelocity);
}

// Empty because the key components draw the keyboard; the base class's own key drawing must not
// appear beneath them.
void Keyboard::paint (juce::Graphics&)
{
}

void Keyboard::resized()
{
    // Picture offsets and hit areas are in keyboard coordinates, so each key spans the full
    // keyboard.
    for (auto* key : keys)
        key->setBounds (getLocalBounds());
}

void Keyboard::refresh()
{
    if (! takePendingUpdates())
        return;

    // Keys whose own note did not change are repainted too, because a white key's picture also
    // depends on its neighbours.
    for (auto* key : keys)
    {
        key->isDown = isNoteOn (key->note);
        key->repaint();
    }
}
} // namespace torvane::components
