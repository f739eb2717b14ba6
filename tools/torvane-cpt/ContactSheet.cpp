/*
 * Turns an archive's images into one captioned picture in two passes: a list of cells is built
 * first, then the cells are flowed into rows and painted once the total height is known. The
 * composed main panel and extension strip lead the list, the archive's PNG entries follow in entry
 * order, and the assembled keyboard closes it in two states. Pixels come from the archive through
 * loadImage, while the skin catalogue gives frame counts and sizes. A null image means there is
 * nothing to draw.
 */
#include "ContactSheet.h"

#include <KV_Shared_Lib/CPT/kvlCPTFileInput.h>
#include <KV_Shared_Lib/CPT/kvlImageDecoder.h>
#include <constants/KeyboardLayout.h>
#include <constants/PanelLayout.h>
#include <constants/SkinCatalogue.h>

#include <memory>
#include <set>

namespace torvane::tools
{
namespace
{
    constexpr int sheetWidth = 2400;
    constexpr int margin = 24;
    constexpr int gap = 18;
    constexpr int labelHeight = 34;
    constexpr int maxCellWidth = 1150;
    // Must stay above 1, because sampleFrames divides by this value less one.
    constexpr int maxSampleFrames = 9;
    const juce::Colour sheetColour { 0xFF2A2A2A };
    const juce::Colour labelColour { 0xFFE0E0E0 };
    const juce::Colour detailColour { 0xFF9A9A9A };

    juce::MemoryBlock readEntry (kelvra::kvl::CPTFile& archive, const juce::String& path)
    {
        std::unique_ptr<kelvra::kvl::Input> input (archive.CreateInputStreamForPath (path));
        if (input == nullptr)
            return {};
        juce::MemoryBlock data (input->GetSize());
        // The block is cut to the byte count Read reports, so a short read leaves no unfilled tail
        // for the decoder or the XML parser.
        data.setSize (input->Read (static_cast<uint8_t*> (data.getData()), input->GetSize()));
        return data;
    }

    // A missing path reaches the decoder as zero bytes. Nothing is kept here between calls, so
    // asking twice reads twice.
    juce::Image loadImage (kelvra::kvl::CPTFile& archive, const juce::String& path)
    {
        const auto data = readEntry (archive, path);
        return kelvra::kvl::decodeImage (data.getData(), data.getSize(), path);
    }

    struct Cell
    {
        juce::String label;
        juce::String detail;
        juce::Image picture;
        float scale = 0.0f; // 0: shrink to the cell width when wider
    };

    constexpr float faceScale = 0.5f; // the editor's default scale

    /** The frames to show of a strip: all of a short one, evenly spread samples of a long one. */
    std::vector<int> sampleFrames (int numFrames)
    {
        std::vector<int> frames;
        if (numFrames <= maxSampleFrames)
        {
            for (int i = 0; i < numFrames; ++i)
                frames.push_back (i);
            return frames;
        }
        // Spreads the picks so that the first and last frame are both included. For 128 frames the
        // step is 127 / 8 = 15.875, which gives 0, 16, 32, 48, 64, 79, 95, 111 and 127.
        for (int i = 0; i < maxSampleFrames; ++i)
            frames.push_back (juce::roundToInt (float (i) * float (numFrames - 1) / float (maxSampleFrames - 1)));
        return frames;
    }

    // Cuts a film strip, whose frames are stacked top to bottom, into a row of sampled frames side
    // by side. An image the catalogue doesn't know counts as one frame and is shown whole.
    Cell makeStripCell (const juce::String& path, const juce::Image& image, const constants::skin::Image* entry)
    {
        const auto numFrames = entry != nullptr ? entry->numFrames : 1;
        const auto frameHeight = image.getHeight() / juce::jmax (1, numFrames);
        const auto frames = sampleFrames (numFrames);

        juce::String detail = juce::String (image.getWidth()) + " x " + juce::String (frameHeight);
        // A count above 1 can come only from a catalogue entry, so entry is not null inside this
        // branch.
        if (numFrames > 1)
            detail << ", " << numFrames << " frames" << (entry->hasPressedFrames ? " (normal/pressed)" : "")
                   << (int (frames.size()) < numFrames ? ", sampled" : "");
        if (entry == nullptr)
            detail << ", not in the catalogue";

        const int spacing = 6;
        // The last frame needs no spacing after it: nine frames 50 pixels wide give 9 * 56 - 6 =
        // 498. The image starts cleared, so the gaps stay transparent.
        juce::Image strip (juce::Image::ARGB, int (frames.size()) * (image.getWidth() + spacing) - spacing, frameHeight, true);
        juce::Graphics g (strip);
        for (size_t i = 0; i < frames.size(); ++i)
            g.drawImage (image, int (i) * (image.getWidth() + spacing), 0, image.getWidth(), frameHeight, 0,
                         frames[i] * frameHeight, image.getWidth(), frameHeight);

        return { path, detail, strip };
    }

    juce::Image assembleKeyboard (kelvra::kvl::CPTFile& archive, const std::set<int>& held)
    {
        namespace kb = constants::keyboard;
        juce::Image keyboard (juce::Image::ARGB, kb::width, kb::height, true);
        juce::Graphics g (keyboard);
        g.fillAll (juce::Colour (0xFF121110));

        const auto config = juce::parseXML (readEntry (archive, constants::skin::keyboardConfigPath).toString());
        const auto isDown = [&held] (int note) { return held.count (note) != 0; };

        for (int note = kb::firstNote; note <= kb::lastNote; ++note)
        {
            // For an inner white key the number packs pressed states as bits: 4 for the lower
            // neighbour, 2 for the key itself, 1 for the upper one. Held together with its upper
            // neighbour it gets 2 + 1 = 3. The end keys drop the neighbour they lack, so the last
            // key itself weighs 1.
            int asset = 0;
            if (kb::isBlack (note))
                asset = isDown (note) ? 1 : 0;
            else if (note == kb::firstNote)
                asset = 2 * isDown (note) + isDown (kb::getUpperNeighbour (note));
            else if (note == kb::lastNote)
                asset = 2 * isDown (kb::getLowerNeighbour (note)) + isDown (note);
            else
                asset = 4 * isDown (kb::getLowerNeighbour (note)) + 2 * isDown (note) + isDown (kb::getUpperNeighbour (note));

            // Stays at the origin if the layout file does not parse or lacks the key or the asset.
            juce::Point<int> position;
            if (config != nullptr)
                if (auto* key = config->getChildByName ("Key_" + juce::String (kb::getKeyNumber (note))))
                    if (auto* element = key->getChildByName ("Asset_" + juce::String (asset)))
                        position = { element->getIntAttribute ("x"), element->getIntAttribute ("y") };

            g.drawImageAt (loadImage (archive, kb::getAssetPath (note, asset)), position.x, position.y);
        }
        return keyboard;
    }

    /** The main panel as the editor shows it: the background with every control of the layout table placed on
    it, in a spread of states, and the keyboard. */
    juce::Image assembleFace (kelvra::kvl::CPTFile& archive)
    {
        namespace layout = constants::layout;
        auto face = loadImage (archive, "backgrounds/main.png");
        if (face.isNull())
            return {};

        // juce::Image objects share pixel data when copied, so the painting goes onto a separate
        // duplicate and leaves the loaded background as it was.
        face = face.createCopy();
        juce::Graphics g (face);
        int index = 0;
        for (const auto& control : layout::getMainControls())
        {
            if (control.startsHidden)
                continue;
            const auto* entry = constants::skin::find (control.imagePath);
            const auto image = entry != nullptr ? loadImage (archive, entry->path) : juce::Image();
            if (image.isNull())
                continue;

            // A spread of values and states, so every kind of frame shows somewhere.
            const auto states = entry->getNumStates();
            // With 128 states the first controls get 20, 57, 94 and then 131 % 128 = 3; two-state
            // controls follow the parity of index.
            const auto state = states > 2 ? (index * 37 + 20) % states : index % 2;
            // Pressed frames sit between the normal ones, so state 57 is frame 114 and frame 115
            // would be its pressed look.
            const auto frame = entry->hasPressedFrames ? state * 2 : state;
            g.drawImage (image, control.topLeft.x, control.topLeft.y, entry->frameWidth, entry->frameHeight, 0,
                         frame * entry->frameHeight, entry->frameWidth, entry->frameHeight);
            ++index;
        }

        // Drawn after the controls so that the glass lies over those beneath it.
        const auto glass = loadImage (archive, "backgrounds/layers-glass.png");
        g.drawImageAt (glass, layout::sections::layersGlass.x, layout::sections::layersGlass.y);
        g.drawImageAt (assembleKeyboard (archive, { 60, 64, 67 }), layout::sections::keyboard.x, layout::sections::keyboard.y);
        return face;
    }
    /** The extension strip: its background, the X-Mod panel and the four effect slots with their header controls. */
    juce::Image assembleExtension (kelvra::kvl::CPTFile& archive)
    {
        namespace layout = constants::layout;
        auto strip = loadImage (archive, "backgrounds/extended-panel.png");
        if (strip.isNull())
            return {};

        strip = strip.createCopy();
        juce::Graphics g (strip);
        // Draws one frame of a catalogued image and returns the area it covers, from which later
        // positions are worked out. If the image or its entry is missing, nothing is drawn and the
        // area is empty at the origin.
        const auto draw = [&] (const juce::String& path, int x, int y, int frame = 0)
        {
            const auto image = loadImage (archive, path);
            const auto* entry = constants::skin::find (path);
            if (image.isNull() || entry == nullptr)
                return juce::Rectangle<int>();
            g.drawImage (image, x, y, entry->frameWidth, entry->frameHeight, 0, frame * entry->frameHeight, entry->frameWidth,
                         entry->frameHeight);
            return juce::Rectangle<int> (x, y, entry->frameWidth, entry->frameHeight);
        };

        const auto top = layout::extension::top;
        draw ("backgrounds/extended-panel-separator.png", layout::extension::left, top);
        const auto xmod = draw ("backgrounds/xmod-panel.png", layout::extension::left, top);
        draw ("buttons/copy.png", xmod.getX() + 752, top + 12);
        draw ("buttons/paste.png", xmod.getX() + 864, top + 12);
        draw ("buttons/clear.png", xmod.getX() + 976, top + 12);
        draw ("misc/xlfo-grid.png", xmod.getX() + 120, top + 56);
        draw ("buttons/retrigger.png", xmod.getX() + 30, top + 56, 1);
        draw ("buttons/sync-square.png", xmod.getX() + 70, top + 56);
        draw ("buttons/loop.png", xmod.getX() + layout::extension::xlfoWidth + 22, top + 56);
        draw ("buttons/sync-square.png", xmod.getX() + layout::extension::xlfoWidth + 64, top + 56, 1);

        auto x = xmod.getRight() + layout::extension::xmodToFxGap;
        int slot = 0;
        for (const auto* background : { "backgrounds/fx-panel.png", "backgrounds/fx-panel.png",
                                        "backgrounds/fx-delay-reverb-panel.png", "backgrounds/fx-delay-reverb-panel.png" })
        {
            // The panel's right edge becomes the x of the next one. The slot number varies the
            // button frames: small-layer-b is on frame 1 in slots 1 and 3, the lock in slot 1.
            const auto panel = draw (background, x, top);
            draw ("buttons/small-layer-a.png", x + 7, top + 12, 1);
            draw ("buttons/small-layer-b.png", x + 43, top + 12, slot % 2);
            const auto* lock = constants::skin::find ("buttons/lock-square.png");
            draw ("buttons/lock-square.png", panel.getRight() - lock->frameWidth - 7, top + 12, slot == 1 ? 1 : 0);
            if (slot < 2)
                draw ("buttons/menu.png", x + 79, top + 12);
            x = panel.getRight();
            ++slot;
        }
        return strip;
    }
} // namespace

juce::Image makeContactSheet (kelvra::kvl::CPTFile& archive)
{
    std::vector<Cell> cells;
    if (const auto face = assembleFace (archive); face.isValid())
        cells.push_back (
            { "main panel at the default scale 0.5", "background, controls and keyboard composed", face, faceScale });
    if (const auto strip = assembleExtension (archive); strip.isValid())
        cells.push_back ({ "extension strip at the default scale 0.5", "backgrounds and the image controls of the panel headers",
                           strip, faceScale });

    for (const auto& entry : archive.getEntries())
    {
        // Single key images are passed over because they appear assembled in the two keyboard
        // cells at the end.
        if (entry.isFolder || ! entry.name.endsWithIgnoreCase (".png") || entry.name.startsWith ("keyboard/"))
            continue;

        const auto image = loadImage (archive, entry.name);
        if (image.isNull())
        {
            cells.push_back ({ entry.name, "not a readable PNG", {} });
            continue;
        }
        cells.push_back (makeStripCell (entry.name, image, constants::skin::find (entry.name)));
    }

    // Without the layout file the keys would all land at the origin, so both keyboard cells are
    // left out.
    if (archive.PathExists (constants::skin::keyboardConfigPath))
    {
        cells.push_back ({ "keyboard/*.png", "at rest, from keyboard/config.xml", assembleKeyboard (archive, {}) });
        cells.push_back (
            { "keyboard/*.png", "C major 7 and a black key held", assembleKeyboard (archive, { 48, 52, 55, 59, 61, 84 }) });
    }

    // Flow the cells into rows.
    struct Placed
    {
        // Points into cells, which must not grow or shrink once placing has begun, or the pointers
        // would dangle.
        const Cell* cell;
        juce::Rectangle<int> area;
        float scale;
    };
    std::vector<Placed> placed;
    int x = margin, y = margin, rowHeight = 0;
    for (const auto& cell : cells)
    {
        const auto pictureWidth = juce::jmax (1, cell.picture.getWidth());
        // A fixed scale wins; otherwise a picture is shrunk to fit but never enlarged. One 2300
        // pixels wide gets 1150 / 2300 = 0.5, one of 400 keeps 1.
        const auto scale = cell.scale > 0.0f ? cell.scale : juce::jmin (1.0f, float (maxCellWidth) / float (pictureWidth));
        const auto width = juce::jmax (260, juce::roundToInt (float (pictureWidth) * scale));
        const auto height = juce::roundToInt (float (cell.picture.getHeight()) * scale) + labelHeight;

        // Two cells of 1150 share a row: the second starts at 24 + 1150 + 18 = 1192 and ends at
        // 2342, within the limit of 2376. The check on x keeps a cell wider than the sheet from
        // opening an empty row before itself.
        if (x + width > sheetWidth - margin && x > margin)
        {
            x = margin;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        placed.push_back ({ &cell, { x, y, width, height }, scale });
        x += width + gap;
        rowHeight = juce::jmax (rowHeight, height);
    }

    // The current row has not been added to y yet, hence rowHeight here. The image is left
    // uncleared because fillAll paints it whole.
    juce::Image sheet (juce::Image::RGB, sheetWidth, y + rowHeight + margin, false);
    juce::Graphics g (sheet);
    g.fillAll (sheetColour);

    for (const auto& [cell, area, scale] : placed)
    {
        g.setColour (labelColour);
        g.setFont (juce::Font (15.0f, juce::Font::bold));
        g.drawText (cell->label, area.getX(), area.getY(), area.getWidth(), 17, juce::Justification::topLeft, true);
        g.setColour (detailColour);
        g.setFont (juce::Font (13.0f));
        g.drawText (cell->detail, area.getX(), area.getY() + 17, area.getWidth(), 15, juce::Justification::topLeft, true);

        if (cell->picture.isValid())
            g.drawImage (cell->picture, area.getX(), area.getY() + labelHeight,
                         juce::roundToInt (float (cell->picture.getWidth()) * scale),
                         juce::roundToInt (float (cell->picture.getHeight()) * scale), 0, 0, cell->picture.getWidth(),
                         cell->picture.getHeight());
    }

    return sheet;
}
} // namespace torvane::tools
