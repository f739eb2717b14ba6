/*
 * Checks the curve that a renderer draws from an array of values, with its fill, its dot and its
 * cached image. The fixture owns the array and lends the renderer a pointer and a count;
 * refreshing turns them into paths, and painting draws those through an image created on demand.
 * Tests look either at the path geometry or at pixels of a rendered picture.
 */
#include <gui/components/LineRenderer.h>

#include <constants/Colours.h>

#include <gui/support/Rendering.h>

#include <algorithm>
#include <vector>

namespace torvane::test
{
namespace
{
    using components::LineRenderer;

    struct LineRendererTest : GuiTest
    {
        LineRenderer renderer;
        std::vector<float> values;

        void show (std::vector<float> newValues, int width, int height)
        {
            // The values must stay in this member, since the renderer gets only a raw pointer. The
            // pointer is set again on each call because the move can bring in a different buffer,
            // and the refresh comes last because it needs the data and the size.
            values = std::move (newValues);
            renderer.values = values.data();
            renderer.numValues = (int) values.size();
            renderer.setSize (width, height);
            renderer.refreshPath();
        }

        juce::Image render()
        {
            return renderImage (renderer.getWidth(), renderer.getHeight(), [this] (juce::Graphics& g) { renderer.paint (g); });
        }
    };

    TEST_F (LineRendererTest, DrawAreaLeavesAMarginAndTheLastPointFallsShortOfTheRightEdge)
    {
        show (std::vector<float> (1024, 0.5f), 348, 148);

        // A margin of 24 on each side leaves 348 - 48 = 300 by 148 - 48 = 100.
        EXPECT_EQ (renderer.drawArea, juce::Rectangle<float> (24.0f, 24.0f, 300.0f, 100.0f));
        // The step is width / n, not width / (n - 1).
        EXPECT_FLOAT_EQ (renderer.linePath.getCurrentPosition().x, 24.0f + 300.0f * 1023.0f / 1024.0f);
        // A value of 0.5 lies halfway down the area: 24 + 100 / 2 = 74.
        EXPECT_FLOAT_EQ (renderer.linePath.getCurrentPosition().y, 74.0f);
    }

    TEST_F (LineRendererTest, FullValuesRunAlongTheTopAndFillTheArea)
    {
        show (std::vector<float> (64, 1.0f), 200, 120);

        const auto bounds = renderer.linePath.getBounds();
        EXPECT_FLOAT_EQ (bounds.getY(), 24.0f);
        EXPECT_FLOAT_EQ (bounds.getHeight(), 0.0f);
        // The fill reaches the full 152 width and goes down to y = 24 + 72 = 96, so the pixel
        // tested at y = 110 lies below it.
        EXPECT_EQ (renderer.fillPath.getBounds(), juce::Rectangle<float> (24.0f, 24.0f, 152.0f, 72.0f));

        const auto image = render();
        // The line in the line colour, opaque; the fill below it at half opacity.
        EXPECT_TRUE (isNear (image.getPixelAt (100, 24), lookandfeel::colours::White, 40));
        EXPECT_GT (image.getPixelAt (100, 60).getAlpha(), 0);
        EXPECT_LT (image.getPixelAt (100, 60).getAlpha(), 200);
        EXPECT_EQ (image.getPixelAt (100, 110).getAlpha(), 0);
    }

    TEST_F (LineRendererTest, ZeroValuesLieOnTheBottomWithAnEmptyFill)
    {
        show (std::vector<float> (16, 0.0f), 200, 120);

        EXPECT_FLOAT_EQ (renderer.linePath.getBounds().getY(), 96.0f);
        EXPECT_FLOAT_EQ (renderer.fillPath.getBounds().getHeight(), 0.0f);
        // Stops at y = 90 to leave room for the thickness of the line drawn at 96.
        EXPECT_EQ (countDrawn (render(), { 0, 0, 200, 90 }), 0);
    }

    TEST_F (LineRendererTest, TheDotShowsOnlyAwayFromZero)
    {
        show (std::vector<float> (16, 0.0f), 200, 120);
        renderer.dotX = 100.0f;
        renderer.dotY = 40.0f;

        // Not exactly zero, so the dot must be hidden by a tolerance rather than by an equality
        // test.
        renderer.dotPosition = 5.0e-6f;
        EXPECT_EQ (countDrawn (render(), { 90, 30, 20, 20 }), 0);

        renderer.dotPosition = 0.5f;
        const auto image = render();
        EXPECT_TRUE (isNear (image.getPixelAt (100, 40), juce::Colours::white, 4));
        // The curve lies far below at y = 96, so pixels here belong to the dot; 60 of them make a
        // disc about 9 across.
        EXPECT_GT (countDrawn (image, { 90, 30, 20, 20 }), 60);
    }

    TEST_F (LineRendererTest, AZeroSizedRendererKeepsItsImageButRebuildsThePath)
    {
        show (std::vector<float> (16, 0.5f), 200, 120);
        EXPECT_FALSE (renderer.lineImage.isValid()) << "drawn at the first paint";
        render();
        const auto image = renderer.lineImage;
        ASSERT_TRUE (image.isValid());

        // Less than the two margins of 24, so the draw area's width must stop at 0 instead of
        // becoming -48.
        renderer.setSize (0, 120);
        render();

        // Image equality compares the shared pixel data, not the colours, so this fails if a new
        // image was made.
        EXPECT_EQ (renderer.lineImage, image);
        EXPECT_FLOAT_EQ (renderer.drawArea.getWidth(), 0.0f);
    }

    TEST_F (LineRendererTest, APaintAfterARefreshShowsTheNewValues)
    {
        // 200 x 120 leaves a 72-point high area from y = 24: 0.25 lies at y = 78, 0.75 at y = 42.
        show (std::vector<float> (16, 0.25f), 200, 120);
        // This first render also creates the cached image, which the refresh below has to make
        // obsolete.
        EXPECT_EQ (countDrawn (render(), { 0, 34, 200, 12 }), 0);

        // Overwritten in place, so the renderer's pointer and count remain valid without another
        // call to show.
        std::fill (values.begin(), values.end(), 0.75f);
        renderer.refreshPath();
        EXPECT_GT (countDrawn (render(), { 0, 34, 200, 12 }), 0) << "the old curve's image was drawn";
    }

    TEST_F (LineRendererTest, NothingIsDrawnBeforeTheFirstRefresh)
    {
        renderer.setSize (100, 100);
        // The dot is set to be visible, so the empty picture shows that it too waits for the first
        // refresh.
        renderer.dotPosition = 0.5f;
        renderer.dotX = renderer.dotY = 50.0f;

        EXPECT_EQ (countDrawn (render(), { 0, 0, 100, 100 }), 0);
    }
} // namespace
} // namespace torvane::test
