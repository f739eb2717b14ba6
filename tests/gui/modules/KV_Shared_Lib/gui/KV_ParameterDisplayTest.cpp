/*
 * Checks a display that rests on the patch name and shows a parameter's name and value for a while
 * after a change. The tests run it against a headless instrument, whose patch manager supplies the
 * names; changes arrive as a slider click, a parameter callback or a quick-save notice. One timer
 * of 4000 ms ends each temporary text, and the tests call its callback themselves instead of
 * waiting. Expected values are formatted by the parameter itself, so no literal value text is
 * repeated here.
 */
#include <KV_Shared_Lib/gui/KV_ParameterDisplay.h>
#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>
#include <constants/ParameterIds.h>
#include <support/HeadlessProcessor.h>
#include <support/MessagePump.h>

#include <gtest/gtest.h>

#include <thread>

using kelvra::gui::Parameter_Display;
namespace ids = kelvra::vorn::Identifiers;

namespace
{
juce::ValueTree patchNamed (const juce::String& name)
{
    // Starts from the full template, because the name sits in the metadata child rather than on
    // the patch itself.
    auto patch = kelvra::vorn::PatchManager::createPatchTemplate();
    patch.getChildWithName (ids::metaDataID).setProperty (ids::nameID, name, nullptr);
    return patch;
}

struct ParameterDisplayTest : ::testing::Test
{
    torvane::test::HeadlessProcessor instrument { 48000.0 };
    // Both references point into the instrument, so it has to be declared first.
    juce::AudioProcessorValueTreeState& state = *instrument->parameters.mainState;
    kelvra::vorn::PatchManager& patches = instrument->patchManager;
    // The slider is not attached to the parameter; the display finds the parameter through the
    // slider's name.
    juce::Slider volume;

    ParameterDisplayTest() { volume.setName (torvane::parameter::ids::global::Volume); }

    juce::String volumeText (double value)
    {
        auto* parameter = state.getParameter (volume.getName());
        // getText() expects a normalised value, hence the conversion, and the length limit is the
        // display's own so that both texts are cut alike.
        return parameter->getText (parameter->convertTo0to1 ((float) value), Parameter_Display::parameterTextLength);
    }
};
} // namespace

TEST_F (ParameterDisplayTest, ShowsInitForAnUnnamedPatchAtConstructionButTheStoredNameAfterwards)
{
    // This unnamed patch is loaded before the display exists and so tests the constructor; the
    // later loads test the update of a living display.
    patches.setCurrentPatch (patchNamed ({}));
    Parameter_Display display (state, &patches);
    EXPECT_EQ (display.getText(), "Init");
    EXPECT_FALSE (display.isShowingValue());

    patches.setCurrentPatch (patchNamed ("Warm Pad"));
    EXPECT_EQ (display.getText(), "Warm Pad");
    patches.setCurrentPatch (patchNamed ({}));
    EXPECT_EQ (display.getText(), "") << "no Init replacement after construction";
}

TEST_F (ParameterDisplayTest, HoldsAValueUntilItsTimerRunsOutAfterTheLastChange)
{
    patches.setCurrentPatch (patchNamed ("Warm Pad"));
    Parameter_Display display (state, &patches);

    // The value is set silently, so the explicit sliderClicked() call is what drives the display.
    volume.setValue (0.25, juce::dontSendNotification);
    display.sliderClicked (&volume);
    EXPECT_EQ (display.getText(), state.getParameter (volume.getName())->getName (50) + ": ");
    EXPECT_TRUE (display.isShowingValue());
    EXPECT_EQ (display.getValueText(), volumeText (0.25));
    EXPECT_TRUE (display.isTimerRunning());
    EXPECT_EQ (display.getTimerInterval(), 4000);

    // A second change restarts the hold: stopping the timer in between shows it was started again.
    display.stopTimer();
    volume.setValue (0.75, juce::dontSendNotification);
    display.sliderClicked (&volume);
    EXPECT_EQ (display.getValueText(), volumeText (0.75));
    EXPECT_TRUE (display.isTimerRunning());
    EXPECT_EQ (display.getTimerInterval(), 4000);

    // Stands in for the 4000 ms running out. A juce::Timer repeats until it is stopped, so the
    // callback has to stop it as well as restore the name.
    display.timerCallback();
    EXPECT_EQ (display.getText(), "Warm Pad");
    EXPECT_FALSE (display.isShowingValue());
    EXPECT_FALSE (display.isTimerRunning());
}

TEST_F (ParameterDisplayTest, AQuickSaveReplacesAValueForItsHold)
{
    patches.setCurrentPatch (patchNamed ("Warm Pad"));
    Parameter_Display display (state, &patches);
    display.sliderClicked (&volume);

    // The notice shares the timer with values and must also end the value state, or an old value
    // would stand beside the message.
    display.patchOverwritten (&patches);
    EXPECT_EQ (display.getText(), "Patch Quick Saved");
    EXPECT_FALSE (display.isShowingValue());
    EXPECT_EQ (display.getTimerInterval(), 4000);

    display.timerCallback();
    EXPECT_EQ (display.getText(), "Warm Pad");
}

TEST_F (ParameterDisplayTest, ShowsValuesAgainAfterAPatchLoad)
{
    Parameter_Display display (state, &patches);
    display.sliderClicked (&volume);
    ASSERT_TRUE (display.isShowingValue());

    // The load's new "metadata" child puts the patch name back and must not leave the display deaf.
    patches.setCurrentPatch (patchNamed ("Bell Keys"));
    EXPECT_EQ (display.getText(), "Bell Keys");
    // The load ends the hold at once, so no leftover timeout fires on the new name.
    EXPECT_FALSE (display.isTimerRunning());

    display.sliderClicked (&volume);
    EXPECT_TRUE (display.isShowingValue());
}

TEST_F (ParameterDisplayTest, AChangeFromAnotherThreadArrivesOnTheMessageThreadAndUnknownIdsShowNothing)
{
    patches.setCurrentPatch (patchNamed ("Warm Pad"));
    Parameter_Display display (state, &patches);

    display.parameterChanged ("NoSuchParameter", 1.0f);
    EXPECT_EQ (display.getText(), "Warm Pad");

    std::thread other ([&] { display.parameterChanged (volume.getName(), 0.5f); });
    // Joining first proves that the callback has returned. The test itself occupies the message
    // thread, so the update stays queued until the pump runs.
    other.join();
    EXPECT_FALSE (display.isShowingValue()) << "not before the message thread runs";
    ASSERT_TRUE (torvane::test::MessagePump::runUntil ([&] { return display.isShowingValue(); }));
    // The callback's 0.5 is a plain parameter value, not a normalised one, which is why it goes
    // through volumeText().
    EXPECT_EQ (display.getValueText(), volumeText (0.5));
}

TEST_F (ParameterDisplayTest, EditingTheValueHoldsTheDisplayUntilTheEditorCloses)
{
    Parameter_Display display (state, &patches);
    display.setBounds (0, 0, 650, 43);
    display.sliderClicked (&volume);

    // An open editor has to stop the timer, otherwise the timeout would replace the text while it
    // is being typed.
    display.getValueLabel().showEditor();
    EXPECT_TRUE (display.isEditingValue());
    EXPECT_FALSE (display.isTimerRunning());

    // Passing false keeps the editor's contents. Closing starts a full new hold rather than
    // resuming the old one.
    display.getValueLabel().hideEditor (false);
    EXPECT_TRUE (display.isTimerRunning());
    EXPECT_EQ (display.getTimerInterval(), 4000);
    EXPECT_FLOAT_EQ (state.getParameter (volume.getName())->getValue(), state.getParameter (volume.getName())->getDefaultValue())
        << "an edit changes only the text";
}

TEST_F (ParameterDisplayTest, LaysOutSeventyPercentNameAndHalfHeightFonts)
{
    Parameter_Display display (state, &patches);
    display.setBounds (0, 0, 650, 43);
    // 70 % of 650 is 455 for the name, and the value gets the remaining 195.
    EXPECT_EQ (display.getNameLabel().getBounds(), juce::Rectangle<int> (0, 0, 455, 43));
    EXPECT_EQ (display.getValueLabel().getBounds(), juce::Rectangle<int> (455, 0, 195, 43));
    // Half of the height 43 is 21.5, which rounds to 22.
    EXPECT_FLOAT_EQ (display.getNameLabel().getFont().getHeight(), 22.0f);

    display.setBounds (0, 0, 0, 0);
    EXPECT_EQ (display.getValueLabel().getWidth(), 0);
}
