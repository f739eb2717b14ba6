/*
 * Supplies the regular and bold type for drawing. The first call to font loads both files, later
 * calls reuse those faces, and a face that cannot be loaded gives way to JUCE's default one.
 */
#include "SkinStyle.h"

namespace torvane::skin::style
{
namespace
{
    juce::Typeface::Ptr loadTypeface (const char* path)
    {
        juce::MemoryBlock data;
        if (! juce::File (path).loadFileAsData (data))
            return nullptr;
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }
} // namespace

juce::Font font (float height, bool bold)
{
    // Liberation Sans: metrics compatible with Helvetica, under the SIL Open Font License.
    static const auto regular = loadTypeface (TORVANE_SKIN_FONT_REGULAR);
    // A failed load is kept as null, so it is not tried again.
    static const auto boldFace = loadTypeface (TORVANE_SKIN_FONT_BOLD);

    const auto& typeface = bold ? boldFace : regular;
    if (typeface == nullptr)
        return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
    return juce::Font (typeface).withHeight (height);
}
} // namespace torvane::skin::style
