/*
 * Checks that the patch browser's look-and-feel uses one red accent, both in its colour table and
 * in the pixels of a painted list row.
 */
#include <gui/lookandfeel/PatchBrowser.h>

#include <gtest/gtest.h>

TEST (PatchBrowserLookAndFeel, DrawsTheBrowserInTheInstrumentsAccent)
{
    // JUCE must be running before the look-and-feel is created and until it is destroyed, so this
    // comes first.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    torvane::lookandfeel::PatchBrowser lookAndFeel;
    const juce::Colour accent (0xfff73a3a);

    EXPECT_EQ (lookAndFeel.getMainAccentColour(), accent);
    for (const int id : { (int) juce::ScrollBar::thumbColourId, (int) juce::ProgressBar::foregroundColourId,
                          (int) juce::ListBox::outlineColourId, (int) juce::CaretComponent::caretColourId })
        EXPECT_EQ (lookAndFeel.findColour (id), accent) << std::hex << id;
    EXPECT_EQ (lookAndFeel.findColour (juce::ListBox::textColourId), juce::Colours::white);

    // The drawings read the accent through the getter.
    juce::Image image (juce::Image::ARGB, 400, 36, true);
    {
        // The inner scope ends the Graphics before the pixel is read.
        juce::Graphics g (image);
        lookAndFeel.drawListboxRow (0, g, 400, 36, {}, false, true);
    }
    EXPECT_EQ (image.getPixelAt (388, 34), accent);
}
