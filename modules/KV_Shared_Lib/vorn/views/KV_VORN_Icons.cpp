/*
 * Turns compiled-in SVG art into a shared set of images and says where a row puts its menu dots.
 * The constructor renders each icon once through render(), and get() owns the single set. An
 * image's array slot is its Index value, so the enum and the constructor have to stay in step.
 */
#include "KV_VORN_Icons.h"

#include <BinaryData.h>

namespace kelvra::vorn
{
namespace
{
    constexpr float marginFraction = 0.25f;
}

Icons::Icons()
{
    images[heartFilled] = render (BinaryData::heartfilled_svg, static_cast<size_t> (BinaryData::heartfilled_svgSize), imageSize);
    images[heartOutline] =
        render (BinaryData::heartoutline_svg, static_cast<size_t> (BinaryData::heartoutline_svgSize), imageSize);
    images[alpha] = render (BinaryData::alpha_svg, static_cast<size_t> (BinaryData::alpha_svgSize), imageSize);
    images[menuDots] = render (BinaryData::menudots_svg, static_cast<size_t> (BinaryData::menudots_svgSize), imageSize);
}

const Icons& Icons::get()
{
    static const Icons icons;
    return icons;
}

juce::Image Icons::render (const char* svgData, size_t svgSize, int size)
{
    // Clamped to 1 x 1 so that a size of 0 still gives a valid image; art that cannot be parsed
    // gives back this cleared image.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, size), juce::jmax (1, size), true);
    const auto drawable = juce::Drawable::createFromImageData (svgData, svgSize);
    if (drawable == nullptr)
        return image;

    // Truncated, so the margin errs small: a size of 50 gives a margin of 12 and leaves 26 for the
    // art.
    const auto margin = static_cast<int> (static_cast<float> (size) * marginFraction);
    const auto inner = juce::jmax (0, size - 2 * margin);
    juce::Graphics g (image);
    g.setColour (juce::Colours::black);
    drawable->drawWithin (g,
                          juce::Rectangle<float> (static_cast<float> (margin), static_cast<float> (margin),
                                                  static_cast<float> (inner), static_cast<float> (inner)),
                          juce::RectanglePlacement::centred, 1.0f);
    return image;
}

void Icons::setUpMenuDots (juce::ImageButton& button)
{
    const auto& dots = get()[menuDots];
    button.setImages (false, false, true, dots, 1.0f, juce::Colours::black, dots, 1.0f, juce::Colours::darkgrey, dots, 1.0f,
                      juce::Colours::black);
}

juce::Rectangle<int> Icons::menuDotsBounds (int w, int h)
{
    // A row of 400 x 60 has a right margin of 16 and a slot of 30 from x = 354; with insets of 6
    // and 3 the dots get (357, 9, 24, 42).
    const auto rightMargin = juce::jmin (w, juce::roundToInt (static_cast<float> (w) * 0.04f));
    const auto iconWidth = juce::roundToInt (static_cast<float> (w) * 0.075f);
    const auto slot = juce::jmin (w - rightMargin, iconWidth);
    const auto slotLeft = w - rightMargin - slot;
    const auto verticalInset = juce::roundToInt (static_cast<float> (h) * 0.1f);
    const auto dotInset = juce::roundToInt (static_cast<float> (iconWidth) * 0.1f);
    return { slotLeft + dotInset, verticalInset + dotInset, juce::jmax (0, slot - 2 * dotInset),
             juce::jmax (0, juce::jmax (0, h - 2 * verticalInset) - 2 * dotInset) };
}
} // namespace kelvra::vorn
