/*
 * Checks that the header titles of the library panel fit between the buttons and search bars laid
 * over them. The panel is built once and walked through in both of its views, and hidden headers
 * are skipped. For each visible header the title area is compared with the text width and with the
 * bounds of the covering controls.
 */
#include "PatchLibraryFixture.h"

namespace
{
struct ListHeaderTitles : torvane::test::PatchLibraryFixture
{
    /** The controls laid over a header by its panel, and its own search bar, in the panel's space. */
    static std::vector<juce::Component*> coveringControls (kelvra::vorn::ListHeader& header)
    {
        std::vector<juce::Component*> found;
        for (auto* sibling : header.getParentComponent()->getChildren())
            if (sibling != &header && sibling->isVisible() && sibling->getBounds().intersects (header.getBounds()))
                found.push_back (sibling);
        // The search bar is a child of the header, so the loop over siblings cannot find it. Its
        // bounds are relative to the header, unlike those of the other controls.
        if (header.hasSearchBar)
            found.push_back (&header.searchBar);
        return found;
    }
};
} // namespace

TEST_F (ListHeaderTitles, EveryTitleFitsBetweenTheControlsOverItsHeader)
{
    build();
    auto& library = *panel;
    kelvra::vorn::ListHeader* headers[] = { &library.collectionHeader, &library.categoryHeader, &library.typeHeader,
                                            &library.timbreHeader,     &library.patchHeader,    &library.programChangeHeader };

    // Switching the view changes which headers are visible, so one pass would leave some
    // unmeasured.
    for (const auto programChangeView : { false, true })
    {
        library.setProgramChangeView (programChangeView);
        for (auto* header : headers)
        {
            if (! header->isVisible())
                continue;

            const auto area = header->getTitleArea();
            const auto font = header->getTitleFont();
            // With a search bar the title is measured with three leading spaces, which take up
            // width too.
            const auto text = header->hasSearchBar ? "   " + header->title : header->title;
            EXPECT_LE (font.getStringWidthFloat (text), (float) area.getWidth()) << header->title;
            EXPECT_GT (font.getHeight(), 8.0f) << header->title;
            EXPECT_LE (font.getHeight(), library.browserLookAndFeel->getOswaldFont().getHeight()) << header->title;

            // The title area is relative to the header. Adding the header's position moves it into
            // the panel's space, where the siblings are placed.
            const auto inPanel = area + header->getPosition();
            for (auto* control : coveringControls (*header))
            {
                const auto bounds =
                    control == &header->searchBar ? control->getBounds() + header->getPosition() : control->getBounds();
                EXPECT_FALSE (inPanel.intersects (bounds))
                    << header->title << " " << inPanel.toString() << " under " << bounds.toString();
            }
        }
    }

    // With room to spare a title keeps the browser's header font.
    kelvra::vorn::ListHeader wide ("Category");
    wide.browserLookAndFeel = library.browserLookAndFeel;
    wide.setSize (600, 60);
    EXPECT_EQ (wide.getTitleFont().getHeight(), library.browserLookAndFeel->getOswaldFont().getHeight());
}
