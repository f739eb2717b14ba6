#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace torvane::lookandfeel
{
/** The value text box of a knob or text dropdown: draws the value squeezed to fit, opens its editor on a
    slow click (held at least 150 ms, moved at most 4 pixels, no modifier key) when the text box is
    editable, and may show the short form of long value names. Quicker clicks and drags go to the knob
    underneath, as on a plain slider's text box. */
class EditableLabel : public juce::Label
{
public:
    static constexpr juce::uint32 slowClickMilliseconds = 150;
    static constexpr int slowClickMaxTravel = 4;
    static constexpr int editorBottomGap = 3;

    EditableLabel();
    ~EditableLabel() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    bool abbreviate = false;
    juce::Point<int> mouseDownPosition;
    juce::uint32 mouseDownTime = 0;
    /** The millisecond counter; replaceable so that tests set the time of a click. */
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };

protected:
    juce::TextEditor* createEditorComponent() override;
    void textWasChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditableLabel)
};
} // namespace torvane::lookandfeel
