/*
 * Stands in for the processor's synthesiser layers, so a test can read back what each layer was
 * handed. The factory builds a layer when called and gives the caller ownership, while a raw
 * pointer to it stays behind for the test. Each render call then adds one entry with its range and
 * a copy of its MIDI. Those pointers hold only as long as the owner keeps the layers, and the
 * factory captures its maker, which must outlive it.
 */
#pragma once

#include <LayerSynth.h>

#include <array>
#include <memory>
#include <vector>

namespace torvane::test
{
/** A silent layer that records what the processor hands it. */
class RecordingLayerSynth : public LayerSynth
{
public:
    struct Event
    {
        int position = 0;
        std::array<juce::uint8, 3> bytes {};
    };

    struct RenderCall
    {
        int startSample = 0;
        int numSamples = 0;
        std::vector<Event> events;
    };

    void prepare (const juce::dsp::ProcessSpec& spec) override { preparedSpec = spec; }

    void renderNextBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi, int startSample, int numSamples) override
    {
        RenderCall call { startSample, numSamples, {} };
        for (const auto metadata : midi)
        {
            // Unused bytes stay zero for short messages, and anything past the third byte is
            // dropped.
            Event event { metadata.samplePosition, {} };
            for (int i = 0; i < std::min (metadata.numBytes, 3); ++i)
                event.bytes[static_cast<size_t> (i)] = metadata.data[i];
            call.events.push_back (event);
        }
        renderCalls.push_back (std::move (call));
    }

    void allNotesOff (int, bool allowTailOff) override
    {
        ++allNotesOffCount;
        lastAllNotesOffAllowedTailOff = allowTailOff;
    }

    void updateMpeMode() override { ++mpeUpdates; }

    /** Every event of every recorded call, with positions counted from the start of the host block. */
    std::vector<Event> allEvents() const
    {
        // Event positions count from their own call, so an event at 5 in a call starting at 32
        // comes out at 37.
        std::vector<Event> events;
        for (const auto& call : renderCalls)
            for (auto event : call.events)
                events.push_back ({ event.position + call.startSample, event.bytes });
        return events;
    }

    juce::dsp::ProcessSpec preparedSpec {};
    std::vector<RenderCall> renderCalls;
    int allNotesOffCount = 0;
    // Reads true before the first call too, so check it together with the count.
    bool lastAllNotesOffAllowedTailOff = true;
    int mpeUpdates = 0;
};

/** A factory for the processor that keeps a pointer to each layer it builds. */
struct RecordingLayers
{
    RecordingLayerSynth* layerA = nullptr;
    RecordingLayerSynth* layerB = nullptr;

    LayerSynthFactory factory()
    {
        return [this] (int layer)
        {
            auto synth = std::make_unique<RecordingLayerSynth>();
            (layer == 1 ? layerA : layerB) = synth.get();
            return synth;
        };
    }

    void clear()
    {
        // Both layers must have been built before this runs, since both pointers are dereferenced.
        // The prepared spec, the tail-off flag and the MPE count are kept.
        for (auto* layer : { layerA, layerB })
        {
            layer->renderCalls.clear();
            layer->allNotesOffCount = 0;
        }
    }
};
} // namespace torvane::test
