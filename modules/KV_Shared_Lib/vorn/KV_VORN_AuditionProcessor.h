#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace kelvra::vorn
{
/** Plays one note for a second after each patch load while audition mode is on. The note goes through
    its own keyboard state, whose pending events the processor merges into the audio stream. */
class AuditionProcessor : public juce::Timer
{
public:
    static constexpr int noteLengthMs = 1000;
    static constexpr int defaultNote = 60;
    static constexpr int channel = 1;
    static constexpr float velocity = 0.5f;

    AuditionProcessor() = default;
    ~AuditionProcessor() override { stopTimer(); }

    void timerCallback() override;
    virtual int getNoteLengthMS() const { return noteLengthMs; }

    /** How long the owner holds a new note back before it sounds (the instrument waits for its layers to
        fade in after the load); the note still sounds its whole length after it. */
    std::atomic<int> startDelayMs { 0 };

    /** Message thread, after a successful load: ends a note still sounding and starts a new one. */
    void playNote();
    /** Audition mode switched off by the browser: releases a sounding note. */
    void stopNote();

    juce::MidiKeyboardState auditionKeyboardState;
    std::atomic<bool> auditionActive { false };
    std::atomic<bool> notePlaying { false };
    int auditionNote = defaultNote;

private:
    void releaseNote();

    JUCE_DECLARE_NON_COPYABLE (AuditionProcessor)
};

/** The hook through which a program-change slot would load its patch. Nothing drives it: MIDI program
    changes select no patch. */
class ProgramChangeProcessor : public juce::AsyncUpdater
{
public:
    explicit ProgramChangeProcessor (std::shared_ptr<juce::ValueTree> perUserStateToUse)
        : perUserState (std::move (perUserStateToUse))
    {
    }
    ~ProgramChangeProcessor() override { cancelPendingUpdate(); }

    void handleAsyncUpdate() override;

    std::shared_ptr<juce::ValueTree> perUserState;
    juce::ValueTree programSlot;
    std::function<void (juce::String)> loadCallback = [] (juce::String) {};

private:
    JUCE_DECLARE_NON_COPYABLE (ProgramChangeProcessor)
};
} // namespace kelvra::vorn
