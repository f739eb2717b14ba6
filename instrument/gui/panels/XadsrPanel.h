#pragma once

#include "XmodSectionPanel.h"

#include <gui/components/Labeled.h>
#include <gui/components/Slider.h>
#include <gui/components/XadsrEditor.h>

#include <KV_Shared_Lib/vorn/KV_VORN_PatchManager.h>

#include <optional>

namespace torvane
{
class PatchManager;
}

namespace torvane::panels
{
/** The X-ADSR half of the X-Mod editor: the target's envelope settings around the envelope editor. Times
    switch between free seconds and beat steps with Sync; only a user's change of Sync converts them, never
    a patch load or a change of target. */
class XadsrPanel : public XmodSectionPanel, public kelvra::vorn::PatchManager::Listener
{
public:
    inline static const juce::String Title { "XADSR" };
    /** Every control starts bound to this ID, which names no parameter, until an X-Mod parameter is selected. */
    inline static const juce::String EmptyParamId {};

    /** Left of the editor, and right of it beside the time controls. */
    static constexpr int editorLeft = 118;
    static constexpr int columnSpacing = 20;
    static constexpr int wideningOfAmounts = 8;

    XadsrPanel (Parameters& parameters, dsp::DawSyncHandler& dawSyncHandler, PatchManager& patchManager);
    ~XadsrPanel() override;

    void resized() override;
    void updateAlphas (float a) override;
    void prePatchChange (kelvra::vorn::PatchManager*) override { patchLoading = true; }
    void patchChanged (kelvra::vorn::PatchManager*) override { patchLoading = false; }

    /** The Sync listener's callback. */
    void onSyncChanged (float value);

    PatchManager& patchManager;
    components::Labeled<components::Slider> amount, velocity, attackCurve, decayCurve, sustain, releaseCurve;
    components::XadsrEditor editor;
    std::optional<bool> lastSyncState;
    bool patchLoading = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XadsrPanel)
};
} // namespace torvane::panels
