#pragma once

#include "FxBasePanel.h"
#include "FxSubPanels.h"

namespace torvane::panels
{
/** An assignable effect slot: the frame with one body per effect type, of which the one the slot
    parameter names is shown. Every body exists, bound, for the slot's whole life. */
class FxSlotPanel : public FxBasePanel
{
public:
    FxSlotPanel (Parameters& parameters, InstanceSettings& instanceSettings, const juce::Identifier& lockProperty,
                 const juce::String& enableAId, const juce::String& enableBId, const juce::String& slotParamId);
    ~FxSlotPanel() override;

    void onLockChange (bool locked) override;
    void onSelectedFxChanged (components::FxBase::FxType type) override;

    components::FxBase& getCurrentFxPanel() const noexcept { return *currentFxPanel; }
    /** The body of an effect type (0 to 6). */
    components::FxBase& getFxPanel (components::FxBase::FxType type);

    components::FxBase noFxPanel;
    ChorusPanel chorusPanel;
    PhaserPanel phaserPanel;
    FilterFxPanel filterFxPanel;
    DistortionPanel distortionPanel;
    CompressorPanel compressorPanel;
    TremoloPanel tremoloPanel;

private:
    components::FxBase* currentFxPanel = &noFxPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxSlotPanel)
};
} // namespace torvane::panels
