#include "KV_VORN_SearchBar.h"

#include <BinaryData.h>

namespace kelvra::vorn
{
namespace
{
    // The buttons at the right end, in shares of the bar: where the clear button starts and how wide each
    // button's column is (of the width), the margin above and below them (of the height), and the options
    // icon's inset in its column (of the width and of the height).
    constexpr float buttonsStartShare = 0.7f;
    constexpr float buttonColumnShare = 0.15f;
    constexpr float buttonMarginShare = 0.2f;
    constexpr float optionsInsetShare = 0.03f;
} // namespace

SearchBar::SearchBar()
    : clearButton (BinaryData::close_svg, static_cast<size_t> (BinaryData::close_svgSize), "Clear Text"),
      optionsButton (BinaryData::hamburger_svg, static_cast<size_t> (BinaryData::hamburger_svgSize), "Search Options")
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

    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto x0 = juce::jmin (getWidth(), juce::roundToInt (buttonsStartShare * w));
    const auto y = juce::roundToInt (buttonMarginShare * h);
    const auto buttonHeight = juce::jmax (0, getHeight() - 2 * y);
    const auto column = juce::roundToInt (buttonColumnShare * w);
    const auto clearWidth = juce::jmin (getWidth() - x0, column);
    clearButton.setBounds (x0, y, clearWidth, buttonHeight);

    const auto insetX = juce::roundToInt (optionsInsetShare * w);
    const auto insetY = juce::roundToInt (optionsInsetShare * h);
    optionsButton.setBounds (x0 + clearWidth + insetX, y + insetY,
                             juce::jmax (0, juce::jmin (getWidth() - x0 - clearWidth, column) - 2 * insetX),
                             juce::jmax (0, buttonHeight - 2 * insetY));
}
} // namespace kelvra::vorn
