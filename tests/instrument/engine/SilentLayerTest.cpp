// A layer with nothing to sound skips its blocks: whatever it skips must leave it exactly where the full
// path would, so the first note after any silence sounds bit for bit as it did before.

#include "support/AllocationCounter.h"
#include "support/InstrumentPlayer.h"

#include <KV_Shared_Lib/dsp/KV_Random.h>
#include <engine/LFO.h>
#include <engine/NoiseGenerator.h>
#include <parameters/XmodParameters.h>
#include <xmod/Xadsr.h>
#include <xmod/Xlfo.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;

    constexpr double rate = 48000.0;
    constexpr std::uint64_t seed = 23;

    /** One step of a session: MIDI and settings before a stretch of audio. */
    struct Step
    {
        std::function<void (InstrumentPlayer&)> before;
        int samples = 0;
    };

    struct Session
    {
        std::vector<float> audio;
        int restingBlocks = 0; // blocks after which a layer rested: the silent path was taken
    };

    /** The instrument from a fixed seed, both layers stacked, through the steps in host blocks of 512. */
    Session play (bool skipSilentBlocks, const std::function<void (InstrumentPlayer&)>& setup, const std::vector<Step>& steps)
    {
        kelvra::random::setSeed (seed);
        auto player = InstrumentPlayer::plain (rate);
        player->set (ids::layers::Mode, 2.0f); // Stack
        setup (*player);

        for (const auto layer : { 1, 2 })
            player->layer (layer).setSkipsSilentBlocks (skipSilentBlocks);

        Session session;

        for (const auto& step : steps)
        {
            if (step.before)
                step.before (*player);

            for (int done = 0; done < step.samples; done += InstrumentPlayer::blockSize)
            {
                const auto& block = player->renderBlock();

                for (int channel = 0; channel < block.getNumChannels(); ++channel)
                    session.audio.insert (session.audio.end(), block.getReadPointer (channel),
                                          block.getReadPointer (channel) + block.getNumSamples());

                player->midi.clear();
                session.restingBlocks += player->layer (1).isResting() || player->layer (2).isResting() ? 1 : 0;
            }
        }

        return session;
    }

    void chord (InstrumentPlayer& player, bool on)
    {
        for (const auto note : { 48, 55, 60, 64 })
            player.message (on ? juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100))
                               : juce::MidiMessage::noteOff (1, note));
    }

    /** Silence, a chord, its release and tails, silence, the chord again: the script every case plays. */
    std::vector<Step> script()
    {
        return { { {}, 96000 },
                 { [] (InstrumentPlayer& p) { chord (p, true); }, 24000 },
                 { [] (InstrumentPlayer& p) { chord (p, false); }, 192000 },
                 { [] (InstrumentPlayer& p) { chord (p, true); }, 24000 } };
    }

    void setLfo (InstrumentPlayer& p, bool triangle, bool sampleAndHold)
    {
        for (const auto layer : { 1, 2 })
        {
            p.set (ids::lfo::Triangle, triangle ? 1.0f : 0.0f, layer);
            p.set (ids::lfo::Square, triangle ? 1.0f : 0.0f, layer);
            p.set (ids::lfo::SampleAndHold, sampleAndHold ? 1.0f : 0.0f, layer);
            p.set (ids::lfo::Frequency, 0.37f, layer);
            p.set (ids::lfo::SampleAndHoldRate, 0.61f, layer);
            p.set (ids::lfo::InitialAmount, 1.0f, layer);
            p.set (ids::wheelmod::Filter, 1.0f, layer);
            p.set (ids::wheelmod::Freq1, 1.0f, layer);
            p.set (ids::wheelmod::SourceMix, 0.3f, layer);
        }
    }

    void setXmod (InstrumentPlayer& p)
    {
        for (const auto* id : { "FilterCutoff", "Osc1PulseWidth", "LayerVolume" })
            for (const auto layer : { 1, 2 })
            {
                p.set (XmodParameters::getXlfoParamId (id, xmod::Xlfo::Amount), 0.5f, layer);
                p.set (XmodParameters::getXadsrParamId (id, xmod::Xadsr::Amount), 0.5f, layer);
            }
    }

    struct Case
    {
        const char* name;
        std::function<void (InstrumentPlayer&)> setup;
        std::vector<Step> steps;
        bool mustRest = true;
    };

    std::vector<Case> cases()
    {
        const auto none = [] (InstrumentPlayer&) {};
        auto changesInSilence = script();
        // Settings moved while nothing sounds: a parameter ramp, a layer soloed and back, an effect
        // switched on and off again, so its tail fades in the silence.
        changesInSilence.insert (changesInSilence.begin() + 1,
                                 { { [] (InstrumentPlayer& p) { p.set (ids::filter::Cutoff, 0.4f, 1); }, 24000 },
                                   { [] (InstrumentPlayer& p) { p.set (ids::fx::DelayEnableA, 1.0f); }, 4096 },
                                   { [] (InstrumentPlayer& p) { p.set (ids::fx::DelayEnableA, 0.0f); }, 24000 },
                                   { [] (InstrumentPlayer& p) { p.set (ids::voicing::Polyphony, 3.0f, 2); }, 24000 } });
        // Settings that sleeping voices catch up only when they wake, moved just before the last chord.
        changesInSilence.insert (changesInSilence.end() - 1,
                                 { [] (InstrumentPlayer& p)
                                   {
                                       for (const auto layer : { 1, 2 })
                                       {
                                           p.set (ids::controls::Volume, 0.6f, layer);
                                           p.set (ids::controls::PanSpread, 0.8f, layer);
                                           p.set (ids::filter::Cutoff, 0.7f, layer);
                                       }
                                   },
                                   2048 });

        return {
            { "plain", none, script() },
            { "lfoClocks", [] (InstrumentPlayer& p) { setLfo (p, false, true); }, script() },
            { "lfoWaveforms", [] (InstrumentPlayer& p) { setLfo (p, true, true); }, script() },
            { "xmod", [] (InstrumentPlayer& p) { setXmod (p); }, script() },
            { "tails",
              [] (InstrumentPlayer& p)
              {
                  setLfo (p, true, false);
                  p.set (ids::fx::Slot1, 1.0f);
                  p.set (ids::fx::Slot1EnableA, 1.0f);
                  p.set (ids::fx::DelayEnableB, 1.0f);
                  p.set (ids::fx::ReverbEnableB, 1.0f);
              },
              script(), false },
            { "delayTail",
              [] (InstrumentPlayer& p)
              {
                  // An echo rests once its line has held nothing audible for a whole ring (2^18 samples).
                  p.set (ids::fx::DelayEnableA, 1.0f);
                  p.set (ids::fx::DelayEnableB, 1.0f);
                  p.set (ids::delay::Level, 0.5f);
                  p.set (ids::delay::TimeLeft, 0.05f);
                  p.set (ids::delay::TimeRight, 0.07f);
                  p.set (ids::delay::ModDepth, 0.6f);
              },
              { { {}, 24000 },
                { [] (InstrumentPlayer& p) { chord (p, true); }, 24000 },
                { [] (InstrumentPlayer& p) { chord (p, false); }, 408000 },
                { [] (InstrumentPlayer& p) { chord (p, true); }, 24000 } } },
            { "chordsAndArp",
              [] (InstrumentPlayer& p)
              {
                  p.set (ids::chords::Enable, 1.0f, 1);
                  p.set (ids::arp::Enable, 1.0f, 2);
              },
              script() },
            { "changesInSilence", [] (InstrumentPlayer& p) { setLfo (p, true, true); }, changesInSilence },
        };
    }
} // namespace

TEST (SilentLayer, SkippedBlocksLeaveEveryLayerWhereTheFullPathWould)
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        const auto full = play (false, c.setup, c.steps);
        const auto skipped = play (true, c.setup, c.steps);

        EXPECT_EQ (full.restingBlocks, 0);

        if (c.mustRest)
        {
            EXPECT_GT (skipped.restingBlocks, 100);
        }

        ASSERT_EQ (full.audio.size(), skipped.audio.size());
        EXPECT_EQ (std::memcmp (full.audio.data(), skipped.audio.data(), full.audio.size() * sizeof (float)), 0);

        auto peak = 0.0f;
        for (const auto x : skipped.audio)
            peak = std::max (peak, std::abs (x));

        EXPECT_GT (peak, 0.01f); // the chords sounded
    }
}

TEST (SilentLayer, ASilentBlockAllocatesNothing)
{
    auto player = InstrumentPlayer::plain (rate);
    setLfo (*player, true, true);

    for (int i = 0; i < 8; ++i)
        player->renderBlock();

    ASSERT_TRUE (player->layer (1).isResting());

    const ScopedAllocationCounter counter;
    for (int i = 0; i < 64; ++i)
        player->renderBlock();

    EXPECT_EQ (counter.getCount(), 0u);
}

/** One unit processed, the other skipped, through blocks of many lengths up to 512. */
template <typename Unit>
void moveBothWays (Unit& processed, Unit& skipped, int blocks)
{
    for (int block = 0; block < blocks; ++block)
    {
        const auto length = 1 + (block * 97) % 512;
        processed.process (length);
        skipped.skip (length);
    }
}

TEST (SilentLayer, LfoSkipMovesLikeProcess)
{
    // The clocks' closed form against the per-sample loop: rates across the range, blocks across
    // several wraps, with and without a waveform.
    for (const auto rateValue : { 0.0f, 0.013f, 0.2f, 0.37f, 0.5f, 0.77f, 0.999f, 1.0f })
        for (const auto triangle : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "rate " << rateValue << (triangle ? " triangle" : ""));
            dsp::DawSyncHandler tempo;
            dsp::LFO processed (tempo), skipped (tempo);

            for (auto* lfo : { &processed, &skipped })
            {
                lfo->prepare (48000.0f, 512);
                lfo->setRate (rateValue, true);
                lfo->setSampleHoldRate (1.0f - rateValue, true);
                lfo->setTriangle (triangle);
                lfo->setSampleAndHold (true);
            }

            moveBothWays (processed, skipped, 2000);

            // The held value first, then the phase through a waveform.
            for (const auto holding : { true, false })
            {
                for (auto* lfo : { &processed, &skipped })
                {
                    lfo->setSampleAndHold (holding);
                    lfo->setTriangle (! holding);
                    lfo->process (64);
                }

                EXPECT_EQ (std::memcmp (processed.getOutput(), skipped.getOutput(), 64 * sizeof (float)), 0);
            }
        }
}

TEST (SilentLayer, NoiseSkipMovesLikeProcess)
{
    dsp::NoiseGenerator processed (5u), skipped (5u);
    processed.prepare (512);
    skipped.prepare (512);

    moveBothWays (processed, skipped, 300);

    processed.process (512);
    skipped.process (512);
    EXPECT_EQ (std::memcmp (processed.getBlockData(), skipped.getBlockData(), 512 * sizeof (float)), 0);
}
} // namespace torvane::test
