#pragma once

#include "Slider.h"

#include <gui/helpers/GlobalPosition.h>
#include <gui/helpers/MouseForwarder.h>
#include <gui/lookandfeel/Fonts.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace torvane::components
{
/** Where a Labeled control's caption goes. */
enum LabelPosition
{
    Below = 0, // a strip 16 high along the bottom, the control above it
    Left = 1, // the control at the right edge, the caption left-aligned over the whole wrapper
    Right = 2 // the control at the left edge, the caption centred over the whole wrapper
};

/** How much wider than its natural size a wrapper around a knob is: drawn knobs get a margin. A control
    class with its own rule (the dropdowns) adds an overload. */
inline int labeledWidth (const Slider& control, int width)
{
    const auto type = control.getType();
    constexpr int drawnKnobMargin = 8;
    return type == Slider::ValueBox || type == Slider::Arc || type == Slider::BipolarArc ? width + drawnKnobMargin : width;
}

/** A control with its caption below or beside it. The wrapper takes clicks only where the control does,
    so a press on the caption reaches what lies behind. A widened wrapper stays centred on its design
    position. */
template <class T>
class Labeled : public juce::Component,
                public helpers::MouseForwarder<Labeled<T>, juce::Component>,
                public helpers::GlobalPosition<Labeled<T>>
{
public:
    static constexpr int captionHeight = 16;
    static constexpr int besideCaptionWidth = 64;
    static constexpr int imagelessInset = 8;

    Labeled (const juce::String& caption, int labelPosition, const juce::String& paramId, int type, Parameters& parameters)
        : helpers::MouseForwarder<Labeled<T>, juce::Component> (*this),
          control (std::make_unique<T> (paramId, type, parameters)),
          label ({}, {}),
          position (labelPosition),
          controlHasImage (control->filmStrip.hasImage())
    {
        label.setText (caption, juce::dontSendNotification);
        label.setFont (lookandfeel::fonts::BoldLabel());
        label.setJustificationType (position == Left ? juce::Justification::centredLeft : juce::Justification::centred);
        label.setInterceptsMouseClicks (false, false);

        const auto beside = position == Left || position == Right;
        const auto width = control->getWidth() + (beside ? besideCaptionWidth : 0);
        const auto height = control->getHeight() + (beside ? 0 : captionHeight);
        const auto widened = labeledWidth (*control, width);
        if (widened > width)
            extraWidth = widened - width;
        setBounds (getX(), getY(), width + extraWidth, height);

        addAndMakeVisible (label);
        addAndMakeVisible (*control);
        resized();
    }

    ~Labeled() override = default;

    void resized() override
    {
        const auto w = getWidth(), h = getHeight();
        const auto cw = control->getWidth(), ch = control->getHeight();

        if (position == Left || position == Right)
        {
            label.setBounds (0, 0, w, h);
            control->setBounds (position == Left ? w - cw : 0, h / 2 - ch / 2, cw, ch);
            const auto boxPosition = position == Left ? juce::Slider::TextBoxRight : juce::Slider::TextBoxLeft;
            if (control->getTextBoxPosition() != boxPosition || control->getTextBoxWidth() != 0
                || control->getTextBoxHeight() != 0)
                control->setTextBoxStyle (boxPosition, ! control->isTextBoxEditable(), 0, 0);
        }
        else if (position == Below)
        {
            const auto lh = juce::jmin (h, captionHeight);
            label.setBounds (0, h - lh, w, lh);
            // A control without artwork keeps a margin; its top stays at the design point, so the margin
            // below it goes between it and the caption.
            const auto inset = controlHasImage ? 0 : imagelessInset;
            const auto origin = inset / 2;
            const auto aw = juce::jmax (w - inset, 0), ah = juce::jmax (h - lh - inset, 0);
            if (aw > cw || ah > ch)
                control->setBounds (origin + aw / 2 - cw / 2, ah / 2 - ch / 2, cw, ch);
            else
                control->setBounds (origin, 0, aw, ah);
        }
    }

    bool hitTest (int x, int y) override
    {
        if (! control->getBounds().contains (x, y))
            return false;
        return control->hitTest (x - control->getX(), y - control->getY());
    }

    void lookAndFeelChanged() override
    {
        auto& lookAndFeel = getLookAndFeel();
        label.setColour (juce::Label::textColourId,
                         lookAndFeel.isColourSpecified (juce::ListBox::textColourId)
                             ? lookAndFeel.findColour (juce::ListBox::textColourId)
                             : juce::Colours::black);
    }

    void setGlobalPosition (int x, int y) override { helpers::placeAtDesignPoint (*this, x - extraWidth / 2, y); }

    std::unique_ptr<T> control;
    juce::Label label;
    int position;
    bool controlHasImage;
    int extraWidth = 0;
};
} // namespace torvane::components
