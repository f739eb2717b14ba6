#include <browser/PatchBrowser.h>
#include <support/HeadlessProcessor.h>

#include <gtest/gtest.h>

namespace torvane::test
{
namespace
{
    struct MainPatchBrowser : ::testing::Test
    {
        HeadlessProcessor instrument { 48000.0 };
        components::PatchBrowser browser { instrument->patchManager };

        void expectNoNegativeSizes (const juce::Component& parent, const juce::String& where)
        {
            for (auto* child : parent.getChildren())
            {
                EXPECT_GE (child->getWidth(), 0) << where << " " << child->getName();
                EXPECT_GE (child->getHeight(), 0) << where << " " << child->getName();
                expectNoNegativeSizes (*child, where);
            }
        }
    };
} // namespace

TEST_F (MainPatchBrowser, LaysOutInFixedPixelsInsideItsFrame)
{
    browser.setBounds (0, 0, 1170, 800);
    EXPECT_EQ (browser.library.getBounds(), juce::Rectangle<int> (10, 260, 1150, 410));
    EXPECT_EQ (browser.bottomBar.getBounds(), juce::Rectangle<int> (10, 670, 1150, 120));
    EXPECT_EQ (browser.saveMenu.getBounds(), browser.library.getBounds());
    EXPECT_EQ (browser.directoryMenu.getBounds(), browser.library.getBounds());
    EXPECT_EQ (browser.logo.getBounds(), juce::Rectangle<int> (70, 70, 200, 130));
    EXPECT_EQ (browser.macroSection.getBounds(), juce::Rectangle<int> (330, 30, 800, 210));
    EXPECT_EQ (browser.metadataDisplay.getBounds(), juce::Rectangle<int> (1150, 30, 0, 210));
    EXPECT_TRUE (browser.border.getBounds().isEmpty());

    browser.setBounds (0, 0, 2000, 800);
    EXPECT_EQ (browser.metadataDisplay.getBounds(), juce::Rectangle<int> (1150, 30, 820, 210));
}

TEST_F (MainPatchBrowser, TheLibraryGetsWhatTheBandsLeaveAndNothingGoesNegative)
{
    struct Case
    {
        int height, library, bottomBar, band;
    };
    // The library is height - 390 high; below that the bottom bar shrinks, below 270 the top band.
    for (const auto& c :
         { Case { 800, 410, 120, 250 }, Case { 391, 1, 120, 250 }, Case { 390, 0, 120, 250 }, Case { 330, 0, 60, 250 },
           Case { 270, 0, 0, 250 }, Case { 200, 0, 0, 180 }, Case { 20, 0, 0, 0 }, Case { 5, 0, 0, 0 } })
    {
        browser.setBounds (0, 0, 1170, c.height);
        EXPECT_EQ (browser.library.getHeight(), c.library) << c.height;
        EXPECT_EQ (browser.bottomBar.getHeight(), c.bottomBar) << c.height;
        EXPECT_EQ (browser.library.getY() - 10, c.band) << c.height;
        expectNoNegativeSizes (browser, "height " + juce::String (c.height));
    }

    for (const auto& [width, height] : { std::pair { 20, 800 }, { 0, 0 }, { 270, 270 }, { 20, 20 }, { 800, 15 } })
    {
        browser.setBounds (0, 0, width, height);
        const auto where = juce::String (width) + "x" + juce::String (height);
        expectNoNegativeSizes (browser, where);
        if (width > 20)
            continue;
        for (auto* view : std::initializer_list<juce::Component*> { &browser.library, &browser.bottomBar, &browser.macroSection,
                                                                    &browser.metadataDisplay, &browser.logo })
            EXPECT_EQ (view->getWidth(), 0) << where;
    }
}

TEST_F (MainPatchBrowser, TheLogoVanishesWhenItsColumnOrTheBandIs120OrLess)
{
    for (const auto& [width, height, logoWidth, logoHeight] :
         { std::tuple { 140, 800, 0, 130 }, { 141, 800, 1, 130 }, { 1170, 140, 200, 0 }, { 1170, 141, 200, 1 } })
    {
        browser.setBounds (0, 0, width, height);
        EXPECT_EQ (browser.logo.getWidth(), logoWidth) << width << "x" << height;
        EXPECT_EQ (browser.logo.getHeight(), logoHeight) << width << "x" << height;
    }
}
} // namespace torvane::test
