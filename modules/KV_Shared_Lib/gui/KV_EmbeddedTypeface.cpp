#include "KV_EmbeddedTypeface.h"

#include <BinaryData.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// JUCE's hook for resolving a font's family to a typeface (set by every LookAndFeel constructor to ask the
// default look and feel). It is the one place every font of the program passes through.
using GetTypefaceForFont = Typeface::Ptr (*) (const Font&);
extern GetTypefaceForFont juce_getTypefaceForFont;
} // namespace juce

namespace kelvra::gui::EmbeddedTypeface
{
namespace
{
    juce::Typeface::Ptr resolveTypeface (const juce::Font& font)
    {
        if (auto typeface = findFor (font))
            return typeface;
        return juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (font);
    }
} // namespace

juce::Typeface::Ptr getRegular()
{
    static const auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::LiberationSansRegular_ttf,
                                                                          size_t (BinaryData::LiberationSansRegular_ttfSize));
    return typeface;
}

juce::Typeface::Ptr getBold()
{
    static const auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::LiberationSansBold_ttf,
                                                                          size_t (BinaryData::LiberationSansBold_ttfSize));
    return typeface;
}

juce::Typeface::Ptr getItalic()
{
    static const auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::LiberationSansItalic_ttf,
                                                                          size_t (BinaryData::LiberationSansItalic_ttfSize));
    return typeface;
}

juce::Font createFont (float height, bool bold)
{
    return juce::Font (bold ? getBold() : getRegular()).withHeight (height);
}

juce::Font createFamilyFont (const juce::String& family, float height)
{
    juce::Font font;
    font.setTypefaceName (family);
    font.setHeight (height);
    return font;
}

juce::Typeface::Ptr findFor (const juce::Font& font)
{
    static const juce::StringArray families { "Oswald", "Sintony", "Helvetica", "Liberation Sans",
                                              juce::Font::getDefaultSansSerifFontName() };
    if (! families.contains (font.getTypefaceName()))
        return nullptr;
    if (font.isBold())
        return getBold();
    return font.isItalic() ? getItalic() : getRegular();
}

void install()
{
    // Building a look and feel resets the hook, so the desktop's default one must exist before it is set.
    juce::LookAndFeel::getDefaultLookAndFeel();

    if (juce::juce_getTypefaceForFont != resolveTypeface)
    {
        juce::juce_getTypefaceForFont = resolveTypeface;
        // Families looked up before now may sit in the cache with the platform's fallback face.
        juce::Typeface::clearTypefaceCache();
    }
}
} // namespace kelvra::gui::EmbeddedTypeface
