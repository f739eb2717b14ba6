#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>

namespace kelvra::gui
{
/** An icon button made from SVG art drawn in black: every black of the art takes the colour of the state
    it shows. One-image buttons show C normally, B while hovered and A while pressed; two-image buttons show
    their second image normally and their first while pressed or toggled on. */
class DrawableButton : public juce::DrawableButton
{
public:
    /** The colour the art is drawn in, and so the one that is replaced. */
    inline static const juce::Colour artColour { juce::Colours::black };

    /** One image in three colours: pressed, hovered, normal. */
    DrawableButton (const char* data, size_t size, juce::Colour pressed, juce::Colour hovered, juce::Colour normal);
    /** Two images: the first shown pressed (or toggled on), the second normally. */
    DrawableButton (const char* data1, size_t size1, juce::Colour colour1, const char* data2, size_t size2, juce::Colour colour2);
    ~DrawableButton() override;

    /** Hands the images to the button for its states; a button that toggles on click shows A as its on
        image. Subclasses call it again after changing their click-toggling. */
    virtual void setImagesFromDrawables();

    /** The colour image A, B or C carries now; black for an image the button does not have. */
    juce::Colour getImageColour (int index) const noexcept;

private:
    struct Image
    {
        std::unique_ptr<juce::Drawable> drawable;
        juce::Colour colour { artColour };

        void load (const char* data, size_t size, juce::Colour newColour);
    };

    Image a, b, c;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawableButton)
};
} // namespace kelvra::gui
