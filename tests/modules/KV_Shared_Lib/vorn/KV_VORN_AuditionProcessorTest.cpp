/*
 * Plays audition notes on a running message loop and counts key presses and releases through a
 * keyboard-state listener. playNote() presses the key and starts a timer that later releases it,
 * while stopNote() releases it at once. The tests compare three views of that state: the keyboard,
 * the notePlaying flag and the timer.
 */
#include "support/MessagePump.h"

#include <KV_Shared_Lib/vorn/KV_VORN_AuditionProcessor.h>

#include <gtest/gtest.h>

namespace
{
/** Counts the audition note's key presses and releases. */
struct KeyCounter : juce::MidiKeyboardState::Listener
{
    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override { ++ons; }
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override { ++offs; }
    int ons = 0, offs = 0;
};

struct AuditionTest : ::testing::Test
{
    AuditionTest()
    {
        audition.auditionActive = true;
        audition.auditionKeyboardState.addListener (&keys);
    }
    // keys is declared after audition and so is destroyed before it. Removing it here keeps the
    // keyboard state from holding a pointer to a dead listener.
    ~AuditionTest() override { audition.auditionKeyboardState.removeListener (&keys); }

    // Declared first so that the message manager exists before audition is built and until after
    // it is destroyed.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    kelvra::vorn::AuditionProcessor audition;
    KeyCounter keys;
};
} // namespace

TEST_F (AuditionTest, ASecondLoadEndsTheFirstNoteAndSoundsAFullSecondItself)
{
    audition.playNote();
    EXPECT_TRUE (audition.auditionKeyboardState.isNoteOn (1, 60));
    torvane::test::MessagePump::run (300);

    audition.playNote();
    EXPECT_EQ (keys.offs, 1) << "one release between the two loads";
    EXPECT_EQ (keys.ons, 2);

    // Timers are coarse, so only the two ends are checked: still sounding well inside the second, over
    // soon after it.
    torvane::test::MessagePump::run (800);
    // About 1100 ms have passed since the first note and 800 ms since the second, so a leftover
    // one-second timer from the first would have fired by now.
    EXPECT_TRUE (audition.auditionKeyboardState.isNoteOn (1, 60)) << "the first note's timer must not end the second";
    EXPECT_TRUE (torvane::test::MessagePump::runUntil ([this] { return ! audition.notePlaying.load(); }, 1000));
    EXPECT_FALSE (audition.auditionKeyboardState.isNoteOn (1, 60));
    EXPECT_EQ (keys.offs, 2);
}

TEST_F (AuditionTest, ANoteOutsideTheKeyboardSoundsNothingButStillRuns)
{
    // MIDI notes run from 0 to 127, so 200 presses no key, yet the flag and the timer still behave
    // as for a sounding note.
    audition.auditionNote = 200;
    audition.playNote();
    EXPECT_EQ (keys.ons, 0);
    EXPECT_TRUE (audition.notePlaying.load());
    EXPECT_TRUE (audition.isTimerRunning());
}

TEST_F (AuditionTest, SwitchingAuditionOffReleasesTheNote)
{
    audition.playNote();
    audition.stopNote();
    EXPECT_FALSE (audition.auditionKeyboardState.isNoteOn (1, 60));
    EXPECT_FALSE (audition.isTimerRunning());
    EXPECT_FALSE (audition.notePlaying.load());
}
