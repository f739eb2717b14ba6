#pragma once

#include "XmodSectionPanel.h"

#include <gui/components/Dropdown.h>
#include <gui/components/Labeled.h>
#include <gui/components/Slider.h>
#include <gui/components/ToggleButton.h>
#include <gui/components/XadsrEditor.h>

#include <KV_Shared_Lib/vorn/KV_VORN_PatchManager.h>

#include <array>
#include <optional>

namespace torvane
{
class PatchManager;
}

namespace torvane::panels
{
/** The X-ADSR half of the X-Mod editor: the target's envelope settings around the envelope editor. The four
    times switch between free seconds and beat lengths with Sync; only a user's change of Sync converts
    their values, never a patch load or a change of target. */
class XadsrPanel : public XmodSectionPanel, public kelvra::vorn::PatchManager::Listener
{
public:
    inline static const juce::String Title { "XADSR" };
    /** Every control starts bound to this ID, which names no parameter, until an X-Mod parameter is selected. */
    inline static const juce::String EmptyParamId {};

    /** The editor starts after the left column and leaves the right column beside it. */
    static constexpr int editorLeft = 118;
    static constexpr int columnSpacing = 20;
    static constexpr int wideningOfAmounts = 8;

    XadsrPanel (Parameters& parameters, dsp::DawSyncHandler& dawSyncHandler, PatchManager& patchManager);
    ~XadsrPanel() override;

    void resized() override;
    void updateAlphas (float a) override;
    void prePatchChange (kelvra::vorn::PatchManager*) override { patchLoading = true; }
    void patchChanged (kelvra::vorn::PatchManager*) override { patchLoading = false; }

    void onSyncChanged (float value) override;

    PatchManager& patchManager;
    components::ToggleButton loop, sync;
    components::Labeled<components::Slider> amount, velocity;
    components::Labeled<components::Dropdown> delay, attack;
    components::Labeled<components::Slider> attackCurve;
    components::Labeled<components::Dropdown> decay;
    components::Labeled<components::Slider> decayCurve, sustain;
    components::Labeled<components::Dropdown> release;
    components::Labeled<components::Slider> releaseCurve;
    components::XadsrEditor editor;
    std::optional<bool> lastSyncState;
    bool patchLoading = false;

private:
    std::array<components::Labeled<components::Dropdown>*, 4> times();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XadsrPanel)
};
} // namespace torvane::panels
