/*
 * Turns a list of titled builder functions into one painted image. `paintGallery` constructs a
 * sheet, whose constructor runs each builder in turn, stacks the results under their titles and
 * grows to fit them, and then paints the whole tree at scale 1. A section can be a `GalleryRow`,
 * which takes ownership of each added child and lays itself out again at once, so its size is
 * settled by the time the sheet reads it. `PaintedCell` lets a plain drawing function stand as a
 * cell.
 */
#include "Gallery.h"

#include <KV_Shared_Lib/gui/KV_EmbeddedTypeface.h>

namespace torvane::snapshot
{
namespace
{
    constexpr int margin = 24;
    constexpr int titleHeight = 40;
    constexpr int captionHeight = 26;
    constexpr int minimumSheetWidth = 1200;
    const juce::Colour sheetColour { 0xFF101010 };
    const juce::Colour titleColour { 0xFFE8E2D8 };
    const juce::Colour captionColour { 0xFF9C9A98 };

    /** The sheet: each section under its title. */
    class Sheet : public juce::Component
    {
    public:
        explicit Sheet (const GallerySections& sections)
        {
            int width = minimumSheetWidth;
            int y = margin;
            for (const auto& section : sections)
            {
                auto content = section.create();
                // The title's position is stored before `y` moves past it: the first title is at
                // 24 and its content at 64, and if that content is 100 high the next title starts
                // at 188.
                titles.push_back ({ section.title, y });
                y += titleHeight;
                content->setTopLeftPosition (margin, y);
                y += content->getHeight() + margin;
                width = juce::jmax (width, content->getWidth() + 2 * margin);
                addAndMakeVisible (*content);
                contents.push_back (std::move (content));
            }
            setSize (width, y);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (sheetColour);
            g.setFont (kelvra::gui::EmbeddedTypeface::createFont (24.0f, true));
            for (const auto& [title, y] : titles)
            {
                g.setColour (titleColour);
                g.drawText (title, margin, y, getWidth() - 2 * margin, titleHeight - 8, juce::Justification::bottomLeft);
                g.setColour (captionColour.withAlpha (0.4f));
                g.fillRect (margin, y + titleHeight - 5, getWidth() - 2 * margin, 1);
            }
        }

    private:
        std::vector<std::pair<juce::String, int>> titles;
        std::vector<std::unique_ptr<juce::Component>> contents;
    };
} // namespace

juce::Image paintGallery (const GallerySections& sections)
{
    Sheet sheet (sections);
    return sheet.createComponentSnapshot (sheet.getLocalBounds(), true, 1.0f);
}

PaintedCell::PaintedCell (int width, int height, Painter paintFunction) : painter (std::move (paintFunction))
{
    setSize (width, height);
}

void PaintedCell::paint (juce::Graphics& g)
{
    painter (g, getLocalBounds());
}

GalleryRow::GalleryRow (int cellGap) : gap (cellGap)
{
}

GalleryRow::~GalleryRow()
{
    // The cells go while their look and feel still exists. The row then drops its own pointer,
    // because a JUCE look and feel must not be destroyed while a component still refers to it.
    cells.clear();
    setLookAndFeel (nullptr);
}

void GalleryRow::setOwnedLookAndFeel (std::unique_ptr<juce::LookAndFeel> lookAndFeel)
{
    ownedLookAndFeel = std::move (lookAndFeel);
    setLookAndFeel (ownedLookAndFeel.get());
}

juce::Component& GalleryRow::add (std::unique_ptr<juce::Component> child, const juce::String& caption)
{
    addAndMakeVisible (*child);
    cells.push_back (std::move (child));
    captions.add (caption);
    // The child needs its size before it is added: the layout reads it here, and a later resize of
    // the child does not trigger another one.
    layOut();
    return *cells.back();
}

void GalleryRow::setBackground (juce::Colour colour)
{
    background = colour;
}

void GalleryRow::layOut()
{
    int x = 0;
    int height = 0;
    for (auto& cell : cells)
    {
        cell->setTopLeftPosition (x, 0);
        // Narrow cells still take 60 so that their caption has room. Widths 40 and 100 with a gap
        // of 24 put the second cell at 84 and make the row 184 wide, the trailing gap being taken
        // off below.
        x += juce::jmax (cell->getWidth(), 60) + gap;
        height = juce::jmax (height, cell->getHeight());
    }
    setSize (juce::jmax (0, x - gap), height + captionHeight);
}

void GalleryRow::paint (juce::Graphics& g)
{
    g.setColour (background);
    g.fillRect (getLocalBounds().withTrimmedBottom (captionHeight));
    g.setColour (captionColour);
    g.setFont (kelvra::gui::EmbeddedTypeface::createFont (15.0f, false));
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const auto& cell = *cells[i];
        // The caption box reaches half a gap past the cell on both sides, so neighbours meet
        // without overlapping: cells 40 and 100 wide at 0 and 84 get boxes from -12 to 72 and from
        // 72 to 196.
        g.drawFittedText (captions[int (i)], cell.getX() - gap / 2, getHeight() - captionHeight + 4,
                          juce::jmax (cell.getWidth(), 60) + gap, captionHeight - 4, juce::Justification::centredTop, 1);
    }
}
} // namespace torvane::snapshot
