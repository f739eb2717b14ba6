#pragma once

#include "XmodSectionPanel.h"

#include <gui/components/Dropdown.h>
#include <gui/components/Labeled.h>
#include <gui/components/Slider.h>
#include <gui/components/ToggleButton.h>
#include <gui/components/XlfoScope.h>

namespace torvane::panels
{
/** The X-LFO half of the X-Mod editor: the target's X-LFO settings around the live scope. The X-Mod panel
    binds every control to the selected target. The fade-in's menu of beat lengths is offered only while the
    X-LFO is tempo-synced. */
class XlfoPanel : public XmodSectionPanel
{
public:
    inline static const juce::String Title { "XLFO" };
    /** Every control starts bound to this ID, which names no parameter, until an X-Mod parameter is selected. */
    inline static const juce::String EmptyParamId {};
    /** The X-LFO intro's beat lengths. */
    static constexpr int numIntroItems = 35;

    explicit XlfoPanel (Parameters& parameters);
    ~XlfoPanel() override = default;

    void resized() override;
    void updateAlphas (float a) override;
    void onSyncChanged (float value) override;

    components::ToggleButton retrigger, sync;
    components::Labeled<components::Slider> amount, rate;
    components::Labeled<components::Dropdown> fadeIn;
    components::Labeled<components::Slider> sampleAndHold, noise, phase;
    components::Labeled<components::Dropdown> lock;
    components::XlfoScope scope;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XlfoPanel)
};
} // namespace torvane::panels
