#pragma once

#include "FxBasePanel.h"
#include "FxSubPanels.h"

namespace torvane::panels
{
/** The reverb's fixed slot: its settings and the list of five presets, kept in the instance settings. Its
    lock freezes the settings, never its layer switches. */
class ReverbPanel : public FxBasePanel
{
public:
    inline static const juce::String backgroundPath { "backgrounds/fx-delay-reverb-panel.png" };

    /** Reads the stored preset once, writing nothing; later changes made elsewhere are not followed. */
    ReverbPanel (Parameters& parameters, InstanceSettings& instanceSettings);
    ~ReverbPanel() override;

    void resized() override;
    void onLockChange (bool locked) override;

    static constexpr int numPresets = 5;

    FxKnob preDelay;
    FxKnob size;
    FxKnob modFrequency;
    FxKnob modDepth;
    FxValueList presetDropdown;
    FxKnob decay;
    FxKnob filter;
    FxKnob level;
    juce::Label modLabel;
    BindingLine modBindingLine;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbPanel)
};
} // namespace torvane::panels
