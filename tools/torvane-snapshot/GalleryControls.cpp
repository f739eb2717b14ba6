// Gallery sections of the instrument's knobs: every knob type, the same in MIDI learn, and the modulation
// overlay's states.

#include "Gallery.h"

#include <PluginProcessor.h>
#include <constants/Colours.h>
#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <engine/ModDestinationForParamId.h>
#include <gui/components/Slider.h>
#include <midi/MidiCCManager.h>

namespace torvane::snapshot
{
namespace
{
    namespace ids = parameter::ids;
    namespace colours = lookandfeel::colours;
    using Knob = components::Slider;

    constexpr int benchMargin = 20;
    constexpr int benchSlot = 160; // wider than the largest knob
    // Inlet index passed to getXlfoParamId() and getXadsrParamId() to reach the amount parameter
    // that overlayRow changes.
    constexpr int amountInlet = 2;

    /** The instrument's model with knobs on a dark panel; each knob is drawn, with the overlay its parent
        holds, into an image of its own, so one bench can show several states one after the other. */
    class KnobBench : public juce::Component
    {
    public:
        KnobBench()
        {
            // Sixteen slots of 160 make the bench 2560 wide, and the height is 160 + 2 * 20 = 200.
            // knobRow uses eleven slots; a seventeenth knob would start at 2580, outside the
            // bench.
            setSize (benchSlot * 16, benchSlot + 2 * benchMargin);
            // Until the instrument's look and feel draws them, the drawn knobs take the editor's colours here.
            lookAndFeel.setColour (juce::Slider::rotarySliderOutlineColourId, colours::Grey);
            lookAndFeel.setColour (juce::Slider::rotarySliderFillColourId, colours::Accent);
            lookAndFeel.setColour (juce::Slider::thumbColourId, colours::White);
            lookAndFeel.setColour (juce::Slider::textBoxTextColourId, colours::LightGrey);
            lookAndFeel.setColour (juce::Slider::textBoxOutlineColourId, colours::Grey);
            lookAndFeel.setColour (juce::Slider::textBoxBackgroundColourId, colours::DarkGrey);
            lookAndFeel.setColour (juce::Slider::backgroundColourId, colours::DarkGrey);
            lookAndFeel.setColour (juce::Slider::trackColourId, colours::MidGrey);
            setLookAndFeel (&lookAndFeel);
        }

        ~KnobBench() override
        {
            // The knobs go first, while the model and the look they use still exist. The look is
            // then released by hand, because the lookAndFeel member is destroyed before the
            // Component base that would still point to it.
            knobs.clear();
            setLookAndFeel (nullptr);
        }

        // Takes ownership and returns a reference that stays valid as long as the bench: the
        // vector may move its pointers when it grows, but not the knobs. The value is a proportion
        // of the knob's travel from 0 to 1, not a real value.
        Knob& add (std::unique_ptr<Knob> knob, float value)
        {
            auto& added = *knob;
            addAndMakeVisible (added);
            // The size is read before the knob is stored, so the first knob sits at x = 20, the
            // second at 180 and the third at 340.
            added.setTopLeftPosition (benchMargin + benchSlot * static_cast<int> (knobs.size()), benchMargin);
            // On a linear range of 0 to 10, a proportion of 0.65 sets 6.5. The synchronous
            // notification lets listeners hear of the value before the knob is drawn.
            added.setValue (added.proportionOfLengthToValue (value), juce::sendNotificationSync);
            knobs.push_back (std::move (knob));
            resendSettings();
            return added;
        }

        // The snapshot is taken of the bench and not of the knob, because the overlay belongs to
        // the parent. Four extra pixels on each side keep what is drawn just outside the knob's
        // bounds.
        juce::Image draw (Knob& knob)
        {
            const auto area = knob.getBounds().expanded (4);
            juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
            juce::Graphics g (image);
            // The bench paints no background of its own, so the panel colour is filled in before
            // the snapshot is laid over it.
            g.fillAll (colours::DarkGrey);
            g.drawImageAt (createComponentSnapshot (area, false, 1.0f), 0, 0);
            return image;
        }

        void selectXmod (const juce::String& id, bool extended)
        {
            processor.instanceSettings.getTree().setProperty (InstanceSettings::SelectedXmodParamId, id, nullptr);
            processor.userSettings.getTree().setProperty (UserSettings::ExtendedMode, extended, nullptr);
            // A ValueTree stays silent when a property is set to the value it already has. Sending
            // the settings again makes sure the overlays hear of the selection in that case too.
            resendSettings();
        }

        // Expects the complete parameter id, such as "L1LayerVolume", and a value in the
        // parameter's own units. An unknown id is ignored.
        void setReal (const juce::String& id, float value)
        {
            if (auto* p = parameters().get (id))
                p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        void selectLayer (int layer) { setReal (ids::global::SelectedLayer, static_cast<float> (layer)); }

        Parameters& parameters() { return processor.parameters; }
        kelvra::MidiCCManager& manager() { return *processor.parameters.midiCCManager; }

    private:
        // The editor re-sends every setting once it is built; the overlays take their first state from it.
        void resendSettings()
        {
            // Calls the listeners of both trees for each property without changing a value.
            for (auto* tree : { &processor.instanceSettings.getTree(), &processor.userSettings.getTree() })
                for (int i = 0; i < tree->getNumProperties(); ++i)
                    tree->sendPropertyChangeMessage (tree->getPropertyName (i));
        }

        // Declared before the knobs so that it is destroyed after them.
        PluginProcessor processor;
        juce::LookAndFeel_V4 lookAndFeel;
        std::vector<std::unique_ptr<Knob>> knobs;
    };

    std::unique_ptr<juce::Component> imageCell (const juce::Image& image)
    {
        return paintedCell (image.getWidth(), image.getHeight(),
                            [image] (juce::Graphics& g, juce::Rectangle<int> area)
                            { g.drawImageAt (image, area.getX(), area.getY()); });
    }

    struct TypeSample
    {
        int type;
        const char* caption;
        const juce::String& id;
    };

    // Built on the first call and then kept. The order matters: knobRow makes one knob per entry
    // and later finds its caption by the same index.
    const std::vector<TypeSample>& typeSamples()
    {
        static const std::vector<TypeSample> samples {
            { Knob::BlackLeft, "0 black left", ids::filter::Cutoff },
            { Knob::BlackCentre, "1 black centre", ids::filter::Resonance },
            { Knob::BlackRight, "2 black right", ids::filter::EnvelopeAmount },
            { Knob::Silver, "3 silver", ids::global::Volume },
            { Knob::White, "4 white", ids::mixer::Osc1Level },
            { Knob::WhiteNoMarkers, "5 white, no markers", ids::mixer::Osc2Level },
            { Knob::ValueBox, "6 value box", ids::controls::PanSpread },
            { Knob::Arc, "7 arc", ids::lfo::Frequency },
            { Knob::BipolarArc, "8 bipolar arc", ids::layers::PanA },
        };
        return samples;
    }

    std::unique_ptr<juce::Component> knobRow (bool learning)
    {
        KnobBench bench;
        auto row = std::make_unique<GalleryRow>();
        // Plain pointers are enough here, as the bench owns the knobs and outlives this list.
        std::vector<Knob*> made;

        for (const auto& sample : typeSamples())
            made.push_back (&bench.add (std::make_unique<Knob> (sample.id, sample.type, bench.parameters()), 0.65f));
        auto& rise = bench.add (std::make_unique<components::SliderWithIcon> (
                                    ids::modulation::PressureRise, components::SliderWithIcon::RiseArrow, bench.parameters()),
                                0.4f);
        auto& fall = bench.add (std::make_unique<components::SliderWithIcon> (
                                    ids::modulation::PressureFall, components::SliderWithIcon::FallArrow, bench.parameters()),
                                0.7f);

        if (learning)
        {
            // A few mappings, one of them on the learn target.
            const std::pair<const juce::String*, int> mappings[] = { { &ids::filter::Cutoff, 74 },
                                                                     { &ids::filter::Resonance, 71 },
                                                                     { &ids::global::Volume, 7 },
                                                                     { &ids::mixer::Osc1Level, 127 } };
            for (const auto& [id, cc] : mappings)
            {
                // The manager works with full parameter ids, so the plain id is converted first.
                // The focus has to be set before createMapping(), which maps the focussed
                // parameter.
                bench.manager().setFocussedParam (bench.parameters().getLayeredParamId (*id, 0));
                bench.manager().createMapping (cc);
            }
            // The loop leaves the focus on its last entry, the oscillator level. Moving it to
            // resonance makes the learn target a knob that already has a mapping, to 71.
            bench.manager().setFocussedParam (bench.parameters().getLayeredParamId (ids::filter::Resonance, 0));
            bench.manager().setLearnMode (true);
        }

        for (size_t i = 0; i < made.size(); ++i)
            row->add (imageCell (bench.draw (*made[i])), typeSamples()[i].caption);
        row->add (imageCell (bench.draw (rise)), "icon: rise");
        row->add (imageCell (bench.draw (fall)), "icon: fall");

        if (learning)
            bench.manager().setLearnMode (false);
        return row;
    }

    // The pictures build on each other: an amount stays in the model until it is written again, so
    // moving or removing a shot changes what the later ones show.
    std::unique_ptr<juce::Component> overlayRow()
    {
        KnobBench bench;
        auto row = std::make_unique<GalleryRow>();
        auto& knob = bench.add (std::make_unique<Knob> (ids::filter::Cutoff, Knob::BlackCentre, bench.parameters()), 0.5f);
        // The id names layer 1 outright, so this knob stays with layer A when the selection
        // changes. The last picture depends on that.
        auto& volumeA = bench.add (std::make_unique<Knob> ("L1LayerVolume", Knob::BlackCentre, bench.parameters()), 0.5f);

        const auto xlfo = [&bench] (const juce::String& layeredId, float amount)
        { bench.setReal (bench.parameters().getXlfoParamId (layeredId, amountInlet), amount); };
        const auto xadsr = [&bench] (const juce::String& layeredId, float amount)
        { bench.setReal (bench.parameters().getXadsrParamId (layeredId, amountInlet), amount); };
        const auto expression = [&bench] (int layer, float amount)
        {
            const auto destination = *synth::getModDestForParamId (ids::filter::Cutoff);
            // Layers count from 1 and the array from 0, so layer 1 is stored at index 0. The value
            // goes straight into the model and no parameter changes.
            bench.parameters().midiModValues[static_cast<size_t> (layer) - 1][static_cast<size_t> (destination)].store (amount);
        };
        const auto shot = [&] (Knob& k, const juce::String& caption)
        {
            // The store() above notifies nobody, so the overlay is polled by hand before the knob
            // is drawn.
            k.modulationOverlay.poll();
            row->add (imageCell (bench.draw (k)), caption);
        };

        // Selecting another parameter leaves the cutoff knob as one that is not selected, which is
        // the starting state.
        bench.selectXmod (ids::osc1::Frequency, true);
        shot (knob, "no X-Mod");
        bench.selectXmod (ids::filter::Cutoff, true);
        shot (knob, "selected, extended");
        bench.selectXmod (ids::filter::Cutoff, false);
        shot (knob, "selected, not extended");

        bench.selectXmod (ids::osc1::Frequency, true);
        xlfo ("L1FilterCutoff", 0.2f);
        shot (knob, "X-LFO 0.2");
        xadsr ("L1FilterCutoff", -0.3f);
        shot (knob, "X-LFO 0.2, X-ADSR -0.3");
        bench.selectXmod (ids::filter::Cutoff, true);
        shot (knob, "the same, selected");
        expression (1, 0.25f);
        shot (knob, "expression +0.25");

        xlfo ("L2FilterCutoff", 0.15f);
        xadsr ("L2FilterCutoff", 0.2f);
        // The layer changes before the knob is moved, so that the new value goes to layer B. The
        // 0.3 is a value in the knob's own range, unlike the proportion that add() takes. The 0.25
        // of expression was stored for layer 1 only.
        bench.selectLayer (2);
        knob.setValue (0.3, juce::sendNotificationSync);
        shot (knob, "layer B");

        xlfo ("L1LayerVolume", 0.25f);
        bench.selectXmod ("L1LayerVolume", true);
        shot (volumeA, "layer A volume, B edited");
        return row;
    }
} // namespace

// Each section builds its own bench when called, so the mappings made for the learn row belong to
// a model that the plain row does not share.
GallerySections getControlSections()
{
    return {
        { "Knobs: types 0 to 8 and the icon knobs", [] { return knobRow (false); } },
        { "Knobs in MIDI learn", [] { return knobRow (true); } },
        { "Modulation overlay", [] { return overlayRow(); } },
    };
}
} // namespace torvane::snapshot
