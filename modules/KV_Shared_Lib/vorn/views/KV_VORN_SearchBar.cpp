#include "KV_VORN_SearchBar.h"

#include <BinaryData.h>

namespace kelvra::vorn
{
SearchBar::SearchBar()
    : clearButton (BinaryData::close_svg, (size_t) BinaryData::close_svgSize, "Clear Text"),
      optionsButton (BinaryData::hamburger_svg, (size_t) BinaryData::hamburger_svgSize, "Search Options")
{
    addAndMakeVisible (clearButton);
    addAndMakeVisible (optionsButton);

    clearButton.onClick = [this] { setText ({}, true); };
    optionsButton.onClick = [this]
    {
        optionsPopup.showPopupMenu (
            [this] (int chosen)
            {
                optionsPopup.tickedItemId = chosen;
                if (onSearchOptionChanged)
                    onSearchOptionChanged (chosen);
            });
    };

    optionsPopup.addItem (searchNames, "Name");
    optionsPopup.addItem (searchAuthors, "Author");
    optionsPopup.addItem (searchNotes, "Notes");
    maxCharacters = maximumSearchCharacters;
}

void SearchBar::paint (juce::Graphics& g)
{
    // The limit holds, but a search field shows no counter.
    paintFace (g, 0);
}

void SearchBar::resized()
{
    TextBar::resized();

    const auto w = getWidth();
    const auto h = getHeight();
    const auto x0 = juce::jmin (w, juce::roundToInt (0.7f * (float) w));
    const auto y = juce::roundToInt (0.2f * (float) h);
    const auto buttonHeight = juce::jmax (0, h - 2 * y);
    const auto clearWidth = juce::jmin (w - x0, juce::roundToInt (0.15f * (float) w));
    clearButton.setBounds (x0, y, clearWidth, buttonHeight);

    const auto dx = juce::roundToInt (0.03f * (float) w);
    const auto dy = juce::roundToInt (0.03f * (float) h);
    optionsButton.setBounds (x0 + clearWidth + dx, y + dy,
                             juce::jmax (0, juce::jmin (w - x0 - clearWidth, juce::roundToInt (0.15f * (float) w)) - 2 * dx),
                             juce::jmax (0, buttonHeight - 2 * dy));
}
} // namespace kelvra::vorn
