// Renders every factory patch as the build places it, on one phrase, and checks what a player switching
// patches hears: matched loudness, headroom for eight held notes, no DC offset, and keyed sounds in tune.

#include "support/RunTool.h"
#include "support/ScopedTestHome.h"
#include "support/SignalMeasure.h"

#include <torvane-factory/FactorySounds.h>
#include <torvane-render/Loudness.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#if defined(TORVANE_RENDER_PATH) && defined(TORVANE_BUILD_PATCHES_DIR)

namespace
{
const juce::File patchFolder { TORVANE_BUILD_PATCHES_DIR };

constexpr double sampleRate = 48000.0;
constexpr double targetLufs = torvane::factory::factoryLufs;
constexpr double lufsTolerance = 3.0;
constexpr double highestPeakDecibels = -1.0;
constexpr double highestDcDecibels = -60.0;
constexpr double tuningToleranceCents = 10.0;

// The phrase: a C major triad held 2 s, then C3, G3 and C5 for 0.5 s each and a 2 s tail.
constexpr double phraseSeconds = 5.5;
// Then eight notes held for 3 s, for the peak of dense playing.
constexpr double denseStart = phraseSeconds;
constexpr double denseSeconds = 3.0;

struct SingleNote
{
    int note;
    double start;
};
// The single notes the tuning is read from, each after 0.2 s of settling (glide, attack).
constexpr SingleNote tunedNotes[] { { 55, 2.5 }, { 72, 3.0 } };
constexpr double settleSeconds = 0.2;
constexpr double singleNoteSeconds = 0.5;

// Sounds whose pitch is not the key's by design: pads and effects move or stack pitch, percussion is unpitched
// or sweeps, and a sequence plays other notes than the key while it sounds. The category is the patch's own.
const std::set<juce::String> untunedCategories { "Pad", "FX", "Percussion", "Sequence" };

juce::StringArray renderArguments (const juce::File& patch, const juce::File& out)
{
    juce::StringArray args { "--out",     out.getFullPathName(),
                             "--patch",   patch.getFullPathName(),
                             "--seed",    "1",
                             "--seconds", juce::String (denseStart + denseSeconds) };
    for (const auto* note : { "60@0:2", "64@0:2", "67@0:2", "48@2:0.5", "55@2.5:0.5", "72@3:0.5" })
        args.addArray ({ "--note", note });
    for (const auto note : { 48, 52, 55, 60, 64, 67, 71, 74 })
        args.addArray ({ "--note", juce::String (note) + "@" + juce::String (denseStart) + ":" + juce::String (denseSeconds) });
    return args;
}

/** Power-weighted mean frequency, in cents from a frequency, and power of what sounds within half a semitone
    of it, read from a one-cent grid of windowed tone amplitudes. A detuned pair or unison cluster reads at its
    centre of energy, as the ear hears its pitch. */
std::pair<double, double> partialNear (const float* samples, int numSamples, double frequency)
{
    constexpr int halfSpanCents = 50;
    double power = 0.0, weightedCents = 0.0;
    for (int cents = -halfSpanCents; cents <= halfSpanCents; ++cents)
    {
        const auto amplitude =
            torvane::test::toneAmplitude (samples, numSamples, frequency * std::pow (2.0, cents / 1200.0), sampleRate);
        power += amplitude * amplitude;
        weightedCents += amplitude * amplitude * cents;
    }
    return { power > 0.0 ? weightedCents / power : 0.0, power };
}

/** How far in cents the fundamental sounds from the key, in whichever octave the patch plays it loudest. */
double centsFromKey (const float* samples, int numSamples, int note)
{
    const auto keyFrequency = 440.0 * std::pow (2.0, (note - 69) / 12.0);
    std::pair<double, double> loudest { 0.0, -1.0 };
    for (int octave = -2; octave <= 2; ++octave)
        if (const auto partial = partialNear (samples, numSamples, keyFrequency * std::pow (2.0, octave));
            partial.second > loudest.second)
            loudest = partial;
    return loudest.first;
}

/** Spectral centroid of a power-of-two run of samples from the start. */
double centroid (const float* samples, int numSamples)
{
    constexpr int order = 16;
    constexpr int size = 1 << order;
    if (numSamples < size)
        return 0.0;

    juce::dsp::FFT fft (order);
    std::vector<float> data (2 * size, 0.0f);
    for (int i = 0; i < size; ++i)
        data[(size_t) i] = samples[i] * (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / size));
    fft.performFrequencyOnlyForwardTransform (data.data(), true);

    double power = 0.0, weighted = 0.0;
    for (int bin = 0; bin <= size / 2; ++bin)
    {
        const auto p = (double) data[(size_t) bin] * data[(size_t) bin];
        power += p;
        weighted += p * bin * sampleRate / size;
    }
    return power > 0.0 ? weighted / power : 0.0;
}

juce::String brightnessOf (const juce::File& patch)
{
    const auto xml = juce::XmlDocument::parse (patch);
    const auto* metadata = xml != nullptr ? xml->getChildByName ("metadata") : nullptr;
    return metadata != nullptr ? metadata->getStringAttribute ("timbres").upToFirstOccurrenceOf (",", false, false)
                               : juce::String();
}

juce::String categoryOf (const juce::File& patch)
{
    const auto xml = juce::XmlDocument::parse (patch);
    const auto* metadata = xml != nullptr ? xml->getChildByName ("metadata") : nullptr;
    return metadata != nullptr ? metadata->getStringAttribute ("category") : juce::String();
}

class FactoryPatchLevel : public ::testing::TestWithParam<juce::String>
{
};
} // namespace

TEST_P (FactoryPatchLevel, IsLevelMatchedCleanAndInTune)
{
    torvane::test::ScopedTestHome home;
    const auto patch = patchFolder.getChildFile (GetParam());
    const auto wavFile = home.getFolder().getChildFile ("phrase.wav");

    const auto result = torvane::test::runTool (TORVANE_RENDER_PATH, renderArguments (patch, wavFile), 120000);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavFile.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&audio, 0, audio.getNumSamples(), 0, true, true));

    const auto phraseSamples = (int) (phraseSeconds * sampleRate);
    const auto denseFirst = (int) (denseStart * sampleRate);

    torvane::tools::Loudness loudness (sampleRate, 2);
    loudness.add (audio.getArrayOfReadPointers(), phraseSamples);
    const auto lufs = loudness.getIntegratedLufs();
    EXPECT_NEAR (lufs, targetLufs, lufsTolerance) << "integrated loudness of the phrase";

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* samples = audio.getReadPointer (channel);
        const auto dense = torvane::test::peakAbsolute (samples + denseFirst, audio.getNumSamples() - denseFirst);
        EXPECT_LE (torvane::test::toDecibels (dense), highestPeakDecibels) << "eight held notes, channel " << channel;

        const auto offset = std::abs (torvane::test::mean (samples, phraseSamples));
        EXPECT_LT (torvane::test::toDecibels (offset), highestDcDecibels) << "DC offset, channel " << channel;
    }

    juce::AudioBuffer<float> mono (1, audio.getNumSamples());
    mono.copyFrom (0, 0, audio, 0, 0, audio.getNumSamples());
    mono.addFrom (0, 0, audio, 1, 0, audio.getNumSamples());

    // The brightness tag follows the triad's spectral centroid.
    const auto triadCentroid = centroid (mono.getReadPointer (0), phraseSamples);
    const auto brightness = brightnessOf (patch);
    if (brightness == "Dark")
        EXPECT_LT (triadCentroid, torvane::factory::brightDark) << brightness;
    else if (brightness == "Bright")
        EXPECT_GE (triadCentroid, torvane::factory::brightBright) << brightness;
    else
    {
        EXPECT_EQ (brightness, "Warm");
        EXPECT_GE (triadCentroid, torvane::factory::brightDark) << brightness;
        EXPECT_LT (triadCentroid, torvane::factory::brightBright) << brightness;
    }

    if (untunedCategories.count (categoryOf (patch)) > 0)
        return;
    for (const auto& single : tunedNotes)
    {
        const auto first = (int) ((single.start + settleSeconds) * sampleRate);
        const auto count = (int) ((singleNoteSeconds - settleSeconds) * sampleRate);
        EXPECT_LE (std::abs (centsFromKey (mono.getReadPointer (0) + first, count, single.note)), tuningToleranceCents)
            << "cents from key " << single.note;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Factory, FactoryPatchLevel,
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
