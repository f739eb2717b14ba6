/*
 * Checks the slider that binds a knob to a parameter: how it follows the edited layer, takes the
 * MIDI learn focus, reports gestures, and sizes and draws itself by type. A layer switch rebinds a
 * layered knob and brings its name, value, tip and learn focus along, while a global knob keeps
 * its parameter. The drag test listens on both layers' parameters at once. The drawing tests paint
 * into images and compare exact colours in chosen areas, without showing a window.
 */
#include <gui/components/Slider.h>

#include <constants/ParameterIds.h>
#include <midi/MidiCCManager.h>

#include <gui/support/ControlFixture.h>

#include <map>

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;
    using Knob = components::Slider;
    using Nodes = kelvra::MidiCCManager::StateNodes;

    /** Counts change gestures per parameter: every begin must meet its end. */
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        // Registers with the parameters as a raw pointer, so the destructor has to unregister it,
        // and the watched parameters must outlive the counter.
        explicit GestureCounter (std::initializer_list<juce::RangedAudioParameter*> watched) : parameters (watched)
        {
            for (auto* p : parameters)
                p->addListener (this);
        }
        ~GestureCounter() override
        {
            for (auto* p : parameters)
                p->removeListener (this);
        }
        void parameterValueChanged (int, float) override {}
        // Picks the map by the kind of event and counts under the parameter's index; an index not
        // seen before starts at 0.
        void parameterGestureChanged (int index, bool starting) override { (starting ? begun : ended)[index]++; }

        // The maps are equal only with the same indices and counts, so a begin on one parameter is
        // not made up for by an end on another. Two empty maps are balanced as well, so a test
        // must also check that something was begun.
        bool balanced() const { return begun == ended; }

        std::vector<juce::RangedAudioParameter*> parameters;
        std::map<int, int> begun, ended;
    };

    struct KnobTest : ControlFixture
    {
        kelvra::MidiCCManager& manager() const { return *parameters.midiCCManager; }
        juce::String focussed() const { return manager().state[Nodes::FocussedParam].toString(); }

        Knob& add (Knob& knob, int x = 100, int y = 100)
        {
            window.addAndMakeVisible (knob);
            knob.setGlobalPosition (x, y);
            return knob;
        }
    };

    TEST_F (KnobTest, ALayerSwitchMovesNameValueBadgeAndLearnFocus)
    {
        setReal (ids::filter::Cutoff, 1, 0.25f);
        setReal (ids::filter::Cutoff, 2, 0.75f);
        // CC 74 is mapped under the base id, without a layer prefix and before the knob exists.
        // The knob must still report 74 once it shows layer B.
        manager().setFocussedParam (ids::filter::Cutoff);
        manager().createMapping (74);

        Knob knob (ids::filter::Cutoff, Knob::BlackCentre, parameters);
        add (knob);
        EXPECT_EQ (knob.getName(), "L1FilterCutoff");
        EXPECT_NEAR (knob.getValue(), 0.25, 1e-6);

        // Now the focus is on the very parameter the knob shows, prefix included, so the switch
        // has to move it to "L2FilterCutoff".
        manager().setFocussedParam ("L1" + ids::filter::Cutoff);
        selectLayer (2);

        EXPECT_EQ (knob.getName(), "L2FilterCutoff");
        EXPECT_NEAR (knob.getValue(), 0.75, 1e-6);
        EXPECT_EQ (knob.getBoundParameter(), &parameter (ids::filter::Cutoff, 2));
        EXPECT_EQ (knob.tipParameter, &parameter (ids::filter::Cutoff, 2));
        EXPECT_EQ (knob.getTipContents(),
                   parameter (ids::filter::Cutoff, 2).getText (0.75f, 6) + parameter (ids::filter::Cutoff, 2).getLabel());
        EXPECT_EQ (focussed(), "L2FilterCutoff");
        EXPECT_EQ (knob.getMidiCCNumber(), 74);

        // The knob writes the layer it now shows.
        knob.setValue (0.5, juce::sendNotificationSync);
        EXPECT_NEAR (real (ids::filter::Cutoff, 2), 0.5f, 1e-6f);
        EXPECT_NEAR (real (ids::filter::Cutoff, 1), 0.25f, 1e-6f);
    }

    TEST_F (KnobTest, ALearnTargetOnAnotherControlStaysWhereItIs)
    {
        Knob knob (ids::filter::Cutoff, Knob::BlackCentre, parameters);
        manager().setFocussedParam (ids::global::Volume);
        // The cutoff knob rebinds here as well, but it may move the focus only when the focus was
        // on its own parameter.
        selectLayer (2);
        EXPECT_EQ (focussed(), ids::global::Volume);
    }

    TEST_F (KnobTest, AGlobalKnobStaysBoundButRunsItsLayerCallback)
    {
        Knob knob (ids::global::Volume, Knob::Silver, parameters);
        int calls = 0;
        knob.layerChangedCallback = [&calls] { ++calls; };
        auto* before = knob.getBoundParameter();

        // The global parameter has no variant per layer, so pointer and name must stay. The
        // callback still has to run, and exactly once per switch.
        selectLayer (2);
        EXPECT_EQ (calls, 1);
        EXPECT_EQ (knob.getBoundParameter(), before);
        EXPECT_EQ (knob.getName(), ids::global::Volume);
    }

    TEST_F (KnobTest, ASwitchInTheMiddleOfADragLeavesNoGestureUnmatched)
    {
        Knob knob (ids::filter::Cutoff, Knob::BlackCentre, parameters);
        add (knob);
        auto& mouse = showWindow();
        GestureCounter gestures { &parameter (ids::filter::Cutoff, 1), &parameter (ids::filter::Cutoff, 2) };

        // Gives layer B a known start, so that the part of the drag after the switch can be seen
        // as a rise from 0.5.
        setReal (ids::filter::Cutoff, 2, 0.5f);
        const auto centre = mouse.centreOf (knob);
        mouse.press (centre);
        mouse.drag (centre.translated (0.0f, -10.0f));
        // The button is still down. The knob has to end the gesture on layer A's parameter and
        // begin one on layer B's, or the release would leave A open and end a gesture that B never
        // began.
        selectLayer (2);
        mouse.drag (centre.translated (0.0f, -30.0f));
        mouse.release (centre.translated (0.0f, -30.0f));

        EXPECT_TRUE (gestures.balanced());
        // Two indices mean that both parameters saw a begin, which balanced() alone does not show.
        EXPECT_EQ (gestures.begun.size(), 2u);
        // The rest of the drag moved layer B up from where it was.
        EXPECT_GT (real (ids::filter::Cutoff, 2), 0.5f);
    }

    TEST_F (KnobTest, SelectorsTakeNoPartInLearning)
    {
        for (const auto& id : { ids::global::SelectedLayer, ids::fx::Slot1, ids::fx::Slot2 })
        {
            Knob knob (id, Knob::Arc, parameters);
            EXPECT_EQ (knob.getMidiCCManager(), nullptr) << id;
        }

        // The counterpart: a knob of the same type with another id does get the manager, so the
        // null above comes from the id.
        Knob learnable (ids::global::Volume, Knob::Arc, parameters);
        EXPECT_EQ (learnable.getMidiCCManager(), &manager());
    }

    TEST_F (KnobTest, APressMakesTheKnobTheLearnFocusEvenOutsideLearnMode)
    {
        Knob knob (ids::filter::Cutoff, Knob::Arc, parameters);
        add (knob);
        auto& mouse = showWindow();
        selectLayer (2);
        // Learn mode stays off in this test; the click alone moves the focus, and to the edited
        // layer's id.
        mouse.click (mouse.centreOf (knob));
        EXPECT_EQ (focussed(), "L2FilterCutoff");
    }

    TEST_F (KnobTest, TypesTakeTheirSizesAndBadgeAreas)
    {
        struct Case
        {
            int type;
            int width, height;
            // In the knob's own coordinates: an 88 pixel square centred on the large knobs, (120 -
            // 88) / 2 = 16, and the full bounds on the smaller types.
            juce::Rectangle<float> badge;
        };
        // The knob artwork of the archive: black and silver 120 wide, white 62 wide.
        const Case cases[] = {
            { Knob::BlackLeft, 120, 120, { 16.0f, 16.0f, 88.0f, 88.0f } },
            { Knob::Silver, 120, 120, { 16.0f, 16.0f, 88.0f, 88.0f } },
            { Knob::White, 62, 62, { 0.0f, 0.0f, 62.0f, 62.0f } },
            { Knob::ValueBox, 84, 20, { 0.0f, 0.0f, 84.0f, 20.0f } },
            { Knob::Arc, 66, 66, { 0.0f, 0.0f, 66.0f, 66.0f } },
            { Knob::BipolarArc, 66, 66, { 0.0f, 0.0f, 66.0f, 66.0f } },
            { 12, 66, 66, { 0.0f, 0.0f, 66.0f, 66.0f } },
        };

        for (const auto& c : cases)
        {
            Knob knob (ids::filter::Resonance, c.type, parameters);
            SCOPED_TRACE (c.type);
            // The value box shows its own value: no tip.
            EXPECT_EQ (knob.tipParameter == nullptr, c.type == Knob::ValueBox);
            EXPECT_EQ (knob.getWidth(), c.width);
            EXPECT_EQ (knob.getHeight(), c.height);
            EXPECT_EQ (knob.getBadgeArea(), c.badge);
        }

        // A large badge is clipped to a smaller knob.
        Knob small (ids::filter::Resonance, Knob::BlackLeft, parameters);
        // The width of 60 is less than 88, so the badge takes all of it from x = 0. The height of
        // 100 still leaves (100 - 88) / 2 = 6 above and below.
        small.setSize (60, 100);
        EXPECT_EQ (small.getBadgeArea(), juce::Rectangle<float> (0.0f, 6.0f, 60.0f, 88.0f));
    }

    TEST_F (KnobTest, DrawnKnobsTakeClicksOnlyInsideTheirCircle)
    {
        Knob arc (ids::filter::Resonance, Knob::Arc, parameters);
        EXPECT_TRUE (arc.hitTest (33, 33));
        // The centre is (33, 33). This point is 32 pixels away and inside the circle, while (2, 2)
        // and (64, 64) are about 44 away and outside, though within the bounds.
        EXPECT_TRUE (arc.hitTest (33, 1));
        EXPECT_FALSE (arc.hitTest (2, 2));
        EXPECT_FALSE (arc.hitTest (64, 64));

        Knob image (ids::filter::Resonance, Knob::White, parameters);
        // A knob drawn from artwork takes clicks in its corners too, so the circle applies to the
        // drawn types.
        EXPECT_TRUE (image.hitTest (1, 1));
    }

    TEST_F (KnobTest, DrawnArcsFillFromTheStartOrFromTheTop)
    {
        const auto track = juce::Colours::blue, fill = juce::Colours::red, pointer = juce::Colours::lime;
        auto render = [&] (int type, float value)
        {
            Knob knob (ids::filter::Resonance, type, parameters);
            knob.setColour (juce::Slider::rotarySliderOutlineColourId, track);
            knob.setColour (juce::Slider::rotarySliderFillColourId, fill);
            knob.setColour (juce::Slider::thumbColourId, pointer);
            // The value is set silently, so the shared parameter stays as it was and one render
            // cannot affect the next.
            knob.setValue (value, juce::dontSendNotification);
            return knob.createComponentSnapshot (knob.getLocalBounds(), false, 1.0f);
        };
        // Counts exact matches and leaves out blended edge pixels, so a count above 0 needs solid
        // colour.
        auto count = [] (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area)
        {
            int n = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (image.getPixelAt (x, y).getPixelARGB().getNativeARGB() == colour.getPixelARGB().getNativeARGB())
                        ++n;
            return n;
        };
        // The centre of the 66 pixel knob is 33: upperMiddle is a strip 6 wide around the vertical
        // axis above it, and lowerLeft is the quarter where an arc at its minimum points.
        const juce::Rectangle<int> whole (0, 0, 66, 66), upperMiddle (30, 0, 6, 33), lowerLeft (0, 33, 33, 33);

        // Type 8 at its middle: no value arc, the pointer straight up.
        const auto bipolarMiddle = render (Knob::BipolarArc, 0.5f);
        EXPECT_EQ (count (bipolarMiddle, fill, whole), 0);
        EXPECT_GT (count (bipolarMiddle, pointer, upperMiddle), 0);
        EXPECT_GT (count (bipolarMiddle, track, whole), 0);

        // Type 7 at its minimum: no value arc, the pointer to the lower left.
        const auto arcMinimum = render (Knob::Arc, 0.0f);
        EXPECT_EQ (count (arcMinimum, fill, whole), 0);
        EXPECT_GT (count (arcMinimum, pointer, lowerLeft), 0);

        // Type 8 off centre fills on one side of the top only.
        const auto bipolarHigh = render (Knob::BipolarArc, 0.8f);
        // 0.8 lies above the middle, so the arc runs to the right of the top. The left area ends
        // at column 31, which leaves column 32 out of both areas, so an edge at the centre line
        // does not count.
        EXPECT_GT (count (bipolarHigh, fill, { 33, 0, 33, 66 }), 0);
        EXPECT_EQ (count (bipolarHigh, fill, { 0, 0, 32, 66 }), 0);
    }

    TEST_F (KnobTest, TheBadgeShowsOnlyWhileLearningOverTheBadgeArea)
    {
        Knob knob (ids::filter::Cutoff, Knob::BlackLeft, parameters);
        auto snapshot = [&knob] { return knob.createComponentSnapshot (knob.getLocalBounds(), false, 1.0f); };
        auto argb = [] (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); };

        const auto plain = snapshot();
        manager().setLearnMode (true);
        EXPECT_TRUE (knob.getLearnOverlay().isVisible());
        const auto learning = snapshot();
        // Switched off before the comparisons, so the last one can take a fresh snapshot and show
        // that the artwork is back.
        manager().setLearnMode (false);

        // Inside the centred 88 x 88 badge the field covers the artwork; outside it nothing changes.
        EXPECT_NE (argb (plain, 20, 60), argb (learning, 20, 60));
        // The badge spans 16 to 104 in both directions, so x = 5 lies left of it and y = 110 below
        // it.
        EXPECT_EQ (argb (plain, 5, 60), argb (learning, 5, 60));
        EXPECT_EQ (argb (plain, 60, 110), argb (learning, 60, 110));
        EXPECT_EQ (argb (plain, 20, 60), argb (snapshot(), 20, 60));
    }
} // namespace
} // namespace torvane::test
