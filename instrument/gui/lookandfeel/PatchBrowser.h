#pragma once

#include <KV_Shared_Lib/vorn/views/KV_VORN_LookAndFeel.h>

namespace torvane::lookandfeel
{
/** The main and layer browsers' look and feel: the browser's own, in the instrument's accent colour. */
class PatchBrowser : public kelvra::vorn::LookAndFeel
{
public:
    PatchBrowser();

    void initColours() override;
    juce::Colour getMainAccentColour() override;
};
} // namespace torvane::lookandfeel
