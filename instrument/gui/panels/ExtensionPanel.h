#pragma once

#include "DelayPanel.h"
#include "FxSlotPanel.h"
#include "ReverbPanel.h"
#include "XmodPanel.h"

#include <gui/components/Image.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvra::gui
{
class AlertManager;
}

namespace torvane
{
class PatchManager;

namespace dsp
{
    class DawSyncHandler;
}
} // namespace torvane

namespace torvane::panels
{
/** The strip of the extended view, one row from left to right: the X-Mod editor, the two assignable effect
    slots, the delay and the reverb, each as wide as its background. It lives as long as the editor, shown or
    not, so its slots keep following their parameters and open on current values. */
class ExtensionPanel : public juce::Component
{
public:
    inline static const juce::String backgroundPath { "backgrounds/extended-panel.png" };
    inline static const juce::String separatorPath { "backgrounds/extended-panel-separator.png" };

    ExtensionPanel (Parameters& parameters, InstanceSettings& instanceSettings, PatchManager& patchManager,
                    kelvra::gui::AlertManager& alertManager, dsp::DawSyncHandler& dawSyncHandler);
    ~ExtensionPanel() override;

    void resized() override;

    XmodPanel xmodPanel;
    FxSlotPanel fxSlot1Panel;
    FxSlotPanel fxSlot2Panel;
    DelayPanel delayPanel;
    ReverbPanel reverbPanel;
    components::Image backgroundImage;
    components::Image separatorImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExtensionPanel)
};
} // namespace torvane::panels
