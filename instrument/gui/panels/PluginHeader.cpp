/*
 * Adds an extend button and two mappable patch buttons to the shared header. A click on extend
 * only writes the setting; the tree's notification then updates the button, so undo changes it in
 * the same way. The patch buttons pass each click to the shared header's own arrows, which they
 * cover.
 */
#include "PluginHeader.h"

#include <PluginProcessor.h>
#include <constants/ParameterIds.h>

namespace torvane::components
{
namespace
{
    // Runs before the base class is constructed, so it works from the state alone; another kind of
    // processor gives null.
    kelvra::vorn::PatchManager* patchManagerOf (juce::AudioProcessorValueTreeState& state)
    {
        auto* processor = dynamic_cast<PluginProcessor*> (&state.processor);
        return processor != nullptr ? &processor->patchManager : nullptr;
    }
} // namespace

PluginHeader::PluginHeader (juce::AudioProcessorValueTreeState& state)
    : PluginHeaderComponent (state, patchManagerOf (state)),
      extendButton (kelvra::gui::icons::retract().data, kelvra::gui::icons::retract().size,
                    kelvra::gui::GlobalStyleSheet::OffWhite, kelvra::gui::icons::expand().data, kelvra::gui::icons::expand().size,
                    kelvra::gui::GlobalStyleSheet::OffWhite),
      // Named after their parameters, so a controller learned on them is stored for the parameter and moves it.
      previousPresetButton (parameter::ids::global::PreviousPreset, Button::NoImage),
      nextPresetButton (parameter::ids::global::NextPreset, Button::NoImage)
{
    extendButton.setToggleable (true);
    extendButton.onClick = [this] { extendClicked(); };
    extendButton.setTooltip ("Extend");

    previousPresetButton.onClick = [this] { previousButton->triggerClick(); };
    nextPresetButton.onClick = [this] { nextButton->triggerClick(); };

    for (auto* child : std::initializer_list<juce::Component*> { &extendButton, &previousPresetButton, &nextPresetButton })
        addAndMakeVisible (child);
    // They share the arrows' bounds, so they must stay in front to receive the clicks.
    previousPresetButton.setAlwaysOnTop (true);
    nextPresetButton.setAlwaysOnTop (true);
}

PluginHeader::~PluginHeader() = default;

void PluginHeader::extendClicked()
{
    if (userSettings == nullptr)
        return;

    // A new transaction makes the switch an undo step of its own. A setting not stored yet reads
    // as false, so the first click turns it on; without an undo manager the write still happens.
    auto* undoManager = parameterState.undoManager;
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
    userSettings->setProperty (UserSettings::ExtendedMode,
                               ! static_cast<bool> (userSettings->getProperty (UserSettings::ExtendedMode)), undoManager);
}

void PluginHeader::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    PluginHeaderComponent::valueTreePropertyChanged (tree, property);

    if (userSettings != nullptr && tree == *userSettings && property == UserSettings::ExtendedMode)
    {
        const auto extended = static_cast<bool> (tree[property]);
        // A notifying call would run onClick, and so extendClicked(), and flip the setting back.
        extendButton.setToggleState (extended, juce::dontSendNotification);
        extendButton.setTooltip (extended ? "Collapse" : "Extend");
    }
}

void PluginHeader::resized()
{
    PluginHeaderComponent::resized();

    // At the frame's header height of 72 this is 57.6, rounded to 58. The base layout has to come
    // first, since it places the arrows whose bounds are copied below.
    const auto s = roundHalfEven (0.8 * getHeight());
    takeLeft (rightArea, margin + 10);
    extendButton.setBounds (takeRight (rightArea, s).reduced (margin, 0));
    previousPresetButton.setBounds (previousButton->getBounds());
    nextPresetButton.setBounds (nextButton->getBounds());
}
} // namespace torvane::components
