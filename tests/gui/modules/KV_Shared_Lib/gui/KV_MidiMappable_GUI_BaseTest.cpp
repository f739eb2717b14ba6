/*
 * Exercises the mix-in that ties a control to a MIDI CC, using the manager that belongs to a
 * parameter model. Each test names a control after a parameter, registers it with the manager,
 * then drives the manager or the control's learn overlay directly. Results are read from both
 * ends: number, badge, highlight and overlay on the control, focus and mappings in the manager's
 * state. A new mapping goes to whichever parameter is focussed at that moment, so focus is set
 * before a mapping is created.
 */
#include <KV_Shared_Lib/gui/KV_MidiMappable_GUI_Base.h>

#include <constants/ParameterIds.h>
#include <midi/MidiCCManager.h>

#include <support/ParameterSetModel.h>
#include <support/ScopedTestHome.h>

#include <gtest/gtest.h>

namespace
{
using kelvra::gui::MidiMappable_GUI_Base;
namespace ids = torvane::parameter::ids;

/** The smallest mappable control: a component with the mix-in, named after its parameter. */
struct MappableControl : juce::Component, MidiMappable_GUI_Base
{
    // Component is the first base, so it is already constructed when the mix-in receives it by
    // reference.
    explicit MappableControl (const juce::String& name) : MidiMappable_GUI_Base (static_cast<juce::Component&> (*this))
    {
        // The name carries the parameter ID; nothing else tells the control which mapping is its
        // own.
        setName (name);
        setSize (60, 40);
    }

    void paint (juce::Graphics& g) override
    {
        if (isLearning())
            drawMidiCCNumber (g, getLocalBounds().toFloat(), 30.0f);
    }
};

struct MappableControlTest : ::testing::Test
{
    // Members are built in this order and destroyed in reverse: the test home is in place before
    // the model starts and outlives it, and manager is a reference into the model.
    torvane::test::ScopedTestHome home;
    torvane::test::ParameterSetModel model;
    kelvra::MidiCCManager& manager = *model.parameters.midiCCManager;

    void learn (const juce::String& id, int ccNumber)
    {
        // createMapping() takes only the CC number, so the parameter has to be focussed first.
        manager.setFocussedParam (id);
        manager.createMapping (ccNumber);
    }

    static void clickFocus (MappableControl& control)
    {
        // A component that is not on screen cannot take real keyboard focus, so the handler is
        // called directly with the cause that a mouse click would give.
        control.getLearnOverlay().focusGained (juce::Component::focusChangedByMouseClick);
    }

    static juce::Image render (juce::Component& control)
    {
        // At scale 1 one image pixel is one unit of the component, so the tests can address pixels
        // by component coordinates.
        return control.createComponentSnapshot (control.getLocalBounds(), false, 1.0f);
    }
};

TEST_F (MappableControlTest, BadgeNumberFollowsTheMapping)
{
    MappableControl control (ids::global::Volume);
    control.setMidiCCManager (manager);
    // "--" is the badge of an unmapped control, whose number is -1.
    EXPECT_EQ (control.getBadgeText(), "--");

    learn (ids::global::Volume, 20);
    EXPECT_EQ (control.getBadgeText(), "20");

    // A second CC for the same parameter takes over: the control moves from 20 to 21.
    manager.setFocussedParam (ids::global::Volume);
    manager.createMapping (21);
    EXPECT_EQ (control.getMidiCCNumber(), 21);

    control.removeMapping();
    EXPECT_EQ (control.getBadgeText(), "--");

    // Other parameters' mappings leave the control alone.
    learn (ids::global::KeyboardSplitNote, 30);
    EXPECT_EQ (control.getMidiCCNumber(), -1);
}

TEST_F (MappableControlTest, RegisteringTwiceListensOnce)
{
    // The mapping is made before the control exists, so the 7 expected below has to be picked up
    // at registration; no mapping change is announced afterwards.
    learn (ids::global::Volume, 7);
    MappableControl control (ids::global::Volume);
    control.setMidiCCManager (manager);
    control.setMidiCCManager (manager);
    EXPECT_EQ (control.getMidiCCNumber(), 7);

    int calls = 0;
    struct Counter : kelvra::MidiCCManager::Listener
    {
        int& calls;
        explicit Counter (int& c) : calls (c) {}
        void onLearnModeChange (bool) override { ++calls; }
    } counter (calls);
    manager.addListener (&counter);
    manager.setLearnMode (true);
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (control.getLearnOverlay().isVisible());
    // The counter is a local while the manager lives as long as the fixture, so it must be taken
    // off before the scope ends.
    manager.removeListener (&counter);
}

TEST_F (MappableControlTest, OverlayShowsOnlyWhileLearningAndCoversTheControl)
{
    MappableControl control (ids::global::Volume);
    control.setMidiCCManager (manager);
    EXPECT_FALSE (control.getLearnOverlay().isVisible());

    // The resize happens while the overlay is hidden; it has to follow even then, or it would
    // cover the old 60 by 40 area once learning starts.
    control.setSize (90, 70);
    EXPECT_EQ (control.getLearnOverlay().getBounds(), juce::Rectangle<int> (0, 0, 90, 70));

    manager.setLearnMode (true);
    EXPECT_TRUE (control.getLearnOverlay().isVisible());
    // Gaining focus is how a click picks the target, so an overlay that refused focus could never
    // be chosen.
    EXPECT_TRUE (control.getLearnOverlay().getWantsKeyboardFocus());

    manager.setLearnMode (false);
    EXPECT_FALSE (control.getLearnOverlay().isVisible());
}

// The overlay looks at the cause of a focus change. Both controls are registered with one manager,
// so moving the target must also take the highlight off the previous control.
TEST_F (MappableControlTest, AClickMakesTheTargetButTabbingDoesNot)
{
    MappableControl volume (ids::global::Volume), split (ids::global::KeyboardSplitNote);
    volume.setMidiCCManager (manager);
    split.setMidiCCManager (manager);
    manager.setLearnMode (true);

    clickFocus (volume);
    EXPECT_EQ (manager.state[kelvra::MidiCCManager::StateNodes::FocussedParam].toString(), ids::global::Volume);
    EXPECT_TRUE (volume.isHighlighted());
    EXPECT_FALSE (split.isHighlighted());

    split.getLearnOverlay().focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_EQ (manager.state[kelvra::MidiCCManager::StateNodes::FocussedParam].toString(), ids::global::Volume);

    clickFocus (split);
    EXPECT_FALSE (volume.isHighlighted());
    EXPECT_TRUE (split.isHighlighted());
}

TEST_F (MappableControlTest, LearnStartingOnTheFocussedParameterHighlightsIt)
{
    // The mapping starts focussed on the master volume, so no focus change is ever announced for it.
    ASSERT_EQ (manager.state[kelvra::MidiCCManager::StateNodes::FocussedParam].toString(), ids::global::Volume);
    MappableControl control (ids::global::Volume);
    control.setMidiCCManager (manager);
    // Registration alone sets no highlight, even though the names match; the comparison with the
    // focussed parameter shows its effect when learn mode starts.
    EXPECT_FALSE (control.isHighlighted());

    manager.setLearnMode (true);
    EXPECT_TRUE (control.isHighlighted());

    // The mark outlives learn mode; only a focus change moves it.
    manager.setLearnMode (false);
    EXPECT_TRUE (control.isHighlighted());
}

TEST_F (MappableControlTest, DoubleClickRemovesOnlyAnExistingMappingWhileLearning)
{
    MappableControl control (ids::global::Volume);
    control.setMidiCCManager (manager);

    // Builds the event by hand and hands it straight to the overlay, past the desktop's dispatch.
    // The 2 is the click count.
    auto doubleClick = [&]
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::MouseEvent event (source, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &control.getLearnOverlay(),
                                      &control.getLearnOverlay(), juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(),
                                      2, false);
        control.getLearnOverlay().mouseDoubleClick (event);
    };

    manager.setLearnMode (true);
    doubleClick(); // unmapped: nothing to remove
    // Each mapping is a child of the state tree, so a count of zero also shows that the double
    // click added nothing.
    EXPECT_EQ (manager.state.getNumChildren(), 0);

    learn (ids::global::Volume, 12);
    manager.setLearnMode (false);
    doubleClick(); // outside learn mode the mapping stays
    EXPECT_EQ (control.getMidiCCNumber(), 12);

    manager.setLearnMode (true);
    doubleClick();
    EXPECT_EQ (control.getMidiCCNumber(), -1);
    // The manager is asked as well as the control: the mapping must be gone at its source, not
    // just from the badge.
    EXPECT_EQ (manager.getCCNumberForParam (ids::global::Volume), -1);
}

TEST_F (MappableControlTest, TwoControlsOfOneParameterShareNumberAndHighlight)
{
    // A per-layer knob: the layered name, with its mapping stored under the base ID.
    const auto layered = model.parameters.getLayeredParamId (ids::filter::Cutoff, 1);
    MappableControl first (layered), second (layered);
    first.setMidiCCManager (manager);
    second.setMidiCCManager (manager);
    manager.setLearnMode (true);

    // Only the first control is clicked and only one mapping is made; the second has to get its
    // number and highlight through the manager.
    clickFocus (first);
    manager.createMapping (74);

    for (auto* control : { &first, &second })
    {
        EXPECT_EQ (control->getMidiCCNumber(), 74);
        EXPECT_TRUE (control->isHighlighted());
    }
}

TEST_F (MappableControlTest, BadgeFontShrinksInTenthsUntilTheTextFits)
{
    const auto height = MidiMappable_GUI_Base::fitFontHeight ("127", 12.0f, 30.0f);
    EXPECT_LT (height, 30.0f);
    // These two checks pin the boundary: the returned height fits into 12 pixels and one step of
    // 0.1 more does not, so shrinking stopped at the first height that fits. Widths are rounded
    // up, so 11.2 counts as 12 and 12.1 as 13.
    EXPECT_LE (std::ceil (juce::Font (height).getStringWidthFloat ("127")), 12.0f);
    EXPECT_GT (std::ceil (juce::Font (height + 0.1f).getStringWidthFloat ("127")), 12.0f);

    // Wide enough: the starting height stands.
    EXPECT_FLOAT_EQ (MidiMappable_GUI_Base::fitFontHeight ("--", 500.0f, 30.0f), 30.0f);
    // Too narrow for any height: the loop ends at its floor.
    EXPECT_FLOAT_EQ (MidiMappable_GUI_Base::fitFontHeight ("127", 0.0f, 3.0f), MidiMappable_GUI_Base::minimumFontHeight);
}

TEST_F (MappableControlTest, BadgeIsAHalfGreyFieldWithBlueTextForTheTarget)
{
    // The manager starts focussed on the volume, so this test uses another parameter; a volume
    // control would already be highlighted in the first picture.
    MappableControl control (ids::global::KeyboardSplitNote);
    control.setMidiCCManager (manager);
    manager.setLearnMode (true);

    auto countColour = [] (const juce::Image& image, auto predicate)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += predicate (image.getPixelAt (x, y)) ? 1 : 0;
        return count;
    };
    // The limits leave room for smoothed glyph edges but keep the colours apart: mid grey (128,
    // 128, 128) is neither blue nor white, and no pixel can be both.
    auto isBlue = [] (juce::Colour c) { return c.getBlue() > 150 && c.getRed() < 100 && c.getGreen() < 100; };
    auto isWhite = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; };

    const auto plain = render (control);
    // Grey at opacity 0.5 over a transparent control: the corner pixel is grey with alpha 128.
    const auto corner = plain.getPixelAt (1, 1);
    // Half of 255 is 127.5, so the tolerance of 2 absorbs rounding in the blend.
    EXPECT_NEAR (corner.getAlpha(), 128, 2);
    EXPECT_EQ (countColour (plain, isBlue), 0);
    EXPECT_GT (countColour (plain, isWhite), 0);

    // Focus is the only thing that changes between the two pictures, so the text colour must come
    // from the highlight.
    clickFocus (control);
    const auto target = render (control);
    EXPECT_GT (countColour (target, isBlue), 0);
    EXPECT_EQ (countColour (target, isWhite), 0);
}
} // namespace
