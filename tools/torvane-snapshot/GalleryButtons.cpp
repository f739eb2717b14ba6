// Gallery sections of the instrument's buttons, toggles and lamps: every type in every state, on layers A
// and B, and in MIDI learn.

#include "Gallery.h"

#include <PluginProcessor.h>
#include <constants/Colours.h>
#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <gui/components/Button.h>
#include <gui/components/DropButton.h>
#include <gui/components/Led.h>
#include <gui/components/Stepped.h>
#include <gui/components/ToggleButton.h>
#include <midi/MidiCCManager.h>

#include <tuple>
#include <utility>

namespace torvane::snapshot
{
namespace
{
    namespace ids = parameter::ids;
    namespace colours = lookandfeel::colours;
    using components::Button;
    using components::Led;
    using components::ToggleButton;

    // Horizontal space after each state's picture, in pixels. The one after the last picture
    // counts towards the cell's right margin.
    constexpr int stateGap = 6;
    constexpr int cellPadding = 4;
    // Property of Bench::scratch that toggleRow's toggles are bound to. Writing it switches them
    // without touching a parameter.
    const juce::Identifier galleryProperty { "galleryValue" };

    /** The instrument's model, for controls bound to its parameters and settings. */
    struct Bench
    {
        // Controls built on a bench refer to this model, so declare the Bench before them. Locals
        // are destroyed in reverse order, and the processor then outlives the controls bound to
        // it.
        PluginProcessor processor;
        juce::ValueTree scratch { "gallery" };

        Parameters& parameters() { return processor.parameters; }

        // Takes the value in the parameter's own units and normalises it, because
        // setValueNotifyingHost expects 0 to 1. An id without a parameter is skipped silently,
        // which leaves the control in its previous state.
        void setReal (const juce::String& id, int layer, float value)
        {
            if (auto* p = parameters().get (id, layer))
                p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        // Layers count from 1: 1 is layer A and 2 is layer B. The selection is itself a parameter,
        // so controls bound to the model follow it as they would in the editor.
        void selectLayer (int layer) { setReal (ids::global::SelectedLayer, 0, static_cast<float> (layer)); }
    };

    // Renders the component off screen at scale 1, one image pixel per unit; it needs neither a
    // window nor a parent. A component without a size gives a null image, which statesCell
    // accepts.
    juce::Image snapshot (juce::Component& component)
    {
        if (component.getWidth() <= 0 || component.getHeight() <= 0)
            return {};
        return component.createComponentSnapshot (component.getLocalBounds(), false, 1.0f);
    }

    /** One frame of a film strip's pressed frames, as the control shows it while held. */
    juce::Image pressedFrame (const components::FilmStrip& strip, int index)
    {
        if (! strip.pressedImage.isValid())
            return {};
        // Frames are stacked from top to bottom: with frames 20 high, index 1 covers rows 20 to
        // 39. An index past the end of the strip clips to nothing and gives a null image, so
        // callers test isValid() before using the result.
        return strip.pressedImage.getClippedImage ({ 0, index * strip.frameHeight, strip.frameWidth, strip.frameHeight });
    }

    /** The states of one control side by side on the editor's panel colour. */
    std::unique_ptr<juce::Component> statesCell (const std::vector<juce::Image>& states)
    {
        // Two pictures of 20 x 30 give a width of 4 + 26 + 26 = 56 and a height of 30 + 8 = 38. An
        // empty list still gives a small cell made of padding.
        int width = cellPadding, height = 0;
        for (const auto& image : states)
        {
            // A null image counts as one pixel wide. The painter below must advance by the same
            // amount, or the pictures would no longer fit the width worked out here.
            width += juce::jmax (image.getWidth(), 1) + stateGap;
            height = juce::jmax (height, image.getHeight());
        }
        height += 2 * cellPadding;

        // The painter runs after this function has returned, so it captures the images by value.
        // Copying a juce::Image only shares its pixels, which keeps this cheap.
        return paintedCell (width, height,
                            [states] (juce::Graphics& g, juce::Rectangle<int> area)
                            {
                                g.setColour (colours::DarkGrey);
                                g.fillRect (area);
                                auto x = area.getX() + cellPadding;
                                for (const auto& image : states)
                                {
                                    if (image.isValid())
                                        g.drawImageAt (image, x, area.getY() + cellPadding);
                                    x += juce::jmax (image.getWidth(), 1) + stateGap;
                                }
                            });
    }

    // Both ends of the range are included. Each button lives for one pass of the loop and only its
    // pictures go into the row, so no model is needed.
    std::unique_ptr<juce::Component> buttonRow (int firstType, int lastType)
    {
        auto row = std::make_unique<GalleryRow>();
        for (int type = firstType; type <= lastType; ++type)
        {
            Button button ("gallery", type);
            const auto normal = snapshot (button);
            // Sets the held-down look directly. No click is triggered, and the normal picture has
            // to be taken before this.
            button.setState (juce::Button::buttonDown);
            const auto down = snapshot (button);
            // The caption drops the path up to and including its first slash, so "a/b.png" becomes
            // "b.png". An empty path marks a type without artwork and gets a caption of its own.
            const auto path = Button::getImagePath (type);
            row->add (statesCell ({ normal, down }),
                      juce::String (type) + " "
                          + (path.isEmpty() ? "no image, 0 x 0" : path.fromFirstOccurrenceOf ("/", false, false)));
        }
        return row;
    }

    /** Off, on and, for the types that have them, the pressed frames; tree-bound, so no layer applies. */
    std::unique_ptr<juce::Component> toggleRow (int firstType, int lastType)
    {
        Bench bench;
        auto row = std::make_unique<GalleryRow>();
        for (int type = firstType; type <= lastType; ++type)
        {
            // The scratch tree is shared by all types in the row, so a new toggle is built while
            // the property still holds the 1 left by the previous type. The loop below writes 0
            // first and so starts each type from off.
            ToggleButton toggle (galleryProperty, type, bench.scratch, 1, 0);
            std::vector<juce::Image> states;
            for (const auto value : { 0, 1 })
            {
                // The tree calls its listeners before setProperty returns, so the snapshot on the
                // next line can already show the new value. The nullptr means that no undo step is
                // recorded.
                bench.scratch.setProperty (galleryProperty, value, nullptr);
                states.push_back (snapshot (toggle));
            }
            // Types without pressed artwork give null images here and end up with two pictures
            // instead of four.
            for (const auto index : { 0, 1 })
                if (auto pressed = pressedFrame (toggle.filmStrip, index); pressed.isValid())
                    states.push_back (pressed);

            const auto path = ToggleButton::makeFilmStripAssets (type).imagePath;
            row->add (statesCell (states), juce::String (type) + " " + path.fromFirstOccurrenceOf ("/", false, false));
        }
        return row;
    }

    /** The per-layer types on layer A and on layer B, and Hold, which keeps the layer-A artwork. */
    std::unique_ptr<juce::Component> layerToggleRow()
    {
        Bench bench;
        auto row = std::make_unique<GalleryRow>();
        // The id is held by reference to the string in parameter::ids, so nothing is copied.
        struct Sample
        {
            const juce::String& id;
            int type;
            const char* caption;
        };
        const Sample samples[] = {
            { ids::voicing::Unison, ToggleButton::OneLedBlack, "0 unison" },
            { ids::lfo::Sync, ToggleButton::OneLedWhite, "1 LFO sync" },
            { ids::arp::Enable, ToggleButton::ArpChordEnable, "2 arp on" },
            { ids::global::Hold, ToggleButton::OneLedBlack, "0 hold (global)" },
        };

        for (const auto& sample : samples)
        {
            // One toggle serves both layers. It is not rebuilt between them, so the pictures also
            // show that a living control follows a change of layer.
            ToggleButton toggle (sample.id, sample.type, bench.parameters(), 1);
            for (const auto layer : { 1, 2 })
            {
                // The layer is selected before the value is written, so that the toggle is already
                // showing the layer whose parameter changes.
                bench.selectLayer (layer);
                std::vector<juce::Image> states;
                for (const auto value : { 0.0f, 1.0f })
                {
                    bench.setReal (sample.id, layer, value);
                    states.push_back (snapshot (toggle));
                }
                if (auto pressed = pressedFrame (toggle.filmStrip, 1); pressed.isValid())
                    states.push_back (pressed);
                row->add (statesCell (states), juce::String (sample.caption) + (layer == 1 ? ", layer A" : ", layer B"));
            }
            // Goes back to layer A so that the next toggle is built there. After the last sample
            // this also leaves A as the edited layer, which the layer-select pictures below rely
            // on.
            bench.selectLayer (1);
        }

        // Both layer-select buttons lit while both layers are edited.
        ToggleButton layerA (ids::global::SelectedLayer, ToggleButton::LayerA, bench.parameters(), Parameters::Enums::A,
                             Parameters::Enums::A);
        ToggleButton layerB (ids::global::SelectedLayer, ToggleButton::LayerB, bench.parameters(), Parameters::Enums::B,
                             Parameters::Enums::B);
        // The two plain pictures are taken first, since the loop below changes the same buttons.
        // The finished cell holds A and B as normal, then A and B as decorative.
        std::vector<juce::Image> states { snapshot (layerA), snapshot (layerB) };
        for (auto* toggle : { &layerA, &layerB })
        {
            // The flag has to be set before the update call, which takes no argument and works
            // from the button's own state.
            toggle->decorativeState = true;
            toggle->updateFilmStripForDecorativeState();
            states.push_back (snapshot (*toggle));
        }
        row->add (statesCell (states), "layer select: A edited; both lit (decorative)");
        return row;
    }

    // All cells share one bench, so values written for one cell are still there for the next. Each
    // group therefore writes the values it depends on before it takes a picture.
    std::unique_ptr<juce::Component> ledRow()
    {
        Bench bench;
        auto row = std::make_unique<GalleryRow>();

        for (const auto type : { Led::LayerA, Led::LayerB })
        {
            Led led (type);
            // Both lamp types follow the same parameter, so their cells differ by type alone. The
            // loop starts at 0, which clears the 1 left by the first lamp.
            led.attachToParams (bench.parameters(), { ids::fx::DelayEnableA });
            std::vector<juce::Image> states;
            for (const auto value : { 0.0f, 1.0f })
            {
                bench.setReal (ids::fx::DelayEnableA, 0, value);
                states.push_back (snapshot (led));
            }
            row->add (statesCell (states), type == Led::LayerA ? "lamp A" : "lamp B");
        }

        // The button follows a property of the scratch tree and its lamp follows a parameter, so
        // the two can be set independently. The three pairs below are (view, lamp).
        components::ToggleButtonWithLed sampleAndHold (InstanceSettings::LfoSampleAndHoldVisible, ToggleButton::SampleAndHold,
                                                       bench.scratch, 1, 0);
        sampleAndHold.led.attachToParams (bench.parameters(), { ids::lfo::SampleAndHold });
        std::vector<juce::Image> states;
        for (const auto& [view, lamp] : { std::pair { 0, 0.0f }, std::pair { 0, 1.0f }, std::pair { 1, 1.0f } })
        {
            bench.scratch.setProperty (InstanceSettings::LfoSampleAndHoldVisible, view, nullptr);
            bench.setReal (ids::lfo::SampleAndHold, 1, lamp);
            states.push_back (snapshot (sampleAndHold));
        }
        row->add (statesCell (states), "S&H: off; S&H on; view shown");

        for (const auto type : { 0, 1 })
        {
            const auto isArp = type == 0;
            components::ToggleButtonWithLayerLeds tab (type, InstanceSettings::KeyboardSideTab,
                                                       isArp ? ToggleButton::Arp : ToggleButton::Chord, bench.scratch, 1, 1);
            const auto& id = isArp ? ids::arp::Enable : ids::chords::Enable;
            tab.attachLedsToParam (bench.parameters(), id);
            std::vector<juce::Image> tabStates;
            // Each tuple is (page, layer A, layer B). The second, { 1, 1.0f, 0.0f }, selects page
            // 1 and switches the parameter on for layer A only.
            for (const auto& [page, a, b] : { std::tuple { 0, 0.0f, 0.0f }, std::tuple { 1, 1.0f, 0.0f },
                                              std::tuple { 1, 0.0f, 1.0f }, std::tuple { 0, 1.0f, 1.0f } })
            {
                bench.scratch.setProperty (InstanceSettings::KeyboardSideTab, page, nullptr);
                // Both layers are written directly by number, so the selected layer does not have
                // to change.
                bench.setReal (id, 1, a);
                bench.setReal (id, 2, b);
                tabStates.push_back (snapshot (tab));
            }
            row->add (statesCell (tabStates),
                      juce::String (isArp ? "arp tab" : "chord tab") + " (type " + juce::String (type)
                          + "): none; A on, shown; B on; both");
        }

        components::DropButton qComp (ids::filter::QComp, components::DropButton::QComp, bench.parameters());
        const auto closed = snapshot (qComp);
        // The toggle state stands for the open menu. It is set without a notification, so
        // listeners are not told and only the look changes.
        qComp.setToggleState (true, juce::dontSendNotification);
        row->add (statesCell ({ closed, snapshot (qComp) }), "drop button: closed, menu open");

        components::Stepped<components::Slider> stepper (ids::chords::Position, components::Slider::ValueBox, bench.parameters());
        juce::LookAndFeel_V4 lookAndFeel;
        lookAndFeel.setColour (juce::Slider::textBoxTextColourId, colours::LightGrey);
        lookAndFeel.setColour (juce::Slider::textBoxOutlineColourId, colours::Grey);
        lookAndFeel.setColour (juce::Slider::textBoxBackgroundColourId, colours::DarkGrey);
        stepper.setLookAndFeel (&lookAndFeel);
        bench.setReal (ids::chords::Position, 1, 2.0f);
        row->add (statesCell ({ snapshot (stepper) }), "stepped value");
        // lookAndFeel is declared after the stepper and is destroyed before it, so the stepper has
        // to let go of it here.
        stepper.setLookAndFeel (nullptr);
        return row;
    }

    std::unique_ptr<juce::Component> learnRow()
    {
        Bench bench;
        auto row = std::make_unique<GalleryRow>();
        auto& manager = *bench.parameters().midiCCManager;

        ToggleButton unison (ids::voicing::Unison, ToggleButton::OneLedBlack, bench.parameters(), 1);
        ToggleButton arp (ids::arp::Enable, ToggleButton::ArpChordEnable, bench.parameters(), 1);
        ToggleButton layerA (ids::global::SelectedLayer, ToggleButton::LayerA, bench.parameters(), Parameters::Enums::A,
                             Parameters::Enums::A);
        Button next (ids::global::NextPreset, Button::ArrowRight);
        // The constructor takes only an id and a type. The button is tied to the model by setting
        // its parameters pointer and then calling updateAttachment(), in that order.
        next.parameters = &bench.parameters();
        next.updateAttachment();

        // createMapping() applies to the focussed parameter, so the focus comes first. It then
        // moves to the arpeggiator parameter, which gets no mapping and is the learn target when
        // learn mode starts.
        manager.setFocussedParam ("L1ControlsUnison");
        manager.createMapping (64);
        manager.setFocussedParam ("L1ArpEnable");
        manager.setLearnMode (true);

        row->add (statesCell ({ snapshot (unison) }), "mapped to 64");
        row->add (statesCell ({ snapshot (arp) }), "learn target, unmapped");
        row->add (statesCell ({ snapshot (layerA) }), "layer select (mapped directly)");
        row->add (statesCell ({ snapshot (next) }), "next preset");
        // Learn mode ends only after the last snapshot, as the pictures depend on it.
        manager.setLearnMode (false);
        return row;
    }
} // namespace

// Each entry holds a function, so a section's model and controls are built only when that function
// is called. The type numbers in the titles are plain text and have to be kept in step with
// numTypes by hand.
GallerySections getButtonSections()
{
    return {
        { "Buttons: types 0 to 12, normal and pressed", [] { return buttonRow (0, Button::numTypes - 1); } },
        { "Toggle buttons: types 0 to 12 off, on (pressed frames after)", [] { return toggleRow (0, 12); } },
        { "Toggle buttons: types 13 to 24 off, on", [] { return toggleRow (13, ToggleButton::numTypes - 1); } },
        { "Toggle buttons on layers A and B: off, on, pressed", [] { return layerToggleRow(); } },
        { "Lamps, lamp buttons, the drop button and the stepper", [] { return ledRow(); } },
        { "Buttons and toggles in MIDI learn", [] { return learnRow(); } },
    };
}
} // namespace torvane::snapshot
