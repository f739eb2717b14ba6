#include <KV_Shared_Lib/gui/KV_AudioDeviceSelectorComponent.h>
#include <KV_Shared_Lib/standalone/KV_PluginStandalone.h>
#include <PluginEditor.h>
#include <PluginProcessor.h>
#include <gui/AlertManager.h>
#include <gui/EditorFactory.h>
#include <gui/panels/PluginFrame.h>
#include <gui/support/AlertClicks.h>
#include <gui/support/FakeAudioDeviceType.h>
#include <support/MessagePump.h>
#include <support/ScopedTestHome.h>

#include <gtest/gtest.h>

namespace
{
juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}

/** Puts the process back as a test binary finds it: no stand-alone factories, not stand-alone. */
struct StandaloneGuard
{
    ~StandaloneGuard()
    {
        juce::JUCEApplicationBase::createInstance = nullptr;
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
        kelvra::gui::AudioDeviceSelectorComponent::setMidiInputLister (nullptr);
        kelvra::StandalonePluginHolder::DeviceManager::setDeviceTypeFactory (nullptr);
        kelvra::StandalonePluginHolder::setPluginFactory ({});
    }
};

/** A bound for a hang only: every wait ends at its event, which a sanitizer build or a loaded machine delays
    by seconds. */
constexpr int hangMilliseconds = 120000;

kelvra::gui::AlertManager* alertsOf (juce::AudioProcessorEditor* editor)
{
    auto* instrumentEditor = dynamic_cast<PluginEditor*> (editor);
    return instrumentEditor == nullptr ? nullptr : &instrumentEditor->getContent().getAlertManager();
}
} // namespace

// The stand-alone application on a machine with no audio device: its window's editor says so once, and an
// editor opened later in the same run says nothing more.
TEST (StandaloneWithoutDevice, TheEditorSaysSoOnceHoweverOftenItOpens)
{
    // The window opens its devices from its first paint, which a timer of JUCE's runs.
    const juce::ScopedJuceInitialiser_GUI gui;
    torvane::test::ScopedTestHome home;
    home.setVariable ("JACK_DEFAULT_SERVER", "torvane-tests-none");
    torvane::installEditor();
    const StandaloneGuard guard;
    kelvra::StandalonePluginHolder::setPluginFactory ([] { return std::make_unique<PluginProcessor>(); });
    kelvra::StandalonePluginHolder::DeviceManager::setDeviceTypeFactory (
        [] (juce::OwnedArray<juce::AudioIODeviceType>& types)
        { types.add (new torvane::test::FakeAudioDeviceType ("Empty", {})); });
    kelvra::gui::AudioDeviceSelectorComponent::setMidiInputLister ([] { return juce::Array<juce::MidiDeviceInfo>(); });
    juce::JUCEApplicationBase::createInstance = &noApplication;

    juce::PropertySet settings;
    {
        kelvra::StandaloneFilterWindow window ("Torvane", juce::Colours::black, &settings, false);
        window.setVisible (true);
        auto* holder = window.getPluginHolder();
        ASSERT_NE (holder, nullptr);
        ASSERT_EQ (holder->deviceManager.getCurrentAudioDevice(), nullptr);
        auto* editor = holder->processor->getActiveEditor();
        ASSERT_NE (editor, nullptr);

        auto* alerts = alertsOf (editor);
        ASSERT_NE (alerts, nullptr);
        // The devices open at the window's first paint; the editor asks once they have been tried.
        ASSERT_TRUE (torvane::test::MessagePump::runUntil ([&] { return holder->haveDevicesBeenTried(); }, hangMilliseconds));
        ASSERT_TRUE (torvane::test::MessagePump::runUntil ([&] { return alerts->getNumAlerts() > 0; }, hangMilliseconds));
        EXPECT_EQ (alerts->getNumAlerts(), 1);
        auto* alert = dynamic_cast<kelvra::gui::AlertWithButtons*> (torvane::test::topAlert (*alerts));
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getMessage(), torvane::components::PluginFrame::noAudioDeviceMessage);

        // A second editor of the same run, and a failed attempt to open the device again, stay silent.
        std::unique_ptr<juce::AudioProcessorEditor> second (holder->processor->createEditor());
        ASSERT_NE (alertsOf (second.get()), nullptr);
        holder->deviceManager.restartLastAudioDevice();
        // Messages run in order: once this one has, the second editor's own check has run too.
        auto drained = false;
        juce::MessageManager::callAsync ([&drained] { drained = true; });
        ASSERT_TRUE (torvane::test::MessagePump::runUntil ([&] { return drained; }, hangMilliseconds));
        EXPECT_EQ (alertsOf (second.get())->getNumAlerts(), 0);
        EXPECT_EQ (alerts->getNumAlerts(), 1);
        holder->processor->editorBeingDeleted (second.get());
        second.reset();
    }
}
