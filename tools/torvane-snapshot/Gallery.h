#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace kelvra::gui
{
class AlertManager;
}

/** The gallery sheet of torvane-snapshot: one section per group of drawings, each a component that
    shows them side by side. Each owner keeps its sections in a file of its own (GalleryLookAndFeel.cpp,
    ...), declares its builder and lists it in GallerySections.cpp. */
namespace torvane::snapshot
{
struct GallerySection
{
    juce::String title;
    /** Builds the section's component at its own size; the sheet lays it out under its title. */
    std::function<std::unique_ptr<juce::Component>()> create;
};

using GallerySections = std::vector<GallerySection>;

/** Every section of the sheet, in order (GallerySections.cpp). */
GallerySections getGallerySections();

/** Draws every section, one under the other, titled, on one sheet. */
juce::Image paintGallery (const GallerySections& sections);

using Painter = std::function<void (juce::Graphics&, juce::Rectangle<int>)>;

/** A component that draws with a function, for sections that paint look-and-feel operations directly. */
class PaintedCell : public juce::Component
{
public:
    PaintedCell (int width, int height, Painter paintFunction);
    void paint (juce::Graphics&) override;

private:
    Painter painter;
};

inline std::unique_ptr<juce::Component> paintedCell (int width, int height, Painter painter)
{
    return std::make_unique<PaintedCell> (width, height, std::move (painter));
}

/** A row of labelled cells: each child gets its caption under it; the row owns its children. */
class GalleryRow : public juce::Component
{
public:
    explicit GalleryRow (int cellGap = 24);
    ~GalleryRow() override;

    /** The look and feel every cell of the row draws with, kept until the cells are gone. */
    void setOwnedLookAndFeel (std::unique_ptr<juce::LookAndFeel> lookAndFeel);
    /** A ground behind the cells, as the drawings sit on in the editor. */
    void setBackground (juce::Colour colour);
    /** Adds a cell of the child's own size with a caption under it. */
    juce::Component& add (std::unique_ptr<juce::Component> child, const juce::String& caption);
    void paint (juce::Graphics&) override;

private:
    void layOut();

    int gap;
    juce::Colour background;
    std::unique_ptr<juce::LookAndFeel> ownedLookAndFeel;
    std::vector<std::unique_ptr<juce::Component>> cells;
    juce::StringArray captions;
};

/** Opens a sample alert ("buttons", "textbox" or "thread") with the given manager: the gallery's alerts and
    the editor's --alert. */
void openSampleAlert (kelvra::gui::AlertManager& manager, const juce::String& kind);
} // namespace torvane::snapshot
