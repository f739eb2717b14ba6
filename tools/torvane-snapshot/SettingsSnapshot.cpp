/*
 * Renders the settings dialogue into an image, either without a processor or with the one held by
 * a stand-alone window. The second way works through static hooks, which have to be in place
 * before the window is built because it takes no factories as arguments. The window is destroyed
 * before the factories and the application pointer are cleared.
 */
#include "SettingsSnapshot.h"

#include <KV_Shared_Lib/gui/KV_AudioDeviceSelectorComponent.h>
#include <KV_Shared_Lib/gui/KV_PluginSettingsComponent.h>
#include <KV_Shared_Lib/standalone/KV_PluginStandalone.h>
#include <PluginProcessor.h>
#include <gui/panels/PluginFrame.h>
#include <gui/support/FakeAudioDeviceType.h>

namespace torvane::snapshot
{
namespace
{
    constexpr int dialogueWidth = torvane::components::PluginFrame::settingsDialogWidth;
    constexpr int dialogueHeight = torvane::components::PluginFrame::settingsDialogHeight;

    juce::JUCEApplicationBase* noApplication()
    {
        return nullptr;
    }

    // Copying a ValueTree copies a reference, so the dialogue works on the caller's settings and
    // not on a duplicate. The processor may be null, as it is for the plug-in form.
    juce::Image paint (juce::AudioProcessor* processor, juce::ValueTree settingsTree)
    {
        kelvra::gui::PluginSettingsDialogue dialogue (std::make_shared<juce::ValueTree> (settingsTree),
                                                      torvane::components::PluginFrame::getSettingsList(), processor);
        dialogue.setSize (dialogueWidth, dialogueHeight);
        return dialogue.createComponentSnapshot (dialogue.getLocalBounds(), true, 1.0f);
    }
} // namespace

juce::Image paintSettingsDialogue (bool standalone)
{
    torvane::UserSettings userSettings;
    if (! standalone)
        return paint (nullptr, userSettings.getTree());

    kelvra::StandalonePluginHolder::setPluginFactory ([] { return std::make_unique<PluginProcessor>(); });
    kelvra::StandalonePluginHolder::DeviceManager::setDeviceTypeFactory (
        [] (juce::OwnedArray<juce::AudioIODeviceType>& types)
        {
            // One device with four outputs and five buffer sizes gives the selectors something to
            // list. The array owns the types added to it.
            torvane::test::FakeDeviceSpec output { "Studio Interface" };
            output.outputNames = { "Out 1", "Out 2", "Out 3", "Out 4" };
            output.bufferSizes = { 32, 64, 128, 256, 512 };
            types.add (new torvane::test::FakeAudioDeviceType ("JACK", { output }));
            types.add (new torvane::test::FakeAudioDeviceType ("ALSA", { torvane::test::FakeDeviceSpec { "Built-in Audio" } }));
        });
    kelvra::gui::AudioDeviceSelectorComponent::setMidiInputLister ([] { return juce::Array<juce::MidiDeviceInfo>(); });
    // JUCE takes a non-null pointer here as the sign of a stand-alone application. The function
    // itself only has to exist; it creates nothing.
    juce::JUCEApplicationBase::createInstance = &noApplication;

    juce::PropertySet settings;
    juce::Image image;
    {
        // The inner scope ends the window's life, and its use of settings, before the hooks are
        // cleared. The image is declared outside so that it survives.
        kelvra::StandaloneFilterWindow window ("Torvane", juce::Colours::black, &settings, false);
        image = paint (window.getPluginHolder()->processor.get(), userSettings.getTree());
    }

    juce::JUCEApplicationBase::createInstance = nullptr;
    kelvra::StandalonePluginHolder::DeviceManager::setDeviceTypeFactory (nullptr);
    kelvra::StandalonePluginHolder::setPluginFactory ({});
    return image;
}
} // namespace torvane::snapshot
