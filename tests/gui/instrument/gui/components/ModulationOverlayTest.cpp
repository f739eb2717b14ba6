/*
 * Checks the ring and brackets drawn over a knob to show its modulation: where the overlay sits,
 * what it draws, in which colour, and when it stays empty. The fixture joins one knob to its
 * overlay and offers helpers that write settings or amounts, snapshot the overlay and count
 * matching pixels. Selection, view mode, modulation amounts and layer switches are drawn without a
 * poll() call in the tests, while the expression amount is fetched through poll(). One test runs
 * that poll against a second thread that ticks a global parameter.
 */
#include <gui/components/Slider.h>

#include <constants/Colours.h>
#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <engine/ModDestinationForParamId.h>

#include <gui/support/ControlFixture.h>
#include <parameters/ParameterBase.h>

#include <atomic>
#include <thread>

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;
    namespace colours = lookandfeel::colours;
    using Knob = components::Slider;
    constexpr int amountInlet = 2;

    // Starts with a different parameter selected and the extended view on, so the cutoff overlay
    // has nothing to draw until a test adds a selection or an amount. Tests that expect an empty
    // image rely on this.
    struct OverlayTest : ControlFixture
    {
        Knob knob { ids::filter::Cutoff, Knob::BlackCentre, parameters };
        components::ModulationOverlay& overlay = knob.modulationOverlay;

        OverlayTest()
        {
            window.addAndMakeVisible (knob);
            knob.setGlobalPosition (100, 100);
            setSelected (ids::osc1::Frequency);
            setExtended (true);
        }

        // Each is also re-sent, as the editor re-sends every setting once it is built.
        void setSelected (const juce::String& id) const
        {
            auto& tree = parameters.getInstanceSettings().getTree();
            tree.setProperty (InstanceSettings::SelectedXmodParamId, id, nullptr);
            // setProperty notifies listeners only when the value changes. The explicit message
            // reaches them even for an equal value, so they must cope with hearing the same
            // setting twice.
            tree.sendPropertyChangeMessage (InstanceSettings::SelectedXmodParamId);
        }
        juce::String selected() const
        {
            return parameters.getInstanceSettings().getTree()[InstanceSettings::SelectedXmodParamId].toString();
        }
        void setExtended (bool extended) const
        {
            auto& tree = parameters.getUserSettings().getTree();
            tree.setProperty (UserSettings::ExtendedMode, extended, nullptr);
            tree.sendPropertyChangeMessage (UserSettings::ExtendedMode);
        }
        void setXlfoAmount (const juce::String& layeredId, float amount) const
        {
            // The id passed in already names its layer, as in "L1FilterCutoff", so the layer
            // argument stays 0.
            setReal (parameters.getXlfoParamId (layeredId, amountInlet), 0, amount);
        }
        void setXadsrAmount (const juce::String& layeredId, float amount) const
        {
            setReal (parameters.getXadsrParamId (layeredId, amountInlet), 0, amount);
        }

        static juce::Image render (components::ModulationOverlay& o)
        {
            // At scale 1 one image pixel is one component pixel, so the tests can give their areas
            // in the overlay's own coordinates.
            return o.createComponentSnapshot (o.getLocalBounds(), false, 1.0f);
        }

        // An empty area, the default, stands for the full image. Right and bottom edges are
        // exclusive: { 68, 68, 20, 20 } covers pixels 68 to 87, the last ones of an 88 pixel
        // overlay.
        static int countPixels (const juce::Image& image, std::function<bool (juce::Colour)> matches,
                                juce::Rectangle<int> area = {})
        {
            if (area.isEmpty())
                area = image.getBounds();
            int n = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    n += matches (image.getPixelAt (x, y)) ? 1 : 0;
            return n;
        }
        static bool visible (juce::Colour c) { return c.getAlpha() > 0; }
        // The colour is captured by value, so the predicate may outlive the argument. Blended edge
        // pixels do not match exactly, which is why the tests ask for more than zero matches and
        // not for a fixed number.
        static std::function<bool (juce::Colour)> exactly (juce::Colour colour)
        {
            return [colour] (juce::Colour c) { return c.getARGB() == colour.getARGB(); };
        }
    };

    TEST_F (OverlayTest, SitsOverTheKnobInItsParentWithTheRingInset)
    {
        EXPECT_EQ (overlay.getParentComponent(), &window);
        EXPECT_TRUE (overlay.isVisible());
        // The overlay is the knob's sibling, so its bounds are in window coordinates: the knob at
        // 100 plus an inset of 16 gives 116. Within its 88 pixels the ring is inset by 14, and 88
        // - 2 * 14 leaves 60.
        EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (116, 116, 88, 88));
        EXPECT_EQ (overlay.arcArea, juce::Rectangle<float> (14.0f, 14.0f, 60.0f, 60.0f));
        EXPECT_TRUE (overlay.isPolling());
        bool takesClicks = true, childrenTakeClicks = true;
        overlay.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
        EXPECT_FALSE (takesClicks || childrenTakeClicks);

        // A sibling does not move along by itself, so the overlay has to follow the knob: 300 + 16
        // = 316 and 50 + 16 = 66.
        knob.setGlobalPosition (300, 50);
        EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (316, 66, 88, 88));
    }

    TEST_F (OverlayTest, AClickOnTheKnobSelectsItsBaseId)
    {
        // With layer B edited, a stored id with a layer prefix would differ from the base id
        // expected below.
        selectLayer (2);
        auto& mouse = showWindow();
        mouse.click (mouse.centreOf (knob));
        EXPECT_EQ (selected(), ids::filter::Cutoff);

        // A knob without X-Mod has its overlay hidden and selects nothing.
        Knob sawtooth (ids::osc1::Sawtooth, Knob::Arc, parameters);
        window.addAndMakeVisible (sawtooth);
        sawtooth.setGlobalPosition (400, 300);
        EXPECT_FALSE (sawtooth.modulationOverlay.isVisible());
        EXPECT_FALSE (sawtooth.modulationOverlay.isPolling());
        mouse.pause();
        mouse.click (mouse.centreOf (sawtooth));
        EXPECT_EQ (selected(), ids::filter::Cutoff);
    }

    TEST_F (OverlayTest, NothingIsDrawnWithoutAmountsOrSelection)
    {
        EXPECT_EQ (countPixels (render (overlay), visible), 0);

        // Selected in the extended view: the brackets, nothing else.
        setSelected (ids::filter::Cutoff);
        const auto selectedImage = render (overlay);
        // The 88 pixels split into 20 + 48 + 20: the brackets must reach into the corner squares
        // and leave the middle square empty.
        EXPECT_GT (countPixels (selectedImage, visible, { 0, 0, 20, 20 }), 0);
        EXPECT_GT (countPixels (selectedImage, visible, { 68, 68, 20, 20 }), 0);
        EXPECT_EQ (countPixels (selectedImage, visible, { 20, 20, 48, 48 }), 0);

        // Outside the extended view there are no brackets.
        setExtended (false);
        EXPECT_EQ (countPixels (render (overlay), visible), 0);
    }

    TEST_F (OverlayTest, AnXlfoAmountDrawsTheSameArcWhateverItsSign)
    {
        setXlfoAmount ("L1FilterCutoff", 0.3f);
        const auto positive = render (overlay);
        EXPECT_GT (countPixels (positive, visible), 0);

        setXlfoAmount ("L1FilterCutoff", -0.3f);
        const auto negative = render (overlay);
        EXPECT_EQ (countPixels (negative, visible), countPixels (positive, visible));
        // ASSERT leaves the test at the first differing pixel, where EXPECT could report up to 88
        // x 88 = 7744 of them.
        for (int y = 0; y < positive.getHeight(); ++y)
            for (int x = 0; x < positive.getWidth(); ++x)
                ASSERT_EQ (positive.getPixelAt (x, y).getARGB(), negative.getPixelAt (x, y).getARGB()) << x << "," << y;

        setXlfoAmount ("L1FilterCutoff", 0.0f);
        EXPECT_EQ (countPixels (render (overlay), visible), 0);
    }

    TEST_F (OverlayTest, AmountsFollowTheEditedLayer)
    {
        // Layer A is being edited here, so the amount on layer B is stored but must not show until
        // the switch below.
        setXadsrAmount ("L2FilterCutoff", 0.5f);
        EXPECT_EQ (countPixels (render (overlay), visible), 0);

        selectLayer (2);
        EXPECT_FLOAT_EQ (overlay.xadsrAmount, 0.5f);
        EXPECT_GT (countPixels (render (overlay), visible), 0);
    }

    TEST_F (OverlayTest, TheColourIsTheEditedLayersUnlessTheParameterBelongsToOneLayer)
    {
        setSelected (ids::filter::Cutoff);
        EXPECT_GT (countPixels (render (overlay), exactly (colours::Accent)), 0);

        selectLayer (2);
        const auto layerB = render (overlay);
        EXPECT_GT (countPixels (layerB, exactly (colours::AccentLayerB)), 0);
        EXPECT_EQ (countPixels (layerB, exactly (colours::Accent)), 0);

        // Layer A's volume keeps layer A's colour while B is edited.
        Knob volumeA ("L1LayerVolume", Knob::BlackCentre, parameters);
        window.addAndMakeVisible (volumeA);
        // Selected under the id the knob was built with, prefix included, so that its overlay has
        // brackets to colour.
        setSelected ("L1LayerVolume");
        const auto fixed = render (volumeA.modulationOverlay);
        EXPECT_GT (countPixels (fixed, exactly (colours::Accent)), 0);
        EXPECT_EQ (countPixels (fixed, exactly (colours::AccentLayerB)), 0);
    }

    TEST_F (OverlayTest, TheExpressionDotFollowsTheDestinationsAmount)
    {
        // The destination is the column of midiModValues and the edited layer, counted from 0, is
        // the row. The optional must hold a value before it is dereferenced below; oscillator
        // frequency shows that some parameters have none.
        const auto destination = synth::getModDestForParamId (ids::filter::Cutoff);
        ASSERT_TRUE (destination.has_value());
        EXPECT_FALSE (synth::getModDestForParamId (ids::osc1::Frequency).has_value());

        auto white = [] (juce::Colour c) { return c.getARGB() == juce::Colours::white.getARGB(); };
        knob.setValue (0.2, juce::sendNotificationSync);
        overlay.poll();
        EXPECT_EQ (countPixels (render (overlay), white), 0);

        parameters.midiModValues[0][(size_t) *destination].store (0.3f);
        // This amount is pulled, not pushed: calling poll() by hand after a store spares the test
        // from waiting for the overlay's own polling.
        overlay.poll();
        EXPECT_FLOAT_EQ (overlay.midiModAmount, 0.3f);
        const auto withDot = render (overlay);
        EXPECT_GT (countPixels (withDot, white), 0);
        // The alpha test is needed because a fully transparent pixel has a brightness of 0 too and
        // would pass as outline.
        auto outline = [] (juce::Colour c) { return c.getAlpha() > 128 && c.getBrightness() < 0.5f; };
        EXPECT_GT (countPixels (withDot, outline), 0);

        // Layer B's row is not read while A is edited.
        parameters.midiModValues[0][(size_t) *destination].store (0.0f);
        parameters.midiModValues[1][(size_t) *destination].store (0.4f);
        overlay.poll();
        EXPECT_EQ (countPixels (render (overlay), white), 0);
    }

    TEST_F (OverlayTest, AHiddenKnobDrawsNothing)
    {
        setSelected (ids::filter::Cutoff);
        // Hiding the knob does not hide its sibling in JUCE. With the parameter selected the
        // overlay would have brackets to draw, so the empty image shows that it respects the
        // knob's visibility.
        knob.setVisible (false);
        EXPECT_EQ (countPixels (render (overlay), visible), 0);
    }

    TEST_F (OverlayTest, ReadsAGlobalParameterWhileTheAudioThreadTicksIt)
    {
        // The audio thread publishes a global parameter's value while the overlay polls it (a
        // ThreadSanitizer run sees any unsynchronised read).
        Knob feedback { ids::delay::Feedback, Knob::BlackCentre, parameters };
        window.addAndMakeVisible (feedback);
        auto* engine = dynamic_cast<ParameterBase*> (parameters.get (ids::delay::Feedback, 0));
        ASSERT_NE (engine, nullptr);
        // Preparation is finished before the thread starts, so the thread does nothing but tick.
        engine->prepare (48000.0f);
        setReal (ids::delay::Feedback, 0, 0.5f);

        std::atomic<bool> done { false };
        std::thread audio (
            [&]
            {
                // Enough ticks for the value to settle, however late the thread starts.
                for (int i = 0; i < 4000 || ! done.load(); ++i)
                    engine->tick (32);
            });
        // The thread goes on ticking until done is set after the last poll, so it cannot finish
        // ahead of this loop.
        for (int i = 0; i < 500; ++i)
            feedback.modulationOverlay.poll();
        done = true;
        // No ASSERT may stand between starting the thread and this join: an early return would
        // destroy a joinable std::thread, which terminates the process. After the join the
        // published value stands still and can be compared.
        audio.join();

        EXPECT_NEAR (engine->getPublishedValue(), real (ids::delay::Feedback), 1.0e-4f);
    }

    TEST_F (OverlayTest, CornerBracketsTurnAboutTheirPivots)
    {
        // Width and height differ so that mixing them up shows. A corner is 16 pixels square,
        // hence the offsets 100 - 16 = 84 and 60 - 16 = 44, and the angles run clockwise from the
        // top left.
        const juce::Rectangle<float> area (0.0f, 0.0f, 100.0f, 60.0f);
        const std::pair<int, juce::Rectangle<float>> corners[] = {
            { 0, { 0.0f, 0.0f, 16.0f, 16.0f } },
            { 90, { 84.0f, 0.0f, 16.0f, 16.0f } },
            { 180, { 84.0f, 44.0f, 16.0f, 16.0f } },
            { 270, { 0.0f, 44.0f, 16.0f, 16.0f } },
        };
        for (const auto& [angle, box] : corners)
        {
            juce::Path path;
            components::ModulationOverlay::drawRoundedCorner (path, area, angle);
            const auto bounds = path.getBounds();
            EXPECT_NEAR (bounds.getX(), box.getX(), 0.01f) << angle;
            EXPECT_NEAR (bounds.getY(), box.getY(), 0.01f) << angle;
            EXPECT_NEAR (bounds.getRight(), box.getRight(), 0.01f) << angle;
            EXPECT_NEAR (bounds.getBottom(), box.getBottom(), 0.01f) << angle;
        }
    }
} // namespace
} // namespace torvane::test
