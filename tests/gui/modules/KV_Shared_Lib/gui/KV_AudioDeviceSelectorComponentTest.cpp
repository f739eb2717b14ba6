/*
 * Drives the audio device selector and its settings panel against fake devices, so that the
 * results do not depend on the machine's hardware. The fixture's open() builds a fake manager from
 * device specs, opens its default device and puts a selector on it. Tests then change the setup
 * through the boxes, the channel list or the manager, and compare the controls with the manager's
 * state. No message loop runs here, so changes are sent synchronously or followed by a direct call
 * to updateAllControls().
 */
#include <KV_Shared_Lib/gui/KV_AudioDeviceSelectorComponent.h>
#include <gui/support/FakeAudioDeviceType.h>

#include <gtest/gtest.h>

using kelvra::gui::AudioDeviceSelectorComponent;
using kelvra::gui::AudioDeviceSettingsPanel;
using torvane::test::FakeDeviceManager;
using torvane::test::FakeDeviceSpec;

namespace
{
constexpr int selectorWidth = 552;

// Builds a mouse event by hand, since list rows take one as an argument. Only x and the click
// count matter to the tests: x decides between the tick area at the left of a row and its text.
juce::MouseEvent clickAt (juce::Component& component, float x, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             { x, 5.0f },
             {},
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             { x, 5.0f },
             now,
             clicks,
             false };
}

// The item count leaves out separators and headings, so the result holds just the entries a user
// can choose.
juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));
    return texts;
}

/** A selector as the audio page builds it (no inputs, a stereo output, stereo pairs) on fake devices,
    with no MIDI inputs. */
class SelectorFixture : public ::testing::Test
{
protected:
    // The lister is static and would otherwise carry the fake over into tests that run later.
    void TearDown() override { AudioDeviceSelectorComponent::setMidiInputLister (nullptr); }

    // Can be called again within a test to start over with other devices. Types and names are
    // paired by position. It returns void because the ASSERT macros need that.
    void open (std::vector<std::vector<FakeDeviceSpec>> types, juce::StringArray names = { "Fake" }, int maxOutputs = 2)
    {
        // Must be set before the selector is built, so that the MIDI list never shows the
        // machine's own inputs.
        AudioDeviceSelectorComponent::setMidiInputLister ([] { return juce::Array<juce::MidiDeviceInfo>(); });
        selector = nullptr; // it listens to the manager it was built on
        manager = std::make_unique<FakeDeviceManager> (std::move (types), std::move (names));
        ASSERT_TRUE (manager->openDefault().isEmpty());
        selector = std::make_unique<AudioDeviceSelectorComponent> (*manager, 0, 0, 0, maxOutputs, true, false, true, false);
        selector->setSize (selectorWidth, 400);
    }

    // The device manager announces a new setup with an asynchronous change message, which nothing
    // dispatches here, so the panel is refreshed by hand.
    void setBufferSize (int size)
    {
        auto setup = manager->getAudioDeviceSetup();
        setup.bufferSize = size;
        ASSERT_TRUE (manager->setAudioDeviceSetup (setup, true).isEmpty());
        selector->getSettingsPanel()->updateAllControls();
    }

    AudioDeviceSettingsPanel& panel() { return *selector->getSettingsPanel(); }

    juce::ScopedJuceInitialiser_GUI juce;
    // Declared before the selector so that it is destroyed after it: the selector listens to this
    // manager.
    std::unique_ptr<FakeDeviceManager> manager;
    std::unique_ptr<AudioDeviceSelectorComponent> selector;
};
} // namespace

TEST_F (SelectorFixture, BufferSizesBelow64AreSkippedAndARunningSmallSizeSelectsNothing)
{
    FakeDeviceSpec spec { "Card" };
    spec.rates = { 48000.0 };
    spec.bufferSizes = { 32, 64, 128, 256 };
    open ({ { spec } });
    setBufferSize (32);

    auto& sizes = *panel().getBufferSizeBox();
    // The time is size / rate: 64 / 48000 = 1.33 ms, shown as 1.3, and 256 / 48000 = 5.33 ms,
    // shown as 5.3.
    EXPECT_EQ (itemTexts (sizes), juce::StringArray ({ "64 samples (1.3 ms)", "128 samples (2.7 ms)", "256 samples (5.3 ms)" }));
    // The running size of 32 is not in the list, and id 0 means that nothing is selected. Listed
    // sizes use the size itself as their id, as the 128 below shows.
    EXPECT_EQ (sizes.getSelectedId(), 0);

    setBufferSize (128);
    EXPECT_EQ (panel().getBufferSizeBox()->getSelectedId(), 128);
    EXPECT_EQ (itemTexts (*panel().getSampleRateBox()), juce::StringArray ({ "48000 Hz" }));
}

TEST_F (SelectorFixture, AZeroSampleRateComputesTheFiguresAt48000)
{
    FakeDeviceSpec spec { "Card" };
    spec.reportsZeroRate = true;
    spec.bufferSizes = { 96 };
    open ({ { spec } });

    // 96 / 48000 gives exactly 2.0 ms; a fallback of 44100 would show 2.2, so the text tells the
    // two apart.
    EXPECT_EQ (itemTexts (*panel().getBufferSizeBox()), juce::StringArray ({ "96 samples (2.0 ms)" }));
}

TEST (ChannelPairNames, JoinTheSecondNameWithoutTheCommonStartUpToAWordBreak)
{
    const struct
    {
        // "Input 11" and "Input 12" share "Input 1", but the cut moves back to the space, so 12
        // stays whole. "Output" and "Outside" share "Out" with no word break in it, so the second
        // name is kept in full. Case and outer spaces do not count when the names are compared.
        const char *first, *second, *expected;
    } cases[] = {
        { "Out 1", "Out 2", "Out 1 + 2" },  { "Input 11", "Input 12", "Input 11 + 12" }, { "Left", "Right", "Left + Right" },
        { "out 3 ", "OUT 4", "out 3 + 4" }, { "Output", "Outside", "Output + Outside" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (AudioDeviceSettingsPanel::ChannelSelectorListBox::getNameForChannelPair (c.first, c.second), c.expected)
            << c.first << " / " << c.second;
}

TEST_F (SelectorFixture, ThreeOutputsMakeOnePairAndATrimmedSingleRow)
{
    FakeDeviceSpec spec { "Card" };
    spec.outputNames = { "Out 1", "Out 2", " Out 3 " };
    open ({ { spec } });

    auto* list = panel().getOutputChannelList();
    ASSERT_NE (list, nullptr);
    // The third output has no partner and gets a row under its own name, without the outer spaces.
    EXPECT_EQ (list->getItems(), juce::StringArray ({ "Out 1 + 2", "Out 3" }));
    EXPECT_EQ (list->getHeight(), 46);
}

TEST_F (SelectorFixture, TickingAnotherPairAtTheMaximumMovesTheOutputAndUntickingLeavesNone)
{
    FakeDeviceSpec spec { "Card" };
    spec.outputNames = { "Out 1", "Out 2", "Out 3", "Out 4" };
    open ({ { spec } });

    auto& list = *panel().getOutputChannelList();
    // Half a row height from the left edge falls inside the tick area, whatever the row height is.
    const auto tick = static_cast<float> (list.getRowHeight() / 2);
    ASSERT_TRUE (list.isRowActive (0));
    ASSERT_FALSE (list.isRowActive (1));

    // The text area only selects.
    list.listBoxItemClicked (1, clickAt (list, 100.0f));
    EXPECT_TRUE (list.isRowSelected (1));
    EXPECT_FALSE (list.isRowActive (1));

    list.listBoxItemClicked (1, clickAt (list, tick));
    EXPECT_FALSE (list.isRowActive (0));
    EXPECT_TRUE (list.isRowActive (1));
    // Bits 2 and 3 stand for Out 3 and Out 4. One pair already fills the maximum of two outputs,
    // so ticking the second pair has to release the first.
    EXPECT_EQ (manager->getAudioDeviceSetup().outputChannels.toInteger(), 0b1100);

    // A double click flips the row even over its text. This was the only active pair, so no output
    // remains.
    list.listBoxItemDoubleClicked (1, clickAt (list, 100.0f, 2));
    EXPECT_FALSE (list.isRowActive (1));
    EXPECT_EQ (manager->getAudioDeviceSetup().outputChannels.countNumberOfSetBits(), 0);

    // The return key flips the given row too, here switching the first pair back on.
    list.returnKeyPressed (0);
    EXPECT_TRUE (list.isRowActive (0));
}

TEST_F (SelectorFixture, WithNoMidiInputsTheListKeepsTwoRowsAndTheChannelBoxFollows)
{
    open ({ { FakeDeviceSpec { "Card" } } });

    auto* midiList = selector->getMidiInputList();
    ASSERT_NE (midiList, nullptr);
    EXPECT_EQ (midiList->getNumRows(), 0);
    // The same height as the two-row output list above, although this list has no rows.
    EXPECT_EQ (midiList->getHeight(), 46);
    EXPECT_EQ (selector->midiChannelSelector->getY(), midiList->getBottom() + 6);
    EXPECT_EQ (selector->midiChannelSelector->getX(), selectorWidth / 2);
    EXPECT_EQ (selector->midiChannelSelector->getText(), "ALL");
    // "ALL" and one entry for each of the 16 MIDI channels.
    EXPECT_EQ (selector->midiChannelSelector->getNumItems(), 17);
    EXPECT_EQ (selector->midiChannelLabel->getText(), "Active MIDI channel");

    // A hidden channel box takes no row.
    const auto height = selector->getHeight();
    selector->midiChannelSelector->setVisible (false);
    // Hiding a child does not make JUCE lay out its parent again, so the layout is run by hand; it
    // also sets the selector's own height.
    selector->resized();
    EXPECT_EQ (selector->getHeight(), height - 24);
}

TEST_F (SelectorFixture, OneDeviceTypeHasNoTypeBoxAndTwoShowOneButNoDeviceButtons)
{
    open ({ { FakeDeviceSpec { "Card" } } });
    EXPECT_EQ (selector->getDeviceTypeBox(), nullptr);
    EXPECT_EQ (panel().getY(), 15);

    open ({ { FakeDeviceSpec { "Card" } }, { FakeDeviceSpec { "Other" } } }, { "JACK", "ALSA" });
    ASSERT_NE (selector->getDeviceTypeBox(), nullptr);
    EXPECT_EQ (selector->getDeviceTypeBox()->getText(), "JACK");
    // With two types the type box comes first and pushes the panel down by 24 + 18 = 42 pixels.
    EXPECT_EQ (panel().getY(), 15 + 24 + 18);
    EXPECT_EQ (panel().getControlPanelButton(), nullptr);
    EXPECT_EQ (panel().getResetButton(), nullptr);

    // Ids start at 1, so 2 is the second type. The synchronous notification makes the switch
    // happen before the call returns.
    selector->getDeviceTypeBox()->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (manager->getCurrentAudioDeviceType(), "ALSA");
    EXPECT_EQ (panel().getOutputDeviceBox()->getText(), "Other");
}

TEST_F (SelectorFixture, TheNoDeviceEntryClosesTheDeviceAndANewChoiceBringsTheBoxesBack)
{
    open ({ { FakeDeviceSpec { "Card" }, FakeDeviceSpec { "Second" } } });
    auto& outputs = *panel().getOutputDeviceBox();
    EXPECT_EQ (itemTexts (outputs), juce::StringArray ({ "Card", "Second", "<< none >>" }));
    EXPECT_EQ (outputs.getText(), "Card");

    // The "<< none >>" entry has the id -1, apart from the devices, which count from 1.
    outputs.setSelectedId (-1, juce::sendNotificationSync);
    panel().updateAllControls();
    EXPECT_EQ (manager->getCurrentAudioDevice(), nullptr);
    // Without a device there are no rates, sizes or channels to offer, so these controls are
    // removed rather than emptied; a pointer to one must not be kept across this change.
    EXPECT_EQ (panel().getSampleRateBox(), nullptr);
    EXPECT_EQ (panel().getBufferSizeBox(), nullptr);
    EXPECT_EQ (panel().getOutputChannelList(), nullptr);
    EXPECT_FALSE (panel().getTestButton()->isEnabled());
    EXPECT_EQ (outputs.getText(), "<< none >>");

    outputs.setSelectedId (2, juce::sendNotificationSync);
    panel().updateAllControls();
    ASSERT_NE (manager->getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (manager->getCurrentAudioDevice()->getName(), "Second");
    EXPECT_NE (panel().getSampleRateBox(), nullptr);
    EXPECT_NE (panel().getBufferSizeBox(), nullptr);
    EXPECT_TRUE (panel().getTestButton()->isEnabled());
}
