// Plays every factory patch as the build places it the way a player does, beyond the level phrase: a fast
// line of short notes at mixed velocities (balance against the rest of the set), one note soft and hard
// (touch), and sixteen overlapping notes struck at velocity 127 (headroom of a dense song). Then what notes
// promise beyond that: the choirs' vowels, and the mod wheel's vibrato where the note places it.

#include "support/RunTool.h"
#include "support/ScopedTestHome.h"

#include <torvane-factory/FactoryPhrases.h>
#include <torvane-factory/FactorySounds.h>
#include <torvane-render/Loudness.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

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

Rendered render (const juce::File& patch, const juce::File& out, double seconds, const std::vector<phrases::Note>& notes,
                 const juce::StringArray& extra = {})
{
    juce::StringArray args { "--out",     out.getFullPathName(), "--patch", patch.getFullPathName(), "--seed", "1",
                             "--seconds", juce::String (seconds) };
    args.addArray (phrases::noteArguments (notes));
    args.addArray (extra);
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

juce::String metadataOf (const juce::File& patch, const char* attribute)
{
    const auto xml = juce::XmlDocument::parse (patch);
    const auto* metadata = xml != nullptr ? xml->getChildByName ("metadata") : nullptr;
    return metadata != nullptr ? metadata->getStringAttribute (attribute) : juce::String();
}

juce::String categoryOf (const juce::File& patch)
{
    return metadataOf (patch, "category");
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

TEST (FactoryPatchPromise, ChoirsSingTwoVowelFormants)
{
    // Two peaks of the harmonics' levels, each standing 6 dB over the dip to the other, where the vowel has
    // them; a string pad through one resonant filter shows one. A choir holds its vowel at both moments, a
    // talking one sits on a different vowel at each. A whisper's noise is measured the same way: the
    // harmonics' bands sample its spectral envelope.
    struct Vowel
    {
        const char* name;
        double firstLowHz, firstHighHz, secondLowHz, secondHighHz;
    };
    constexpr Vowel aah { "ah", 600, 950, 1000, 1500 }, oh { "oh", 400, 650, 750, 1100 }, ooh { "oo", 300, 450, 700, 950 },
        eh { "eh", 450, 650, 1600, 2100 };
    struct Choir
    {
        const char* patch;
        Vowel atMoment[std::size (phrases::formantMoments)];
    };
    const Choir choirs[] { { "Vocal Aah", { aah, aah } },      { "Cathedral Choir", { oh, oh } },
                           { "Dark Ooh Choir", { ooh, ooh } }, { "Talking Formant", { ooh, aah } },
                           { "Glass Choir", { eh, eh } },      { "Whisper Choir", { aah, aah } } };

    // Every sound of the category sings.
    for (const auto& patch : patchFolder.findChildFiles (juce::File::findFiles, false, "*.xml"))
    {
        if (categoryOf (patch) != "Choir")
            continue;
        const auto named = [&patch] (const Choir& choir) { return patch.getFileNameWithoutExtension() == choir.patch; };
        EXPECT_TRUE (std::any_of (std::begin (choirs), std::end (choirs), named))
            << patch.getFileName() << " sings no vowel the test knows";
    }

    torvane::test::ScopedTestHome home;
    const auto out = home.getFolder().getChildFile ("vowel.wav");
    for (const auto& choir : choirs)
    {
        const auto patch = patchFolder.getChildFile (juce::String (choir.patch) + ".xml");
        const auto held =
            render (patch, out, phrases::formantSeconds, phrases::held (phrases::formantNote, phrases::formantSeconds));
        for (size_t moment = 0; moment < std::size (phrases::formantMoments); ++moment)
        {
            const auto& vowel = choir.atMoment[moment];
            const auto& when = phrases::formantMoments[moment];
            const auto peaks = phrases::formants (held.audio, sampleRate, phrases::formantNote, when);
            const auto within = [&peaks] (double low, double high)
            { return std::any_of (peaks.begin(), peaks.end(), [=] (double hz) { return hz >= low && hz <= high; }); };

            juce::StringArray found;
            for (const auto hz : peaks)
                found.add (juce::String (juce::roundToInt (hz)));
            EXPECT_TRUE (within (vowel.firstLowHz, vowel.firstHighHz) && within (vowel.secondLowHz, vowel.secondHighHz))
                << choir.patch << " at " << when.from << " to " << when.to << " s sings no \"" << vowel.name
                << "\": formant peaks at " << found.joinIntoString (", ") << " Hz";
        }
    }
}

TEST (FactoryPatchPromise, WheelVibratoLiesWhereTheNoteSaysIt)
{
    // Where a note promises a vibrato on the wheel, a held note swings that far at the wheel position the note
    // names (full wheel when it names none); one that names a position also says how far full wheel goes.
    constexpr double lowestCents = 20.0, highestCents = 80.0;
    constexpr double fullWheelLowestCents = 300.0, fullWheelHighestCents = 500.0;
    const std::pair<const char*, double> namedPositions[] { { "a quarter of the way", 0.25 },
                                                            { "a third of the way", 1.0 / 3.0 },
                                                            { "halfway", 0.5 } };

    torvane::test::ScopedTestHome home;
    const auto out = home.getFolder().getChildFile ("wheel.wav");
    const auto swingAt = [&out] (const juce::File& patch, double position)
    {
        const auto held = render (patch, out, phrases::wheelSeconds, phrases::held (phrases::wheelNote, phrases::wheelSeconds),
                                  { "--set", "ModWheel=" + juce::String (position) });
        return phrases::pitchSwingCents (held.audio, sampleRate, phrases::wheelNote, phrases::wheelFrom);
    };

    int promises = 0;
    for (const auto& patch : patchFolder.findChildFiles (juce::File::findFiles, false, "*.xml"))
    {
        const auto note = metadataOf (patch, "notes");
        if (! (note.containsIgnoreCase ("wheel") && note.containsIgnoreCase ("vibrato")))
            continue;
        ++promises;

        auto position = 1.0;
        for (const auto& [words, named] : namedPositions)
            if (note.containsIgnoreCase (words))
                position = named;

        const auto swing = swingAt (patch, position);
        EXPECT_TRUE (swing >= lowestCents && swing <= highestCents)
            << patch.getFileName() << ": wheel at " << position << " swings " << swing << " cents either way";
        if (position < 1.0 && note.containsIgnoreCase ("full wheel"))
        {
            const auto full = swingAt (patch, 1.0);
            EXPECT_TRUE (full >= fullWheelLowestCents && full <= fullWheelHighestCents)
                << patch.getFileName() << ": full wheel swings " << full << " cents either way";
        }
    }
    EXPECT_GE (promises, 3) << "the wheel vibratos of the pad and the two sawtooth leads";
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
