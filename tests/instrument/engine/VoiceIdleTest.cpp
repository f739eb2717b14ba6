#include "support/LayerSynthHarness.h"
#include <constants/ParameterIds.h>

#include <gtest/gtest.h>

namespace ids = torvane::parameter::ids;

namespace torvane::synth
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int note = 60;

    /* An idle voice stops working once nothing of it moves, and catches up on what its settings changed
       meanwhile when it is next needed: a note then starts exactly where an awake voice would. */
    TEST (VoiceIdle, AVoiceThatSleptThroughSettingChangesStartsFromTheSettingsAsTheyAre)
    {
        test::LayerSynthHarness h { rate };
        h.setPlainPatch();
        h.set (ids::filter::Cutoff, 0.3f);
        h.render (static_cast<int> (rate)); // long enough for every ramp to arrive

        // Changed while no note plays: the 10 ms resonance ramp and the unused model's cutoff smoothing
        // run during the idle half second that follows.
        constexpr float resonance = 0.8f;
        h.set (ids::filter::Resonance, resonance);
        h.set (ids::filter::Cutoff, 0.7f);
        h.render (static_cast<int> (rate / 2));

        h.noteOn (note);
        h.render (test::LayerSynthHarness::subBlockSize);

        const auto index = h.voicePlaying (note);
        ASSERT_GE (index, 0);
        auto& voice = h.voice (index);

        EXPECT_FLOAT_EQ (dsp::Rev12Vcf::resonanceCurveAt (resonance), voice.getRev12Filter().getResonance());

        auto& unused = voice.getRev3Filter();
        const auto target = unused.computeBaseCutoffTarget() * unused.getKeyFactor();
        EXPECT_NEAR (target, unused.getSmoothedBaseCutoff(), 1.0e-4f * target);

        // The other voices slept through the same changes and wake for their notes the same way.
        h.noteOn (note + 7);
        h.render (test::LayerSynthHarness::subBlockSize);
        const auto second = h.voicePlaying (note + 7);
        ASSERT_GE (second, 0);
        EXPECT_FLOAT_EQ (dsp::Rev12Vcf::resonanceCurveAt (resonance), h.voice (second).getRev12Filter().getResonance());
    }
} // namespace
} // namespace torvane::synth
