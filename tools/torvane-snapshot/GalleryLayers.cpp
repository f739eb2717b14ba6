// Gallery section of the layers section and the keyboard side panel, drawn on the face's background as the
// main panel places them.

#include "Gallery.h"

#include <PluginProcessor.h>
#include <browser/PatchBrowser.h>
#include <constants/PanelLayout.h>
#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <gui/components/Image.h>
#include <gui/helpers/TopLevel.h>
#include <gui/panels/KeyboardSidePanel.h>
#include <gui/panels/LayersPanel.h>

namespace torvane::snapshot
{
namespace
{
    namespace ids = parameter::ids;
    namespace layout = constants::layout;

    /** The two panels in the main panel's design space, over its background. */
    struct Face
    {
        // Children are added back to front: the background first, so that the two panels are
        // painted over it.
        Face()
        {
            canvas.setSize (layout::mainPanelWidth, layout::mainPanelHeight);
            for (auto* child : std::initializer_list<juce::Component*> { &background, &layers, &side })
                canvas.addAndMakeVisible (child);
            layers.setBounds (layout::sections::layers);
            side.setBounds (layout::sections::keyboardSide);

            // As the editor does once it is built.
            auto& settings = processor.instanceSettings.getTree();
            // Sends a change message for each property without altering its value, so that
            // listeners which react to changes also pick up values that were in the tree before
            // they were attached.
            for (int i = 0; i < settings.getNumProperties(); ++i)
                settings.sendPropertyChangeMessage (settings.getPropertyName (i));
        }

        // Takes the value in the parameter's own units and normalises it, because
        // setValueNotifyingHost expects 0 to 1. An id and layer for which no parameter is found
        // are skipped silently.
        void set (const juce::String& id, int layer, float value)
        {
            if (auto* p = processor.parameters.get (id, layer))
                p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        juce::Image draw (juce::Rectangle<int> area) { return canvas.createComponentSnapshot (area, false, 1.0f); }

        // Members are initialised in this order and destroyed in reverse, so the processor has to
        // stay ahead of the browser and panels that are built from its parts.
        PluginProcessor processor;
        components::PatchBrowser browser { processor.patchManager };
        helpers::TopLevel canvas;
        components::Image background { "backgrounds/main.png" };
        panels::LayersPanel layers { processor.parameters, processor.instanceSettings, processor.patchManager, browser,
                                     processor.userSettings };
        panels::KeyboardSidePanel side { processor.parameters, processor.instanceSettings };
    };

    struct Scene
    {
        // The layer is both the one selected and the one that receives the arp and chords values,
        // which are switches written as 0 or 1.
        int tab, layer, mode;
        float arp, chords;
        bool editBoth;
        const char* caption;
    };

    std::unique_ptr<juce::Component> drawScenes()
    {
        auto row = std::make_unique<GalleryRow>();
        // One face serves all the scenes, so state carries over. The second scene turns the arp of
        // layer 1 off after the first turned it on, and the third, which writes to layer 2, leaves
        // it off.
        Face face;
        // withBottom keeps the top edge, so this area runs from the top of the side section down
        // to the bottom of the main panel.
        const auto sideArea = layout::sections::keyboardSide.withBottom (layout::mainPanelHeight);
        const auto layersArea = layout::sections::layers.withHeight (190);

        const Scene scenes[] = {
            { 0, 1, 2, 1.0f, 0.0f, false, "wheels, layer A, stack" },
            { 1, 1, 1, 0.0f, 0.0f, false, "arp off on A, mode B" },
            { 2, 2, 3, 1.0f, 1.0f, true, "chords pre-arp on B, split, edit both" },
        };
        for (const auto& scene : scenes)
        {
            // The selected layer and the mode are addressed through layer 0, whatever layer the
            // scene is about; the arp and chords switches below use the scene's layer.
            face.set (ids::global::SelectedLayer, 0, static_cast<float> (scene.layer));
            face.set (ids::layers::Mode, 0, static_cast<float> (scene.mode));
            face.set (ids::arp::Enable, scene.layer, scene.arp);
            face.set (ids::chords::Enable, scene.layer, scene.chords);
            face.processor.instanceSettings.getTree().setProperty (InstanceSettings::KeyboardSideTab, scene.tab, nullptr);
            // The manager is driven here by a toggle, so the current state is compared first.
            // Starting from off, the values false, false, true cause a single toggle, in the third
            // scene.
            if (scene.editBoth != face.processor.parameters.offsetEditManager.offsetEditEnabled.load())
                face.processor.parameters.offsetEditManager.toggleOffsetEdit();

            // Each lambda keeps its own handle to the reference-counted image, so the cells can
            // still paint once the face is destroyed at the end of this function.
            for (const auto& image : { face.draw (sideArea), face.draw (layersArea) })
                row->add (paintedCell (image.getWidth(), image.getHeight(),
                                       [image] (juce::Graphics& g, juce::Rectangle<int> area)
                                       { g.drawImageAt (image, area.getX(), area.getY()); }),
                          scene.caption);
        }
        return row;
    }
} // namespace

GallerySections getLayersSections()
{
    return { { "Layers section and keyboard side panel", drawScenes } };
}
} // namespace torvane::snapshot
