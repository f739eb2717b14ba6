#pragma once

#include "XadsrPanel.h"
#include "XlfoPanel.h"

#include <gui/components/Button.h>
#include <gui/components/Image.h>
#include <gui/helpers/XmodClipboard.h>
#include <parameters/ActiveLayerManager.h>

#include <KV_Shared_Lib/vorn/KV_VORN_PatchManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace torvane
{
class InstanceSettings;
class Parameters;
class PatchManager;
} // namespace torvane

namespace kelvra::gui
{
class AlertManager;
}

namespace torvane::panels
{
/** The X-Mod editor of the extended view: the X-LFO and X-ADSR of one target parameter, named in the
    instance setting "selectedXmodParamId". Follows that setting, the edited layer and every finished patch
    load by re-binding all its controls; only parameters with X-Mod are taken as targets. The header shows
    "XMOD" in the target's layer colour and its name, with copy, paste and clear of its settings. */
class XmodPanel : public juce::Component,
                  public juce::ValueTree::Listener,
                  public kelvra::vorn::PatchManager::Listener,
                  public ActiveLayerManager::LayerListener
{
public:
    inline static const juce::String DefaultTarget { "Osc1Freq" };
    static constexpr int xlfoWidth = 500;
    static constexpr int headerY = 12;
    static constexpr int headerHeight = 36;
    static constexpr int maximumNameLength = 200;

    XmodPanel (Parameters& parameters, InstanceSettings& instanceSettings, PatchManager& patchManager,
               kelvra::gui::AlertManager& alertManager, dsp::DawSyncHandler& dawSyncHandler);
    ~XmodPanel() override;

    void resized() override;
    void onLayerChanged (int layer) override;
    void patchChanged (kelvra::vorn::PatchManager*) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** Re-binds the whole panel to `selectedParamId`; an ID without X-Mod changes nothing. */
    void onSelectedParameterChanged();

    Parameters& parameters;
    InstanceSettings& instanceSettings;
    PatchManager& patchManager;
    XlfoPanel xlfoPanel;
    XadsrPanel xadsrPanel;
    components::Button copyButton, pasteButton, clearButton;
    components::Image background;
    juce::Label titleLabel;
    juce::Label parameterNameLabel;
    juce::String selectedParamId;
    juce::Colour titleColour;
    helpers::XmodClipboard clipboard;

private:
    void updateTitleColour();
    void bindXlfo();
    void bindXadsr();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XmodPanel)
};
} // namespace torvane::panels
