#pragma once

#include <constants/Settings.h>
#include <gui/components/Dropdown.h>
#include <gui/components/Slider.h>
#include <gui/components/ToggleButton.h>

#include <KV_Shared_Lib/parameters/KV_AsyncAudioParameterListener.h>

#include <array>
#include <functional>

namespace torvane::panels
{
/** Routes the four expression sources: velocity and release velocity on the left, aftertouch, timbre and
    pressure on the right. Each tab's amount knob edits the amount of the destination its dropdown shows.
    The tab switches appear only with MPE on; which tab each half shows is an instance setting. */
class ModulationPanel : public juce::Component, public juce::ValueTree::Listener
{
public:
    class ModulationTab : public juce::Component
    {
    public:
        enum class Side
        {
            Left = 0,
            Right = 1
        };

        ModulationTab (Side side, const juce::String& destinationId, Parameters& parameters);
        ~ModulationTab() override;

        void resized() override;
        void moved() override;
        void parentHierarchyChanged() override;

        /** Places the page's own further controls after its amount knob and dropdown. */
        std::function<void()> placeExtras;

        /** The amount parameter of destination `index` of that source; empty when there is none. */
        static juce::String getAmountParamId (const juce::String& destinationId, int index);
        /** The dropdown artwork of that source's destinations. */
        static int getDropdownType (const juce::String& destinationId);

        const Side side;
        const juce::String destinationId;

    private:
        void bindAmount (float destination);

        Parameters& parameters;

    public:
        components::Dropdown destination;
        components::Slider amount;

    private:
        kelvra::AsyncAudioParameterListener destinationListener;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationTab)
    };

    ModulationPanel (Parameters& parameters, InstanceSettings& instanceSettings);
    ~ModulationPanel() override;

    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

private:
    InstanceSettings& instanceSettings;

public:
    juce::TabbedComponent velocityTabs { juce::TabbedButtonBar::TabsAtTop };
    juce::TabbedComponent aftertouchTabs { juce::TabbedButtonBar::TabsAtTop };
    ModulationTab velocityTab;
    ModulationTab releaseVelocityTab;
    ModulationTab aftertouchTab;
    ModulationTab timbreTab;
    ModulationTab pressureTab;
    components::ToggleButton velocitySwitch;
    components::ToggleButton releaseVelocitySwitch;
    components::ToggleButton timbreSwitch;
    components::ToggleButton pressureSwitch;
    components::SliderWithIcon pressureRise;
    components::SliderWithIcon pressureFall;

    std::array<components::ToggleButton*, 4> tabSwitches() noexcept
    {
        return { &velocitySwitch, &releaseVelocitySwitch, &timbreSwitch, &pressureSwitch };
    }

private:
    bool firstMpeNotification = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationPanel)
};
} // namespace torvane::panels
