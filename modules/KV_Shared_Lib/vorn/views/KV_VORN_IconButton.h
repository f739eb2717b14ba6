#pragma once

#include "KV_VORN_GUI_Base.h"

#include <KV_Shared_Lib/gui/KV_DrawableButton.h>

namespace kelvra::vorn
{
/** A browser button drawn from black SVG art: black until the browser's look and feel arrives, then in its
    accent colour; light grey while hovered, white while pressed. */
class IconButton : public GUI_Base, public gui::DrawableButton
{
public:
    inline static const juce::Colour hoverColour { 0xffcccccc };
    inline static const juce::Colour downColour { juce::Colours::white };

    IconButton (const char* svgData, size_t svgSize, const juce::String& tooltip);

    void lookAndFeelApplied() override;
    void setImagesFromDrawables() override;

    juce::Colour getNormalColour() const noexcept { return normalColour; }

private:
    const char* data;
    size_t size;
    juce::Colour normalColour { artColour };
};
} // namespace kelvra::vorn
