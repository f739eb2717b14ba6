#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace kelvra::vorn
{
/** The list rows' icons, drawn once from the compiled-in art: black on transparent, square, with a quarter
    of the size left free on each side, ready to be tinted by the image buttons that show them. */
class Icons
{
public:
    enum Index
    {
        heartFilled = 0,
        heartOutline = 1,
        alpha = 2,
        menuDots = 3
    };

    static constexpr int imageSize = 50;

    /** The program's one set, made on first use (message thread). */
    static const Icons& get();

    const juce::Image& operator[] (Index index) const noexcept { return images[static_cast<size_t> (index)]; }

    /** Renders SVG art into a size x size image the way every row icon is rendered. */
    static juce::Image render (const char* svgData, size_t svgSize, int size);

    /** A row's menu-dots button: a black silhouette, dark grey under the mouse. */
    static void setUpMenuDots (juce::ImageButton& button);
    /** Where a w x h row puts its menu dots: a slot of 0.075 w ending 0.04 w before the right edge, a tenth
        of the height off top and bottom, shrunk by a tenth of the slot on every side. */
    static juce::Rectangle<int> menuDotsBounds (int w, int h);

private:
    Icons();

    std::array<juce::Image, 4> images;
};
} // namespace kelvra::vorn
