/*
 * Makes three recoloured copies of one SVG for the button's states, and makes them again once the
 * look and feel supplies the accent colour.
 */
#include "KV_VORN_IconButton.h"

#include "KV_VORN_LookAndFeel.h"

namespace kelvra::vorn
{
IconButton::IconButton (const char* svgData, size_t svgSize, const juce::String& tooltip)
    : gui::DrawableButton (svgData, svgSize, downColour, hoverColour, artColour),
      data (svgData),
      size (svgSize)
{
    setTooltip (tooltip);
}

void IconButton::lookAndFeelApplied()
{
    if (browserLookAndFeel == nullptr)
        return;
    normalColour = browserLookAndFeel->getMainAccentColour();
    setImagesFromDrawables();
}

void IconButton::setImagesFromDrawables()
{
    // The shared button keeps its recoloured art to itself, so the accent version is made here from the art.
    auto imageIn = [this] (juce::Colour colour)
    {
        // Parsed afresh for each colour: replaceColour() alters the drawable itself, so a reused
        // one would hold no artColour left to replace.
        auto drawable = juce::Drawable::createFromImageData (data, size);
        if (drawable != nullptr)
            drawable->replaceColour (artColour, colour);
        return drawable;
    };

    const auto normal = imageIn (normalColour);
    const auto over = imageIn (hoverColour);
    const auto down = imageIn (downColour);
    // All three come from the same data, so this one test stands for them.
    if (normal == nullptr)
        return;
    setImages (normal.get(), over.get(), down.get());
}
} // namespace kelvra::vorn
