/*
 * Loads SVG art into up to three recoloured drawables and hands them to JUCE's button as its state
 * images. The constructors load first and assign afterwards, since the assignment gives up when
 * the normal image is missing.
 */
#include "KV_DrawableButton.h"

namespace kelvra::gui
{
void DrawableButton::Image::load (const char* data, size_t size, juce::Colour newColour)
{
    drawable = data != nullptr && size > 0 ? juce::Drawable::createFromImageData (data, size) : nullptr;
    if (drawable == nullptr)
        return;

    // The art starts out black, which is what colour holds before the first load; afterwards it
    // records the new tint for getImageColour.
    drawable->replaceColour (colour, newColour);
    colour = newColour;
}

DrawableButton::DrawableButton (const char* data, size_t size, juce::Colour pressed, juce::Colour hovered, juce::Colour normal)
    : juce::DrawableButton ("button", juce::DrawableButton::ImageOnButtonBackground)
{
    a.load (data, size, pressed);
    c.load (data, size, normal);
    b.load (data, size, hovered);
    setImagesFromDrawables();
}

DrawableButton::DrawableButton (const char* data1, size_t size1, juce::Colour colour1, const char* data2, size_t size2,
                                juce::Colour colour2)
    : juce::DrawableButton ("button", juce::DrawableButton::ImageOnButtonBackground)
{
    a.load (data1, size1, colour1);
    c.load (data2, size2, colour2);
    setImagesFromDrawables();
}

DrawableButton::~DrawableButton() = default;

void DrawableButton::setImagesFromDrawables()
{
    // Art that cannot be read leaves the button blank rather than half set up.
    if (c.drawable == nullptr)
        return;

    // A toggling button passes no hover or pressed image, so A appears just for the on state.
    if (getClickingTogglesState())
        setImages (c.drawable.get(), nullptr, nullptr, nullptr, a.drawable.get());
    else
        setImages (c.drawable.get(), b.drawable.get(), a.drawable.get());
}

juce::Colour DrawableButton::getImageColour (int index) const noexcept
{
    const Image* images[] = { &a, &b, &c };
    // Valid indices are 0 to 2, for A, B and C.
    if (! juce::isPositiveAndBelow (index, 3) || images[index]->drawable == nullptr)
        return artColour;
    return images[index]->colour;
}
} // namespace kelvra::gui
