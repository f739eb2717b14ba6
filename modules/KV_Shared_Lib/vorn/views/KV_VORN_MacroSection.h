#pragma once

#include "KV_VORN_GUI_Base.h"

#include <KV_Shared_Lib/gui/KV_TooltipHandler.h>
#include <KV_Shared_Lib/vorn/KV_VORN_MDL_Manager.h>

#include <deque>
#include <memory>

namespace kelvra::vorn
{
/** Four macro knobs captioned with the selected patch's macro labels. The knobs drive no parameter. */
class MacroSection : public GUI_Base, public juce::Component, public MDL_Manager::Listener
{
public:
    struct MacroKnob
    {
        class Slider : public juce::Slider, public gui::TooltipClient
        {
        public:
            Slider() : gui::TooltipClient (this) {}
        };

        Slider slider;
        juce::Label label;
        /** Reserved for a macro parameter; nothing fills it. */
        std::unique_ptr<juce::SliderParameterAttachment> attachment;
    };

    MacroSection (MDL_Manager* library, int unused);
    ~MacroSection() override;

    /** Captions from the node's macro labels; an empty one reads "Macro n". */
    void setLabels (juce::ValueTree node);

    void nodeSelected (juce::ValueTree& node) override;

    void lookAndFeelApplied() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    MDL_Manager* mdl = nullptr;
    /** A deque, so that adding a knob never moves the components already added as children. */
    std::deque<MacroKnob> knobs;
};
} // namespace kelvra::vorn
