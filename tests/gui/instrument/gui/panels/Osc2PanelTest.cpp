#include <gui/panels/Osc1Panel.h>
#include <gui/panels/Osc2Panel.h>

#include <constants/ParameterIds.h>

#include "PanelFixture.h"

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;
    namespace sections = constants::layout::sections;

    struct Osc2PanelTest : PanelFixture
    {
        panels::Osc2Panel& panel() { return *osc2; }

        void setTracking (int layer, bool on) { setReal (ids::osc2::KeyboardTracking, layer, on ? 1.0f : 0.0f); }
        void settle() { MessagePump::run (20); }

        std::unique_ptr<panels::Osc2Panel> osc2;
    };

    TEST_F (Osc2PanelTest, TheEditedLayersTrackingChoosesTheNotches)
    {
        setTracking (1, true);
        setTracking (2, false);
        osc2 = std::make_unique<panels::Osc2Panel> (parameters);
        place (*osc2, sections::osc2);
        EXPECT_EQ (countStops (panel().frequency), 49u);

        // The other layer's switch changes nothing here; the low-frequency switch never does.
        setTracking (2, true);
        setTracking (2, false);
        setReal (ids::osc2::LowFrequency, 1, 1.0f);
        settle();
        EXPECT_EQ (countStops (panel().frequency), 49u);
        EXPECT_TRUE (panel().isLowFrequency());

        setTracking (1, false);
        settle();
        EXPECT_EQ (countStops (panel().frequency), 108u);

        // Switching to a layer whose tracking differs changes the list once the knob has re-bound.
        setTracking (1, true);
        settle();
        selectLayer (2);
        settle();
        EXPECT_EQ (countStops (panel().frequency), 108u);
        selectLayer (1);
        settle();
        EXPECT_EQ (countStops (panel().frequency), 49u);

        // Shift lets the knob go between the notches.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
        EXPECT_GT (countStops (panel().frequency), 1000u);
        juce::ModifierKeys::currentModifiers = {};
    }

    TEST_F (Osc2PanelTest, ChangingTheNotchesLeavesTheValueButOpeningSnapsIt)
    {
        // Between two of the 49 semitones, but on one of the 108 free positions.
        const auto freePosition = 30.0f / 107.0f;
        setTracking (1, false);
        setReal (ids::osc2::Frequency, 1, freePosition);
        osc2 = std::make_unique<panels::Osc2Panel> (parameters);
        EXPECT_NEAR (real (ids::osc2::Frequency, 1), freePosition, 1.0e-6);

        setTracking (1, true);
        settle();
        EXPECT_NEAR (panel().frequency.getValue(), freePosition, 1.0e-6);
        EXPECT_NEAR (real (ids::osc2::Frequency, 1), freePosition, 1.0e-6);

        // Opening with tracking on moves the stored value to the nearest semitone.
        osc2.reset();
        osc2 = std::make_unique<panels::Osc2Panel> (parameters);
        EXPECT_NEAR (real (ids::osc2::Frequency, 1), 13.0f / 48.0f, 1.0e-6);

        setReal (ids::osc1::Frequency, 1, 0.3f);
        panels::Osc1Panel osc1 (parameters);
        EXPECT_NEAR (real (ids::osc1::Frequency, 1), 14.0f / 48.0f, 1.0e-6);
        EXPECT_EQ (countStops (osc1.frequency), 49u);
    }
} // namespace
} // namespace torvane::test
