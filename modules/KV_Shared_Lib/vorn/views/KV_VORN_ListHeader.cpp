/*
 * Draws a caption bar and fits its title between the controls that lie over it. paint() takes the
 * title's place from getTitleArea() and its font from getTitleFont(), which measures against that
 * same area, so a button moved over the header can change both. hasSearchBar switches the title
 * from the centre to the left and gives the search bar its size.
 */
#include "KV_VORN_ListHeader.h"

#include "KV_VORN_LookAndFeel.h"

namespace kelvra::vorn
{
namespace
{
    constexpr float headerShade = 0.8f;
    constexpr float titleMargin = 4.0f;
    constexpr float smallestTitleHeight = 6.0f;

    juce::String shownTitle (const ListHeader& header)
    {
        return header.hasSearchBar ? "   " + header.title : header.title;
    }

    juce::Colour shaded (juce::Colour colour)
    {
        return juce::Colour (static_cast<juce::uint8> (static_cast<float> (colour.getRed()) * headerShade),
                             static_cast<juce::uint8> (static_cast<float> (colour.getGreen()) * headerShade),
                             static_cast<juce::uint8> (static_cast<float> (colour.getBlue()) * headerShade), colour.getAlpha());
    }
} // namespace

ListHeader::ListHeader (const juce::String& headerTitle) : title (headerTitle)
{
    setOpaque (true);
    searchBar.placeholderText = " Search...";
    searchBar.setJustification (juce::Justification::centredLeft);
    addAndMakeVisible (searchBar);
}

void ListHeader::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    g.setColour (shaded (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId)));
    // JUCE draws nothing behind an opaque component, so this fill has to cover the whole bar.
    g.fillRect (-1, -1, w + 2, h + 2);

    g.setColour (findColour (juce::ListBox::textColourId));
    g.setFont (getTitleFont());
    g.drawText (shownTitle (*this), getTitleArea(),
                hasSearchBar ? juce::Justification::centredLeft : juce::Justification::centred, true);
}

juce::Rectangle<int> ListHeader::getTitleArea() const
{
    // The spans of the header that something lies over, the search bar and the owner's buttons alike.
    juce::Array<juce::Range<int>> covered;
    if (hasSearchBar)
        covered.add (searchBar.getBounds().getHorizontalRange());
    // Siblings are placed in the parent's coordinates; subtracting getX() turns their spans into
    // the header's own.
    if (auto* parent = getParentComponent())
        for (auto* sibling : parent->getChildren())
            if (sibling != this && sibling->isVisible() && sibling->getBounds().intersects (getBounds()))
                covered.add (sibling->getBounds().getHorizontalRange() - getX());

    // The free span around the title's anchor: the left edge beside a search bar, the centre otherwise.
    const auto anchor = hasSearchBar ? 0 : getWidth() / 2;
    juce::Range<int> free (0, getWidth());
    for (const auto& span : covered)
    {
        // In a header 400 wide with a centred title the anchor is 200: a button over 320 to 360
        // cuts the free span to 0 to 320, and the title gets 120 on either side, from 80 to 320.
        if (span.getEnd() <= anchor)
            free.setStart (juce::jmax (free.getStart(), span.getEnd()));
        else if (span.getStart() >= anchor)
            free.setEnd (juce::jmin (free.getEnd(), span.getStart()));
    }
    free.setEnd (juce::jmax (free.getStart(), free.getEnd()));

    if (hasSearchBar)
        return { free.getStart(), 0, free.getLength(), getHeight() };

    // A centred title stays on the header's centre.
    const auto half = juce::jmax (0, juce::jmin (anchor - free.getStart(), free.getEnd() - anchor));
    return { anchor - half, 0, 2 * half, getHeight() };
}

juce::Font ListHeader::getTitleFont() const
{
    auto font = browserLookAndFeel != nullptr ? browserLookAndFeel->getOswaldFont() : juce::Font();
    const auto area = getTitleArea();
    const auto text = shownTitle (*this);
    // Capped before measuring, as the text's width depends on the font's height.
    font.setHeight (juce::jmin (font.getHeight(), static_cast<float> (area.getHeight())));
    const auto width = font.getStringWidthFloat (text);
    const auto room = static_cast<float> (area.getWidth()) - 2.0f * titleMargin;
    // Width grows with height, so their ratio gives the fit: at height 40, a text 200 wide with
    // room for 100 gets height 20. An empty title skips the division.
    if (width > room && width > 0.0f)
        font.setHeight (juce::jmax (smallestTitleHeight, font.getHeight() * juce::jmax (0.0f, room) / width));
    return font;
}

void ListHeader::resized()
{
    // Without a search bar that child keeps its empty bounds and so stays out of sight; the flag
    // has to be set before the layout runs.
    if (! hasSearchBar)
        return;

    const auto w = getWidth();
    const auto h = getHeight();
    searchBar.setBounds (getLocalBounds().reduced (juce::roundToInt (0.25f * static_cast<float> (w)),
                                                   juce::roundToInt (0.2f * static_cast<float> (h))));
}
} // namespace kelvra::vorn
