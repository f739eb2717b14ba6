/*
 * Checks that fonts asked for by family name end up on the two compiled-in faces and not on a
 * substitute. Typefaces are compared by pointer, so a look-alike face from elsewhere would not
 * pass. The family lookup has to be installed first, by building a GlobalLookAndFeel or calling
 * install, and building a plain LookAndFeel_V4 displaces it.
 */
#include <KV_Shared_Lib/gui/KV_EmbeddedTypeface.h>
#include <KV_Shared_Lib/gui/KV_GlobalLookAndFeel.h>
#include <gui/support/Rendering.h>

namespace typeface = kelvra::gui::EmbeddedTypeface;

class EmbeddedTypefaceTest : public torvane::test::GuiTest
{
};

TEST_F (EmbeddedTypefaceTest, TheCompiledInFacesAreLiberationSansRegularAndBold)
{
    ASSERT_NE (typeface::getRegular(), nullptr);
    ASSERT_NE (typeface::getBold(), nullptr);
    EXPECT_EQ (typeface::getRegular()->getName(), "Liberation Sans");
    EXPECT_EQ (typeface::getRegular()->getStyle(), "Regular");
    EXPECT_EQ (typeface::getBold()->getStyle(), "Bold");
    EXPECT_GT (typeface::createFont (20.0f, false).getStringWidthFloat ("Torvane"), 0.0f);
}

TEST_F (EmbeddedTypefaceTest, BoldFontsKeepTheEmbeddedBoldFace)
{
    // Setting the bold flag on a font made from a memory typeface drops the typeface in JUCE 7.0.5.
    auto bold = typeface::createFont (15.0f, true);
    bold.setBold (true);
    EXPECT_TRUE (bold.isBold());
    EXPECT_EQ (bold.getTypefacePtr(), typeface::getBold());
    EXPECT_FLOAT_EQ (bold.getHeight(), 15.0f);
    // Wider text shows that the bold glyphs are really measured, not just that the flag is set.
    EXPECT_GT (bold.getStringWidthFloat ("Cutoff"), typeface::createFont (15.0f, false).getStringWidthFloat ("Cutoff"));
}

TEST_F (EmbeddedTypefaceTest, TheFamiliesTheLookAndFeelsAskForResolveToTheEmbeddedFace)
{
    const kelvra::gui::GlobalLookAndFeel lookAndFeel; // installs the lookup

    for (const auto* family : { "Oswald", "Sintony", "Helvetica" })
    {
        EXPECT_EQ (typeface::createFamilyFont (family, 20.0f).getTypefacePtr(), typeface::getRegular()) << family;
        EXPECT_EQ (typeface::createFamilyFont (family, 20.0f).boldened().getTypefacePtr(), typeface::getBold()) << family;
    }
    EXPECT_EQ (juce::Font (14.0f).getTypefacePtr(), typeface::getRegular()) << "default sans-serif text";
    // A family outside the lookup's reach gets null instead of the embedded sans-serif face.
    EXPECT_EQ (typeface::findFor (juce::Font ("Liberation Mono", 14.0f, juce::Font::plain)), nullptr);
}

TEST_F (EmbeddedTypefaceTest, TheLookupSurvivesLookAndFeelsBuiltLater)
{
    typeface::install();
    const juce::LookAndFeel_V4 other; // resets JUCE's lookup
    // Built after the plain one, so its constructor must put the lookup back although install has
    // already run once.
    const kelvra::gui::GlobalLookAndFeel ours;

    EXPECT_EQ (typeface::createFamilyFont ("Sintony", 17.0f).getTypefacePtr(), typeface::getRegular());
}
