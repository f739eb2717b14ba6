// Gallery sections of the typeface, the icons and the logos compiled into the program.

#include "Gallery.h"

#include <KV_Shared_Lib/gui/KV_EmbeddedTypeface.h>
#include <KV_Shared_Lib/gui/KV_GlobalStyleSheet.h>

#include <gui/lookandfeel/Fonts.h>

#include <BinaryData.h>

namespace torvane::snapshot
{
namespace
{
    namespace Style = kelvra::gui::GlobalStyleSheet;

    // One cell per font, each with the same text, so that differences between captions come from
    // the font alone. The first four fonts are made here by family or default, the last four come
    // from the program's own font functions.
    std::unique_ptr<juce::Component> fontSamples()
    {
        auto row = std::make_unique<GalleryRow>();
        // The helper may hold row by reference because it is used only inside this function. The
        // paint lambda takes its own copy of the font, since painting happens after this function
        // has returned.
        const auto sample = [&] (const juce::String& caption, juce::Font font)
        {
            row->add (paintedCell (330, 44,
                                   [font] (juce::Graphics& g, juce::Rectangle<int> area)
                                   {
                                       g.setColour (Style::OffWhite);
                                       g.setFont (font);
                                       g.drawText ("Filter Cutoff 440 Hz", area, juce::Justification::centredLeft);
                                   }),
                      caption);
        };
        using kelvra::gui::EmbeddedTypeface::createFamilyFont;
        sample ("Oswald 24", createFamilyFont ("Oswald", 24.0f));
        sample ("Sintony 24", createFamilyFont ("Sintony", 24.0f));
        sample ("Helvetica 24 bold", createFamilyFont ("Helvetica", 24.0f).boldened());
        // No family name is given here, so this sample shows what text gets when a font is made
        // from a height alone.
        sample ("default 24", juce::Font (24.0f));
        namespace fonts = torvane::lookandfeel::fonts;
        sample ("fonts::Title", fonts::Title());
        sample ("fonts::BoldLabel", fonts::BoldLabel());
        sample ("fonts::SmallBoldLabel", fonts::SmallBoldLabel());
        sample ("fonts::Label", fonts::Label());
        return row;
    }

    // One embedded image for logos(). The structured binding there unpacks the members by
    // position, so their order matters. The pointers refer to static data in the program and are
    // not owned.
    struct Icon
    {
        const char* name;
        const char* data;
        int size;
    };

    // Goes through the whole embedded resource table instead of a fixed list, so a newly added SVG
    // turns up without a change here.
    std::unique_ptr<juce::Component> icons()
    {
        auto row = std::make_unique<GalleryRow> (12);
        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        {
            // The table holds identifiers, in which the dot of a file name has become an
            // underscore: "arrow.svg" is listed as "arrow_svg".
            const juce::String name (BinaryData::namedResourceList[i]);
            if (! name.endsWith ("_svg"))
                continue;

            int size = 0;
            const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
            // The caller owns the drawable that JUCE returns, and gets null for data it cannot
            // parse; such an entry is skipped. A shared pointer keeps the lambda below copyable
            // and the drawable alive for as long as the cell can paint.
            std::shared_ptr<juce::Drawable> drawable (juce::Drawable::createFromImageData (data, size_t (size)));
            if (drawable == nullptr)
                continue;

            row->add (
                paintedCell (110, 230,
                             [drawable] (juce::Graphics& g, juce::Rectangle<int> area)
                             {
                                 // Black on a light ground as drawn, then recoloured as the buttons show them.
                                 auto top = area.removeFromTop (area.getHeight() / 2);
                                 g.setColour (Style::OffWhite);
                                 g.fillRect (top);
                                 drawable->drawWithin (g, top.reduced (6).toFloat(), juce::RectanglePlacement::centred, 1.0f);

                                 // removeFromTop has already cut the upper half off area, so this
                                 // fills the rest: a height of 230 leaves 115 for each ground.
                                 g.setColour (Style::MediumGrey);
                                 g.fillRect (area);
                                 // replaceColour changes the drawable itself. Recolouring the
                                 // shared one would make the upper half lose its black at the next
                                 // paint, hence a copy for each paint. Only fills and strokes of
                                 // exactly that black change.
                                 auto recoloured = drawable->createCopy();
                                 recoloured->replaceColour (juce::Colours::black, Style::OffWhite);
                                 recoloured->drawWithin (g, area.reduced (6).toFloat(), juce::RectanglePlacement::centred, 1.0f);
                             }),
                name.upToLastOccurrenceOf ("_svg", false, false));
        }
        return row;
    }

    std::unique_ptr<juce::Component> logos()
    {
        auto row = std::make_unique<GalleryRow>();
        for (const auto& [caption, data, size] :
             { Icon { "KVwhite (alerts)", BinaryData::KVwhite_png, BinaryData::KVwhite_pngSize },
               Icon { "KVgrey (header)", BinaryData::KVgrey_png, BinaryData::KVgrey_pngSize },
               Icon { "KVsettings (settings)", BinaryData::KVsettings_png, BinaryData::KVsettings_pngSize } })
        {
            // The cell takes the image's own size, so the logo is drawn pixel for pixel without
            // scaling, and the caption reports that same size.
            const auto image = juce::ImageCache::getFromMemory (data, size);
            row->add (paintedCell (image.getWidth(), image.getHeight(),
                                   [image] (juce::Graphics& g, juce::Rectangle<int> area)
                                   {
                                       g.setColour (Style::DarkGrey);
                                       g.fillRect (area);
                                       g.drawImageAt (image, 0, 0);
                                   }),
                      juce::String (caption) + " " + juce::String (image.getWidth()) + " x " + juce::String (image.getHeight()));
        }
        return row;
    }
} // namespace

GallerySections getTypeAndArtSections()
{
    // The entries name the functions without calling them, so no component is built until a
    // section's builder is run.
    return {
        { "Typeface", fontSamples },
        { "Icons", icons },
        { "Logos", logos },
    };
}
} // namespace torvane::snapshot
