/*
 * Tests the two layer name displays: the name and source layer number they show, the italic that
 * marks an edited layer, and their clicks and arrows. A test writes a small library, builds the
 * layers section, then loads layers through the patch manager or the controls. Displays update
 * asynchronously, so several tests call settle before reading them. Slant is checked both as a
 * font flag and by measuring drawn pixels, since the flag alone does not prove that the glyphs
 * lean.
 */
#include "LayerBrowserFixture.h"

#include <gui/helpers/LambdaUndoableAction.h>

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;

    struct LayerDisplayTest : LayerBrowserFixture
    {
        void writeLibrary()
        {
            writePatch ("Alpha", "Factory", 1);
            writePatch ("Beta", "Factory", 2);
        }

        /** Loads a listed layer into `layer` as the list does. */
        void loadLayer (int layer, const juce::String& name, int sourceLayer)
        {
            // Selecting the layer first makes it the edited one, so the load happens in the same
            // state as a row click, which acts on the edited layer.
            selectLayer (layer);
            for (const auto& entry : patchManager.getLibrary().layersMetadata)
                if (entry[kelvra::vorn::Identifiers::ListDataID].toString() == name && (int) entry[Ids::layerId] == sourceLayer)
                    patchManager.getLibrary().selectLayer (layer, entry[Ids::layerPathId].toString(), sourceLayer, true);
        }

        bool italic (const components::LayerDisplay& display) const
        {
            // Both must agree: the display's edited state and the font that the label really uses.
            // A mismatch reads as not italic.
            return display.isShownEdited() && display.nameLabel.getFont().isItalic();
        }

        /** How far the drawn name leans right, in pixels: the ink's mean x in its top third less that in its
            bottom third, drawn as a row of upright strokes at twice the design size. */
        static float drawnLean (components::LayerDisplay& display)
        {
            auto& label = display.nameLabel;
            const auto name = label.getText();
            // The real name is swapped for upright strokes while the snapshot is taken, then put
            // back, so letter shapes do not affect the measure and the display ends unchanged.
            label.setText ("IIIIII", juce::dontSendNotification);
            const auto image = label.createComponentSnapshot (label.getLocalBounds(), false, 2.0f);
            label.setText (name, juce::dontSendNotification);

            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
            // The start values are reversed so that the first ink pixel sets both. With no ink in
            // a 40-pixel image, bottom - top is -41 and the check below returns 0.
            int top = image.getHeight(), bottom = -1;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (pixels.getPixelColour (x, y).getAlpha() > 128)
                    {
                        top = juce::jmin (top, y);
                        bottom = juce::jmax (bottom, y);
                    }
            if (bottom - top < 6)
                return 0.0f;

            const auto meanX = [&] (int fromY, int toY)
            {
                double sum = 0.0;
                int count = 0;
                for (int y = fromY; y < toY; ++y)
                    for (int x = 0; x < image.getWidth(); ++x)
                        if (pixels.getPixelColour (x, y).getAlpha() > 128)
                        {
                            sum += x;
                            ++count;
                        }
                return count > 0 ? (float) (sum / count) : 0.0f;
            };
            // With ink from row 10 to 39, a third is 10 rows: the means cover rows 10 to 19 and 30
            // to 39. A right lean puts the top ink at larger x, so the result is positive.
            const auto third = (bottom - top + 1) / 3;
            return meanX (top, top + third) - meanX (bottom + 1 - third, bottom + 1);
        }

        /** Lets the displays' asynchronous updates run. */
        static void settle() { MessagePump::run (20); }
    };
} // namespace

TEST_F (LayerDisplayTest, ALoadShowsTheNameUprightAndALaterEditOfThatLayerTurnsItItalic)
{
    writeLibrary();
    build();
    auto& displayA = panel->layerDisplayA;
    auto& displayB = panel->layerDisplayB;

    loadLayer (2, "Alpha", 2);
    settle();
    EXPECT_EQ (displayB.getShownName(), "Alpha");
    EXPECT_EQ (displayB.getShownIcon(), 2);
    EXPECT_FALSE (italic (displayB));
    EXPECT_FALSE ((bool) settings[InstanceSettings::LayerBEdited]);

    // A global parameter marks neither display.
    setAndWait (ids::layers::Mode, 0, 1.0f);
    EXPECT_FALSE (italic (displayA));
    EXPECT_FALSE (italic (displayB));

    // Stores 0.05 + 0.7 + 0.03 = 0.78, far from the 0.21 that Alpha's layer 2 loaded, so the value
    // really changes.
    setAndWait (ids::filter::Cutoff, 2, realCutoffFor (7, 1));
    EXPECT_TRUE (italic (displayB));
    EXPECT_TRUE ((bool) settings[InstanceSettings::LayerBEdited]);
    EXPECT_FALSE (italic (displayA));

    // Another load turns it upright again; undo brings back the edited name, upright.
    loadLayer (2, "Beta", 1);
    settle();
    EXPECT_EQ (displayB.getShownName(), "Beta");
    EXPECT_EQ (displayB.getShownIcon(), 1);
    EXPECT_FALSE (italic (displayB));
    undo();
    settle();
    EXPECT_EQ (displayB.getShownName(), "Alpha");
    EXPECT_EQ (displayB.getShownIcon(), 2);
    // The undo brings back the edited values too, and so the edited mark.
    EXPECT_TRUE (italic (displayB));
}

TEST_F (LayerDisplayTest, AnEditedNameIsDrawnSlantedAndAnUneditedOneUpright)
{
    writeLibrary();
    build();
    auto& displayB = panel->layerDisplayB;

    loadLayer (2, "Alpha", 2);
    settle();
    ASSERT_FALSE (italic (displayB));
    // Measured before the edit as a baseline: subtracting it later removes any offset that the
    // upright face has itself.
    const auto upright = drawnLean (displayB);
    EXPECT_LT (std::abs (upright), 1.0f);

    setAndWait (ids::filter::Cutoff, 2, realCutoffFor (7, 1));
    ASSERT_TRUE (italic (displayB));
    // The compiled-in italic face leans about 12 degrees: several pixels over the strokes' height.
    EXPECT_GT (drawnLean (displayB) - upright, 3.0f);
}

TEST_F (LayerDisplayTest, AClickOnTheEditedDisplayClosesTheBrowserAndOnTheOtherSwitchesLayer)
{
    writeLibrary();
    build();
    selectLayer (1);

    click (panel->layerDisplayA.displayButton);
    EXPECT_TRUE (browser().isVisible());
    // Layer 1 is edited here, so this click switches to layer 2 and leaves the browser open; the
    // next one on the same display closes it.
    click (panel->layerDisplayB.displayButton);
    EXPECT_EQ (patchManager.getEditedLayer(), 2);
    EXPECT_TRUE (browser().isVisible());
    click (panel->layerDisplayB.displayButton);
    EXPECT_FALSE (browser().isVisible());

    // A click on the name itself reaches the display.
    mouse->click (mouse->centreOf (panel->layerDisplayA.nameLabel));
    EXPECT_EQ (patchManager.getEditedLayer(), 1);
    EXPECT_TRUE (browser().isVisible());
}

TEST_F (LayerDisplayTest, ArrowsStepTheirLayerThroughTheListAndWrap)
{
    writeLibrary();
    build();
    selectLayer (1);
    // Rows: Alpha 1, Alpha 2, Beta 1, Beta 2.
    loadLayer (2, "Beta", 2);

    // Beta 2 is the last row, so down wraps to Alpha 1 (0.18) and up then wraps back to Beta 2
    // (0.31).
    click (panel->layerDisplayB.arrowDown);
    EXPECT_EQ (panel->layerDisplayB.getShownName(), "Alpha");
    EXPECT_NEAR (cutoffOf (2), cutoffFor (1, 1), 1.0e-3f);
    EXPECT_FALSE (browser().isVisible());

    click (panel->layerDisplayB.arrowUp);
    EXPECT_EQ (panel->layerDisplayB.getShownName(), "Beta");
    EXPECT_NEAR (cutoffOf (2), cutoffFor (2, 2), 1.0e-3f);
    EXPECT_EQ (patchManager.getEditedLayer(), 2);
}

TEST_F (LayerDisplayTest, CopyingALayerCopiesItsNameAndEditedMark)
{
    writeLibrary();
    build();
    loadLayer (1, "Alpha", 1);
    setAndWait (ids::filter::Cutoff, 1, realCutoffFor (7, 1));
    ASSERT_TRUE (panel->layerDisplayA.isShownEdited());

    click (panel->copyAToB);
    settle();
    EXPECT_EQ (panel->layerDisplayB.getShownName(), "Alpha");
    EXPECT_TRUE (italic (panel->layerDisplayB));
}

TEST_F (LayerDisplayTest, AnEmptySourceShowsNoNameAndNoIcon)
{
    // Layer 2 is flagged empty, so loading the whole patch must leave display B blank while A
    // shows the patch's name.
    writePatch ("Half", "Factory", 3, 2);
    build();
    auto& library = patchManager.getLibraryManager();
    library.selectPatch (library.mdLib.getChild (0)["path"].toString(), true);
    settle();
    EXPECT_EQ (panel->layerDisplayA.getShownName(), "Half");
    EXPECT_EQ (panel->layerDisplayB.getShownName(), "");
    EXPECT_EQ (panel->layerDisplayB.getShownIcon(), 0);
}

TEST (LambdaUndoableAction, AnEmptyFunctionFailsItsStep)
{
    auto calls = 0;
    // The second function is empty, so undo has nothing to call and reports failure; the count of
    // 1 shows that it does not fall back on the first.
    helpers::LambdaUndoableAction action ([&] { return ++calls > 0; }, {});
    EXPECT_TRUE (action.perform());
    EXPECT_FALSE (action.undo());
    EXPECT_EQ (calls, 1);
}
} // namespace torvane::test
