#pragma once

#include "WheelQueue.h"
#include <midi/Note.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace torvane
{
class Parameters;

namespace synth
{
    class MpeInstrument;
}
} // namespace torvane

namespace torvane::midi
{
/** Splits each sub-block's MIDI between the two layers by layer mode and split note, keeps the Hold
    function across both layers and makes the two performance wheels parameters.

    Incoming modulation wheel and pitch bend set "ModWheel" and "PitchBend"; every change of those
    parameters (MIDI, the editor's wheels, automation, a patch) comes back into both layers as MIDI
    through a single-writer, single-reader queue: the message thread writes it from the parameters'
    attachments, the audio thread reads it once per sub-block.

    Setting a parameter notifies its listeners and the host, which locks and posts messages, so the
    audio thread never does it: it queues an incoming wheel value lock-free and wakes the message thread's
    event loop through an event descriptor (one write while the loop has not yet answered, no lock, no
    message), and the message thread sets the parameter from there. Nothing runs while no wheel moves;
    where no descriptor can be had, a short timer polls instead. */
class LayerRouter : private juce::Timer
{
public:
    /** A wheel move: into the layers in MIDI units (0 to 127 for the modulation wheel, 0 to 16383 for
        pitch bend), from MIDI in parameter units (0 to 1, -1 to 1). */
    using WheelEvent = midi::WheelEvent;

    static constexpr int wheelQueueSize = 128;
    static constexpr int incomingWheelQueueSize = 512;
    static constexpr int incomingWheelIntervalMs = 5;
    static constexpr int maximumWheelEventsPerSubBlock = 128;
    static constexpr int reservedNotes = 127;

    /** `mpeInstrument` is layer A's, which tells whether MPE is on and which zones exist; without one
        the router works as with MPE off. */
    LayerRouter (Parameters& parameters, const synth::MpeInstrument* mpeInstrument);
    ~LayerRouter() override;

    /** Audio thread, once per sub-block: clears both layer buffers and fills them with this sub-block's
        MIDI for each layer, the queued wheel moves and the note-offs of a released Hold. */
    void routeMidiBuffer (const juce::MidiBuffer& input, juce::MidiBuffer& layerA, juce::MidiBuffer& layerB);

    /** Run on the audio thread with the new layer mode when it changes. */
    std::function<void (float)> onLayerModeChanged;

    /** Message thread: sets the wheel parameters to the values that came in as MIDI since the last call,
        in order. The message thread's event loop calls it when the audio thread has queued a value. */
    void handleIncomingWheelValues();

    /** Whether a wheel value waits for the message thread (the descriptor was signalled, or the poll runs). */
    bool isWakeUpPending() const noexcept { return wakeUpPending.load(); }

    bool isHoldOn() const noexcept { return holdOn.load(); }
    int getNumQueuedWheelEvents() const noexcept { return wheelQueue.getNumReady(); }

private:
    void timerCallback() override { handleIncomingWheelValues(); }
    /** Audio thread: queues a value that came in as MIDI and wakes the message thread. */
    void pushIncomingWheelValue (WheelEvent event) noexcept;
    void setWheelParameter (const WheelEvent& event);
    void addWheelEvents (juce::MidiBuffer& layerA, juce::MidiBuffer& layerB);
    void routeNoteOn (const juce::MidiMessageMetadata& metadata, juce::MidiBuffer& layerA, juce::MidiBuffer& layerB);
    bool isWheelChannel (int channel) const noexcept;

    /** A note-off for one layer: sustained while Hold is on and the layer holds the key, else passed on. */
    /** Adds a note to a held or sustained list, never past its reserve. */
    static void keepWithinReserve (std::vector<Note>& notes, Note note);
    static void noteOff (std::vector<Note>& held, std::vector<Note>& sustained, juce::MidiBuffer& buffer,
                         const juce::MidiMessageMetadata& metadata, Note note, bool hold);
    static void releaseSustained (std::vector<Note>& sustained, juce::MidiBuffer& buffer);

    Parameters& parameters;
    std::atomic<float>* splitNoteValue = nullptr;
    std::atomic<int> alternateLayer { 1 };
    std::vector<Note> heldNotesA;
    std::vector<Note> sustainedNotesA;
    std::vector<Note> heldNotesB;
    std::vector<Note> sustainedNotesB;
    std::atomic<bool> holdReleasePending { false };
    std::atomic<bool> holdOn { false };
    const synth::MpeInstrument* mpeInstrument;
    WheelQueue<wheelQueueSize> wheelQueue;
    juce::ParameterAttachment modWheelAttachment;
    juce::ParameterAttachment pitchBendAttachment;
    juce::ParameterAttachment holdAttachment;
    /** Wheel values that came in as MIDI, on their way to the message thread. */
    WheelQueue<incomingWheelQueueSize> incomingWheelQueue;
    /** The event descriptor the message thread's loop watches; -1 when the timer polls instead. */
    int wakeUpDescriptor = -1;
    /** Set by the audio thread's signal, cleared by the message thread before it drains the queue, so
        one signal stands for any number of queued values. */
    std::atomic<bool> wakeUpPending { false };
    /** The loop may already hold a copy of the descriptor's callback when the router goes: the copy finds
        the router through this, which then no longer holds it. */
    std::shared_ptr<LayerRouter*> liveness;
    std::atomic<float>* layerModeValue = nullptr;
    float lastLayerMode = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerRouter)
};
} // namespace torvane::midi
