/*
 * Splits incoming MIDI into one buffer per layer and keeps, for each layer, the keys held and the
 * keys that only Hold sustains. Note-ons follow the layer mode, while note-offs go by these lists.
 * Wheel moves take a detour: the audio thread queues them for the message thread, which sets the
 * parameter, and the parameter's callback queues the value back for both layers at the start of a
 * later sub-block. MIDI wheels and parameter changes thus reach the layers by one route.
 */
#include "LayerRouter.h"

#include <constants/ParameterIds.h>
#include <engine/MpeInstrument.h>
#include <parameters/Parameters.h>

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>
#include <KV_Shared_Lib/midi/KV_MidiNumbers.h>
#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBool.h>

#include <algorithm>

#include <sys/eventfd.h>
#include <unistd.h>

namespace torvane::midi
{
namespace
{
    namespace ids = parameter::ids;

    namespace status = kelvra::midi::status;

    constexpr int modWheelController = kelvra::midi::controllers::modWheel;
    constexpr float maximumDataValue = kelvra::midi::dataMaximum;
    constexpr float maximumPitchWheelValue = kelvra::midi::fourteenBitMaximum;
    constexpr int lowerZoneMasterChannel = 1;
    constexpr int upperZoneMasterChannel = 16;

    juce::RangedAudioParameter& findParameter (const Parameters& parameters, const juce::String& id)
    {
        // Only global parameters are routed here: the layer number changes nothing but is named all the same.
        auto* parameter = parameters.get (id, Parameters::Enums::A);
        jassert (parameter != nullptr);
        return *parameter;
    }

    // alternateLayer names the layer that had the last note, so B means that A is next. In Split
    // the split note itself belongs to B: with a split at 60, note 59 goes to A and note 60 to B.
    // Stack passes both this test and the one for layer B.
    bool sendsToLayerA (int mode, int note, int splitNote, int alternateLayer) noexcept
    {
        return mode == Parameters::Enums::LayerA || mode == Parameters::Enums::Stack
            || (mode == Parameters::Enums::Split && note < splitNote)
            || (mode == Parameters::Enums::Alternate && alternateLayer == Parameters::Enums::B);
    }

    bool sendsToLayerB (int mode, int note, int splitNote, int alternateLayer) noexcept
    {
        return mode == Parameters::Enums::LayerB || mode == Parameters::Enums::Stack
            || (mode == Parameters::Enums::Split && note >= splitNote)
            || (mode == Parameters::Enums::Alternate && alternateLayer != Parameters::Enums::B);
    }

    // Velocity is not compared, and the same key on two channels counts as two notes. With
    // duplicates the oldest entry is found.
    std::vector<Note>::iterator find (std::vector<Note>& notes, const Note& note) noexcept
    {
        return std::find_if (notes.begin(), notes.end(),
                             [&] (const Note& n) { return n.note == note.note && n.channel == note.channel; });
    }

    /** A sustained key pressed again is held once more: releasing Hold must not cut it. */
    void forget (std::vector<Note>& sustained, const Note& note) noexcept
    {
        sustained.erase (std::remove_if (sustained.begin(), sustained.end(),
                                         [&] (const Note& n) { return n.note == note.note && n.channel == note.channel; }),
                         sustained.end());
    }
} // namespace

LayerRouter::LayerRouter (Parameters& parametersToUse, const synth::MpeInstrument* mpeInstrumentToUse)
    : parameters (parametersToUse),
      mpeInstrument (mpeInstrumentToUse),
      modWheelAttachment (findParameter (parameters, ids::global::ModWheel),
                          [this] (float value) {
                              // The parameter's 0 to 1 becomes 0 to 127, still as a float;
                              // addWheelEvents cuts off the fraction, so 0.5 gives 63.5 and is
                              // sent as 63.
                              wheelQueue.push ({ WheelEvent::modWheel, value * maximumDataValue });
                          }),
      pitchBendAttachment (findParameter (parameters, ids::global::PitchBend),
                           [this] (float value) {
                               // The bend parameter runs from -1 to 1: -1 becomes 0 and 1 becomes
                               // 16383.
                               wheelQueue.push ({ WheelEvent::pitchBend, (value * 0.5f + 0.5f) * maximumPitchWheelValue });
                           }),
      holdAttachment (findParameter (parameters, ids::global::Hold),
                      [this] (float value)
                      {
                          holdOn.store (kelvra::ProcessorParameterBool::isOn (value));
                          // holdOn is cleared before the release is asked for, so once the audio
                          // thread sees the request, the next note-offs it reads are no longer
                          // sustained. The lists themselves are touched by the audio thread alone.
                          if (! holdOn.load())
                              holdReleasePending.store (true);
                      }),
      layerModeValue (parameters.mainState->getRawParameterValue (ids::layers::Mode))
{
    splitNoteValue = parameters.mainState->getRawParameterValue (ids::global::KeyboardSplitNote);
    jassert (splitNoteValue != nullptr && layerModeValue != nullptr);

    for (auto* notes : { &heldNotesA, &sustainedNotesA, &heldNotesB, &sustainedNotesB })
        notes->reserve (static_cast<size_t> (reservedNotes));

    onLayerModeChanged = [this] (float mode)
    {
        // The first note after entering "Alternate" goes to layer A.
        if (static_cast<int> (mode) == Parameters::Enums::Alternate)
            alternateLayer.store (Parameters::Enums::B);
    };

    // The message thread's loop wakes only when the audio thread has queued a wheel value; without a loop
    // to watch the descriptor (no message manager) or without a descriptor, a timer polls.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        wakeUpDescriptor = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);

    if (wakeUpDescriptor >= 0)
    {
        // The callback holds only a weak pointer to this, so a call that comes after the
        // destructor has reset it finds nothing and does not touch the router.
        liveness = std::make_shared<LayerRouter*> (this);
        juce::LinuxEventLoop::registerFdCallback (wakeUpDescriptor,
                                                  [router = std::weak_ptr<LayerRouter*> (liveness)] (int)
                                                  {
                                                      if (const auto alive = router.lock())
                                                          (*alive)->handleIncomingWheelValues();
                                                  });
    }
    else
        startTimer (incomingWheelIntervalMs);
}

LayerRouter::~LayerRouter()
{
    stopTimer();
    liveness.reset();

    if (wakeUpDescriptor >= 0)
    {
        // The event loop must let go of the descriptor before it is closed, or it would watch a
        // number the system may give to another file.
        juce::LinuxEventLoop::unregisterFdCallback (wakeUpDescriptor);
        ::close (wakeUpDescriptor);
    }
}

void LayerRouter::setWheelParameter (const WheelEvent& event)
{
    if (event.kind == WheelEvent::modWheel)
        modWheelAttachment.setValueAsCompleteGesture (event.value);
    else
        pitchBendAttachment.setValueAsCompleteGesture (event.value);
}

void LayerRouter::pushIncomingWheelValue (WheelEvent event) noexcept
{
    // The value is queued before the signal is sent, so the woken thread finds it.
    incomingWheelQueue.push (event);

    // One signal until the message thread answers it: a wheel moving fast costs one write per answer.
    if (! wakeUpPending.exchange (true) && wakeUpDescriptor >= 0)
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (wakeUpDescriptor, &one, sizeof (one));
    }
}

void LayerRouter::handleIncomingWheelValues()
{
    if (wakeUpDescriptor >= 0)
    {
        // The signal is read before the flag is cleared. The other way round, this read could
        // swallow a signal sent in between while the flag stayed true, and later values would
        // never wake the thread. The descriptor is non-blocking, so a read with nothing waiting
        // returns at once.
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read (wakeUpDescriptor, &count, sizeof (count));
    }

    // Cleared before the queue is drained: a value queued from here on signals again.
    wakeUpPending.store (false);
    incomingWheelQueue.pop (incomingWheelQueueSize, [this] (const WheelEvent& event) { setWheelParameter (event); });
}

void LayerRouter::addWheelEvents (juce::MidiBuffer& layerA, juce::MidiBuffer& layerB)
{
    // The limit bounds the work in one sub-block; further values stay queued for the next.
    wheelQueue.pop (maximumWheelEventsPerSubBlock,
                    [&] (const WheelEvent& event)
                    {
                        const auto value = static_cast<int> (event.value);
                        // A status without channel bits means channel 1. The bend is split into
                        // two 7-bit halves, the low one first: 10000 becomes 16 and 78, as 78 *
                        // 128 + 16 = 10000.
                        const auto message = event.kind == WheelEvent::modWheel
                            ? juce::MidiMessage (status::controlChange, modWheelController, value & 0x7F)
                            : juce::MidiMessage (status::pitchBend, value & 0x7F, (value >> 7) & 0x7F);
                        layerA.addEvent (message, 0);
                        layerB.addEvent (message, 0);
                    });
}

bool LayerRouter::isWheelChannel (int channel) const noexcept
{
    // Without MPE zones in force, a bend on any channel moves the global parameter. With them,
    // only the master channel of a zone that has members does; bends on other channels reach the
    // layers unchanged, since there they belong to single notes.
    if (mpeInstrument == nullptr || mpeInstrument->isLegacyModeEnabled())
        return true;

    const auto layout = mpeInstrument->getZoneLayout();
    return (channel == lowerZoneMasterChannel && layout.getLowerZone().numMemberChannels > 0)
        || (channel == upperZoneMasterChannel && layout.getUpperZone().numMemberChannels > 0);
}

void LayerRouter::routeMidiBuffer (const juce::MidiBuffer& input, juce::MidiBuffer& layerA, juce::MidiBuffer& layerB)
{
    const auto mode = layerModeValue->load();
    if (! kelvra::approximatelyEqual (mode, lastLayerMode))
    {
        lastLayerMode = mode;
        if (onLayerModeChanged)
            onLayerModeChanged (mode);
    }

    layerA.clear();
    layerB.clear();
    // Added before the input, these events stay ahead of notes at sample 0, which therefore start
    // with the new wheel position.
    addWheelEvents (layerA, layerB);

    for (const auto metadata : input)
    {
        const auto* data = metadata.data;
        const auto statusByte = metadata.numBytes > 0 ? static_cast<int> (data[0]) : 0;
        const auto kind = statusByte & status::kindMask;
        const auto channel = (statusByte & 0x0F) + 1;
        // Three bytes are required because the branches below read data[1] and data[2]. Shorter
        // messages, such as channel pressure, and system messages fall through to the last branch
        // and go to both layers.
        const auto isChannelMessage = statusByte >= status::noteOff && statusByte < status::firstSystem && metadata.numBytes >= 3;

        if (isChannelMessage && kind == status::noteOn && data[2] > 0)
        {
            routeNoteOn (metadata, layerA, layerB);
        }
        else if (isChannelMessage && (kind == status::noteOff || kind == status::noteOn))
        {
            // A note-on with velocity 0 is a note-off by the MIDI standard and carries no release
            // velocity.
            const auto releaseVelocity = kind == status::noteOff ? static_cast<float> (data[2]) / maximumDataValue : 0.0f;
            const Note note { static_cast<int> (data[1]), releaseVelocity, channel };
            const auto hold = holdOn.load();
            // Both layers get the note-off whatever the mode is now, so a note still ends when the
            // mode or the split has changed since it began.
            noteOff (heldNotesA, sustainedNotesA, layerA, metadata, note, hold);
            noteOff (heldNotesB, sustainedNotesB, layerB, metadata, note, hold);
        }
        else if (isChannelMessage && kind == status::controlChange && data[1] == modWheelController)
        {
            pushIncomingWheelValue ({ WheelEvent::modWheel, static_cast<float> (data[2]) / maximumDataValue });
        }
        else if (isChannelMessage && kind == status::pitchBend && isWheelChannel (channel))
        {
            // For example, data bytes 0 and 96 give 12288, which maps to about 0.5, half of the
            // upward bend.
            const auto wheel = static_cast<int> (data[2]) * 128 + static_cast<int> (data[1]);
            pushIncomingWheelValue ({ WheelEvent::pitchBend, static_cast<float> (wheel) / maximumPitchWheelValue * 2.0f - 1.0f });
        }
        else
        {
            layerA.addEvent (data, metadata.numBytes, metadata.samplePosition);
            layerB.addEvent (data, metadata.numBytes, metadata.samplePosition);
        }
    }

    // This runs after the input, so a key pressed again in this buffer has already left the
    // sustained list and is not cut.
    if (holdReleasePending.load())
    {
        releaseSustained (sustainedNotesA, layerA);
        releaseSustained (sustainedNotesB, layerB);
        holdReleasePending.store (false);
    }
}

void LayerRouter::routeNoteOn (const juce::MidiMessageMetadata& metadata, juce::MidiBuffer& layerA, juce::MidiBuffer& layerB)
{
    const auto mode = static_cast<int> (layerModeValue->load());
    const auto splitNote = static_cast<int> (splitNoteValue->load());
    const auto alternate = alternateLayer.load();
    const Note note { static_cast<int> (metadata.data[1]), static_cast<float> (metadata.data[2]) / maximumDataValue,
                      (metadata.data[0] & 0x0F) + 1 };

    if (sendsToLayerA (mode, note.note, splitNote, alternate))
    {
        layerA.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
        keepWithinReserve (heldNotesA, note);
        forget (sustainedNotesA, note);
    }

    if (sendsToLayerB (mode, note.note, splitNote, alternate))
    {
        layerB.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
        keepWithinReserve (heldNotesB, note);
        forget (sustainedNotesB, note);
    }

    // Starting from B, the first note goes to A and A is stored, the second goes to B and B is
    // stored, and so on.
    if (mode == Parameters::Enums::Alternate)
        alternateLayer.store (alternate == Parameters::Enums::A ? Parameters::Enums::B : Parameters::Enums::A);
}

void LayerRouter::keepWithinReserve (std::vector<Note>& notes, Note note)
{
    // A full list forgets its oldest note rather than grow on the audio thread (a MIDI storm can hold far
    // more keys than any hand).
    if (notes.size() >= static_cast<size_t> (reservedNotes))
        notes.erase (notes.begin());

    notes.push_back (note);
}

void LayerRouter::noteOff (std::vector<Note>& held, std::vector<Note>& sustained, juce::MidiBuffer& buffer,
                           const juce::MidiMessageMetadata& metadata, Note note, bool hold)
{
    // Erasing keeps the vectors' storage, so nothing here allocates while they stay within their reserve.
    const auto heldEntry = find (held, note);

    // With Hold on, the note-off is kept back and the key moves from held to sustained. A key that
    // is not in the held list has its note-off passed on even then.
    if (hold && heldEntry != held.end())
    {
        // Removing an earlier entry first keeps one entry per key, and so one note-off at release.
        // heldEntry stays valid, as only the other vector changes here.
        forget (sustained, note);
        keepWithinReserve (sustained, note);
        held.erase (heldEntry);
        return;
    }

    buffer.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    if (heldEntry != held.end())
        held.erase (heldEntry);
}

void LayerRouter::releaseSustained (std::vector<Note>& sustained, juce::MidiBuffer& buffer)
{
    for (const auto& note : sustained)
    {
        // The stored 0 to 1 goes back to a data byte: 100 was kept as about 0.787 and rounds to
        // 100 again.
        const auto velocity = static_cast<juce::uint8> (
            juce::jlimit (0, kelvra::midi::dataMaximum, juce::roundToInt (note.velocity * maximumDataValue)));
        buffer.addEvent (juce::MidiMessage::noteOff (juce::jlimit (1, 16, note.channel), note.note, velocity), 0);
    }

    // The storage stays: releasing it would make the next held note allocate on the audio thread.
    sustained.clear();
}
} // namespace torvane::midi
