/*
 * Checks the settings dialogue on its own, toggled from the plug-in frame, and inside a
 * stand-alone application on fake audio devices. Each row is a drop-down that stores the index of
 * its option in the user settings tree; the tests pick in the box and read the tree, or change the
 * tree and read the box. In the stand-alone case an audio and MIDI page sits above the rows, and
 * its height decides where they start. That fixture replaces process-wide hooks before its window
 * is built and resets them once the window is gone.
 */
#include <KV_Shared_Lib/gui/KV_AudioMidiSettingsWindow.h>
#include <KV_Shared_Lib/gui/KV_PluginSettingsComponent.h>
#include <KV_Shared_Lib/gui/KV_TooltipHandler.h>
#include <KV_Shared_Lib/standalone/KV_PluginStandalone.h>
#include <PluginProcessor.h>
#include <gui/AlertManager.h>
#include <gui/panels/PluginFrame.h>
#include <gui/support/FakeAudioDeviceType.h>
#include <support/HeadlessProcessor.h>
#include <support/MessagePump.h>
#include <support/ScopedTestHome.h>

#include <gtest/gtest.h>

#include <set>

using kelvra::gui::AudioMidiSettingsWindow;
using kelvra::gui::PluginSettingsComponent;
using kelvra::gui::PluginSettingsDialogue;
using torvane::test::MessagePump;

namespace
{
// The layout figures below follow from this size. With a margin of 24 the content is 600 - 48 =
// 552 wide, and from its top at 134 it is 700 - 134 - 24 = 542 high.
constexpr int dialogueWidth = 600;
constexpr int dialogueHeight = 700;

// Uses the frame's own list, so the tests depend on its row order: font scale, tooltip timeout,
// MPE default, voice allocation.
std::vector<PluginSettingsComponent::Setting> instrumentSettings()
{
    return torvane::components::PluginFrame::getSettingsList();
}

// One text per row, in row order; a row without a selection adds an empty string.
juce::StringArray dropdownTexts (const PluginSettingsComponent& list)
{
    juce::StringArray texts;
    for (const auto& dropdown : list.dropdowns)
        texts.add (dropdown->comboBox.getText());
    return texts;
}

/** Counts writes of one property. */
struct WriteCounter : juce::ValueTree::Listener
{
    explicit WriteCounter (juce::Identifier propertyToCount) : property (propertyToCount) {}
    // The tree reports changes to all its properties through this one callback, so the name has to
    // be compared before counting.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& changed) override
    {
        if (changed == property)
            ++writes;
    }
    juce::Identifier property;
    int writes = 0;
};

class SettingsDialogue : public ::testing::Test
{
protected:
    // Declared first so that JUCE is running before any component exists and shuts down after the
    // other members are gone.
    juce::ScopedJuceInitialiser_GUI juce;
    torvane::UserSettings userSettings;
    // Copying a juce::ValueTree copies a handle, not the data, so writes through this pointer
    // reach the same tree as the user settings.
    std::shared_ptr<juce::ValueTree> tree = std::make_shared<juce::ValueTree> (userSettings.getTree());
};
} // namespace

TEST_F (SettingsDialogue, LaysOutItsHeaderAndContentAndShowsFreshSettings)
{
    // No processor is passed, and the dialogue comes up without an audio page: the rows fill the
    // content area directly and the viewport stays hidden.
    PluginSettingsDialogue dialogue (tree, instrumentSettings(), nullptr);
    dialogue.setSize (dialogueWidth, dialogueHeight);

    // The label and the button are both aligned to the right margin: 218 + 358 and 487 + 89 each
    // give 576, which is 600 - 24.
    EXPECT_EQ (dialogue.versionLabel.getBounds(), juce::Rectangle<int> (218, 24, 358, 30));
    EXPECT_EQ (dialogue.manualButton.getBounds(), juce::Rectangle<int> (487, 54, 89, 28));
    EXPECT_EQ (dialogue.contentArea, juce::Rectangle<int> (24, 134, 552, 542));
    EXPECT_EQ (dialogue.settingsWindow.getBounds(), dialogue.contentArea);
    EXPECT_FALSE (dialogue.viewport.isVisible());
    EXPECT_EQ (dialogue.settingsWindow.audioMidiSettings, nullptr);

    auto& list = dialogue.settingsWindow.settingsComponent;
    EXPECT_EQ (dropdownTexts (list), juce::StringArray ({ "110%", "2", "Off", "Normal" }));
    const auto& first = *list.dropdowns.front();
    EXPECT_EQ (first.label.getText(), "Patch browser font scale:");
    // The box starts at half of the content width, 552 / 2 = 276, exactly where the label ends.
    EXPECT_EQ (first.comboBox.getBounds(), juce::Rectangle<int> (276, 0, 248, 24));
    // Rows are 36 apart: a box of 24 and a gap of 12.
    EXPECT_EQ (list.dropdowns[1]->comboBox.getY(), 36);
    EXPECT_EQ (first.label.getRight(), first.comboBox.getX());

    // An orange border of 0.5 % of the width, dark grey inside.
    juce::Image image (juce::Image::ARGB, dialogueWidth, dialogueHeight, true);
    juce::Graphics g (image);
    dialogue.paintEntireComponent (g, true);
    // 0.5 % of 600 is 3 pixels, so x = 1 lies in the border and x = 10 inside it, still left of
    // the content, which starts at 24. Halfway down, at y = 350, no header item is near.
    EXPECT_EQ (image.getPixelAt (1, 350).getARGB(), kelvra::gui::GlobalStyleSheet::Orange.getARGB());
    EXPECT_EQ (image.getPixelAt (10, 350).getARGB(), kelvra::gui::GlobalStyleSheet::DarkGrey.getARGB());
}

TEST_F (SettingsDialogue, EachPickStoresItsIndexAsAnInteger)
{
    PluginSettingsDialogue dialogue (tree, instrumentSettings(), nullptr);
    auto& dropdowns = dialogue.settingsWindow.settingsComponent.dropdowns;

    // stored is the position in the option list, not the number shown: "5" is the fifth option and
    // is stored as 4.
    const struct
    {
        size_t row;
        const char* option;
        juce::Identifier key;
        int stored;
    } picks[] = {
        { 0, "150%", kelvra::vorn::PatchBrowserStateNodes::VORNFontSize, 5 },
        { 1, "5", kelvra::gui::TooltipHandler::TimeoutLength, 4 },
        { 2, "On", torvane::UserSettings::EnableMpeByDefault, 1 },
        { 3, "Round Robin", torvane::UserSettings::VoiceAllocationMode, 1 },
    };
    for (const auto& pick : picks)
    {
        // The synchronous notification runs the handler before setText() returns, so the tree can
        // be read on the next line.
        dropdowns[pick.row]->comboBox.setText (pick.option, juce::sendNotificationSync);
        const auto stored = tree->getProperty (pick.key);
        // The type matters as well as the value: "On" has to be stored as the integer 1, not as a
        // bool or a string.
        EXPECT_TRUE (stored.isInt()) << pick.option;
        EXPECT_EQ (static_cast<int> (stored), pick.stored) << pick.option;
        EXPECT_EQ (dropdowns[pick.row]->selectedIndex, pick.stored);
    }
    // Reads the setting back through the function that turns it into a timeout: index 4 gives
    // 5000, matching the picked "5".
    EXPECT_EQ (
        kelvra::gui::TooltipHandler::hideTimeoutForSetting (tree->getProperty (kelvra::gui::TooltipHandler::TimeoutLength)),
        5000);
}

TEST_F (SettingsDialogue, AStoredIndexOutsideTheOptionsShowsNothingAndStaysStored)
{
    // Two different cases: row 0 has an index beyond its options, row 3 has no property at all.
    // The first shows an empty box, the second falls back to "Normal".
    tree->setProperty (kelvra::vorn::PatchBrowserStateNodes::VORNFontSize, 9, nullptr);
    tree->removeProperty (torvane::UserSettings::VoiceAllocationMode, nullptr);
    PluginSettingsDialogue dialogue (tree, instrumentSettings(), nullptr);

    const auto& dropdowns = dialogue.settingsWindow.settingsComponent.dropdowns;
    EXPECT_EQ (dropdowns[0]->comboBox.getText(), "");
    // Opening the dialogue must not write back, so the 9 survives until the user picks something.
    EXPECT_EQ (static_cast<int> (tree->getProperty (kelvra::vorn::PatchBrowserStateNodes::VORNFontSize)), 9);
    EXPECT_EQ (dropdowns[3]->comboBox.getText(), "Normal");
}

TEST_F (SettingsDialogue, ManualOpensTheCompiledInAddressThroughTheLauncher)
{
    juce::StringArray opened;
    // The launcher is static and so outlives this test. It captures a local by reference, which is
    // why it has to be reset before the test ends.
    PluginSettingsDialogue::setUrlLauncher ([&opened] (const juce::URL& url) { opened.add (url.toString (true)); });
    PluginSettingsDialogue dialogue (tree, instrumentSettings(), nullptr);

    dialogue.manualButton.triggerClick();
    // The click is delivered as a message, so the pump runs until the launcher has been called.
    MessagePump::runUntil ([&] { return ! opened.isEmpty(); });
    // Reset ahead of the assertions: a failing ASSERT returns from the test at once and would
    // leave the launcher pointing at a dead local.
    PluginSettingsDialogue::setUrlLauncher (nullptr);

    ASSERT_EQ (opened.size(), 1);
    EXPECT_EQ (opened[0], PluginSettingsDialogue::getManualUrl().toString (true));
    EXPECT_TRUE (opened[0].startsWith ("https://"));
}

TEST (SettingsDialogueFromTheFrame, TogglesAndReopensWithFreshContent)
{
    juce::ScopedJuceInitialiser_GUI juce;
    torvane::test::HeadlessProcessor instrument { 48000.0 };
    // The alert manager is given a pointer to the panel and the frame a reference to the alert
    // manager, so the three are declared in order of dependence.
    juce::Component panel;
    AlertManager alerts { &panel };
    torvane::components::PluginFrame frame { *instrument, alerts };
    auto& userSettings = instrument->userSettings.getTree();
    // Remembered so the test can show that the default for MPE and the MPE setting of the running
    // instance are separate.
    const auto mpeBefore = instrument->instanceSettings.getTree()[torvane::InstanceSettings::EnableMpe];

    frame.toggleSettingsDialog();
    auto* window = frame.getSettingsDialogWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getName(), "Settings");
    auto* dialogue = dynamic_cast<PluginSettingsDialogue*> (window->getContentComponent());
    ASSERT_NE (dialogue, nullptr);
    // Without a window manager the window guesses its frame, so only the content is checked.
    EXPECT_FALSE (window->isResizable());
    EXPECT_EQ (dialogue->manualButton.getButtonText(), "Manual");

    dialogue->settingsWindow.settingsComponent.dropdowns[2]->comboBox.setText ("On", juce::sendNotificationSync);
    EXPECT_EQ (static_cast<int> (userSettings[torvane::UserSettings::EnableMpeByDefault]), 1);
    // Changing the default must leave the instance that is already open as it was.
    EXPECT_EQ (instrument->instanceSettings.getTree()[torvane::InstanceSettings::EnableMpe], mpeBefore);

    frame.toggleSettingsDialog();
    // The old pointer is read after the toggle, so this relies on closing to hide the window
    // rather than destroy it.
    EXPECT_FALSE (window->isVisible());

    // The change is made while the dialogue is closed, so only content that reads the tree again
    // on opening can show it.
    userSettings.setProperty (kelvra::vorn::PatchBrowserStateNodes::VORNFontSize, 3, nullptr);
    frame.toggleSettingsDialog();
    ASSERT_NE (frame.getSettingsDialogWindow(), nullptr);
    EXPECT_TRUE (frame.getSettingsDialogWindow()->isVisible());
    // Window and content are fetched again, because reopening may have replaced the ones seen
    // before.
    dialogue = dynamic_cast<PluginSettingsDialogue*> (frame.getSettingsDialogWindow()->getContentComponent());
    ASSERT_NE (dialogue, nullptr);
    // Index 3 reads as "130%", and "On" is left from the pick made before closing.
    EXPECT_EQ (dropdownTexts (dialogue->settingsWindow.settingsComponent), juce::StringArray ({ "130%", "2", "On", "Normal" }));
}

//======================================================================================================
namespace
{
// JUCE takes a process as stand-alone when createInstance is set. The pointer to this function is
// enough for that, so no application object has to be returned.
juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}

// A minimal instrument for the holder to run: a stereo output, no input bus, MIDI accepted and
// silence produced.
class StereoInstrument : public juce::AudioProcessor
{
public:
    StereoInstrument() : juce::AudioProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true)) {}

    const juce::String getName() const override { return "Stereo"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    // The buffer may arrive with old content, so it is cleared to give silence.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor (*this); }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** The stand-alone application as the dialogue finds it: a main window on the desktop whose holder runs on
    fake devices, the process marked as stand-alone. */
class StandaloneSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Points JACK clients at a server name made up for the tests, so a server running on the
        // machine is not picked up.
        home.setVariable ("JACK_DEFAULT_SERVER", "torvane-tests-none");
        // The three hooks are set before the window is made, because the window brings up the
        // holder, its processor and its devices; set later, they would miss that start.
        kelvra::StandalonePluginHolder::setPluginFactory ([] { return std::make_unique<StereoInstrument>(); });
        kelvra::StandalonePluginHolder::DeviceManager::setDeviceTypeFactory (
            [] (juce::OwnedArray<juce::AudioIODeviceType>& types)
            {
                torvane::test::FakeDeviceSpec spec { "Fake Output" };
                // The array is a juce::OwnedArray, so it takes ownership of the new object and
                // deletes it.
                types.add (new torvane::test::FakeAudioDeviceType ("Fake", { spec }));
            });
        // An empty list keeps the MIDI section the same on machines with and without MIDI devices.
        kelvra::gui::AudioDeviceSelectorComponent::setMidiInputLister ([] { return juce::Array<juce::MidiDeviceInfo>(); });
        juce::JUCEApplicationBase::createInstance = &noApplication;
        window = std::make_unique<kelvra::StandaloneFilterWindow> ("Torvane", juce::Colours::black, &settings, false);
        window->setVisible (true);
    }

    // The window goes first, while the hooks it was built with are still in place. The rest is
    // process-wide state, which would otherwise make later tests in the same process look
    // stand-alone or use the fake devices.
    void TearDown() override
    {
        window.reset();
        juce::JUCEApplicationBase::createInstance = nullptr;
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
        kelvra::gui::AudioDeviceSelectorComponent::setMidiInputLister (nullptr);
        kelvra::StandalonePluginHolder::DeviceManager::setDeviceTypeFactory (nullptr);
        kelvra::StandalonePluginHolder::setPluginFactory ({});
    }

    // The dialogue gets a bare pointer to the holder's processor, so it must be gone before the
    // window. The tests keep it in a local, which is destroyed before TearDown() runs.
    std::unique_ptr<PluginSettingsDialogue> openDialogue()
    {
        auto dialogue =
            std::make_unique<PluginSettingsDialogue> (tree, instrumentSettings(), window->getPluginHolder()->processor.get());
        dialogue->setSize (dialogueWidth, dialogueHeight);
        return dialogue;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    torvane::test::ScopedTestHome home;
    juce::PropertySet settings;
    torvane::UserSettings userSettings;
    std::shared_ptr<juce::ValueTree> tree = std::make_shared<juce::ValueTree> (userSettings.getTree());
    // Filled in SetUp() rather than by an initialiser, since the hooks have to be set first. As
    // the last member it may use the settings declared above it.
    std::unique_ptr<kelvra::StandaloneFilterWindow> window;
};
} // namespace

TEST_F (StandaloneSettings, ShowsTheAudioPageOnTheFakeDeviceAboveTheSettings)
{
    auto dialogue = openDialogue();
    EXPECT_EQ (dialogue->versionLabel.getText(), "Torvane (Standalone) - v1.0");
    EXPECT_TRUE (dialogue->viewport.isVisible());
    EXPECT_EQ (dialogue->viewport.getBounds(), juce::Rectangle<int> (24, 134, 552, 542));
    EXPECT_FALSE (dialogue->viewport.isHorizontalScrollBarShown());

    auto* page = dialogue->settingsWindow.audioMidiSettings.get();
    ASSERT_NE (page, nullptr);
    EXPECT_FALSE (page->shouldMuteButton.isVisible());
    // The hidden mute button takes up no height, so the page is exactly as high as the selector.
    EXPECT_EQ (page->getHeight(), page->deviceSelector.getHeight());
    EXPECT_EQ (dialogue->settingsWindow.settingsComponent.getY(), page->getBottom() + 24);
    // The same as adding up the parts: a gap of 24, three rows of 36 and a last box of 24 make
    // 156, which is 4 * 36 + 12. The window thus ends at the bottom of the last box.
    EXPECT_EQ (dialogue->settingsWindow.getHeight(), 4 * 36 + page->getHeight() + 12);

    auto& selector = page->deviceSelector;
    // With a single device type there is nothing to choose, so no type box is made.
    EXPECT_EQ (selector.getDeviceTypeBox(), nullptr);
    ASSERT_NE (selector.getSettingsPanel(), nullptr);
    EXPECT_EQ (selector.getSettingsPanel()->getOutputDeviceBox()->getText(), "Fake Output");
    // The lister set in SetUp() returns no inputs, hence no rows.
    EXPECT_EQ (selector.getMidiInputList()->getNumRows(), 0);
    EXPECT_EQ (selector.midiChannelSelector->getParentComponent(), &selector);
}

TEST_F (StandaloneSettings, TheChannelBoxStoresItsIndexAndFollowsTheTreeWithoutWriting)
{
    const auto& key = AudioMidiSettingsWindow::StateNodes::ActiveMIDIChannel;
    auto dialogue = openDialogue();
    auto& box = *dialogue->settingsWindow.audioMidiSettings->deviceSelector.midiChannelSelector;
    // Gives queued updates time to arrive before the box is read.
    MessagePump::run (20);
    EXPECT_EQ (box.getText(), "ALL");

    // "ALL" is index 0, so from there on the stored index equals the channel number: "16" is
    // stored as 16.
    box.setText ("16", juce::sendNotificationSync);
    EXPECT_EQ (static_cast<int> (tree->getProperty (key)), 16);
    box.setText ("ALL", juce::sendNotificationSync);
    EXPECT_EQ (static_cast<int> (tree->getProperty (key)), 0);

    WriteCounter counter (key);
    tree->addListener (&counter);
    tree->setProperty (key, 5, nullptr);
    MessagePump::run (20);
    EXPECT_EQ (box.getText(), "5");
    // The one write counted is the test's own; following the tree must not add another.
    EXPECT_EQ (counter.writes, 1);
    // The counter is a local and the tree is a fixture member, so the listener is removed before
    // the counter goes out of scope.
    tree->removeListener (&counter);
}

TEST_F (StandaloneSettings, AStoredChannelOutOfRangeShowsAllAndIsStoredAsZero)
{
    const auto& key = AudioMidiSettingsWindow::StateNodes::ActiveMIDIChannel;
    // The valid range is 0 to 16, so 40 matches no entry.
    tree->setProperty (key, 40, nullptr);
    auto dialogue = openDialogue();
    auto& box = *dialogue->settingsWindow.audioMidiSettings->deviceSelector.midiChannelSelector;
    EXPECT_EQ (box.getText(), "ALL");
    // The box shows "ALL" straight away, but the corrected 0 may reach the tree only after
    // messages have run, so the test waits for it.
    EXPECT_TRUE (MessagePump::runUntil ([&] { return static_cast<int> (tree->getProperty (key)) == 0; }));

    // Without the key the box and its caption leave the page.
    tree->removeProperty (key, nullptr);
    // The new dialogue is complete before the assignment destroys the old one, so both exist for a
    // moment on the same tree.
    dialogue = openDialogue();
    auto& selector = dialogue->settingsWindow.audioMidiSettings->deviceSelector;
    // The box object still exists, so it can be asked for its parent; it is just not placed in the
    // selector.
    EXPECT_EQ (selector.midiChannelSelector->getParentComponent(), nullptr);
    // Building the dialogue must not create the missing key, or the box would come back the next
    // time.
    EXPECT_FALSE (tree->hasProperty (key));
}

TEST_F (StandaloneSettings, EveryRowStaysInThePageWhenTheDeviceTypeChangesTheAudioSection)
{
    // The window from SetUp() was built with one device type. It is dropped and rebuilt so that
    // the new factory takes effect.
    window.reset();
    kelvra::StandalonePluginHolder::DeviceManager::setDeviceTypeFactory (
        [] (juce::OwnedArray<juce::AudioIODeviceType>& types)
        {
            types.add (new torvane::test::FakeAudioDeviceType ("Fake", { torvane::test::FakeDeviceSpec { "Fake Output" } }));
            // A type without devices gives the audio section another height, and having a second
            // type is what makes the type box appear.
            types.add (new torvane::test::FakeAudioDeviceType ("Empty", {}));
        });
    window = std::make_unique<kelvra::StandaloneFilterWindow> ("Torvane", juce::Colours::black, &settings, false);
    window->setVisible (true);

    auto dialogue = openDialogue();
    auto& page = *dialogue->settingsWindow.audioMidiSettings;
    auto* typeBox = page.deviceSelector.getDeviceTypeBox();
    ASSERT_NE (typeBox, nullptr);

    std::set<int> pageHeights;
    // Going from "Empty" to "Fake" and back covers a change of height in both directions.
    for (const juce::String type : { "Empty", "Fake", "Empty" })
    {
        // Entries are matched by text, so the test does not depend on their order in the box.
        for (int i = 0; i < typeBox->getNumItems(); ++i)
            if (typeBox->getItemText (i) == type)
                typeBox->setSelectedItemIndex (i, juce::sendNotificationSync);
        // Lets the device change and the layout that follows it finish before anything is
        // measured.
        MessagePump::run (20);
        pageHeights.insert (page.getHeight());

        const auto& rows = dialogue->settingsWindow.settingsComponent;
        EXPECT_EQ (rows.getY(), page.getBottom() + 24) << type;
        // Without this check an empty list would skip the loop below and pass unnoticed.
        ASSERT_FALSE (rows.dropdowns.empty());
        for (const auto& dropdown : rows.dropdowns)
        {
            const auto box = dropdown->comboBox.getBounds();
            EXPECT_EQ (box.getHeight(), 24) << type << ": a row is squeezed";
            EXPECT_LE (box.getBottom(), rows.getHeight()) << type;
            // Box bounds are relative to the rows component, so its own y is added to compare them
            // with the height of the whole settings window.
            EXPECT_LE (rows.getY() + box.getBottom(), dialogue->settingsWindow.getHeight())
                << type << ": the viewport cannot reach it";
        }
    }
    // Makes sure the page really changed height; with equal heights the checks above would never
    // have seen the rows move.
    EXPECT_GT (pageHeights.size(), 1u) << "the types give the audio section different heights";
}
