/*
 * Keeps the footer's knobs and MPE switch in step with state held elsewhere: the processor's
 * settings trees, the global tuning provider and the DAW sync handler. User edits go out through
 * the controls' callbacks, while changes from outside are written to the controls with
 * dontSendNotification, so they do not come back as new edits. The tempo takes a longer way: the
 * sync handler's call raises an atomic flag, and a later tick of the refresh clock moves the knob.
 * The tuning knob reaches a provider once setGlobalTuningProvider has been called.
 */
#include "PluginFooter.h"

#include <PluginProcessor.h>

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>

namespace torvane::components
{
namespace
{
    PluginProcessor& processorOf (juce::AudioProcessorValueTreeState& state)
    {
        // A reference cast throws std::bad_cast for a state of another processor type, so a wrong
        // state ends construction instead of giving a null pointer.
        return dynamic_cast<PluginProcessor&> (state.processor);
    }
} // namespace

void PluginFooter::MpeButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                               bool highlighted, bool down)
{
    if (! highlighted && ! down)
        return;

    g.setColour (juce::Colours::white);
    // Inset by 3 pixels on each side: a 40 by 20 button gets a 34 by 14 frame, and one narrower
    // than 6 pixels gets width 0 instead of a negative width.
    g.drawRect (juce::Rectangle<float> (3.0f, 3.0f, static_cast<float> (juce::jmax (button.getWidth() - 6, 0)),
                                        static_cast<float> (juce::jmax (button.getHeight() - 6, 0))),
                1.0f);
}

PluginFooter::PluginFooter (juce::AudioProcessorValueTreeState& state)
    : kelvra::gui::PluginFooterComponent (state, true),
      instanceSettings (processorOf (state).instanceSettings.getTree()),
      userSettings (processorOf (state).userSettings.getTree()),
      dawSyncHandler (&processorOf (state).dawSyncHandler)
{
    userSettings.addListener (this);
    instanceSettings.addListener (this);

    tuningKnob.setRange (minimumTuning, maximumTuning, 1.0);
    tuningKnob.setDoubleClickReturnValue (true, defaultTuning);
    tuningKnob.setTooltip ("Global Tuning (Hz)");

    tuningUpdater.callback = [this] (float value) { tuningKnob.setValue (value, juce::dontSendNotification); };
    tuningForkUpdater.callback = [this] (float value)
    { tuningForkButton.setToggleState (value != 0.0f, juce::dontSendNotification); };

    dawSyncHandler->addListener (this);

    tempoKnob.setRange (minimumTempo, maximumTempo, 1.0);
    tempoKnob.setDoubleClickReturnValue (true, defaultTempo);
    tempoKnob.setTooltip ("Tempo");
    tempoKnob.setValue (getTempo(), juce::dontSendNotification);
    tempoKnob.onValueChange = [this] { tempoChanged(); };

    mpeButton.setButtonText (mpeText);
    mpeButton.setClickingTogglesState (true);
    mpeButton.setToggleable (true);
    mpeButton.setToggleState (static_cast<bool> (instanceSettings[InstanceSettings::EnableMpe]), juce::dontSendNotification);
    mpeButton.onClick = [this]
    { instanceSettings.setProperty (InstanceSettings::EnableMpe, mpeButton.getToggleState(), nullptr); };
    mpeButton.setLookAndFeel (&mpeLookAndFeel);
    mpeButton.setColour (juce::TextButton::textColourOnId, mpeOnColour);
    addAndMakeVisible (mpeButton);

    clockRegistration.setActive (true);
}

PluginFooter::~PluginFooter()
{
    // The clock stops first, so that no tick reaches the tempo knob while the footer is being
    // taken apart.
    clockRegistration.setActive (false);
    userSettings.removeListener (this);
    instanceSettings.removeListener (this);
    dawSyncHandler->removeListener (this);
    if (tuningProvider != nullptr)
        tuningProvider->removeListener (this);
    // mpeLookAndFeel is declared after mpeButton and so is destroyed before it; the button must
    // let go of it here.
    mpeButton.setLookAndFeel (nullptr);
}

void PluginFooter::setGlobalTuningProvider (GlobalTuningProvider& provider)
{
    tuningProvider = &provider;
    provider.addListener (this);
    tuningKnob.onValueChange = [this] { tuningChanged(); };

    const auto info = getTuningInfo();
    // handleAsyncUpdate is called directly, so knob and fork switch show the provider's state on
    // return, without waiting for the message loop.
    tuningUpdater.value = info.frequency;
    tuningUpdater.handleAsyncUpdate();
    tuningForkUpdater.value = info.referenceToneOn ? 1.0f : 0.0f;
    tuningForkUpdater.handleAsyncUpdate();
}

void PluginFooter::tuningChanged()
{
    const auto value = tuningKnob.getValue();
    instanceSettings.setProperty (InstanceSettings::ReferenceToneTuning, value, nullptr);

    // A frequency the provider already has is not sent again; the setting above is stored in
    // either case.
    if (tuningProvider != nullptr
        && ! kelvra::approximatelyEqual (static_cast<float> (value), tuningProvider->getInfo().frequency))
        tuningProvider->setFrequency (static_cast<float> (value));
}

void PluginFooter::tuningForkClicked (bool isOn)
{
    if (tuningProvider != nullptr && tuningProvider->getInfo().referenceToneOn != isOn)
        tuningProvider->setReferenceToneOn (isOn);
}

void PluginFooter::tempoChanged()
{
    const auto value = tempoKnob.getValue();
    if (kelvra::approximatelyEqual (value, dawSyncHandler->getTempo()))
        return;

    dawSyncHandler->setTempo (value);
    if (dawSyncHandler->hasListeners())
        dawSyncHandler->setNotificationPending();
}

void PluginFooter::timeInfoChanged (dsp::DawSyncHandler::TimeInfo)
{
    // The record is stored already; posting a message from the audio thread could block, so a timer looks.
    tempoPending.store (true);
}

void PluginFooter::applyPendingTempo()
{
    // exchange reads and clears the flag in one step: a tempo arriving after it raises the flag
    // again for the next tick. Several changes between two ticks end in one read of the latest
    // tempo.
    if (tempoPending.exchange (false))
        tempoKnob.setValue (getTempo(), juce::dontSendNotification);
}

void PluginFooter::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    kelvra::gui::PluginFooterComponent::valueTreePropertyChanged (tree, property);

    // Comparing trees asks whether both refer to the same node, so a property of that name in
    // userSettings does not pass.
    if (tree == instanceSettings && property == InstanceSettings::EnableMpe)
    {
        const auto enabled = static_cast<bool> (tree[property]);
        mpeButton.setToggleState (enabled, juce::dontSendNotification);
        mpeButton.setTooltip (enabled ? "Disable MPE" : "Enable MPE");
    }
}

void PluginFooter::resized()
{
    layOut (&mpeButton);
}
} // namespace torvane::components
