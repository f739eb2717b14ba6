/*
 * Pins how DrawableButton turns SVG bytes into one recoloured image per button state, and how
 * TranslucentOverlay dims its area. The button tests render what the button hands back into a
 * small bitmap through coloursOf, then compare pixels from its halves with the state's colour. The
 * two art strings differ only in their right half, so the right-hand pixel tells which art an
 * image came from. Each test creates the JUCE GUI initialiser first, because components need it
 * alive for their whole life.
 */
#include <KV_Shared_Lib/gui/KV_DrawableButton.h>
#include <KV_Shared_Lib/gui/KV_TranslucentOverlay.h>

#include <gtest/gtest.h>

#include <cstring>

using kelvra::gui::DrawableButton;

namespace
{
// Black art on the left half, a red mark on the right half that no state may recolour.
const char* const twoColourArt = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">
<rect x="0" y="0" width="10" height="10" fill="#000000"/>
<rect x="10" y="0" width="10" height="10" fill="#ff0000"/>
</svg>)";

const char* const otherArt = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">
<rect x="0" y="0" width="20" height="10" fill="#000000"/>
</svg>)";

// All three differ from each other and from the art's black and red, so an image given the wrong
// state's colour, or none, shows up.
const juce::Colour pressed { 0xff0000ff }, hovered { 0xff00ff00 }, normal { 0xffeeeeee };

/** The colours of the left and right halves of a drawable drawn into a 20 x 10 image. */
std::pair<juce::Colour, juce::Colour> coloursOf (const juce::Drawable* drawable)
{
    // The image has the size of the art's viewBox, so one SVG unit is one pixel and the samples at
    // x 4 and 15 lie well clear of the edge at 10, where antialiasing could mix the halves.
    juce::Image image (juce::Image::ARGB, 20, 10, true);
    {
        juce::Graphics g (image);
        drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
    }
    return { image.getPixelAt (4, 5), image.getPixelAt (15, 5) };
}
} // namespace

TEST (DrawableButton, RecoloursOnlyTheArtColourOfEachStateImage)
{
    juce::ScopedJuceInitialiser_GUI gui;
    DrawableButton button (twoColourArt, std::strlen (twoColourArt), pressed, hovered, normal);

    EXPECT_EQ (button.getName(), "button");
    EXPECT_EQ (button.getStyle(), juce::DrawableButton::ImageOnButtonBackground);
    // Colour indices follow the constructor's order of pressed, hovered and normal, while JUCE's
    // getters below speak of normal, over and down.
    EXPECT_EQ (button.getImageColour (0), pressed);
    EXPECT_EQ (button.getImageColour (1), hovered);
    EXPECT_EQ (button.getImageColour (2), normal);

    const std::pair<const juce::Drawable*, juce::Colour> states[] = { { button.getNormalImage(), normal },
                                                                      { button.getOverImage(), hovered },
                                                                      { button.getDownImage(), pressed } };
    for (const auto& [image, colour] : states)
    {
        // Must stop here on null, since coloursOf dereferences the pointer.
        ASSERT_NE (image, nullptr);
        const auto [left, right] = coloursOf (image);
        EXPECT_EQ (left, colour);
        EXPECT_EQ (right, juce::Colour (0xffff0000)) << "only an exact match of the art colour changes";
    }
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (coloursOf (button.getCurrentImage()).first, normal) << "no on image for a button that does not toggle";
}

TEST (DrawableButton, ATwoImageButtonShowsItsFirstImageWhenPressedOrToggledOn)
{
    juce::ScopedJuceInitialiser_GUI gui;
    DrawableButton button (twoColourArt, std::strlen (twoColourArt), pressed, otherArt, std::strlen (otherArt), normal);

    EXPECT_EQ (button.getImageColour (1), DrawableButton::artColour) << "no B image";
    // The right half settles it: the first art would give red here.
    EXPECT_EQ (coloursOf (button.getNormalImage()).second, normal) << "the second image, all art";
    EXPECT_EQ (button.getOverImage(), button.getNormalImage()) << "JUCE falls back to the normal image";
    EXPECT_EQ (coloursOf (button.getDownImage()).first, pressed);

    // Toggling buttons get A as their on image once the images are set again.
    button.setClickingTogglesState (true);
    EXPECT_NE (button.getDownImage(), nullptr) << "switching toggling on later does not re-run the set-up";
    button.setImagesFromDrawables();
    EXPECT_EQ (button.getDownImage(), button.getNormalImage()) << "no down image for a toggling button";
    EXPECT_EQ (coloursOf (button.getCurrentImage()).second, normal);
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (coloursOf (button.getCurrentImage()).first, pressed);
}

TEST (DrawableButton, UnreadableArtLeavesAButtonWithoutImages)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const char notSvg[] = "not an image";
    // sizeof counts the closing zero byte, so the constructor gets 13 bytes that are not SVG and
    // must cope with them.
    DrawableButton button (notSvg, sizeof (notSvg), pressed, hovered, normal);
    EXPECT_EQ (button.getNormalImage(), nullptr);
    EXPECT_EQ (button.getImageColour (2), DrawableButton::artColour);

    DrawableButton empty (nullptr, 0, pressed, hovered, normal);
    EXPECT_EQ (empty.getNormalImage(), nullptr);
}

TEST (TranslucentOverlay, DimsItsAreaWithBlackAtItsOpacityAndRoundedCorners)
{
    juce::ScopedJuceInitialiser_GUI gui;
    kelvra::gui::TranslucentOverlay overlay;
    EXPECT_FLOAT_EQ (overlay.opacity, 0.4f);
    EXPECT_FLOAT_EQ (overlay.cornerRadius, 33.0f);
    overlay.setBounds (0, 0, 200, 100);

    juce::Image image (juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g (image);
        overlay.paintEntireComponent (g, false);
    }
    const auto centre = image.getPixelAt (100, 50);
    // 0.4 of 255 is 102; the tolerance of 1 allows for rounding.
    EXPECT_NEAR (centre.getAlpha(), 102, 1);
    EXPECT_EQ (centre.getRed(), 0);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";

    overlay.cornerRadius = 0.0f;
    // Starts from transparent pixels again, so the alpha read next comes from the second painting
    // alone.
    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        overlay.paintEntireComponent (g, false);
    }
    EXPECT_NEAR (image.getPixelAt (0, 0).getAlpha(), 102, 1) << "square corners";
}
