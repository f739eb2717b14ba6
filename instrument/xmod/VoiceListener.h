#pragma once

namespace torvane::synth
{
/** The note events of one synthesiser voice; `Voice::Listener` is this interface.

    All three are called on the audio thread while the layer synthesiser renders. `voice` is the
    calling voice's index within its layer synthesiser (0 to 9); `velocity` is the note velocity in 0
    to 1 exactly as the voice's startNote received it. */
class VoiceListener
{
public:
    virtual ~VoiceListener() = default;

    /** The voice started a note. */
    virtual void noteOn (int voice, int midiNote, float velocity) = 0;
    /** The voice's note was released with a tail. */
    virtual void noteOff (int voice) = 0;
    /** The voice stopped sounding: cut without a tail, its tail ended, or the polyphony dropped it. */
    virtual void voiceStopped (int voice) = 0;
};

/** A voice that reports its note events; every voice of a layer synthesiser is one. Listeners are
    added while no block is processed; adding one that is already there changes nothing. */
class VoiceEventSource
{
public:
    virtual ~VoiceEventSource() = default;

    virtual void addListener (VoiceListener* listener) = 0;
    virtual void removeListener (VoiceListener* listener) = 0;
};
} // namespace torvane::synth
