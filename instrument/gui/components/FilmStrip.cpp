/*
 * Cuts a skin image into equal frames and paints the one that matches the owner's state. The
 * constructor and setImage both go through setup, which separates pressed from normal frames and
 * sizes the component to one frame. On each paint, getOwnerProportion reduces the owner's state to
 * a number from which getFrameIndex picks the frame, so nothing has to be pushed here when the
 * owner changes.
 */
#include "FilmStrip.h"

#include <cmath>

namespace torvane::components
{
FilmStrip::FilmStrip (juce::Component& ownerToUse, juce::Image imageToUse, int frames, bool pressedFrames, bool, bool)
    : owner (ownerToUse),
      image (std::move (imageToUse)),
      numFrames (frames),
      hasPressedFrames (pressedFrames)
{
    setup();
}

void FilmStrip::setImage (juce::Image newImage, int newNumFrames, bool newHasPressedFrames)
{
    numFrames = newNumFrames;
    // A replaced image is read as a vertical strip, whatever the layout was before.
    horizontal = false;
    image = std::move (newImage);
    hasPressedFrames = newHasPressedFrames;
    setup();
    repaint();
}

// Meant to run once per new image: with pressed frames the split replaces `image`, so a second run
// would split the normal frames again.
void FilmStrip::setup()
{
    pressedImage = {};

    if (hasPressedFrames && image.isValid())
    {
        // `numFrames` counts the frames of one state, but the strip holds both, so it is doubled
        // for copyFrames. With 2, frames 0 and 2 become the normal strip, 1 and 3 the pressed one.
        // The pressed copy comes first because the next line overwrites the source.
        numFrames *= 2;
        pressedImage = copyFrames (image, horizontal, 1);
        image = copyFrames (image, horizontal, 0);
        numFrames /= 2;
    }

    if (image.isValid() && numFrames > 0)
    {
        frameWidth = horizontal ? image.getWidth() / numFrames : image.getWidth();
        frameHeight = horizontal ? image.getHeight() : image.getHeight() / numFrames;
    }
    else
    {
        frameWidth = frameHeight = 0;
    }

    setBounds (getX(), getY(), frameWidth, frameHeight);
}

juce::Image FilmStrip::copyFrames (const juce::Image& source, bool horizontalFrames, int offset) const
{
    const auto n = numFrames;
    if (! source.isValid() || n <= 0)
        return {};

    const auto width = horizontalFrames ? source.getWidth() / n : source.getWidth();
    const auto height = horizontalFrames ? source.getHeight() : source.getHeight() / n;
    // Rounds up for an odd rest: 5 frames give 3 from offset 0 and 2 from offset 1.
    const auto count = juce::jmax (0, (n - offset + 1) / 2);
    if (width <= 0 || height <= 0 || count == 0)
        return {};

    const auto format = source.getFormat() == juce::Image::RGB ? juce::Image::ARGB : source.getFormat();
    juce::Image copy (format, horizontalFrames ? width * count : width, horizontalFrames ? height : height * count, true);

    // Drawn unscaled onto a cleared image, which copies the pixels as they are.
    juce::Graphics g (copy);
    for (int i = 0; i < count; ++i)
    {
        const auto from = offset + 2 * i;
        const auto sourceX = horizontalFrames ? from * width : 0;
        const auto sourceY = horizontalFrames ? 0 : from * height;
        const auto destX = horizontalFrames ? i * width : 0;
        const auto destY = horizontalFrames ? 0 : i * height;
        g.drawImage (source, destX, destY, width, height, sourceX, sourceY, width, height);
    }

    return copy;
}

float FilmStrip::getOwnerProportion() const
{
    if (useOwnValue)
        return ownValue;

    if (auto* slider = dynamic_cast<juce::Slider*> (&owner))
        return static_cast<float> (slider->valueToProportionOfLength (slider->getValue()));

    // A ToggleButton is also a Button, so it must be tested first or it would show its pressed
    // state instead of its toggle state.
    if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&owner))
        return toggle->getToggleState() ? 1.0f : 0.0f;

    if (auto* button = dynamic_cast<juce::Button*> (&owner))
        return button->isDown() ? 1.0f : 0.0f;

    return ownValue;
}

int FilmStrip::getFrameIndex() const
{
    const auto proportion = juce::jlimit (0.0f, 1.0f, getOwnerProportion());
    // Five frames at 0.25 give index 1, or 3 when reversed.
    const auto index = juce::roundToInt (static_cast<float> (numFrames - 1) * proportion);
    return reversed ? numFrames - 1 - index : index;
}

void FilmStrip::paint (juce::Graphics& g)
{
    if (! image.isValid() || numFrames <= 0)
        return;

    const auto index = getFrameIndex();
    // Both strips have the same layout, so one index serves either.
    const auto& strip = hasPressedFrames && owner.isMouseButtonDown() ? pressedImage : image;
    const auto sourceX = horizontal ? index * frameWidth : 0;
    const auto sourceY = horizontal ? 0 : index * frameHeight;

    // At a scale of 0.5, a strip 40 wide is drawn 20 wide, starting at x 10.
    const auto area = getLocalBounds().toFloat().withSizeKeepingCentre (static_cast<float> (getWidth()) * artScale,
                                                                        static_cast<float> (getHeight()) * artScale);
    g.drawImage (strip, juce::roundToInt (area.getX()), juce::roundToInt (area.getY()), juce::roundToInt (area.getWidth()),
                 juce::roundToInt (area.getHeight()), sourceX, sourceY, frameWidth, frameHeight);
}
} // namespace torvane::components
