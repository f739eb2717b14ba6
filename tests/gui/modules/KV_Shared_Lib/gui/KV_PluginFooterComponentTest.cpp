/*
 * Drives the footer's learn button, its layout buttons and the placement of its right-hand items.
 * The fixture takes the place of dialogues with two callbacks: notices are recorded, and a
 * question is recorded along with the function that answers it, so a test replies when it chooses.
 * Learn mode and mappings are changed through the instrument's undo manager, so the tests undo and
 * redo there and check that the footer follows. The last test uses a bare state with neither an
 * undo manager nor a MIDI manager.
 */
#include <KV_Shared_Lib/gui/KV_PluginFooterComponent.h>
#include <constants/ParameterIds.h>
#include <midi/MidiCCManager.h>
#include <support/HeadlessProcessor.h>
#include <support/MessagePump.h>
#include <support/TestProcessor.h>

#include <gtest/gtest.h>

namespace ids = torvane::parameter::ids;

using kelvra::gui::PluginFooterComponent;

namespace
{
struct FooterLearnTest : ::testing::Test
{
    // The footer works on the instrument's state, so the instrument is declared first and
    // destroyed after it.
    torvane::test::HeadlessProcessor instrument { 48000.0 };
    kelvra::MidiCCManager& manager = *instrument->parameters.midiCCManager;
    PluginFooterComponent footer { *instrument->parameters.mainState, true };
    std::vector<kelvra::gui::LayoutNotice> notices;
    std::vector<juce::StringArray> questions;
    // Holds the reply function of the latest question; a new question replaces it.
    std::function<void (const juce::String&)> answer;

    FooterLearnTest()
    {
        footer.setMidiCCManager (&manager, nullptr);
        footer.onNotice = [this] (const kelvra::gui::LayoutNotice& notice) { notices.push_back (notice); };
        footer.onQuestion = [this] (const juce::String& title, const juce::String& message, const juce::StringArray& buttons,
                                    std::function<void (const juce::String&)> onAnswer)
        {
            // Flattened into one list: title at index 0, message at 1, buttons from 2 on.
            juce::StringArray asked { title, message };
            asked.addArray (buttons);
            questions.push_back (asked);
            answer = std::move (onAnswer);
        };
        footer.setBounds (0, 0, 2600, 40);
    }

    void map (int cc, const juce::String& id)
    {
        manager.setFocussedParam (id);
        manager.createMapping (cc);
    }

    bool learnControlsVisible() const
    {
        // The cast lets a const helper reach getters that are not const; the buttons are only
        // read.
        auto& f = const_cast<PluginFooterComponent&> (footer);
        return f.getClearButton().isVisible() && f.getLoadButton().isVisible() && f.getSaveButton().isVisible();
    }
    // Not the negation of learnControlsVisible(): if just one or two of the buttons were showing,
    // both helpers would return false.
    bool learnControlsHidden() const
    {
        auto& f = const_cast<PluginFooterComponent&> (footer);
        return ! f.getClearButton().isVisible() && ! f.getLoadButton().isVisible() && ! f.getSaveButton().isVisible();
    }
};
} // namespace

TEST_F (FooterLearnTest, TheLearnButtonSwitchesLearnModeAsAnUndoStepAndShowsTheLayoutControls)
{
    auto& learn = footer.getLearnButton();
    EXPECT_EQ (learn.getButtonText(), "CC");
    EXPECT_EQ (learn.getTooltip(), "Assign CC");
    EXPECT_TRUE (learn.isVisible());
    EXPECT_TRUE (learnControlsHidden());
    EXPECT_EQ (footer.getClearButton().getButtonText(), "Clear");
    EXPECT_EQ (footer.getLoadButton().getTooltip(), "Load CC");
    EXPECT_EQ (footer.getSaveButton().getTooltip(), "Save CC");

    // triggerClick() posts the click as a message, so the pump has to run before the state
    // changes.
    learn.triggerClick();
    ASSERT_TRUE (torvane::test::MessagePump::runUntil ([&] { return manager.isLearning(); }));
    EXPECT_TRUE (learn.getToggleState());
    EXPECT_TRUE (learnControlsVisible());

    ASSERT_TRUE (instrument->undoManager.undo());
    EXPECT_FALSE (manager.isLearning());
    EXPECT_FALSE (learn.getToggleState()) << "the footer follows the state, not its own click";
    EXPECT_TRUE (learnControlsHidden());

    ASSERT_TRUE (instrument->undoManager.redo());
    EXPECT_TRUE (learnControlsVisible());
}

TEST_F (FooterLearnTest, ClearingAsksFirstAndActsOnlyOnYesInOneUndoStep)
{
    map (20, ids::global::Volume);
    map (21, ids::global::Release);

    // Calling onClick directly runs the handler at once, so the question is there without pumping
    // messages.
    footer.getClearButton().onClick();
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_EQ (questions[0][0], "Clear MIDI CC Mappings");
    EXPECT_TRUE (questions[0][1].startsWith ("Pressing Yes will reset every current CC assignment for every parameter."));
    EXPECT_EQ (questions[0][2], "Yes");
    EXPECT_EQ (questions[0][3], "Cancel");

    // Only the exact text "Yes" clears; even a lower-case "yes" and an empty answer leave both
    // mappings in place.
    for (const auto* other : { "Cancel", "", "yes" })
    {
        answer (other);
        EXPECT_EQ (manager.state.getNumChildren(), 2) << other;
    }

    answer ("Yes");
    EXPECT_EQ (manager.state.getNumChildren(), 0);
    // One undo must bring both mappings back. Were they removed in separate steps, only one would
    // return; were the clearing merged with the mapping steps before it, the undo would take those
    // away too.
    ASSERT_TRUE (instrument->undoManager.undo());
    EXPECT_EQ (manager.state.getNumChildren(), 2);
}

TEST_F (FooterLearnTest, SavingWritesALayoutFileAndReportsTheOutcome)
{
    map (20, ids::global::Volume);
    const auto folder = manager.getLayoutsFolder();

    footer.saveChosen (juce::File());
    EXPECT_TRUE (notices.empty()) << "a cancelled chooser does nothing";

    // The chosen name has no extension: the file becomes Studio.kvcc, while the layout's name
    // stays "Studio".
    footer.saveChosen (folder.getChildFile ("Studio"));
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_EQ (notices[0].title, "Success");
    EXPECT_EQ (notices[0].message, "Mapping file saved.");
    EXPECT_TRUE (folder.getChildFile ("Studio.kvcc").existsAsFile()) << "the extension is added";
    EXPECT_EQ (manager.state["name"].toString(), "Studio");
    EXPECT_EQ (manager.availableLayouts.getNumChildren(), 1) << "listed at once";

    // A folder in the way of the file: the write fails and says so.
    ASSERT_TRUE (folder.getChildFile ("Blocked.kvcc").createDirectory());
    footer.saveChosen (folder.getChildFile ("Blocked.kvcc"));
    EXPECT_EQ (notices.back().title, "Error");
    EXPECT_FALSE (notices.back().message.isEmpty());
    // A failed save leaves the name of the last layout that was written.
    EXPECT_EQ (manager.state["name"].toString(), "Studio");
}

TEST_F (FooterLearnTest, ALayoutsFolderThatCannotBeMadeIsReportedBeforeAnyChooser)
{
    const auto folder = manager.getLayoutsFolder();
    // Only the parent is created. A plain file then takes the folder's own path, so the folder
    // cannot be made.
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("a file where the folder belongs"));

    // The error has to come before the chooser opens, which also keeps a native dialogue out of
    // the test run.
    footer.launchSaveChooser();
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_EQ (notices[0].title, "Error");
}

TEST_F (FooterLearnTest, LaysOutTheRightHandItemsFromTheRightEdge)
{
    // The template has no MPE switch: learn follows undo directly.
    EXPECT_EQ (footer.getRedoButton()->getBounds(), juce::Rectangle<int> (2520, 9, 40, 28));
    EXPECT_EQ (footer.getUndoButton()->getBounds(), juce::Rectangle<int> (2480, 6, 40, 28));
    EXPECT_EQ (footer.getLearnButton().getBounds(), juce::Rectangle<int> (2400, 0, 80, 40));
    EXPECT_EQ (footer.getSaveButton().getBounds(), juce::Rectangle<int> (2160, 0, 80, 40));
}

TEST (PluginFooterComponent, WithoutAnUndoManagerThereAreNoUndoButtonsAndTheItemsStillStartAGapFromTheEdge)
{
    // This test has no fixture, so it brings up JUCE's message and GUI system itself, before any
    // component is made.
    juce::ScopedJuceInitialiser_GUI gui;
    torvane::test::TestProcessor processor;
    // The null argument is the undo manager; the footer takes its absence from the state.
    juce::AudioProcessorValueTreeState state (processor, nullptr, "state", {});
    PluginFooterComponent footer (state, true);
    footer.setMidiCCManager (nullptr, nullptr);
    footer.setBounds (0, 0, 2600, 40);

    EXPECT_EQ (footer.getUndoButton(), nullptr);
    EXPECT_EQ (footer.getRedoButton(), nullptr);
    // Without the two undo buttons of 40 each, learn and save move 80 to the right, from 2400 to
    // 2480 and from 2160 to 2240; the gap of 40 at the edge stays.
    EXPECT_EQ (footer.getLearnButton().getBounds(), juce::Rectangle<int> (2480, 0, 80, 40));
    EXPECT_EQ (footer.getSaveButton().getBounds(), juce::Rectangle<int> (2240, 0, 80, 40));
    EXPECT_EQ (footer.getTuningKnob().getTooltip(), "Tuning");
    EXPECT_FALSE (footer.getTempoKnob().isEnabled()) << "outside the stand-alone application the host sets the tempo";
}
