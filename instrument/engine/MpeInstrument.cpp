/*
 * Turns incoming MIDI messages into a list of notes, kept oldest first in a fixed array, and tells
 * the listeners as notes start, change and end. Note-ons append to the list, while note-offs,
 * pedals and channel resets move a note through its key states until it is removed. Bend, pressure
 * and timbre pass through one shared route that stores the channel's last value before it touches
 * notes, because new notes and the total pitch bend read those stored values later. Legacy mode
 * treats each channel on its own; MPE mode lets a master channel act on its whole zone.
 */
#include "MpeInstrument.h"

#include <KV_Shared_Lib/midi/KV_MidiNumbers.h>

#include <algorithm>

namespace torvane::synth
{
namespace
{
    constexpr int sustainController = 64;
    constexpr int sostenutoController = 66;
    constexpr int pressureMsbController = 70;
    constexpr int timbreMsbController = 74;
    constexpr int pressureLsbController = 102;
    constexpr int timbreLsbController = 106;
    // Pedal values 0 to 63 count as up and 64 to 127 as down.
    constexpr int pedalDownFrom = 64;
    // Notes ended without a note-off of their own get a middling release velocity.
    constexpr int substituteReleaseVelocity = 64;

    bool isValidChannel (int midiChannel) noexcept
    {
        return midiChannel >= 1 && midiChannel <= 16;
    }

    // Needs a channel from 1 to 16. Channel 0 would wrap to a huge unsigned index, so callers that
    // take a channel from outside check isValidChannel first.
    size_t channelIndex (int midiChannel) noexcept
    {
        return static_cast<size_t> (midiChannel - 1);
    }

    // True while the key itself is held. A note that only the pedal keeps sounding is in the
    // sustained state and does not count.
    bool isPlayed (const juce::MPENote& note) noexcept
    {
        return note.keyState == juce::MPENote::keyDown || note.keyState == juce::MPENote::keyDownAndSustained;
    }
} // namespace

MpeInstrument::MpeInstrument()
{
    // The marker 0xff lies above every 7-bit data value, so it cannot be mistaken for a received
    // lower half. The zeros from the header would read as a real lower half of 0.
    pressureLowerBits.fill (noLowerBits);
    timbreLowerBits.fill (noLowerBits);
    resetLastReceivedValues();

    juce::MPEZoneLayout layout;
    layout.setLowerZone (memberChannels, notePitchbendRange, masterPitchbendRange);
    setZoneLayout (layout);
    // legacyMode is still false here, so enableLegacyMode does not return early: it clears the
    // zones and takes channels 1 to 16 as note channels.
    setMpeEnabled (false);
}

// Both paths release the playing notes when they change the mode, then choose how channel pressure
// is spread: to the newest held note of a channel in MPE, to all its notes in legacy mode. Bend
// and timbre tracking are left as they are.
void MpeInstrument::setMpeEnabled (bool shouldBeEnabled)
{
    if (shouldBeEnabled)
    {
        juce::MPEZoneLayout layout;
        layout.setLowerZone (memberChannels, notePitchbendRange, masterPitchbendRange);
        setZoneLayout (layout);
        setPressureTrackingMode (TrackingMode::lastNotePlayedOnChannel);
    }
    else
    {
        // The end of a juce::Range is excluded, so 1 to 17 covers channels 1 to 16.
        enableLegacyMode (legacyPitchbendRange, juce::Range<int> (1, 17));
        setPressureTrackingMode (TrackingMode::allNotesOnChannel);
    }
}

int MpeInstrument::widenPolyPressure (int value) noexcept
{
    // 0..64 scale onto 0..8192 by 128; 64..127 stretch onto the upper half so 127 reaches the top.
    constexpr int centre = (kelvra::midi::dataMaximum + 1) / 2;
    constexpr int scale = kelvra::midi::fourteenBitCentre / centre;
    constexpr auto upperSpan = static_cast<float> (kelvra::midi::fourteenBitMaximum - kelvra::midi::fourteenBitCentre);
    constexpr auto upperSteps = static_cast<float> (kelvra::midi::dataMaximum - centre);

    if (value <= centre)
        return value * scale;

    // For 96 this gives 32 * 8191 / 63 = 4160.5, cut to 4160, plus 8192 = 12352. For 127 the
    // fraction is exactly 8191, so the result is 16383.
    return static_cast<int> (static_cast<float> (value - centre) * upperSpan / upperSteps) + kelvra::midi::fourteenBitCentre;
}

//======================================================================================================
void MpeInstrument::setZoneLayout (juce::MPEZoneLayout newLayout)
{
    // Notes end even if the layout turns out to be the same, but zoneLayoutChanged is sent only
    // for a real difference. The notes go first, so listeners hear of their release before they
    // hear of the new layout.
    releaseAllNotes();
    legacyMode = false;

    if (zoneLayout != newLayout)
    {
        zoneLayout = newLayout;
        callListeners ([] (Listener& l) { l.zoneLayoutChanged(); });
    }
}

void MpeInstrument::enableLegacyMode (int pitchbendRange, juce::Range<int> channelRange)
{
    if (legacyMode)
        return;

    releaseAllNotes();
    legacyMode = true;
    legacyBendRange = pitchbendRange;
    legacyChannels = channelRange;
    // With no zones left, the layout that listeners fetch in the callback is empty. The channel
    // tests below look at legacyMode first and do not consult the zones while it is on.
    zoneLayout.clearAllZones();
    callListeners ([] (Listener& l) { l.zoneLayoutChanged(); });
}

bool MpeInstrument::isMemberChannel (int midiChannel) const noexcept
{
    if (legacyMode)
        return legacyChannels.contains (midiChannel);

    return zoneLayout.getLowerZone().isUsingChannelAsMemberChannel (midiChannel)
        || zoneLayout.getUpperZone().isUsingChannelAsMemberChannel (midiChannel);
}

bool MpeInstrument::isMasterChannel (int midiChannel) const noexcept
{
    if (legacyMode)
        return false;

    // The isActive tests keep a zone without member channels from claiming a master channel.
    const auto lower = zoneLayout.getLowerZone();
    const auto upper = zoneLayout.getUpperZone();
    return (lower.isActive() && midiChannel == lower.getMasterChannel())
        || (upper.isActive() && midiChannel == upper.getMasterChannel());
}

bool MpeInstrument::isUsingChannel (int midiChannel) const noexcept
{
    if (legacyMode)
        return legacyChannels.contains (midiChannel);

    return zoneLayout.getLowerZone().isUsing (midiChannel) || zoneLayout.getUpperZone().isUsing (midiChannel);
}

//======================================================================================================
void MpeInstrument::processNextMidiEvent (const juce::MidiMessage& message)
{
    // Runs before the message is acted on, so a zone change completed by this message already
    // counts in the channel tests below.
    zoneLayout.processNextMidiEvent (message);

    const auto channel = message.getChannel();

    // By default JUCE reports a note-on of velocity 0 as a note-off, so it ends the note here.
    // Reset-all-controllers and all-notes-off are controller messages as well, so they must be
    // tested before isController or handleController would swallow them.
    if (message.isNoteOn())
        noteOn (channel, message.getNoteNumber(), juce::MPEValue::from7BitInt (message.getVelocity()));
    else if (message.isNoteOff())
        // A note-on of velocity 0 carries no release velocity.
        noteOff (channel, message.getNoteNumber(),
                 juce::MPEValue::from7BitInt (message.isNoteOn (true) ? substituteReleaseVelocity : message.getVelocity()));
    else if (message.isResetAllControllers() || message.isAllNotesOff())
        releaseChannelNotes (message);
    else if (message.isPitchWheel())
        pitchbend (channel, juce::MPEValue::from14BitInt (message.getPitchWheelValue()));
    else if (message.isChannelPressure())
        pressure (channel, juce::MPEValue::from7BitInt (message.getChannelPressureValue()));
    else if (message.isController())
        handleController (message);
    else if (message.isAftertouch())
    {
        // In MPE mode key pressure on a member channel is ignored. From a master channel it
        // reaches only notes sounding on that master channel itself, since polyAftertouch compares
        // the note's own channel.
        if (legacyMode)
            polyAftertouch (channel, message.getNoteNumber(),
                            juce::MPEValue::from14BitInt (widenPolyPressure (message.getAfterTouchValue())));
        else if (isMasterChannel (channel))
            polyAftertouch (channel, message.getNoteNumber(), juce::MPEValue::from7BitInt (message.getAfterTouchValue()));
    }
}

void MpeInstrument::handleController (const juce::MidiMessage& message)
{
    const auto channel = message.getChannel();
    const auto value = message.getControllerValue();

    switch (message.getControllerNumber())
    {
        case sustainController: sustainPedal (channel, value >= pedalDownFrom); break;
        case sostenutoController: sostenutoPedal (channel, value >= pedalDownFrom); break;
        case pressureMsbController:
        case timbreMsbController:
        {
            const auto isPressure = message.getControllerNumber() == pressureMsbController;
            // The lower half has to arrive before the upper half it belongs to. With a stored 5,
            // an upper value of 70 gives 5 + 70 * 128 = 8965. Until a channel has sent a lower
            // half, the upper one is converted as a plain 7-bit value.
            const auto lowerBits = (isPressure ? pressureLowerBits : timbreLowerBits)[channelIndex (channel)];
            const auto combined = lowerBits == noLowerBits ? juce::MPEValue::from7BitInt (value)
                                                           : juce::MPEValue::from14BitInt (lowerBits + (value << 7));

            if (isPressure)
                pressure (channel, combined);
            else
                timbre (channel, combined);
            break;
        }
        // Only stores the lower half; notes change when the next upper half arrives. The stored
        // value stays in use for later upper halves on this channel until another replaces it.
        case pressureLsbController: pressureLowerBits[channelIndex (channel)] = static_cast<std::uint8_t> (value); break;
        case timbreLsbController: timbreLowerBits[channelIndex (channel)] = static_cast<std::uint8_t> (value); break;
        default: break;
    }
}

void MpeInstrument::releaseChannelNotes (const juce::MidiMessage& message)
{
    // Legacy mode resets one channel; MPE resets a zone from its master channel.
    const auto channel = message.getChannel();

    if (legacyMode && legacyChannels.contains (channel))
    {
        // Runs downwards because releaseAt closes the gap it leaves: the notes that shift have
        // already been visited, so none is skipped.
        for (int i = numNotes; --i >= 0;)
            if (notes[static_cast<size_t> (i)].midiChannel == channel)
                releaseAt (i);
    }
    else if (isMasterChannel (channel))
    {
        // Only reached for a master channel, which is 1 for the lower zone and 16 for the upper.
        // The release covers notes on the master channel as well as on its members.
        const auto zone = channel == 1 ? zoneLayout.getLowerZone() : zoneLayout.getUpperZone();

        for (int i = numNotes; --i >= 0;)
            if (zone.isUsing (notes[static_cast<size_t> (i)].midiChannel))
                releaseAt (i);
    }
}

// Ends one note regardless of pedals. Listeners are called while the note is still in the list,
// and the index is no longer valid for this note afterwards.
void MpeInstrument::releaseAt (int index)
{
    auto& note = notes[static_cast<size_t> (index)];
    note.keyState = juce::MPENote::off;
    note.noteOffVelocity = juce::MPEValue::from7BitInt (substituteReleaseVelocity);
    // Listeners get a copy, because the reference points at a slot that removeNote overwrites or
    // drops.
    const auto released = note;
    callListeners ([&] (Listener& l) { l.noteReleased (released); });
    removeNote (index);
}

//======================================================================================================
void MpeInstrument::noteOn (int midiChannel, int midiNoteNumber, juce::MPEValue velocity)
{
    // A legacy range may be set wider than 1 to 16, so the second test is still needed to protect
    // the arrays indexed by channel.
    if (! isUsingChannel (midiChannel) || ! isValidChannel (midiChannel))
        return;

    // Built before an earlier strike of the same key is released below. In MPE a key that is still
    // held therefore counts as playing, and its repeat starts with neutral values. A pedal already
    // down marks the new note as sustained from the start.
    juce::MPENote newNote (
        midiChannel, midiNoteNumber, velocity, initialValueForNewNote (midiChannel, Dimension::pitchbend),
        initialValueForNewNote (midiChannel, Dimension::pressure), initialValueForNewNote (midiChannel, Dimension::timbre),
        channelSustained[channelIndex (midiChannel)] ? juce::MPENote::keyDownAndSustained : juce::MPENote::keyDown);
    // The total must be set before the note is stored and passed to the listeners.
    updateTotalPitchbend (newNote);

    // A second note-on for a playing key ends the first as if its note-off had come.
    if (const auto playing = findNote (midiChannel, midiNoteNumber); playing >= 0)
        releaseAt (playing);

    // One note for each of 16 channels and 128 keys fills the array exactly. The test keeps the
    // write inside it should a caller pass note numbers beyond that range.
    if (numNotes >= maximumNotes)
        return;

    // Appending keeps the list ordered by age, which the searches for the newest note rely on.
    notes[static_cast<size_t> (numNotes++)] = newNote;
    callListeners ([&] (Listener& l) { l.noteAdded (newNote); });
}

// A key held by the pedal too becomes sustained and stays in the list, reported as a key state
// change. A key that is merely down is reported as released and removed. Legacy mode then checks
// whether the channel's pressure must fall to 0.
void MpeInstrument::noteOff (int midiChannel, int midiNoteNumber, juce::MPEValue velocity)
{
    if (! isValidChannel (midiChannel))
        return;

    const auto tracked = numNotes > 0 && isUsingChannel (midiChannel);

    if (const auto index = tracked ? findNote (midiChannel, midiNoteNumber) : -1; index >= 0)
    {
        auto& note = notes[static_cast<size_t> (index)];
        // Must be set before the search for held keys below, or this note would still count as
        // played and the channel would not be reset.
        note.keyState = note.keyState == juce::MPENote::keyDownAndSustained ? juce::MPENote::sustained : juce::MPENote::off;
        note.noteOffVelocity = velocity;

        // In MPE the channel's expression starts afresh once its last key is up.
        if (! legacyMode && findLastPlayedNote (midiChannel) < 0)
        {
            // Only the stored values for future notes are reset. The note being released, or held
            // on by the pedal, keeps its own bend, pressure and timbre.
            const auto c = channelIndex (midiChannel);
            pressureDimension.lastValueReceived[c] = juce::MPEValue::minValue();
            pitchbendDimension.lastValueReceived[c] = juce::MPEValue::centreValue();
            timbreDimension.lastValueReceived[c] = juce::MPEValue::centreValue();
        }

        const auto changed = note;

        if (changed.keyState == juce::MPENote::off)
        {
            callListeners ([&] (Listener& l) { l.noteReleased (changed); });
            removeNote (index);
        }
        else
        {
            callListeners ([&] (Listener& l) { l.noteKeyStateChanged (changed); });
        }
    }

    if (! legacyMode)
        return;

    // One key still down on the channel keeps its pressure. Notes held only by the pedal do not.
    for (int i = 0; i < numNotes; ++i)
        if (notes[static_cast<size_t> (i)].midiChannel == midiChannel && isPlayed (notes[static_cast<size_t> (i)]))
            return;

    // Goes through pressure() instead of just clearing the stored value, so with all-notes
    // tracking the notes still held by the pedal drop to 0 too and listeners hear of it.
    pressure (midiChannel, juce::MPEValue::minValue());
}

void MpeInstrument::pitchbend (int midiChannel, juce::MPEValue value)
{
    updateDimension (midiChannel, Dimension::pitchbend, value);
}

void MpeInstrument::pressure (int midiChannel, juce::MPEValue value)
{
    updateDimension (midiChannel, Dimension::pressure, value);
}

void MpeInstrument::timbre (int midiChannel, juce::MPEValue value)
{
    updateDimension (midiChannel, Dimension::timbre, value);
}

// Changes the note alone and leaves the channel's last pressure as it was, so later notes on the
// channel do not inherit key pressure. Notes held only by the pedal still respond.
void MpeInstrument::polyAftertouch (int midiChannel, int midiNoteNumber, juce::MPEValue value)
{
    for (int i = numNotes; --i >= 0;)
    {
        auto& note = notes[static_cast<size_t> (i)];

        if (note.midiChannel == midiChannel && note.initialNote == midiNoteNumber && note.pressure != value)
        {
            note.pressure = value;
            dimensionChanged (note, Dimension::pressure);
        }
    }
}

void MpeInstrument::sustainPedal (int midiChannel, bool isDown)
{
    handleSustainOrSostenuto (midiChannel, isDown, false);
}

void MpeInstrument::sostenutoPedal (int midiChannel, bool isDown)
{
    handleSustainOrSostenuto (midiChannel, isDown, true);
}

// Moves each note in reach by one state. A held key goes from keyDown to keyDownAndSustained when
// the pedal goes down, to sustained when noteOff lifts the key, and to off when the pedal comes
// up. If the pedal comes up first, it returns to keyDown.
void MpeInstrument::handleSustainOrSostenuto (int midiChannel, bool isDown, bool isSostenuto)
{
    // Legacy mode holds one channel's notes; MPE a zone's, from its master channel.
    if (legacyMode ? ! legacyChannels.contains (midiChannel) : ! isMasterChannel (midiChannel))
        return;

    if (! isValidChannel (midiChannel))
        return;

    // In legacy mode the zone goes unused, as notes are matched by channel.
    const auto zone = midiChannel == 1 ? zoneLayout.getLowerZone() : zoneLayout.getUpperZone();

    for (int i = numNotes; --i >= 0;)
    {
        auto& note = notes[static_cast<size_t> (i)];

        if (! (legacyMode ? note.midiChannel == midiChannel : zone.isUsing (note.midiChannel)))
            continue;

        if (note.keyState == juce::MPENote::keyDown && isDown)
            note.keyState = juce::MPENote::keyDownAndSustained;
        else if (note.keyState == juce::MPENote::sustained && ! isDown)
            note.keyState = juce::MPENote::off;
        else if (note.keyState == juce::MPENote::keyDownAndSustained && ! isDown)
            note.keyState = juce::MPENote::keyDown;

        // Each note in reach is reported, even if its state stayed the same, so listeners must
        // accept a repeated state. The downward loop allows removal on the way.
        const auto changed = note;

        if (changed.keyState == juce::MPENote::off)
        {
            callListeners ([&] (Listener& l) { l.noteReleased (changed); });
            removeNote (i);
        }
        else
        {
            callListeners ([&] (Listener& l) { l.noteKeyStateChanged (changed); });
        }
    }

    // Sostenuto holds only the notes already down when it is pressed, so it leaves no mark for
    // later ones.
    if (isSostenuto)
        return;

    // Remembered for noteOn, so notes started while the sustain pedal is down are held as well.
    channelSustained[channelIndex (midiChannel)] = isDown;

    if (! legacyMode)
    {
        const auto first = zone.getFirstMemberChannel();
        const auto last = zone.getLastMemberChannel();

        // The upper zone counts its members downwards, hence the min and max: with four members
        // the first is 15 and the last 12, and the loop runs from 12 to 15.
        for (int c = std::min (first, last); c <= std::max (first, last); ++c)
            if (isValidChannel (c))
                channelSustained[channelIndex (c)] = isDown;
    }
}

// Tells listeners newest first and empties the list only at the end, so no notes are shifted
// meanwhile. Stored channel values and pedal marks are not reset.
void MpeInstrument::releaseAllNotes()
{
    for (int i = numNotes; --i >= 0;)
    {
        auto& note = notes[static_cast<size_t> (i)];
        note.keyState = juce::MPENote::off;
        note.noteOffVelocity = juce::MPEValue::from7BitInt (substituteReleaseVelocity);
        const auto released = note;
        callListeners ([&] (Listener& l) { l.noteReleased (released); });
    }

    numNotes = 0;
}

//======================================================================================================
juce::MPENote MpeInstrument::getNote (int index) const noexcept
{
    if (index < 0 || index >= numNotes)
        return {};

    return notes[static_cast<size_t> (index)];
}

juce::MPENote MpeInstrument::getNote (int midiChannel, int midiNoteNumber) const noexcept
{
    const auto index = findNote (midiChannel, midiNoteNumber);
    return index >= 0 ? notes[static_cast<size_t> (index)] : juce::MPENote();
}

juce::MPENote MpeInstrument::getNoteWithID (std::uint16_t noteID) const noexcept
{
    for (int i = 0; i < numNotes; ++i)
        if (notes[static_cast<size_t> (i)].noteID == noteID)
            return notes[static_cast<size_t> (i)];

    return {};
}

// Looks only at keys still held, so it returns an invalid note if the pedal alone keeps the
// channel sounding.
juce::MPENote MpeInstrument::getMostRecentNote (int midiChannel) const noexcept
{
    const auto index = findLastPlayedNote (midiChannel);
    return index >= 0 ? notes[static_cast<size_t> (index)] : juce::MPENote();
}

// Searches all channels and includes notes held only by the pedal. JUCE compares notes by ID, so
// an older copy with different pressure or bend still matches its note.
juce::MPENote MpeInstrument::getMostRecentNoteOtherThan (juce::MPENote otherThanThisNote) const noexcept
{
    for (int i = numNotes; --i >= 0;)
        if (notes[static_cast<size_t> (i)] != otherThanThisNote)
            return notes[static_cast<size_t> (i)];

    return {};
}

// The pointer is kept without ownership and used for each later call, so a listener must be
// removed before it is destroyed.
void MpeInstrument::addListener (Listener* listener) noexcept
{
    if (listener == nullptr || numListeners >= maximumListeners)
        return;

    if (std::find (listeners.begin(), listeners.begin() + numListeners, listener) != listeners.begin() + numListeners)
        return;

    listeners[static_cast<size_t> (numListeners++)] = listener;
}

// Closes the gap and keeps the calling order. Not for use inside a callback: callListeners walks
// by index, so the listener that moves into the freed place would miss that call.
void MpeInstrument::removeListener (Listener* listener) noexcept
{
    const auto end = listeners.begin() + numListeners;
    const auto found = std::find (listeners.begin(), end, listener);

    if (found == end)
        return;

    std::copy (found + 1, end, found);
    listeners[static_cast<size_t> (--numListeners)] = nullptr;
}

//======================================================================================================
MpeInstrument::DimensionState& MpeInstrument::stateOf (Dimension dimension) noexcept
{
    switch (dimension)
    {
        case Dimension::pitchbend: return pitchbendDimension;
        case Dimension::pressure: return pressureDimension;
        case Dimension::timbre:
        default: return timbreDimension;
    }
}

// Pairs with stateOf: one picks the note's field and the other the channel's state, so the update
// methods below serve all three dimensions with the same code.
juce::MPEValue& MpeInstrument::valueOf (juce::MPENote& note, Dimension dimension) noexcept
{
    switch (dimension)
    {
        case Dimension::pitchbend: return note.pitchbend;
        case Dimension::pressure: return note.pressure;
        case Dimension::timbre:
        default: return note.timbre;
    }
}

// Neutral means centred for bend and timbre but 0 for pressure, the same values noteOff restores
// in MPE mode.
void MpeInstrument::resetLastReceivedValues() noexcept
{
    pitchbendDimension.lastValueReceived.fill (juce::MPEValue::centreValue());
    pressureDimension.lastValueReceived.fill (juce::MPEValue::minValue());
    timbreDimension.lastValueReceived.fill (juce::MPEValue::centreValue());
}

// Needs an index below numNotes. Later notes move down one place, which keeps the order of age but
// makes references and indices to them stale. Copying forwards is sound because the target starts
// before the source.
void MpeInstrument::removeNote (int index) noexcept
{
    std::copy (notes.begin() + index + 1, notes.begin() + numNotes, notes.begin() + index);
    --numNotes;
}

// At most one note can match, since noteOn ends an earlier one with the same channel and number.
int MpeInstrument::findNote (int midiChannel, int midiNoteNumber) const noexcept
{
    for (int i = 0; i < numNotes; ++i)
    {
        const auto& note = notes[static_cast<size_t> (i)];

        if (note.midiChannel == midiChannel && note.initialNote == midiNoteNumber)
            return i;
    }

    return -1;
}

// Searches from the newest note back, passing over notes that only the pedal holds.
int MpeInstrument::findLastPlayedNote (int midiChannel) const noexcept
{
    for (int i = numNotes; --i >= 0;)
    {
        const auto& note = notes[static_cast<size_t> (i)];

        if (note.midiChannel == midiChannel && isPlayed (note))
            return i;
    }

    return -1;
}

// Lowest and highest also consider notes held only by the pedal, unlike the last-played mode. With
// keys 60, 67 and 64 at indices 0, 1 and 2, lowest gives 0 and highest gives 1. All-notes tracking
// is handled in updateDimension and does not come here.
int MpeInstrument::findTrackedNote (int midiChannel, TrackingMode mode) const noexcept
{
    if (mode == TrackingMode::lastNotePlayedOnChannel)
        return findLastPlayedNote (midiChannel);

    const auto wantLowest = mode == TrackingMode::lowestNoteOnChannel;
    auto found = -1;

    for (int i = 0; i < numNotes; ++i)
    {
        const auto& note = notes[static_cast<size_t> (i)];

        if (note.midiChannel != midiChannel)
            continue;

        if (found < 0
            || (wantLowest ? note.initialNote < notes[static_cast<size_t> (found)].initialNote
                           : note.initialNote > notes[static_cast<size_t> (found)].initialNote))
            found = i;
    }

    return found;
}

juce::MPEValue MpeInstrument::initialValueForNewNote (int midiChannel, Dimension dimension) const noexcept
{
    // In MPE a note joining one that still plays on its channel starts neutral; else it takes the
    // channel's last value.
    if (! legacyMode && findLastPlayedNote (midiChannel) >= 0)
        return dimension == Dimension::pressure ? juce::MPEValue::minValue() : juce::MPEValue::centreValue();

    // stateOf has only a non-const form; the cast is used for reading and changes nothing.
    return const_cast<MpeInstrument*> (this)->stateOf (dimension).lastValueReceived[channelIndex (midiChannel)];
}

void MpeInstrument::updateDimension (int midiChannel, Dimension dimension, juce::MPEValue value)
{
    if (! isValidChannel (midiChannel))
        return;

    auto& state = stateOf (dimension);
    // Stored before the early return, so a value sent ahead of a note-on becomes the note's
    // starting value. It must also precede the master update, because updateTotalPitchbend reads
    // the master's bend from here and not from an argument.
    state.lastValueReceived[channelIndex (midiChannel)] = value;

    if (numNotes == 0)
        return;

    if (isMemberChannel (midiChannel))
    {
        if (state.trackingMode == TrackingMode::allNotesOnChannel)
        {
            // Reaches notes held only by the pedal as well as those whose keys are down.
            for (int i = numNotes; --i >= 0;)
                if (notes[static_cast<size_t> (i)].midiChannel == midiChannel)
                    updateDimensionForNote (notes[static_cast<size_t> (i)], dimension, value);
        }
        else if (const auto index = findTrackedNote (midiChannel, state.trackingMode); index >= 0)
        {
            updateDimensionForNote (notes[static_cast<size_t> (index)], dimension, value);
        }
    }
    else if (isMasterChannel (midiChannel))
    {
        updateDimensionMaster (midiChannel == 1, dimension, value);
    }
}

// Master pressure and timbre overwrite the value of each note in the zone. Master bend leaves the
// note's own bend alone, and listeners are told without a check for change.
void MpeInstrument::updateDimensionMaster (bool lowerZone, Dimension dimension, juce::MPEValue value)
{
    const auto zone = lowerZone ? zoneLayout.getLowerZone() : zoneLayout.getUpperZone();

    if (! zone.isActive())
        return;

    for (int i = numNotes; --i >= 0;)
    {
        auto& note = notes[static_cast<size_t> (i)];

        if (! zone.isUsing (note.midiChannel))
            continue;

        if (dimension == Dimension::pitchbend)
        {
            // The master bend moves the note's total, not its own bend.
            updateTotalPitchbend (note);
            dimensionChanged (note, dimension);
        }
        else if (valueOf (note, dimension) != value)
        {
            valueOf (note, dimension) = value;
            dimensionChanged (note, dimension);
        }
    }
}

void MpeInstrument::updateDimensionForNote (juce::MPENote& note, Dimension dimension, juce::MPEValue value)
{
    // An unchanged value ends here, so listeners are not called for repeated messages.
    if (valueOf (note, dimension) == value)
        return;

    valueOf (note, dimension) = value;

    // The total depends on the note's own bend, so it is renewed before listeners receive the
    // note.
    if (dimension == Dimension::pitchbend)
        updateTotalPitchbend (note);

    dimensionChanged (note, dimension);
}

void MpeInstrument::dimensionChanged (const juce::MPENote& note, Dimension dimension)
{
    const auto changed = note;

    switch (dimension)
    {
        case Dimension::pressure: callListeners ([&] (Listener& l) { l.notePressureChanged (changed); }); break;
        case Dimension::timbre: callListeners ([&] (Listener& l) { l.noteTimbreChanged (changed); }); break;
        case Dimension::pitchbend: callListeners ([&] (Listener& l) { l.notePitchbendChanged (changed); }); break;
    }
}

// Legacy mode scales the note's bend by one range. MPE adds the note's bend and its master's, each
// with its own range: with ranges of 48 and 2, a note bent half way up under a master fully up
// gives 24 + 2 = 26 semitones.
void MpeInstrument::updateTotalPitchbend (juce::MPENote& note) const noexcept
{
    if (legacyMode)
    {
        note.totalPitchbendInSemitones = note.pitchbend.asSignedFloat() * static_cast<float> (legacyBendRange);
        return;
    }

    // A note outside every active zone keeps the total it has.
    const auto inZone = [&note] (const juce::MPEZone& z) { return z.isActive() && z.isUsing (note.midiChannel); };
    auto zone = zoneLayout.getLowerZone();

    if (! inZone (zone))
    {
        zone = zoneLayout.getUpperZone();

        if (! inZone (zone))
            return;
    }

    // A note on the master channel has no bend of its own here; otherwise the same wheel movement
    // would count twice, once in each range.
    const auto noteBend = zone.isUsingChannelAsMemberChannel (note.midiChannel)
        ? note.pitchbend.asSignedFloat() * static_cast<float> (zone.perNotePitchbendRange)
        : 0.0f;
    const auto masterBend = pitchbendDimension.lastValueReceived[channelIndex (zone.getMasterChannel())].asSignedFloat()
        * static_cast<float> (zone.masterPitchbendRange);
    note.totalPitchbendInSemitones = noteBend + masterBend;
}
} // namespace torvane::synth
