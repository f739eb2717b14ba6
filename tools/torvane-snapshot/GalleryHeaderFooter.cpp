// Gallery sections of the editor frame's header and footer bars.

#include "GalleryHeaderFooter.h"
#include "Gallery.h"

#include <PluginProcessor.h>
#include <browser/PatchBrowser.h>
#include <gui/AlertManager.h>
#include <gui/panels/PluginFrame.h>
#include <midi/MidiCCManager.h>

namespace torvane::snapshot
{
// The processor comes first because the frame and the browser are built from it, and locals are
// destroyed in reverse order. The returned image holds pixels, so it stays usable after the
// processor and frame are gone.
juce::Image renderHeaderAndFooter (bool learning)
{
    using torvane::components::PluginFrame;

    PluginProcessor processor;
    juce::Component panel;
    AlertManager alerts (&panel);
    PluginFrame frame (processor, alerts);
    torvane::components::PatchBrowser browser (processor.patchManager);
    frame.header.setPatchBrowser (&browser);

    // Only the bars: a frame as high as both, so the footer sits right under the header.
    constexpr int width = 2600;
    frame.setBounds (0, 0, width, PluginFrame::headerHeight + PluginFrame::footerHeight);

    // Set before the snapshot is taken, so the bars are drawn in the requested state.
    processor.parameters.midiCCManager->setLearnMode (learning);
    return frame.createComponentSnapshot (frame.getLocalBounds(), true, 1.0f);
}

namespace
{
    class ImageCell : public juce::Component
    {
    public:
        explicit ImageCell (juce::Image imageToShow) : image (std::move (imageToShow))
        {
            // The size is read from the member, since imageToShow has been moved from by this
            // point.
            setSize (image.getWidth(), image.getHeight());
        }

        void paint (juce::Graphics& g) override { g.drawImageAt (image, 0, 0); }

    private:
        juce::Image image;
    };
} // namespace

GallerySections getHeaderFooterSections()
{
    // Each lambda renders when it is called, so building this list creates no processor or frame.
    return {
        { "Header and footer, scale 1", [] { return std::make_unique<ImageCell> (renderHeaderAndFooter (false)); } },
        { "Header and footer, MIDI learn on", [] { return std::make_unique<ImageCell> (renderHeaderAndFooter (true)); } },
    };
}
} // namespace torvane::snapshot
