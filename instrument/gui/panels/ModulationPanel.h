#pragma once

#include <constants/Settings.h>
#include <gui/components/Slider.h>

#include <KV_Shared_Lib/parameters/KV_AsyncAudioParameterListener.h>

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

        /** The amount parameter of destination `index` of that source; empty when there is none. */
        static juce::String getAmountParamId (const juce::String& destinationId, int index);

        const Side side;
        const juce::String destinationId;

    private:
        void bindAmount (float destination);

        Parameters& parameters;

    public:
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
    components::SliderWithIcon pressureRise;
    components::SliderWithIcon pressureFall;

private:
    bool firstMpeNotification = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationPanel)
};
} // namespace torvane::panels
