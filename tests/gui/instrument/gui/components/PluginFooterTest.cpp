/*
 * Runs the footer bar against a headless instrument and checks its layout, its smallest drawing,
 * and its links to tuning, tempo and the MPE setting. Knob edits go to the instrument's state at
 * once, and the tuning provider and tempo handler then hold a pending notification. A host tempo
 * travels the other way: it is stored on the audio thread and reaches the knob when
 * applyPendingTempo() runs. Button clicks are posted as messages, so those tests pump the message
 * loop before they look at the result.
 */
#include <gui/components/PluginFooter.h>
#include <midi/MidiCCManager.h>
#include <support/HeadlessProcessor.h>
#include <support/MessagePump.h>

#include <gtest/gtest.h>

#include <thread>

using torvane::components::PluginFooter;

namespace
{
struct PluginFooterTest : ::testing::Test
{
    // Declared before the footer, which is built from its state, so that it is also destroyed
    // after it.
    torvane::test::HeadlessProcessor instrument { 48000.0 };
    PluginFooter footer { *instrument->parameters.mainState };
    GlobalTuningProvider& tuning = instrument->globalTuningProvider;

    PluginFooterTest()
    {
        footer.setGlobalTuningProvider (tuning);
        footer.setMidiCCManager (instrument->parameters.midiCCManager.get(), nullptr);
        footer.setBounds (0, 0, 2600, 40);
    }
};
} // namespace

TEST_F (PluginFooterTest, PlacesItsElevenItemsOnTheDesignCanvas)
{
    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] = {
        { &footer.getTuningForkButton(), { 20, 5, 40, 30 } }, { &footer.getTuningKnob(), { 60, 2, 80, 36 } },
        { &footer.getTempoKnob(), { 200, 2, 80, 36 } },       { footer.getRedoButton(), { 2520, 9, 40, 28 } },
        { footer.getUndoButton(), { 2480, 6, 40, 28 } },      { &footer.getMpeButton(), { 2400, 0, 80, 40 } },
        { &footer.getLearnButton(), { 2320, 0, 80, 40 } },    { &footer.getClearButton(), { 2240, 0, 80, 40 } },
        { &footer.getLoadButton(), { 2160, 0, 80, 40 } },     { &footer.getSaveButton(), { 2080, 0, 80, 40 } },
    };
    for (const auto& [component, bounds] : expected)
    {
        // Undo and redo are handed out as pointers, so a null has to end the test before the
        // dereference below.
        ASSERT_NE (component, nullptr);
        EXPECT_EQ (component->getBounds(), bounds) << component->getName() << " " << component->getBounds().toString();
    }
    // The eleventh item is a plain rectangle and not a component, so it cannot join the table. It
    // fills the gap from 160 up to the tempo knob at 200.
    EXPECT_EQ (footer.getTempoIconArea(), juce::Rectangle<float> (160, 8, 40, 24));
}

TEST_F (PluginFooterTest, TheTuningForkReadsAsAForkAtTheSmallestScale)
{
    auto& fork = footer.getTuningForkButton();
    // At this scale the 40 x 30 button shrinks to about 15 x 11 pixels, so the checks below work
    // with very few rows.
    const auto image = footer.createComponentSnapshot (fork.getBounds(), true, 0.38f);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    auto lit = [&] (int x, int y) { return pixels.getPixelColour (x, y).getBrightness() > 0.6f; };

    // The limits start crossed so that the first lit pixel sets both. If nothing is lit, 11 rows
    // give -1 - 11 + 1 = -11, and the height check fails as it should.
    int top = image.getHeight(), bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (lit (x, y))
            {
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    // Not a speck: the fork stands most of the button's height.
    EXPECT_GE (bottom - top + 1, image.getHeight() / 2);

    // Near its top it is two tines apart, and one stem near its foot.
    auto runsAt = [&] (int row)
    {
        int runs = 0;
        // Counts a run where a lit pixel has a dark left neighbour or sits in column 0; a row like
        // .##..##. therefore gives 2.
        for (int x = 0; x < image.getWidth(); ++x)
            runs += lit (x, row) && (x == 0 || ! lit (x - 1, row)) ? 1 : 0;
        return runs;
    };
    // With 10 rows between top and bottom, the tines are sampled 2 rows below the top and the stem
    // 1 row above the foot.
    EXPECT_EQ (runsAt (top + (bottom - top) / 5), 2);
    EXPECT_EQ (runsAt (bottom - (bottom - top) / 8), 1);
}

TEST_F (PluginFooterTest, ANarrowFooterNeverGetsNegativeSizesAndKeepsItsRightAreaWithinThirtyPercent)
{
    for (const auto width : { 0, 30, 100, 333 })
    {
        footer.setBounds (0, 0, width, 40);
        int leftMostRight = width;
        for (auto* child : footer.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
            if (child == &footer.getMpeButton() || child == &footer.getLearnButton() || child == &footer.getSaveButton())
                leftMostRight = juce::jmin (leftMostRight, child->getX());
        }
        // At width 333 the right area may take roundToInt (99.9) = 100 pixels, so none of the
        // three buttons may start left of 233.
        EXPECT_GE (leftMostRight, width - juce::roundToInt (0.3 * width)) << width;
    }
}

TEST_F (PluginFooterTest, TheTuningKnobMarksTheProviderOnlyOnARealChange)
{
    EXPECT_DOUBLE_EQ (footer.getTuningKnob().getValue(), 440.0);
    // The pending mark checked below proves something only if it is clear at the start.
    ASSERT_FALSE (tuning.isChangePending());

    footer.getTuningKnob().setValue (440.0, juce::sendNotificationSync);
    EXPECT_FALSE (tuning.isChangePending()) << "same value, nothing to deliver";

    footer.getTuningKnob().setValue (442.0, juce::sendNotificationSync);
    EXPECT_TRUE (tuning.isChangePending());
    EXPECT_FLOAT_EQ (tuning.getInfo().frequency, 442.0f);
    EXPECT_DOUBLE_EQ ((double) instrument->instanceSettings.getTree()[torvane::InstanceSettings::ReferenceToneTuning], 442.0);
}

TEST_F (PluginFooterTest, ShowsTheProvidersTuningWhenBoundAndSwitchesTheReferenceTone)
{
    tuning.setFrequency (435.0f);
    tuning.setReferenceToneOn (true);
    // The fixture's footer was bound before the tuning changed. A second one, bound afterwards,
    // has to read the provider's present state.
    PluginFooter other (*instrument->parameters.mainState);
    other.setGlobalTuningProvider (tuning);
    EXPECT_DOUBLE_EQ (other.getTuningKnob().getValue(), 435.0);
    EXPECT_TRUE (other.getTuningForkButton().getToggleState());

    // Delivers what the setters above left pending, so the mark checked at the end can only come
    // from the click.
    tuning.deliverPendingChange();
    other.getTuningForkButton().triggerClick();
    ASSERT_TRUE (torvane::test::MessagePump::runUntil ([&] { return ! other.getTuningForkButton().getToggleState(); }));
    EXPECT_FALSE (tuning.getInfo().referenceToneOn);
    EXPECT_TRUE (tuning.isChangePending());
}

TEST_F (PluginFooterTest, ATempoFromTheAudioThreadReachesTheKnobThroughTheMessageThread)
{
    auto& tempo = instrument->dawSyncHandler;
    std::thread audio ([&] { tempo.processHostTempo (133.0); });
    audio.join();
    EXPECT_DOUBLE_EQ (footer.getTempoKnob().getValue(), 120.0) << "nothing touched the knob off the message thread";

    // Called directly, so the knob is updated on the test's own thread without a message loop.
    footer.applyPendingTempo();
    EXPECT_DOUBLE_EQ (footer.getTempoKnob().getValue(), 133.0);
    EXPECT_DOUBLE_EQ (tempo.getTempo(), 133.0) << "showing the host tempo does not write it back";

    footer.getTempoKnob().setValue (90.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (tempo.getTempo(), 90.0);
    EXPECT_TRUE (tempo.isNotificationPending());
}

TEST_F (PluginFooterTest, TheMpeSwitchFollowsAndSetsTheInstanceSetting)
{
    // A ValueTree copy refers to the same shared data: writes through this local reach the footer,
    // and the reads below see what the footer wrote.
    auto settings = instrument->instanceSettings.getTree();
    auto& mpe = footer.getMpeButton();
    EXPECT_EQ (mpe.getButtonText(), "MPE");

    settings.setProperty (torvane::InstanceSettings::EnableMpe, true, nullptr);
    EXPECT_TRUE (mpe.getToggleState());
    // The tooltip tells what the next click will do, so it says Disable while MPE is on.
    EXPECT_EQ (mpe.getTooltip(), "Disable MPE");

    mpe.triggerClick();
    ASSERT_TRUE (torvane::test::MessagePump::runUntil ([&] { return ! mpe.getToggleState(); }));
    EXPECT_FALSE ((bool) settings[torvane::InstanceSettings::EnableMpe]);
    EXPECT_EQ (mpe.getTooltip(), "Enable MPE");
}
