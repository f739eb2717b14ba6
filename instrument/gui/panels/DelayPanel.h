#pragma once

#include "FxBasePanel.h"
#include "FxSubPanels.h"

#include <KV_Shared_Lib/gui/KV_SliderAttachment.h>

namespace torvane::panels
{
/** The delay's fixed slot: two delay times (snapping to note lengths while synced, moving together while
    linked), modulation, high-pass, feedback and level. Its lock freezes these settings, never its layer
    switches. */
class DelayPanel : public FxBasePanel
{
public:
    inline static const juce::String backgroundPath { "backgrounds/fx-delay-reverb-panel.png" };

    DelayPanel (Parameters& parameters, InstanceSettings& instanceSettings);
    ~DelayPanel() override;

    void resized() override;
    void onLockChange (bool locked) override;

    FxKnob timeLeft;
    FxKnob timeRight;
    FxKnob modFrequency;
    FxKnob modDepth;
    FxKnob highPassFilter;
    FxKnob feedback;
    FxKnob level;
    FxSyncSwitch sync;
    components::ToggleButton crossfeed;
    components::ToggleButton link;
    juce::Label timeLabel;
    juce::Label modLabel;
    BindingLine timeBindingLine;
    BindingLine modBindingLine;

    kelvra::AsyncAudioParameterListener linkListener;
    /** While linked, each knob also writes the other time, and follows it. */
    std::unique_ptr<kelvra::gui::SliderAttachment> linkedTimeLeftAttachment;
    std::unique_ptr<kelvra::gui::SliderAttachment> linkedTimeRightAttachment;

private:
    void setupLinking();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayPanel)
};
} // namespace torvane::panels
