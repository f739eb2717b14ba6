/*
 * Drives an XlfoScope by hand and checks what it draws and which shape parameters it writes. The
 * fixture attaches the scope to the filter cutoff, stops its clock and pushes values into the
 * scope feed of the voice slot that lastVoice names; a call to tick() then makes the scope take
 * them in. Tests read the sample ring, the alphas and the buttons directly, or count drawn pixels
 * in a snapshot. State carries over from one tick to the next, so the number and order of ticks
 * are part of what is expected.
 */
#include <gui/components/XlfoScope.h>

#include <constants/ParameterIds.h>
#include <midi/MidiCCManager.h>
#include <parameters/XmoddedParameter.h>
#include <xmod/Xlfo.h>

#include <gui/support/ControlFixture.h>
#include <support/AllocationCounter.h>

#include <cmath>

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;
    using components::XlfoScope;
    using Inlet = xmod::Xlfo::Inlets;

    constexpr int scopeSize = 192;

    struct XlfoScopeTest : ControlFixture
    {
        XlfoScope scope { parameters };

        XlfoScopeTest()
        {
            window.addAndMakeVisible (scope);
            scope.setBounds (100, 100, scopeSize, scopeSize);
            scope.clockRegistration.setActive (false); // the tests drive the ticks
            scope.setAttachment (ids::filter::Cutoff);
            // The fade tests need a non-zero amount: at 0 the scope stays on the trace and does
            // not go over to the shape.
            setAmount (0.5f);
        }

        juce::String inlet (Inlet i) const { return parameters.getXlfoParamId (ids::filter::Cutoff, i); }
        void setAmount (float amount) const { setReal (inlet (Inlet::Amount), 1, amount); }
        int shape (int layer = 1) const { return juce::roundToInt (real (inlet (Inlet::Shape), layer)); }

        XmoddedParameterBase& target() const
        {
            // Works only while the layer 1 cutoff is an XmoddedParameterBase, because the cast
            // result is dereferenced at once.
            return *dynamic_cast<XmoddedParameterBase*> (parameters.get (ids::filter::Cutoff, 1));
        }
        // lastVoice is read again on every call, so values must be fed before a test points it at
        // a slot without modulators.
        xmod::Xlfo::ScopeFeed& feed() const { return target().getXlfo (target().lastVoice.load())->getScopeFeed(); }

        // Each call starts again at sin (0) and moves 0.1 radian per value, so a period takes
        // about 63 values and the first peak comes at i = 16 (sin 1.6 is about 0.9996).
        void feedSine (int count) const
        {
            for (int i = 0; i < count; ++i)
                feed().push (std::sin ((float) i * 0.1f));
        }

        // Runs the timer callback directly on the test's thread, so a test advances by an exact
        // number of frames without waiting.
        void tick (int count = 1)
        {
            for (int i = 0; i < count; ++i)
                scope.timerCallback();
        }

        /** The hover test reads the pointer itself, so the pointer moves and the window hears of it. */
        void moveMouseTo (juce::Point<float> inWindow)
        {
            // The desktop takes screen coordinates while the mouse helper takes window ones, so
            // only this call converts the point.
            juce::Desktop::setMousePosition (window.localPointToGlobal (inWindow.toInt()));
            showWindow().release (inWindow);
        }

        // Scans the whole ring, so the result does not depend on where writePosition stands.
        float largestSample() const
        {
            auto largest = 0.0f;
            for (auto v : scope.samples)
                largest = juce::jmax (largest, std::abs (v));
            return largest;
        }

        /** Rows of the trace area that hold any drawn pixel. */
        int drawnRows()
        {
            // Scale 1 gives one pixel per point, which lets the loops below use component
            // coordinates.
            const auto image = scope.createComponentSnapshot (scope.getLocalBounds(), false, 1.0f);
            int rows = 0;
            // y runs from 24 to 167, so at most 144 rows can count. A result above 100 needs a
            // curve that spans over two thirds of that height; a flat line fills far fewer.
            for (int y = 24; y < scopeSize - 24; ++y)
            {
                bool drawn = false;
                for (int x = 30; x < scopeSize - 30 && ! drawn; ++x)
                    drawn = image.getPixelAt (x, y).getAlpha() > 0;
                rows += drawn ? 1 : 0;
            }
            return rows;
        }
    };

    TEST_F (XlfoScopeTest, FedValuesDrawAMovingTraceWithoutAllocating)
    {
        ASSERT_TRUE (feed().isEnabled());
        feedSine (200);

        {
            // The inner braces keep the count to the tick alone; feeding before it and drawing
            // after it are free to allocate.
            ScopedAllocationCounter allocations;
            tick();
            EXPECT_EQ (allocations.getCount(), 0u);
        }

        EXPECT_GT (largestSample(), 0.9f);
        EXPECT_TRUE (scope.isShowingTraceFully());
        EXPECT_GT (drawnRows(), 100);
    }

    // One tick takes in the sine, then empty ticks follow. The trace stays for 30 of them, starts
    // to fade on the 31st and is gone on the 60th; the shape is fully in on the 90th.
    TEST_F (XlfoScopeTest, WithoutValuesTheTraceFlattensThenFadesToTheShape)
    {
        feedSine (100);
        tick();

        // The check below starts at writePosition - 1, the newest sample, and walks back 200
        // places. Adding numSamples before the modulo keeps the index from going negative near the
        // start of the ring.
        tick (30);
        EXPECT_FALSE (scope.fadingToShape);
        EXPECT_FLOAT_EQ (scope.traceAlpha, 1.0f);
        // Zeros scroll in at the rate the values came.
        for (int i = 1; i <= 200; ++i)
            EXPECT_FLOAT_EQ (scope.samples[(size_t) ((scope.writePosition - i + XlfoScope::numSamples) % XlfoScope::numSamples)],
                             0.0f);

        tick(); // the 31st tick without values
        EXPECT_TRUE (scope.fadingToShape);

        tick (28);
        EXPECT_GT (scope.traceAlpha, 0.0f);
        EXPECT_FALSE (scope.showingShape);
        tick();
        EXPECT_FLOAT_EQ (scope.traceAlpha, 0.0f);
        EXPECT_TRUE (scope.showingShape);

        tick (29);
        EXPECT_GE (scope.shapeAlpha, 0.99f);
        tick();
        EXPECT_FLOAT_EQ (scope.shapeAlpha, 1.0f);
        EXPECT_FALSE (scope.fadingToShape);
        EXPECT_GT (drawnRows(), 100); // the sine's drawing
    }

    TEST_F (XlfoScopeTest, AValueDuringTheFadeBringsTheTraceBack)
    {
        // 45 empty ticks land inside the fade, after its start on the 31st and before the trace
        // would be gone on the 60th.
        tick (45);
        ASSERT_TRUE (scope.fadingToShape);

        feedSine (50);
        tick();

        EXPECT_TRUE (scope.isShowingTraceFully());
    }

    TEST_F (XlfoScopeTest, AZeroAmountKeepsTheTraceView)
    {
        setAmount (0.0f);
        // 100 ticks outlast the 90 that the whole change to the shape takes at a non-zero amount,
        // so a trace still shown is due to the amount.
        tick (100);

        EXPECT_TRUE (scope.isShowingTraceFully());
    }

    TEST_F (XlfoScopeTest, ArrowsStepTheShapeWithWrapAround)
    {
        auto& mouse = showWindow();
        setReal (inlet (Inlet::Shape), 1, 0.0f);

        mouse.click (mouse.centreOf (scope.leftArrow));
        // Shapes run from 0 to 7, so a step left from 0 lands on 7 and a step right from 7 returns
        // to 0.
        EXPECT_EQ (shape(), 7);

        mouse.pause();
        mouse.click (mouse.centreOf (scope.rightArrow));
        EXPECT_EQ (shape(), 0);

        mouse.pause();
        mouse.click (mouse.centreOf (scope.rightArrow));
        EXPECT_EQ (shape(), 1);
    }

    TEST_F (XlfoScopeTest, HoverShowsTheShapeButtonsAndAClickChoosesTheShape)
    {
        auto& mouse = showWindow();
        moveMouseTo (mouse.centreOf (scope));
        // The scope looks at the pointer on a tick, so each move needs one before the hover state
        // is checked.
        tick();

        ASSERT_TRUE (scope.isHovered);
        EXPECT_TRUE (scope.isShowingShapeFully());
        for (auto* button : scope.waveformButtons)
            EXPECT_TRUE (button->isVisible());
        EXPECT_EQ (scope.waveformButtons[0]->state, XlfoScope::WaveformButton::selected);

        mouse.click (mouse.centreOf (*scope.waveformButtons[5]));
        EXPECT_EQ (shape(), 5);
        EXPECT_EQ (scope.waveformButtons[5]->state, XlfoScope::WaveformButton::selected);

        // (5, 5) lies outside the scope, whose top left corner is at (100, 100) in the window.
        moveMouseTo ({ 5.0f, 5.0f });
        tick();
        EXPECT_FALSE (scope.isHovered);
        EXPECT_FALSE (scope.waveformButtons[0]->isVisible());
    }

    TEST_F (XlfoScopeTest, EachShapeCellIsItsButtonWithTheFrameInItsMiddle)
    {
        auto& mouse = showWindow();
        moveMouseTo (mouse.centreOf (scope));
        tick();

        // Two columns of four 48-point cells, centred in the scope.
        constexpr int cell = XlfoScope::shapeButtonPitch;
        // With 48-point cells the group is at x = (192 - 96) / 2 = 48, y = 0 and measures 96 by
        // 192. Button 5 is in column 1, row 2, so its cell starts at (96, 96).
        const juce::Rectangle<int> group ((scopeSize - 2 * cell) / 2, (scopeSize - 4 * cell) / 2, 2 * cell, 4 * cell);
        for (int k = 0; k < 8; ++k)
        {
            const auto& button = *scope.waveformButtons[k];
            EXPECT_EQ (button.getBounds(),
                       juce::Rectangle<int> (group.getX() + cell * (k % 2), group.getY() + cell * (k / 2), cell, cell))
                << k;
            EXPECT_EQ (button.strip.getBounds().getCentre(), button.getLocalBounds().getCentre()) << k;
        }

        // A click near a cell's corner, well outside the drawn frame, still chooses that shape.
        for (const int k : { 3, 6 })
        {
            mouse.pause();
            // Button bounds are in scope coordinates and the mouse needs window ones. Cell 3
            // starts at (96, 48), so its click falls at (108, 60) in the scope.
            const auto corner = scope.waveformButtons[k]->getBounds().getTopLeft().toFloat() + juce::Point<float> (12.0f, 12.0f);
            mouse.click (window.getLocalPoint (&scope, corner));
            EXPECT_EQ (shape(), k);
        }
    }

    TEST_F (XlfoScopeTest, LearnModeBlocksShapeClicksAndHover)
    {
        auto& mouse = showWindow();
        setReal (inlet (Inlet::Shape), 1, 3.0f);
        parameters.midiCCManager->setLearnMode (true);

        // Called directly rather than through clicks, which shows that the two methods themselves
        // refuse in learn mode. Either one would otherwise move the shape away from 3.
        scope.stepShape (1);
        scope.chooseShape (6);
        moveMouseTo (mouse.centreOf (scope));
        tick();

        EXPECT_EQ (shape(), 3);
        EXPECT_FALSE (scope.isHovered);
        parameters.midiCCManager->setLearnMode (false);
    }

    TEST_F (XlfoScopeTest, WithAltTheOtherLayersShapeFollowsUnlessLocked)
    {
        setReal (inlet (Inlet::Shape), 1, 1.0f);
        setReal (inlet (Inlet::Shape), 2, 4.0f);
        setOffsetKeyHeld (true);

        scope.chooseShape (6);
        EXPECT_EQ (shape (1), 6);
        EXPECT_EQ (shape (2), 6);

        // Layer 2 is selected while locking so that its copy gets the lock. Selecting layer 1 and
        // attaching again then makes layer 1 the edited one.
        selectLayer (2);
        parameters.setLocked (inlet (Inlet::Shape), true, 0);
        selectLayer (1);
        scope.setAttachment (ids::filter::Cutoff);
        scope.stepShape (1);
        EXPECT_EQ (shape (1), 7);
        EXPECT_EQ (shape (2), 6);

        setOffsetKeyHeld (false);
        scope.stepShape (-1);
        EXPECT_EQ (shape (1), 6);
    }

    TEST_F (XlfoScopeTest, ALayerBTargetUsesTheLayerBArtwork)
    {
        selectLayer (2);
        // The scope takes up the selected layer when it attaches, so this call has to follow
        // selectLayer().
        scope.setAttachment (ids::filter::Cutoff);

        EXPECT_TRUE (scope.leftArrow.shownPath.endsWith ("-b.png")) << scope.leftArrow.shownPath;
        EXPECT_TRUE (scope.waveformButtons[0]->shownPath.endsWith ("-b.png"));
        EXPECT_EQ (scope.getName(), "L2" + inlet (Inlet::Shape));
    }

    TEST_F (XlfoScopeTest, ATargetWithoutAnXlfoStaysFlat)
    {
        feedSine (100);
        target().lastVoice = 99; // a voice slot the parameter has no modulators for
        tick();
        // Going to another target and back must not bring the sine fed earlier into view: every
        // sample stays 0 for the next 40 ticks.
        scope.setAttachment (ids::filter::Resonance);
        scope.setAttachment (ids::filter::Cutoff);

        for (int i = 0; i < 40; ++i)
        {
            tick();
            EXPECT_FLOAT_EQ (largestSample(), 0.0f);
        }
        EXPECT_EQ (scope.currentXlfo, nullptr);
    }

    TEST_F (XlfoScopeTest, AnIdWithoutXmodKeepsTheAttachmentsAndDrawsTheFirstShape)
    {
        // Shape 2 tells the two results apart: the drawing falls back to shape 0, while button 2
        // stays selected through the attachment that was kept.
        setReal (inlet (Inlet::Shape), 1, 2.0f);
        scope.setAttachment (ids::arp::Enable);
        EXPECT_EQ (scope.getShownShape(), 0);
        EXPECT_NE (scope.shapeAttachment, nullptr);
        EXPECT_EQ (scope.waveformButtons[2]->state, XlfoScope::WaveformButton::selected);
        tick();
        EXPECT_EQ (scope.currentXlfo, nullptr);
    }

    TEST_F (XlfoScopeTest, LayerVariantPathsAreFoundInTheArchive)
    {
        // The variant has "-b" before the extension; the result is empty when there is no such
        // image.
        EXPECT_EQ (XlfoScope::resolveLayerVariantPath ("buttons/xlfo-sine.png"), "buttons/xlfo-sine-b.png");
        EXPECT_EQ (XlfoScope::resolveLayerVariantPath ("buttons/none.png"), "");
        EXPECT_FALSE (XlfoScope::imageExists (""));
        EXPECT_FALSE (XlfoScope::imageExists ("../data.cpt5"));
    }
} // namespace
} // namespace torvane::test
