/*
 * Starts a test note and lets a timer end it; stopping by hand or starting again ends it sooner.
 */
#include "KV_VORN_AuditionProcessor.h"

#include "KV_VORN_Identifiers.h"

namespace kelvra::vorn
{
void AuditionProcessor::playNote()
{
    if (isTimerRunning())
    {
        releaseNote();
        stopTimer();
        notePlaying = false;
    }

    // An out-of-range note sounds nothing, but the note still "plays" for its length.
    if (juce::isPositiveAndBelow (auditionNote, 128))
        auditionKeyboardState.noteOn (channel, auditionNote, velocity);

    // A 1000 ms note with a 200 ms delay is released after 1200 ms; a negative delay counts as
    // zero.
    startTimer (juce::jmax (1, getNoteLengthMS() + juce::jmax (0, startDelayMs.load())));
    notePlaying = true;
}

void AuditionProcessor::stopNote()
{
    auditionActive = false;
    // The exchange clears the flag and tells whether a note was still on, so an ended one is not
    // released again.
    if (notePlaying.exchange (false))
        releaseNote();
    stopTimer();
}

void AuditionProcessor::timerCallback()
{
    if (! auditionActive)
        return;

    releaseNote();
    notePlaying = false;
    stopTimer();
}

void AuditionProcessor::releaseNote()
{
    if (juce::isPositiveAndBelow (auditionNote, 128))
        auditionKeyboardState.noteOff (channel, auditionNote, 0.0f);
}

void ProgramChangeProcessor::handleAsyncUpdate()
{
    // Without a path property the callback gets an empty string.
    loadCallback (programSlot[Identifiers::pathID].toString());
}
} // namespace kelvra::vorn
