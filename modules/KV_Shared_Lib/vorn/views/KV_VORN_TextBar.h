#pragma once

#include "KV_VORN_GUI_Base.h"

#include <functional>

namespace kelvra::vorn
{
/** A one-field text editor of the browser: a placeholder while empty, an optional character limit with a
    counter, and no context menu. Change notifications arrive asynchronously after the text was set. */
class TextBar : public GUI_Base, public juce::TextEditor
{
public:
    TextBar();

    void lookAndFeelApplied() override;
    void paint (juce::Graphics& g) override;
    void addPopupMenuItems (juce::PopupMenu& menu, const juce::MouseEvent* event) override;
    void performPopupMenuAction (int menuItemId) override;

    /** Called after a change whose text is within the limit. */
    std::function<void()> onTextChanged;
    bool showPlaceholder = true;
    juce::String placeholderText;
    /** 0: no limit. */
    int maxCharacters = 0;

protected:
    void paintFace (juce::Graphics& g, int limitShown);

private:
    void handleTextChange();
};
} // namespace kelvra::vorn
