#pragma once

#include <gui/components/Button.h>
#include <gui/components/PresetDisplay.h>

#include <browser/PatchBrowser.h>

#include <KV_Shared_Lib/gui/KV_PluginHeaderComponent.h>

namespace torvane::components
{
/** The instrument's header: the shared header with the extend/collapse button and two mappable buttons
    over the patch arrows, so a MIDI controller can step through the patches. */
class PluginHeader : public kelvra::gui::PluginHeaderComponent<PresetDisplay, PatchBrowser>
{
public:
    /** The parameter state must belong to the instrument's processor. */
    explicit PluginHeader (juce::AudioProcessorValueTreeState& state);
    ~PluginHeader() override;

    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** Switches the extended view as an undoable step. */
    void extendClicked();

    kelvra::gui::DrawableButton& getExtendButton() noexcept { return extendButton; }
    Button& getPreviousPresetButton() noexcept { return previousPresetButton; }
    Button& getNextPresetButton() noexcept { return nextPresetButton; }

private:
    kelvra::gui::DrawableButton extendButton;
    Button previousPresetButton;
    Button nextPresetButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginHeader)
};
} // namespace torvane::components
