/*
 * Fixes the size and weight of the named fonts in one place and builds them through the shared
 * embedded typeface helper, so controls pick a role, not numbers.
 */
#include "Fonts.h"

#include <KV_Shared_Lib/gui/KV_EmbeddedTypeface.h>

namespace torvane::lookandfeel::fonts
{
namespace typeface = kelvra::gui::EmbeddedTypeface;

juce::Typeface::Ptr HelveticaTypeface()
{
    return typeface::getRegular();
}

juce::Font Title()
{
    return typeface::createFont (20.0f, true);
}

juce::Font BoldLabel()
{
    return typeface::createFont (15.0f, true);
}

juce::Font SmallBoldLabel()
{
    return typeface::createFont (14.0f, true);
}

juce::Font Label()
{
    return typeface::createFont (16.0f, false);
}
} // namespace torvane::lookandfeel::fonts
