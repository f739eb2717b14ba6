/*
 * Gives the inherited browser panel its look and fixed-pixel layout. The constructor installs the
 * look-and-feel, paint draws the frame from its accent colour, and resized places the inherited
 * child components. Painting and layout both take the inner area from getContentArea, so
 * background and children share one rectangle.
 */
#include "PatchBrowser.h"

namespace torvane::components
{
namespace
{
    constexpr juce::uint8 shadowAlpha = 0x66;
    constexpr float cornerSize = 3.0f;
    constexpr float accentEdge = 5.0f;
} // namespace

PatchBrowser::PatchBrowser (kelvra::vorn::PatchManager& manager) : PatchBrowserBase (manager, 0)
{
    // The frame's outer edge is a translucent shadow over the dimmed panels.
    setOpaque (false);

    // Qualified, because the plain name here means this class's own member.
    GUI_Base::browserLookAndFeel = &browserLookAndFeel;
    root = this;
    setLookAndFeel (&browserLookAndFeel);
    applyLookAndFeelRecursively (this);
}

PatchBrowser::~PatchBrowser()
{
    // Members are destroyed before the Component base, so the component must let go of the
    // look-and-feel member first.
    setLookAndFeel (nullptr);
}

bool PatchBrowser::isSaveMenuVisible() const
{
    // A property that was never set reads as a void var, which converts to false.
    return static_cast<bool> ((*perInstanceState)[kelvra::vorn::Identifiers::SaveMenuVisibleID]);
}

void PatchBrowser::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (shadowAlpha));

    // The accent shows as an edge along the top and the left of the black frame.
    const auto frameWidth = static_cast<float> (juce::jmax (0, getWidth() - frameMargin));
    const auto frameHeight = static_cast<float> (juce::jmax (0, getHeight() - frameMargin));
    g.setColour (browserLookAndFeel.getMainAccentColour());
    // At width 1000 the accent spans 0 to 990, the black 5 to 995 and the content 10 to 990, so 5
    // pixels of accent stay visible at the left.
    g.fillRoundedRectangle (0.0f, 0.0f, frameWidth, frameHeight, cornerSize);
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (accentEdge, accentEdge, frameWidth, frameHeight, cornerSize);

    g.setColour (kelvra::vorn::colourOrBlack (*this, juce::ResizableWindow::backgroundColourId));
    g.fillRect (getContentArea());
}

juce::Rectangle<int> PatchBrowser::getContentArea() const
{
    return { frameMargin, frameMargin, juce::jmax (0, getWidth() - 2 * frameMargin),
             juce::jmax (0, getHeight() - 2 * frameMargin) };
}

void PatchBrowser::resized()
{
    const auto content = getContentArea();
    const auto width = content.getWidth();
    const auto height = content.getHeight();

    // The top band takes its height first, then the bottom bar, and the library gets the rest: a
    // content height of 300 gives 250, 50 and 0.
    const auto top = juce::jmin (height, topBandHeight);
    const auto bottom = juce::jmin (height - top, bottomBarHeight);
    library.setBounds (content.getX(), content.getY() + top, width, height - top - bottom);
    bottomBar.setBounds (content.getX(), library.getBottom(), width, bottom);
    saveMenu.setBounds (library.getBounds());
    directoryMenu.setBounds (library.getBounds());

    const auto left = juce::jmin (width, logoColumnWidth);
    logo.setBounds (content.getX() + logoInset, content.getY() + logoInset, juce::jmax (left, 2 * logoInset) - 2 * logoInset,
                    juce::jmax (top, 2 * logoInset) - 2 * logoInset);

    // The macro section (never shown) and the metadata display sit in the band right of the logo column.
    const auto bandHeight = juce::jmax (top, 2 * bandInset) - 2 * bandInset;
    // The macro section takes its width before the metadata display: a content width of 1500 gives
    // 800 and 340, and at 1160 or less the display has no width.
    const auto macroWidth = juce::jmax (0, juce::jmin (width - left, macroSectionWidth));
    macroSection.setBounds (content.getX() + left, content.getY() + bandInset, macroWidth, bandHeight);
    metadataDisplay.setBounds (macroSection.getRight() + bandInset, content.getY() + bandInset,
                               juce::jmax (0, width - left - macroWidth - 2 * bandInset), bandHeight);
}
} // namespace torvane::components
