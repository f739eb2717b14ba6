#include "FxTestKit.h"

#include <constants/ParameterIds.h>
#include <engine/fx/Chorus.h>
#include <engine/fx/Delay.h>
#include <engine/fx/Reverb.h>
#include <support/SignalMeasure.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iomanip>

namespace torvane::test
{
namespace
{
    constexpr int blockSize = 32;

    /** Sound for a fifth of a second, then silence, then sound again; silence comes as positive zeros for
        the effect that may rest and as negative zeros for its twin, which then never rests (the sign is
        the only difference the arithmetic sees, and it leaves every state the same). */
    struct Scene
    {
        double sampleRate;
        int silentSamples;
        bool startsSilent = false; // the first fifth of a second is silence too

        int length() const { return 2 * soundSamples() + silentSamples; }
        int soundSamples() const { return static_cast<int> (sampleRate / 5); }

        float sample (int i, bool negativeSilence) const
        {
            const auto sound = (i < soundSamples() && ! startsSilent) || i >= soundSamples() + silentSamples;

            if (! sound)
                return negativeSilence ? -0.0f : 0.0f;

            return 0.5f * static_cast<float> (std::sin (0.0627 * i) + 0.3 * std::sin (0.31 * i));
        }
    };

    /** Runs the scene through two effects block by block (process (block, twin)); asleep() tells whether the
        resting one rests. Every output sample must match, to the bit wherever it is not zero. */
    void expectRestingChangesNothing (const Scene& scene, const std::function<void (juce::AudioBuffer<float>&, bool)>& process,
                                      const std::function<bool()>& asleep)
    {
        juce::ScopedNoDenormals noDenormals;
        juce::AudioBuffer<float> resting (2, blockSize), awake (2, blockSize);
        auto restedBlocks = 0;

        for (int start = 0; start + blockSize <= scene.length(); start += blockSize)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    resting.setSample (c, i, scene.sample (start + i, false));
                    awake.setSample (c, i, scene.sample (start + i, true));
                }

            process (resting, false);
            process (awake, true);
            restedBlocks += asleep() ? 1 : 0;

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto a = resting.getSample (c, i), b = awake.getSample (c, i);
                    ASSERT_TRUE (a == b && (a == 0.0f || std::memcmp (&a, &b, sizeof (float)) == 0))
                        << "sample " << start + i << " channel " << c << ": " << std::hexfloat << a << " vs " << b;
                }
        }

        EXPECT_GT (restedBlocks, 10) << "the effect came to rest in the silence";
    }

    /** An effect beside the dry signal (delay or reverb) and its twin, through the scene twice: resting
        within its own process, and skipped by a sleeping layer while it rests. */
    template <typename Effect>
    void expectAuxRestingChangesNothing (const juce::dsp::ProcessSpec& spec, const Scene& scene, Effect& effect, Effect& twin)
    {
        for (auto* unit : { &effect, &twin })
            unit->prepare (spec);

        for (const auto sleeperSkips : { false, true })
        {
            SCOPED_TRACE (sleeperSkips ? "the layer skips the resting effect" : "the effect rests within its own process");

            for (auto* unit : { &effect, &twin })
                unit->reset();

            expectRestingChangesNothing (
                scene,
                [&] (juce::AudioBuffer<float>& buffer, bool isTwin)
                {
                    if (sleeperSkips && ! isTwin && effect.isResting() && buffer.getMagnitude (0, blockSize) == 0.0f)
                        effect.skip (blockSize);
                    else
                        (isTwin ? twin : effect).process (buffer, 0, blockSize, 1.0f);
                },
                [&] { return effect.isResting(); });
        }
    }
} // namespace

struct EffectRestTest : ::testing::Test
{
    FxTestKit kit;
};

/** A chorus and its twin, prepared and switched on alike: one is let rest, the other always processes. */
struct SwitchedOnChoruses
{
    explicit SwitchedOnChoruses (FxTestKit& kit) : chorus (kit.parameters), twin (kit.parameters)
    {
        for (auto* unit : { &chorus, &twin })
        {
            unit->prepare (kit.spec());
            unit->setSwitch (true);
        }
    }

    dsp::Chorus chorus, twin;
};

TEST_F (EffectRestTest, AChorusRestsOnceItsRingIsSilentAndWakesAsIfItNeverSlept)
{
    for (const auto mode : { 1.0f, 2.0f, 4.0f })
    {
        SCOPED_TRACE ("mode " + std::to_string (mode));
        kit.set ("ChorusMode", mode);
        kit.set ("ChorusRate", 3.0f);
        kit.set ("ChorusMix", 0.7f);
        kit.settle();

        SwitchedOnChoruses pair (kit);
        auto& chorus = pair.chorus;
        auto& twin = pair.twin;

        expectRestingChangesNothing (
            { kit.sampleRate, static_cast<int> (kit.sampleRate * 1.5) },
            [&] (juce::AudioBuffer<float>& buffer, bool isTwin)
            {
                juce::dsp::AudioBlock<float> block (buffer);
                (isTwin ? twin : chorus).process (juce::dsp::ProcessContextReplacing<float> (block));
            },
            [&] { return chorus.restsInSilence() && ! chorus.isResting(); });
    }
}

TEST_F (EffectRestTest, AChorusSwitchedOnInSilenceRestsOnceItsMixHasFadedIn)
{
    // A fresh chorus fades its wet signal in; the silence written meanwhile counts, so it rests as soon as
    // the fade ends rather than a whole ring later.
    kit.set ("ChorusMode", 2.0f);
    kit.set ("ChorusMix", 0.6f);
    kit.settle();

    SwitchedOnChoruses pair (kit);
    auto& chorus = pair.chorus;
    auto& twin = pair.twin;

    expectRestingChangesNothing (
        { kit.sampleRate, static_cast<int> (kit.sampleRate * 0.2), true },
        [&] (juce::AudioBuffer<float>& buffer, bool isTwin)
        {
            juce::dsp::AudioBlock<float> block (buffer);
            (isTwin ? twin : chorus).process (juce::dsp::ProcessContextReplacing<float> (block));
        },
        [&] { return chorus.restsInSilence() && ! chorus.isResting(); });
}

TEST_F (EffectRestTest, ASleepingLayerSkipsItsChorusAndWakesItWhereItWouldHaveBeen)
{
    kit.set ("ChorusMode", 4.0f);
    kit.set ("ChorusRate", 2.0f);
    kit.set ("ChorusMix", 0.5f);
    kit.settle();

    SwitchedOnChoruses pair (kit);
    auto& chorus = pair.chorus;
    auto& twin = pair.twin;

    expectRestingChangesNothing (
        { kit.sampleRate, static_cast<int> (kit.sampleRate * 2) },
        [&] (juce::AudioBuffer<float>& buffer, bool isTwin)
        {
            juce::dsp::AudioBlock<float> block (buffer);

            // The layer stops calling a resting effect and only tells it how much silence went by.
            if (! isTwin && chorus.restsInSilence() && buffer.getMagnitude (0, blockSize) == 0.0f)
                chorus.skipSilence (blockSize);
            else
                (isTwin ? twin : chorus).process (juce::dsp::ProcessContextReplacing<float> (block));
        },
        [&] { return chorus.restsInSilence(); });
}

TEST_F (EffectRestTest, AReverbRestsOnceItsTailHasDiedAndWakesAsIfItNeverSlept)
{
    kit.set ("ReverbLevel", 0.8f);
    kit.set ("ReverbDecay", 0.3f);
    kit.set ("ReverbModDpth", 1.0f);
    kit.set ("ReverbPredelay", 0.05f);
    kit.settle();

    dsp::Reverb reverb (kit.parameters, kit.instanceSettings), twin (kit.parameters, kit.instanceSettings);
    expectAuxRestingChangesNothing (kit.spec(), { kit.sampleRate, static_cast<int> (kit.sampleRate * 8) }, reverb, twin);
}

TEST_F (EffectRestTest, ADelayRestsOnceItsEchoesHaveDiedAndWakesAsIfItNeverSlept)
{
    namespace ids = parameter::ids::delay;

    struct Setting
    {
        const char* name;
        float feedback, highPass;
        bool crossfeed;
    };

    // The high-pass at 0 passes the rounding of its sums as a constant, which must still count as silence.
    for (const auto& setting : { Setting { "feedback, no high-pass", 0.3f, 0.0f, false },
                                 Setting { "ping-pong through the high-pass", 0.4f, 0.4f, true } })
    {
        kit.set (ids::Level, 0.8f);
        kit.set (ids::Feedback, setting.feedback);
        kit.set (ids::HighPassFilter, setting.highPass);
        kit.set (ids::Crossfeed, setting.crossfeed ? 1.0f : 0.0f);
        kit.set (ids::TimeLeft, 0.05f);
        kit.set (ids::TimeRight, 0.08f);
        kit.set (ids::ModDepth, 0.7f);
        kit.set (ids::ModFrequency, 0.4f);
        kit.settle();

        SCOPED_TRACE (setting.name);
        dsp::Delay delay (kit.parameters, kit.dawSyncHandler), twin (kit.parameters, kit.dawSyncHandler);
        expectAuxRestingChangesNothing (kit.spec(), { kit.sampleRate, static_cast<int> (kit.sampleRate * 16) }, delay, twin);
    }
}
} // namespace torvane::test
