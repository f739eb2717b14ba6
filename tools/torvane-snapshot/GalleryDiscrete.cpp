// Gallery sections of the discrete controls: every dropdown Type at every value, the text dropdowns, the
// segment displays, increment and layer selector buttons (normal and pressed), octave LEDs and wheels,
// with the layer-B artwork where a control has one, and a few of them in MIDI learn.

#include "Gallery.h"

#include <PluginProcessor.h>
#include <constants/Colours.h>
#include <constants/ParameterIds.h>
#include <gui/components/Dropdown.h>
#include <gui/components/IncButton.h>
#include <gui/components/OctaveLeds.h>
#include <gui/components/SegmentDisplay.h>
#include <gui/components/Wheel.h>
#include <gui/lookandfeel/Global.h>
#include <midi/MidiCCManager.h>

namespace torvane::snapshot
{
namespace
{
    namespace ids = parameter::ids;
    namespace colours = lookandfeel::colours;
    using components::Dropdown;

    constexpr int benchMargin = 8;
    // Vertical space between the rows of a Stack, in pixels.
    constexpr int stackGap = 12;

    /** The instrument's model and look with controls on a dark panel; each control is drawn into an image
        of its own, so that one control can show several values one after the other. */
    class DiscreteBench : public juce::Component
    {
    public:
        DiscreteBench()
        {
            setSize (1200, 600);
            setLookAndFeel (&lookAndFeel);
        }

        ~DiscreteBench() override
        {
            // Controls are destroyed before the model and the look they use. The look is then
            // released explicitly, as the member is gone before the Component base is destroyed.
            controls.clear();
            setLookAndFeel (nullptr);
        }

        // A template, so that callers get the concrete type back and can use members such as
        // filmStrip without a cast. The bench owns the control, and the reference holds for the
        // bench's lifetime.
        template <class Control>
        Control& add (std::unique_ptr<Control> control)
        {
            auto& added = *control;
            addAndMakeVisible (added);
            // Sent after the control has joined the bench, because it finds the inherited look
            // through its parent.
            added.sendLookAndFeelChange(); // as the editor's look reaches its panels once they are built
            added.setTopLeftPosition (benchMargin, benchMargin);
            controls.push_back (std::move (control));
            return added;
        }

        /** The control at a real value, as the parameter sets it. */
        juce::Image draw (components::Slider& control, double value)
        {
            // The value is in the control's own range, not a proportion. It is sent synchronously,
            // so listeners have reacted before the picture is taken.
            control.setValue (value, juce::sendNotificationSync);
            return draw (control);
        }

        // Draws the control in its present state, without setting a value. learnSection uses this
        // form to leave the values alone.
        juce::Image draw (juce::Component& control)
        {
            // Every control sits at the same place: only the one drawn shows.
            for (auto& other : controls)
                other->setVisible (other.get() == &control);

            // A 40 x 20 control at (8, 8) gives an area of 48 x 28 starting at (4, 4). The margin
            // of 8 keeps the four extra pixels inside the bench.
            const auto area = control.getBounds().expanded (4);
            juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
            juce::Graphics g (image);
            g.fillAll (colours::DarkGrey);
            g.drawImageAt (createComponentSnapshot (area, false, 1.0f), 0, 0);
            return image;
        }

        /** A control's pressed frame, as it shows while the mouse holds it down. */
        static juce::Image drawPressed (components::Slider& control)
        {
            // Reads the frame that the control's current value has selected, so the value must be
            // set first, normally by draw().
            const auto& strip = control.filmStrip;
            // Eight extra pixels leave four on each side, the same border that draw() adds, so
            // normal and pressed pictures line up in a row.
            juce::Image image (juce::Image::ARGB, strip.getFrameWidth() + 8, strip.getFrameHeight() + 8, true);
            juce::Graphics g (image);
            g.fillAll (colours::DarkGrey);
            // The pressed frames are stacked from top to bottom: with frames 30 high, frame 2 is
            // copied from row 60 onwards.
            g.drawImage (strip.pressedImage, 4, 4, strip.getFrameWidth(), strip.getFrameHeight(), 0,
                         strip.getFrameIndex() * strip.getFrameHeight(), strip.getFrameWidth(), strip.getFrameHeight());
            return image;
        }

        // 1 selects layer A and 2 selects layer B. The number is normalised first, because
        // setValueNotifyingHost expects 0 to 1.
        void selectLayer (int layer)
        {
            if (auto* p = parameters().get (ids::global::SelectedLayer))
                p->setValueNotifyingHost (p->convertTo0to1 (static_cast<float> (layer)));
        }

        Parameters& parameters() { return processor.parameters; }
        kelvra::MidiCCManager& manager() { return *processor.parameters.midiCCManager; }

    private:
        // Declared before the controls so that it outlives them when the members are destroyed in
        // reverse order.
        PluginProcessor processor;
        lookandfeel::Global lookAndFeel;
        std::vector<std::unique_ptr<juce::Component>> controls;
    };

    std::unique_ptr<juce::Component> imageCell (const juce::Image& image)
    {
        // The painter keeps its own handle on the image, since it runs after the caller's image
        // has gone. The pixels are shared, not copied.
        return paintedCell (image.getWidth(), image.getHeight(),
                            [image] (juce::Graphics& g, juce::Rectangle<int> area)
                            { g.drawImageAt (image, area.getX(), area.getY()); });
    }

    /** Rows one under the other. */
    class Stack : public juce::Component
    {
    public:
        // Rows 40 and 30 high land at y = 0 and y = 52 and make the stack 82 high. A row needs its
        // final size before it is added, because earlier rows are not laid out again.
        void add (std::unique_ptr<juce::Component> row)
        {
            const auto y = rows.empty() ? 0 : rows.back()->getBottom() + stackGap;
            row->setTopLeftPosition (0, y);
            addAndMakeVisible (*row);
            // The width grows to the widest row so far, while the height is the bottom of the
            // newest row.
            setSize (juce::jmax (getWidth(), row->getRight()), row->getBottom());
            rows.push_back (std::move (row));
        }

    private:
        // addAndMakeVisible() takes no ownership, so the rows are kept alive here.
        std::vector<std::unique_ptr<juce::Component>> rows;
    };

    /** Every value of a control, one cell each, captioned with the value's text. */
    std::unique_ptr<GalleryRow> everyValue (DiscreteBench& bench, components::Slider& control, const juce::String& prefix,
                                            double step = 1.0)
    {
        auto row = std::make_unique<GalleryRow> (12);
        // The small tolerance keeps the last value if repeated adding lands just above the
        // maximum. The step must be positive or the loop would not end. A step that does not
        // divide the range stops short: 1 to 12 in steps of 2 ends at 11.
        for (auto value = control.getMinimum(); value <= control.getMaximum() + 1e-9; value += step)
            row->add (imageCell (bench.draw (control, value)), prefix + control.getTextFromValue (value));
        return row;
    }

    struct StripSample
    {
        int type;
        const juce::String* id;
    };

    std::unique_ptr<juce::Component> valueStripSection (int layer)
    {
        DiscreteBench bench;
        // The layer is selected before any dropdown exists, so they are all built with that layer
        // already in place.
        bench.selectLayer (layer);
        auto stack = std::make_unique<Stack>();
        const StripSample samples[] = {
            { Dropdown::VelocityDestination, &ids::modulation::VelocityDestination },
            { Dropdown::ReleaseVelocityDestination, &ids::modulation::ReleaseVelocityDestination },
            { Dropdown::AftertouchDestination, &ids::modulation::AftertouchTimbreDestination },
            { Dropdown::PressureDestination, &ids::modulation::PressureDestination },
            { Dropdown::ArpMode, &ids::arp::Mode },
            { Dropdown::ChorusMode, &ids::chorus::Mode },
            { Dropdown::DistortionType, &ids::distortion::Type },
            { Dropdown::FilterFxMode, &ids::filterfx::Mode },
            { Dropdown::PhaserPoles, &ids::phaser::Poles },
            { Dropdown::TremoloShape, &ids::tremolo::Waveform },
        };
        for (const auto& sample : samples)
        {
            // The dropdowns stay on the bench after their row is finished. They overlap, and
            // draw() hides all but the one being pictured.
            auto& dropdown = bench.add (std::make_unique<Dropdown> (*sample.id, sample.type, bench.parameters()));
            stack->add (everyValue (bench, dropdown, juce::String (sample.type) + ": "));
        }

        // The reverb preset is bound to no parameter; its panel gives it the five presets.
        auto& reverb = bench.add (std::make_unique<Dropdown> (juce::String(), Dropdown::ReverbPreset, bench.parameters()));
        // With an empty id no parameter supplies a range, so it is set here: 0 to 4 in steps of 1
        // gives five cells.
        reverb.setRange (0.0, 4.0, 1.0);
        stack->add (everyValue (bench, reverb, "9: preset "));
        return stack;
    }

    std::unique_ptr<juce::Component> textDropdownSection()
    {
        DiscreteBench bench;
        auto row = std::make_unique<GalleryRow>();
        const StripSample samples[] = {
            { Dropdown::Text, &ids::arp::Rate },         { Dropdown::LargeText, &ids::compressor::Ratio },
            { Dropdown::ShortText, &ids::arp::Rate },    { Dropdown::ShortText, &ids::arp::Pattern },
            { Dropdown::ShortText, &ids::chords::Mode }, { Dropdown::EffectSelector, &ids::fx::Slot1 },
        };
        for (const auto& sample : samples)
        {
            auto& dropdown = bench.add (std::make_unique<Dropdown> (*sample.id, sample.type, bench.parameters()));
            // Proportions 0 and 1 stand for the two ends of the range, whatever its real limits
            // are, so each dropdown gets two cells. The id in the caption tells apart the samples
            // that share a type.
            for (const auto proportion : { 0.0, 1.0 })
                row->add (imageCell (bench.draw (dropdown, dropdown.proportionOfLengthToValue (proportion))),
                          juce::String (sample.type) + " " + *sample.id);
        }
        return row;
    }

    std::unique_ptr<juce::Component> displaySection()
    {
        auto stack = std::make_unique<Stack>();
        for (const auto layer : { 1, 2 })
        {
            // Each layer gets a bench of its own, so the controls are built with their layer
            // already selected and no values carry over from A to B.
            DiscreteBench bench;
            bench.selectLayer (layer);
            const auto name = juce::String (layer == 1 ? "A " : "B ");
            auto& voices = bench.add (std::make_unique<components::SegmentDisplay> (
                ids::voicing::Polyphony, components::SegmentDisplay::Polyphony, bench.parameters()));
            stack->add (everyValue (bench, voices, name));
            auto& bend = bench.add (std::make_unique<components::SegmentDisplay> (
                ids::controls::PitchBendUpper, components::SegmentDisplay::PitchBendRange, bench.parameters()));
            // A step of 2 shows every second value, starting from the minimum, which halves the
            // length of this row.
            stack->add (everyValue (bench, bend, name, 2.0));
            auto& leds =
                bench.add (std::make_unique<components::OctaveLeds> (ids::controls::OctaveTranspose, 0, bench.parameters()));
            stack->add (everyValue (bench, leds, name + "octave "));
        }
        return stack;
    }

    struct ButtonSample
    {
        int type;
        const juce::String* id;
    };

    std::unique_ptr<juce::Component> buttonSection()
    {
        DiscreteBench bench;
        auto row = std::make_unique<GalleryRow> (12);
        const ButtonSample samples[] = {
            { components::IncButton::TwoLedTwoStatesBlack, &ids::filter::Rev },
            { components::IncButton::TwoLedThreeStatesBlack, &ids::lfo::Sawtooth },
            { components::IncButton::TwoLedThreeStatesOnWhite, &ids::lfo::Sawtooth },
            { components::IncButton::TwoLedWhite, &ids::voicing::PortaGliss },
        };
        // Adds a normal and a pressed cell for each state. It assumes that neighbouring states are
        // 1 apart: with a minimum of 0 and three states, the values are 0, 1 and 2.
        const auto addStates = [&] (components::Slider& button, const juce::String& caption, int numStates)
        {
            for (int state = 0; state < numStates; ++state)
            {
                const auto value = button.getMinimum() + state;
                row->add (imageCell (bench.draw (button, value)), caption + " " + juce::String (state));
                // Must come after the draw() above, which sets the value and with it the frame
                // that drawPressed() reads.
                row->add (imageCell (DiscreteBench::drawPressed (button)), "pressed");
            }
        };
        for (const auto& sample : samples)
        {
            auto& button = bench.add (std::make_unique<components::IncButton> (*sample.id, sample.type, bench.parameters()));
            // The number of states is taken from the film strip, one frame per state, so buttons
            // with two and three states share this loop.
            addStates (button, juce::String (sample.type) + ":", button.filmStrip.getNumFrames());
        }
        auto& selector = bench.add (std::make_unique<components::LayerSelectorButton> (ids::layers::Mode, bench.parameters()));
        addStates (selector, "mode", selector.filmStrip.getNumFrames());
        return row;
    }

    std::unique_ptr<juce::Component> wheelSection()
    {
        DiscreteBench bench;
        auto row = std::make_unique<GalleryRow>();
        auto& pitch = bench.add (
            std::make_unique<components::Wheel> (ids::global::PitchBend, components::Wheel::Pitch, bench.parameters()));
        auto& mod =
            bench.add (std::make_unique<components::Wheel> (ids::global::ModWheel, components::Wheel::Mod, bench.parameters()));
        // The pitch wheel is shown at both ends and at its centre, 0. The mod wheel below runs
        // from 0 to 1, so its middle picture is at 0.5.
        for (const auto value : { -1.0, 0.0, 1.0 })
            row->add (imageCell (bench.draw (pitch, value)), "pitch " + juce::String (value));
        for (const auto value : { 0.0, 0.5, 1.0 })
            row->add (imageCell (bench.draw (mod, value)), "mod " + juce::String (value));
        return row;
    }

    std::unique_ptr<juce::Component> learnSection()
    {
        DiscreteBench bench;
        auto row = std::make_unique<GalleryRow>();
        auto& mode = bench.add (std::make_unique<Dropdown> (ids::arp::Mode, Dropdown::ArpMode, bench.parameters()));
        auto& rate = bench.add (std::make_unique<Dropdown> (ids::arp::Rate, Dropdown::ShortText, bench.parameters()));
        auto& voices = bench.add (std::make_unique<components::SegmentDisplay> (
            ids::voicing::Polyphony, components::SegmentDisplay::Polyphony, bench.parameters()));
        auto& rev = bench.add (std::make_unique<components::IncButton> (
            ids::filter::Rev, components::IncButton::TwoLedTwoStatesBlack, bench.parameters()));
        auto& leds = bench.add (std::make_unique<components::OctaveLeds> (ids::controls::OctaveTranspose, 0, bench.parameters()));
        auto& pitch = bench.add (
            std::make_unique<components::Wheel> (ids::global::PitchBend, components::Wheel::Pitch, bench.parameters()));

        // The component's name is passed as the parameter id, so this relies on the controls being
        // named after their parameters.
        bench.manager().setFocussedParam (mode.getName());
        bench.manager().createMapping (20);
        // The focus stays here after the second mapping, so the pitch wheel is the learn target
        // when learn mode starts, and it is already mapped to 21.
        bench.manager().setFocussedParam (pitch.getName());
        bench.manager().createMapping (21);
        bench.manager().setLearnMode (true);
        // The list type is spelled out because the pointers are of different classes; their common
        // base is components::Slider. The controls are drawn as they stand, with no new value set.
        for (auto* control : std::initializer_list<components::Slider*> { &mode, &rate, &voices, &rev, &leds, &pitch })
            row->add (imageCell (bench.draw (*control)), control->getName());
        // Switched off only after the last picture, while the controls and the manager still
        // exist.
        bench.manager().setLearnMode (false);
        return row;
    }
} // namespace

// The entries are functions, so no bench is built until a section is asked for. Each call starts
// from a model of its own, and sections can be built in any order.
GallerySections getDiscreteSections()
{
    return {
        { "Dropdowns: value strips, every value, layer A", [] { return valueStripSection (1); } },
        { "Text dropdowns: first and last values", [] { return textDropdownSection(); } },
        { "Segment displays and octave LEDs, layers A and B", [] { return displaySection(); } },
        { "Increment buttons and the layer selector, normal and pressed", [] { return buttonSection(); } },
        { "Pitch and mod wheels", [] { return wheelSection(); } },
        { "Discrete controls in MIDI learn", [] { return learnSection(); } },
    };
}
} // namespace torvane::snapshot
