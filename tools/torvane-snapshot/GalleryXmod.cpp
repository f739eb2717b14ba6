// Gallery sections of the X-Mod editor: the panel on a target of each layer, with an envelope and a
// dimmed or lit X-LFO half.

#include "Gallery.h"

#include <PluginProcessor.h>
#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <gui/AlertManager.h>
#include <gui/lookandfeel/Global.h>
#include <gui/panels/XmodPanel.h>
#include <xmod/Xadsr.h>
#include <xmod/Xlfo.h>

namespace torvane::snapshot
{
namespace
{
    namespace ids = parameter::ids;
    using XadsrInlet = xmod::Xadsr::Inlets;

    /** The instrument's model and one X-Mod panel on the filter cutoff, drawn once into an image. */
    juce::Image renderXmodPanel (int layer, float xlfoAmount)
    {
        // Both are large: on the heap, not on the stack of the sheet's builder.
        const auto instrument = std::make_unique<PluginProcessor>();
        auto& processor = *instrument;
        auto& parameters = processor.parameters;
        // Takes a value in the parameter's real range and normalises it, as the host interface
        // expects 0 to 1. The ID has to exist on the captured layer, because p is used without a
        // test.
        const auto set = [&parameters, layer] (const juce::String& id, float value)
        {
            auto* p = parameters.get (id, layer);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        };

        // The selected layer is itself a parameter, fetched with layer 0 and given the layer
        // number as its value: for layer B that is 2, normalised like the others.
        auto* selected = parameters.get (ids::global::SelectedLayer, 0);
        selected->setValueNotifyingHost (selected->convertTo0to1 (static_cast<float> (layer)));

        // The same target serves for the modulator amounts and for the panel's selection below, so
        // the panel shows the parameter whose values were set here.
        const auto& target = ids::filter::Cutoff;
        set (parameters.getXlfoParamId (target, xmod::Xlfo::Amount), xlfoAmount);
        set (parameters.getXadsrParamId (target, XadsrInlet::Amount), 0.6f);
        set (parameters.getXadsrParamId (target, XadsrInlet::Attack), 0.25f);
        set (parameters.getXadsrParamId (target, XadsrInlet::AttackCurve), 0.5f);
        set (parameters.getXadsrParamId (target, XadsrInlet::Decay), 0.45f);
        set (parameters.getXadsrParamId (target, XadsrInlet::Sustain), 0.4f);
        set (parameters.getXadsrParamId (target, XadsrInlet::Release), 0.6f);

        // Declaration order matters: the panel is given references to the alerts and the
        // processor's members, and locals are destroyed in reverse, so the panel goes first.
        lookandfeel::Global lookAndFeel;
        juce::Component owner;
        AlertManager alerts (&owner);
        const auto xmodPanel = std::make_unique<panels::XmodPanel> (parameters, processor.instanceSettings,
                                                                    processor.patchManager, alerts, processor.dawSyncHandler);
        auto& panel = *xmodPanel;
        panel.setLookAndFeel (&lookAndFeel);
        processor.instanceSettings.getTree().setProperty (InstanceSettings::SelectedXmodParamId, target, nullptr);
        // No size is set in this function; the panel is laid out again at the size it already has,
        // and the snapshot takes that size.
        panel.resized();

        auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
        // The panel does not own its look-and-feel, so the link is dropped while both still exist.
        // The image is independent of the panel and outlives it.
        panel.setLookAndFeel (nullptr);
        return image;
    }

    // Shows a finished picture at its own size, so the instrument and panel behind it can be gone
    // before the sheet is painted.
    class ImageCell : public juce::Component
    {
    public:
        explicit ImageCell (juce::Image imageToShow) : image (std::move (imageToShow))
        {
            // This reads the member, which the initialiser has already filled; the parameter has
            // been moved from.
            setSize (image.getWidth(), image.getHeight());
        }

        void paint (juce::Graphics& g) override { g.drawImageAt (image, 0, 0); }

    private:
        juce::Image image;
    };
} // namespace

GallerySections getXmodSections()
{
    // Layer number 1 is A and 2 is B. Each lambda builds its own instrument when called, so the
    // settings of one section cannot carry over to the other.
    return {
        { "X-Mod panel, layer A, X-LFO on", [] { return std::make_unique<ImageCell> (renderXmodPanel (1, 0.5f)); } },
        { "X-Mod panel, layer B, X-LFO amount 0", [] { return std::make_unique<ImageCell> (renderXmodPanel (2, 0.0f)); } },
    };
}
} // namespace torvane::snapshot
