#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace torvane::midi
{
/** The notes a MIDI generator (arpeggiator, chord generator) emitted during one render call, each paired
    with the key that produced it, so that the layer can give a generated note that key's expression.

    Both logs are fixed arrays: nothing here allocates. Once a log is full, later emissions of the same
    call go unrecorded. */
template <int Capacity>
class GeneratedNoteTracker
{
public:
    static constexpr int capacity = Capacity;

    struct Record
    {
        std::int32_t note = 0;
        float velocity = 0.0f;
        std::int32_t channel = 1;
        std::int32_t sourceNote = 0;
        float sourceVelocity = 0.0f;
        std::int32_t sourceChannel = 1;
    };

    struct Log
    {
        std::array<Record, Capacity> records {};
        std::int32_t count = 0;
        std::int32_t readPosition = 0;

        void clear() noexcept { count = readPosition = 0; }

        void add (const Record& record) noexcept
        {
            if (count < Capacity)
                records[static_cast<std::size_t> (count++)] = record;
        }

        /** The first unread record of this generated note, from the read position on; the read position
            moves past it. Null when there is none. */
        const Record* take (int note, int channel) noexcept
        {
            for (auto i = readPosition; i < count; ++i)
            {
                const auto& record = records[static_cast<std::size_t> (i)];

                if (record.note == note && record.channel == channel)
                {
                    readPosition = i + 1;
                    return &record;
                }
            }

            return nullptr;
        }
    };

    Log& getLog (bool noteOns) noexcept { return noteOns ? noteOnLog : noteOffLog; }
    const Log& getNoteOnLog() const noexcept { return noteOnLog; }
    const Log& getNoteOffLog() const noexcept { return noteOffLog; }

protected:
    void clearLogs() noexcept
    {
        noteOnLog.clear();
        noteOffLog.clear();
    }

    Log noteOnLog;
    Log noteOffLog;
};
} // namespace torvane::midi
