// Plays every factory patch as the build places it the way a player does, beyond the level phrase: a fast
// line of short notes at mixed velocities (balance against the rest of the set), one note soft and hard
// (touch), and sixteen overlapping notes struck at velocity 127 (headroom of a dense song).

#include "support/RunTool.h"
#include "support/ScopedTestHome.h"

#include <torvane-factory/FactoryPhrases.h>
#include <torvane-factory/FactorySounds.h>
#include <torvane-render/Loudness.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <set>

#if defined(TORVANE_RENDER_PATH) && defined(TORVANE_BUILD_PATCHES_DIR)

namespace
{
namespace phrases = torvane::factory::phrases;

const juce::File patchFolder { TORVANE_BUILD_PATCHES_DIR };
constexpr double sampleRate = 48000.0;

// Played hard, these sounds are at least this much louder or this much brighter than played soft.
const std::set<juce::String> touchCategories { "Keys", "Pluck", "Bass", "Percussion" };
constexpr double touchLoudnessLu = 4.0;
constexpr double touchCentroidRatio = 1.2;
// No sound gets quieter or darker with harder playing (beyond what a render's noise moves).
constexpr double reverseLoudnessLu = -0.5;
constexpr double reverseCentroidRatio = 0.9;

constexpr double highestStressPeakDecibels = -1.0;

// Each sound's loudness on the fast phrase lies within this of the set's median there.
constexpr double fastBalanceLu = 5.0;
// Sounds that swell by design and so stay quiet on short notes (docs/FactorySounds.md says why).
const std::set<juce::String> slowByDesign { "Riser", "Slow Strings", "Brass Swell", "Split Bass Arp" };

struct Rendered
{
    juce::AudioBuffer<float> audio;
    double lufs = 0.0;
};

Rendered render (const juce::File& patch, const juce::File& out, double seconds, const std::vector<phrases::Note>& notes)
{
    juce::StringArray args { "--out",     out.getFullPathName(), "--patch", patch.getFullPathName(), "--seed", "1",
                             "--seconds", juce::String (seconds) };
    args.addArray (phrases::noteArguments (notes));
    const auto result = torvane::test::runTool (TORVANE_RENDER_PATH, args, 120000);
    EXPECT_EQ (result.exitCode, 0) << result.output;

    Rendered rendered;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (out.createInputStream().release(), true));
    if (reader == nullptr)
    {
        ADD_FAILURE() << "no render of " << patch.getFileName();
        return rendered;
    }
    rendered.audio.setSize (2, (int) reader->lengthInSamples);
    reader->read (&rendered.audio, 0, rendered.audio.getNumSamples(), 0, true, true);

    torvane::tools::Loudness loudness (sampleRate, 2);
    loudness.add (rendered.audio.getArrayOfReadPointers(), rendered.audio.getNumSamples());
    rendered.lufs = loudness.getIntegratedLufs();
    return rendered;
}

juce::String categoryOf (const juce::File& patch)
{
    const auto xml = juce::XmlDocument::parse (patch);
    const auto* metadata = xml != nullptr ? xml->getChildByName ("metadata") : nullptr;
    return metadata != nullptr ? metadata->getStringAttribute ("category") : juce::String();
}

class FactoryPatchPlay : public ::testing::TestWithParam<juce::String>
{
};
} // namespace

TEST_P (FactoryPatchPlay, AnswersTouchBalancesOnShortNotesAndKeepsHeadroom)
{
    torvane::test::ScopedTestHome home;
    const auto patch = patchFolder.getChildFile (GetParam());
    const auto name = patch.getFileNameWithoutExtension();
    const auto category = categoryOf (patch);
    const auto out = home.getFolder().getChildFile ("play.wav");

    const auto soft = render (patch, out, phrases::touchSeconds, phrases::touch (phrases::softVelocity));
    const auto hard = render (patch, out, phrases::touchSeconds, phrases::touch (phrases::hardVelocity));
    const auto louder = hard.lufs - soft.lufs;
    const auto softCentroid = phrases::centroid (soft.audio, sampleRate);
    const auto brighter = softCentroid > 0.0 ? phrases::centroid (hard.audio, sampleRate) / softCentroid : 1.0;
    EXPECT_GE (louder, reverseLoudnessLu) << "velocity 127 against 40, " << brighter << " times the centroid";
    EXPECT_GE (brighter, reverseCentroidRatio) << "velocity 127 against 40, " << louder << " LU";
    if (touchCategories.count (category) > 0)
    {
        EXPECT_TRUE (louder >= touchLoudnessLu || brighter >= touchCentroidRatio)
            << category << ": velocity 127 against 40 gives " << louder << " LU and " << brighter << " times the centroid";
    }

    const auto fast = render (patch, out, phrases::fastSeconds, phrases::fast());
    if (slowByDesign.count (name) == 0)
    {
        EXPECT_NEAR (fast.lufs, torvane::factory::fastPhraseMedianLufs, fastBalanceLu) << "loudness of the fast phrase";
    }

    const auto stress = render (patch, out, phrases::stressSeconds, phrases::stress());
    EXPECT_LE (phrases::peakDecibels (stress.audio), highestStressPeakDecibels) << "sixteen notes at velocity 127";
}

INSTANTIATE_TEST_SUITE_P (
    Factory, FactoryPatchPlay,
    ::testing::ValuesIn (
        []
        {
            auto files = patchFolder.findChildFiles (juce::File::findFiles, false, "*.xml");
            files.sort();
            std::vector<juce::String> names;
            for (const auto& file : files)
                if (file.getFileNameWithoutExtension() != "Init")
                    names.push_back (file.getFileName());
            return names;
        }()),
    [] (const ::testing::TestParamInfo<juce::String>& info)
    { return info.param.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789").toStdString(); });

#endif
