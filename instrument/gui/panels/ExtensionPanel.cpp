/*
 * Joins the X-Mod editor, two effect slots, delay and reverb into one strip over a background and
 * a separator image. The constructor passes the shared services on, gives each slot its own lock
 * setting, pair of layer switches and slot parameter, and tags some components with layout names.
 * Resizing chains the panels from left to right by their current widths.
 */
#include "ExtensionPanel.h"

#include <constants/PanelLayout.h>
#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <gui/utils/Assets.h>

namespace torvane::panels
{
namespace ids = parameter::ids;
namespace layout = constants::layout::extension;

ExtensionPanel::ExtensionPanel (Parameters& parameters, InstanceSettings& instanceSettings, PatchManager& patchManager,
                                kelvra::gui::AlertManager& alertManager, dsp::DawSyncHandler& dawSyncHandler)
    : xmodPanel (parameters, instanceSettings, patchManager, alertManager, dawSyncHandler),
      fxSlot1Panel (parameters, instanceSettings, InstanceSettings::LockFx1, ids::fx::Slot1EnableA, ids::fx::Slot1EnableB,
                    ids::fx::Slot1),
      fxSlot2Panel (parameters, instanceSettings, InstanceSettings::LockFx2, ids::fx::Slot2EnableA, ids::fx::Slot2EnableB,
                    ids::fx::Slot2),
      delayPanel (parameters, instanceSettings),
      reverbPanel (parameters, instanceSettings),
      backgroundImage (backgroundPath),
      separatorImage (separatorPath)
{
    // The two images come first so that they are painted behind the panels.
    for (auto* child : std::initializer_list<juce::Component*> { &backgroundImage, &separatorImage, &xmodPanel, &fxSlot1Panel,
                                                                 &fxSlot2Panel, &delayPanel, &reverbPanel })
        addAndMakeVisible (child);

    // Names for layout listings; component names stay free for the controls that learn by them.
    const std::pair<juce::Component*, const char*> layoutNames[] { { this, "extensionPanel" },
                                                                   { &fxSlot1Panel, "fxSlot1Panel" },
                                                                   { &fxSlot2Panel, "fxSlot2Panel" },
                                                                   { &delayPanel, "delayPanel" },
                                                                   { &reverbPanel, "reverbPanel" } };
    // Stored as a component property, which leaves getName() untouched.
    for (const auto& [component, name] : layoutNames)
        component->getProperties().set ("layoutName", name);
}

ExtensionPanel::~ExtensionPanel() = default;

void ExtensionPanel::resized()
{
    backgroundImage.setTopLeftPosition (0, 0);
    // The margin is taken off both sides. At width 0 the difference would be negative, so it is
    // held at 0.
    separatorImage.setBounds (layout::left, layout::top, juce::jmax (getWidth() - 2 * layout::left, 0),
                              juce::jmax (getHeight() - 2 * layout::top, 0));

    // Only positions are set; each panel keeps its own size. The order matters, since each x is
    // read from the right edge of the panel just placed: a first slot at 300 that is 200 wide puts
    // the second at 500. Only the X-Mod editor is followed by a gap.
    xmodPanel.setTopLeftPosition (layout::left, layout::top);
    fxSlot1Panel.setTopLeftPosition (xmodPanel.getRight() + layout::xmodToFxGap, layout::top);
    fxSlot2Panel.setTopLeftPosition (fxSlot1Panel.getRight(), layout::top);
    delayPanel.setTopLeftPosition (fxSlot2Panel.getRight(), layout::top);
    reverbPanel.setTopLeftPosition (delayPanel.getRight(), layout::top);
}
} // namespace torvane::panels
