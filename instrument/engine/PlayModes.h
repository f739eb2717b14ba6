#pragma once

#include <midi/Note.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <vector>

namespace torvane::synth
{
class ExpressionFront;
class Voice;
class VoicePool;

/** Poly, Mono and Legato: which voices a key starts, glides or stops, over the keys held in the order
    they went down. The synthesiser that owns the voices starts and stops them. */
class PlayModes
{
public:
    /** Held notes are unique by note and channel, so this many never reallocate. */
    static constexpr size_t maximumHeldNotes = 128 * 16;

    /** What the voices' owner does for the modes. */
    struct VoiceControl
    {
        virtual ~VoiceControl() = default;
        virtual juce::SynthesiserSound* getLayerSound() const = 0;
        virtual void start (Voice& voice, juce::SynthesiserSound* sound, int channel, int note, float velocity) = 0;
        virtual void stop (Voice& voice, float velocity, bool allowTailOff) = 0;
    };

    /** `lock` is the synthesiser's, under which the voices change. */
    PlayModes (VoicePool& voices, ExpressionFront& expressionFront, VoiceControl& control, const juce::CriticalSection& lock);

    /** Starts the key's voices as the mode asks; the key is not yet among the held ones. */
    void noteOn (int channel, int note, float velocity);
    void noteOnMono (int channel, int note, float velocity);
    void noteOnLegato (int channel, int note, float velocity);
    /** Ends the key: its voices stop, or in Mono and Legato the last key still held takes over. */
    void noteOff (int channel, int note, float velocity, bool allowTailOff);
    /** Stops every sounding voice; idle voices are already stopped and get no second notice. */
    void stopSoundingVoices (float velocity, bool allowTailOff);

    void addHeldNote (int channel, int note, float velocity);
    /** Removes the first entry of the note on the channel; false when there was none. */
    bool removeHeldNote (int channel, int note);
    const std::vector<midi::Note>& getHeldNotes() const noexcept { return heldNotes; }
    /** A copy of the held keys that stays put while they are released one by one. */
    const std::vector<midi::Note>& copyHeldNotes();
    void forgetHeldNotes() noexcept { heldNotes.clear(); }

private:
    /** Runs `play` on the key's voices (all in use in unison, else the first), hands each the key's
        expression and marks the first as the newest. */
    template <typename Play>
    void playUnison (const juce::MPENote& mpeNote, Play&& play);

    VoicePool& voices;
    ExpressionFront& expressionFront;
    VoiceControl& control;
    const juce::CriticalSection& lock;
    std::vector<midi::Note> heldNotes;
    std::vector<midi::Note> heldNotesCopy;
};
} // namespace torvane::synth
