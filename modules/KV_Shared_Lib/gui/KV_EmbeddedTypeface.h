#pragma once

#include <juce_graphics/juce_graphics.h>

/** The one typeface compiled into the program (Liberation Sans, with Helvetica's metrics), in regular,
    bold and italic. Text asked for by the families "Oswald", "Sintony" and "Helvetica", and default sans-serif text,
    draws with it once `install` has run; every look and feel of ours runs it. */
namespace kelvra::gui::EmbeddedTypeface
{
/** Made once, on first use, from the compiled-in font data; lives until program exit. */
juce::Typeface::Ptr getRegular();
juce::Typeface::Ptr getBold();
juce::Typeface::Ptr getItalic();

/** A font on the embedded face itself (JUCE 7.0.5 drops a typeface made from memory when the bold flag
    is set on a font, so bold fonts are built on the bold face). */
juce::Font createFont (float height, bool bold);

/** A plain font asked for by family name, as the look and feels ask for "Oswald" and "Sintony". */
juce::Font createFamilyFont (const juce::String& family, float height);

/** The embedded face in the font's weight (italic for an italic font that is not bold) when its family is one the program resolves to it; null for
    any other family. */
juce::Typeface::Ptr findFor (const juce::Font& font);

/** Routes JUCE's typeface lookup through `findFor`, other families to the default look and feel as
    JUCE does. Message thread. */
void install();
} // namespace kelvra::gui::EmbeddedTypeface
