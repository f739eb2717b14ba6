/*
 * Shows the patch name and, for a limited time, a parameter's name and value or a quick-save
 * message in its place. A parameter change is stored in atomics by parameterChanged, and
 * handleAsyncUpdate turns it into label text on the message thread and starts the hold timer. When
 * the timer fires, the patch name returns through patchChanged. While the labels are being written
 * a shared guard flag is up, and parameterChanged ignores calls that arrive then.
 */
#include "KV_ParameterDisplay.h"

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

namespace kelvra::gui
{
namespace
{
    /** Sets the flag for its lifetime and puts back what it was. */
    struct ScopedGuard
    {
        // The exchange reads the old value and sets the flag in one step, so an inner guard puts
        // back true and leaves the outer one in force.
        explicit ScopedGuard (std::atomic<bool>& flagToSet) : flag (flagToSet), previous (flagToSet.exchange (true)) {}
        ~ScopedGuard() { flag.store (previous); }

        std::atomic<bool>& flag;
        const bool previous;
    };
} // namespace

Parameter_Display::ParamValueLabel::ParamValueLabel (std::atomic<juce::RangedAudioParameter*>& parameter,
                                                     Parameter_Display& display)
    : currentParameter (&parameter),
      owner (&display)
{
}

void Parameter_Display::ParamValueLabel::textWasEdited()
{
    if (onTextEdited)
        onTextEdited();
}

void Parameter_Display::ParamValueLabel::editorShown (juce::TextEditor*)
{
    // The timer would otherwise fire during typing, and setText would clear and hide the label
    // being edited.
    owner->stopTimer();
}

void Parameter_Display::ParamValueLabel::editorAboutToBeHidden (juce::TextEditor*)
{
    // Leaving the editor starts a full new hold, whether or not the text was changed.
    owner->startTimer (holdMilliseconds);
}

//======================================================================================================
Parameter_Display::Parameter_Display (juce::AudioProcessorValueTreeState& state, kelvra::vorn::PatchManager* manager)
    : parameterState (state),
      patchManager (manager),
      labelFont (juce::LookAndFeel::getDefaultLookAndFeel().getLabelFont (nameLabel)),
      valueLabel (currentParameter, *this)
{
    addAndMakeVisible (nameLabel);
    addChildComponent (valueLabel);
    // One click opens the editor, and losing focus keeps the typed text instead of discarding it.
    valueLabel.setEditable (true, false, false);
    valueLabel.setJustificationType (juce::Justification::right);

    // Virtual calls made in a constructor run this class's versions, even when a subclass
    // overrides them.
    addListeners();
    initLabelText();
}

Parameter_Display::~Parameter_Display()
{
    removeListeners();
    // Drops an update still waiting in the message queue, which would otherwise reach a destroyed
    // object.
    cancelPendingUpdate();
}

void Parameter_Display::addListeners()
{
    if (patchManager == nullptr)
        return;

    // Removing first keeps a single registration when this method is called again.
    patchManager->removeListener (this);
    patchManager->addListener (this);
    // ValueTree listeners belong to the tree object, not to the data it shares, so this must be
    // the manager's own object and not a copy. The reference it hands out is const, hence the
    // cast.
    const_cast<juce::ValueTree&> (patchManager->getCurrentPatch()).addListener (this);
}

void Parameter_Display::removeListeners()
{
    if (patchManager == nullptr)
        return;

    patchManager->removeListener (this);
    const_cast<juce::ValueTree&> (patchManager->getCurrentPatch()).removeListener (this);
}

juce::String Parameter_Display::getCurrentPatchName() const
{
    if (patchManager == nullptr)
        return {};
    // A patch without the metadata child or the name property yields an empty string, as JUCE
    // returns an invalid tree and a void value for them.
    return patchManager->getCurrentPatch()
        .getChildWithName (kelvra::vorn::Identifiers::metaDataID)[kelvra::vorn::Identifiers::nameID]
        .toString();
}

juce::String Parameter_Display::getShownPatchName() const
{
    const auto name = getCurrentPatchName();
    if (patchManager == nullptr || ! patchManager->hasCurrentPatchLostItsFile())
        return name;
    // "Pad" becomes "Pad (unsaved)". With an empty name the trim removes the suffix's leading
    // space.
    return (name + unsavedSuffix).trim();
}

void Parameter_Display::initLabelText()
{
    if (patchManager == nullptr)
        return;

    const auto name = getCurrentPatchName();
    setText (name.isEmpty() ? initName : name);
}

void Parameter_Display::setText (juce::String text)
{
    const ScopedGuard scope (guard);
    lastText = text;
    nameLabel.setText (text, juce::dontSendNotification);
    valueLabel.setText ({}, juce::dontSendNotification);
    valueLabel.setVisible (false);
}

void Parameter_Display::parameterChanged (const juce::String& parameterID, float newValue)
{
    // A change that arrives while the labels are being written is dropped, not queued.
    if (guard.load())
        return;

    // An unknown ID stores null here, and handleAsyncUpdate then leaves the display as it is.
    currentParameter.store (parameterState.getParameter (parameterID));
    currentValue.store (newValue);

    // Labels may be touched on the message thread only. From other threads the update is posted,
    // and several changes before it runs end in one update with the latest stored values.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::MessageManager::getInstanceWithoutCreating()->isThisTheMessageThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void Parameter_Display::handleAsyncUpdate()
{
    auto* parameter = currentParameter.load();
    if (parameter == nullptr)
        return;

    const ScopedGuard scope (guard);
    const auto value = static_cast<float> (currentValue.load());
    nameLabel.setText (parameter->getName (parameterNameLength) + ": ", juce::dontSendNotification);
    valueLabel.setVisible (true);
    // The stored value is in the parameter's own units, while getText expects 0 to 1: in a linear
    // range of 0 to 200, 50 is passed on as 0.25.
    valueLabel.setText (parameter->getText (parameter->convertTo0to1 (value), parameterTextLength), juce::dontSendNotification);
    // Restarts the hold, so during a run of changes the value stays until four seconds after the
    // last one.
    startTimer (holdMilliseconds);
}

void Parameter_Display::sliderClicked (juce::Slider* slider)
{
    // Works only if the slider's component name is the parameter ID and its value is in the
    // parameter's units.
    if (slider != nullptr)
        parameterChanged (slider->getName(), static_cast<float> (slider->getValue()));
}

void Parameter_Display::timerCallback()
{
    if (patchManager != nullptr)
        patchChanged (patchManager);
    // patchChanged has already stopped the timer, but without a patch manager it is not called and
    // the timer would keep firing.
    stopTimer();
}

void Parameter_Display::patchChanged (kelvra::vorn::PatchManager*)
{
    stopTimer();
    setText (getShownPatchName());
}

void Parameter_Display::currentPatchFileRemoved (kelvra::vorn::PatchManager*)
{
    // A value, its edit or the quick-save message keeps its hold; the name that follows it is marked.
    if (! isTimerRunning() && ! isEditingValue())
        setText (getShownPatchName());
}

void Parameter_Display::patchOverwritten (kelvra::vorn::PatchManager*)
{
    // The text goes in first, then the timer starts; when it fires, the patch name comes back.
    setText (quickSavedText);
    startTimer (holdMilliseconds);
}

void Parameter_Display::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    // Reacts when a metadata child is put into the tree; other children leave the display alone.
    if (! child.hasType (kelvra::vorn::Identifiers::metaDataID))
        return;

    stopTimer();
    setText (child[kelvra::vorn::Identifiers::nameID].toString());
}

void Parameter_Display::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto nameWidth = juce::jmin (width, juce::roundToInt (0.7 * width));
    nameLabel.setBounds (0, 0, nameWidth, height);
    // The value label takes what the rounded 70 percent leaves, so no gap opens: a width of 101 is
    // split into 71 and 30.
    valueLabel.setBounds (nameWidth, 0, width - nameWidth, height);

    const auto font = labelFont.withHeight (static_cast<float> (juce::roundToInt (0.5 * height)));
    nameLabel.setFont (font);
    valueLabel.setFont (font);
}
} // namespace kelvra::gui
