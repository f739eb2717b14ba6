#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace torvane::synth
{
/** A layer's MPE note tracking: zone layout or legacy mode, the playing notes and their pitch-bend,
    pressure and timbre dimensions, sustain and sostenuto, told to listeners as they change. It behaves
    as JUCE's MPEInstrument does, but keeps its notes in fixed storage so nothing allocates on the audio
    thread, and takes no lock (the layer calls it on the audio thread only).

    Two things are the layer's own: in legacy mode polyphonic key pressure drives the pressed note's
    pressure (widened to 14 bits), and a channel's pressure drops to 0 once its last key is up, so the
    next note there starts without pressure. It starts in legacy mode over channels 1-16. */
class MpeInstrument
{
public:
    static constexpr int memberChannels = 15;
    static constexpr int notePitchbendRange = 48;
    static constexpr int masterPitchbendRange = 2;
    static constexpr int legacyPitchbendRange = 2;
    /** Notes are unique by channel and note number, so this many is every note there can be. */
    static constexpr int maximumNotes = 16 * 128;
    static constexpr int maximumListeners = 4;

    using TrackingMode = juce::MPEInstrument::TrackingMode;

    /** The same calls as JUCE's MPEInstrument::Listener, made at the same moments. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void noteAdded (juce::MPENote) {}
        virtual void notePressureChanged (juce::MPENote) {}
        virtual void notePitchbendChanged (juce::MPENote) {}
        virtual void noteTimbreChanged (juce::MPENote) {}
        virtual void noteKeyStateChanged (juce::MPENote) {}
        virtual void noteReleased (juce::MPENote) {}
        virtual void zoneLayoutChanged() {}
    };

    MpeInstrument();

    MpeInstrument (const MpeInstrument&) = delete;
    MpeInstrument& operator= (const MpeInstrument&) = delete;

    /** Zone layout with a lower zone of 15 member channels (MPE on), or legacy mode over channels 1-16. */
    void setMpeEnabled (bool shouldBeEnabled);

    /** A 7-bit key-pressure value widened to 14 bits, centre 64 to 8192, 127 to 16383. */
    static int widenPolyPressure (int value) noexcept;

    //==================================================================================================
    juce::MPEZoneLayout getZoneLayout() const noexcept { return zoneLayout; }
    /** Releases every note, leaves legacy mode and takes the layout. */
    void setZoneLayout (juce::MPEZoneLayout newLayout);
    /** Releases every note and treats the channels in the range as note channels with no master. Does
        nothing when legacy mode is on already. */
    void enableLegacyMode (int pitchbendRange = 2, juce::Range<int> channelRange = juce::Range<int> (1, 17));
    bool isLegacyModeEnabled() const noexcept { return legacyMode; }
    juce::Range<int> getLegacyModeChannelRange() const noexcept { return legacyChannels; }
    int getLegacyModePitchbendRange() const noexcept { return legacyBendRange; }

    bool isMemberChannel (int midiChannel) const noexcept;
    bool isMasterChannel (int midiChannel) const noexcept;
    bool isUsingChannel (int midiChannel) const noexcept;

    void setPressureTrackingMode (TrackingMode mode) noexcept { pressureDimension.trackingMode = mode; }
    void setPitchbendTrackingMode (TrackingMode mode) noexcept { pitchbendDimension.trackingMode = mode; }
    void setTimbreTrackingMode (TrackingMode mode) noexcept { timbreDimension.trackingMode = mode; }

    //==================================================================================================
    /** Turns a MIDI message into the calls below (and feeds the zone layout its RPN messages). */
    void processNextMidiEvent (const juce::MidiMessage& message);

    void noteOn (int midiChannel, int midiNoteNumber, juce::MPEValue velocity);
    void noteOff (int midiChannel, int midiNoteNumber, juce::MPEValue velocity);
    void pitchbend (int midiChannel, juce::MPEValue value);
    void pressure (int midiChannel, juce::MPEValue value);
    void timbre (int midiChannel, juce::MPEValue value);
    void polyAftertouch (int midiChannel, int midiNoteNumber, juce::MPEValue value);
    void sustainPedal (int midiChannel, bool isDown);
    void sostenutoPedal (int midiChannel, bool isDown);
    /** Ends every note, telling the listeners. */
    void releaseAllNotes();

    //==================================================================================================
    int getNumPlayingNotes() const noexcept { return numNotes; }
    /** The note at an index, oldest first; an invalid note past the end. */
    juce::MPENote getNote (int index) const noexcept;
    juce::MPENote getNote (int midiChannel, int midiNoteNumber) const noexcept;
    juce::MPENote getNoteWithID (std::uint16_t noteID) const noexcept;
    juce::MPENote getMostRecentNote (int midiChannel) const noexcept;
    juce::MPENote getMostRecentNoteOtherThan (juce::MPENote otherThanThisNote) const noexcept;

    /** Adding a listener twice, or more than the maximum, changes nothing. */
    void addListener (Listener* listener) noexcept;
    void removeListener (Listener* listener) noexcept;

private:
    enum class Dimension
    {
        pitchbend,
        pressure,
        timbre
    };

    struct DimensionState
    {
        TrackingMode trackingMode = TrackingMode::lastNotePlayedOnChannel;
        std::array<juce::MPEValue, 16> lastValueReceived {};
    };

    static constexpr std::uint8_t noLowerBits = 0xff;

    DimensionState& stateOf (Dimension dimension) noexcept;
    static juce::MPEValue& valueOf (juce::MPENote& note, Dimension dimension) noexcept;

    void resetLastReceivedValues() noexcept;
    void removeNote (int index) noexcept;
    int findNote (int midiChannel, int midiNoteNumber) const noexcept;
    int findLastPlayedNote (int midiChannel) const noexcept;
    int findTrackedNote (int midiChannel, TrackingMode mode) const noexcept;
    juce::MPEValue initialValueForNewNote (int midiChannel, Dimension dimension) const noexcept;
    void updateDimension (int midiChannel, Dimension dimension, juce::MPEValue value);
    void updateDimensionMaster (bool lowerZone, Dimension dimension, juce::MPEValue value);
    void updateDimensionForNote (juce::MPENote& note, Dimension dimension, juce::MPEValue value);
    void dimensionChanged (const juce::MPENote& note, Dimension dimension);
    void updateTotalPitchbend (juce::MPENote& note) const noexcept;
    void handleController (const juce::MidiMessage& message);
    void handleSustainOrSostenuto (int midiChannel, bool isDown, bool isSostenuto);
    void releaseChannelNotes (const juce::MidiMessage& message);
    void releaseAt (int index);

    template <typename Callback>
    void callListeners (Callback&& callback)
    {
        for (int i = 0; i < numListeners; ++i)
            callback (*listeners[static_cast<size_t> (i)]);
    }

    std::array<juce::MPENote, maximumNotes> notes;
    int numNotes = 0;
    juce::MPEZoneLayout zoneLayout;
    std::array<Listener*, maximumListeners> listeners {};
    int numListeners = 0;

    std::array<std::uint8_t, 16> pressureLowerBits {};
    std::array<std::uint8_t, 16> timbreLowerBits {};
    std::array<bool, 16> channelSustained {};

    bool legacyMode = false;
    juce::Range<int> legacyChannels { 1, 17 };
    int legacyBendRange = 2;

    DimensionState pitchbendDimension, pressureDimension, timbreDimension;
};
} // namespace torvane::synth
