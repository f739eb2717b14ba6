#pragma once

// The phrases the factory set is judged on, and the figures read from their renders. Shared by the
// measuring mode of torvane-factory and the suite, so both hear the same playing.

#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace torvane::factory::phrases
{
struct Note
{
    int note;
    double start;
    double duration;
    int velocity;
};

/** The team's phrase: the C4-E4-G4 triad held 2 s, then C3, G3 and C5 for 0.5 s each and a 2 s tail. */
constexpr double teamSeconds = 5.5;
inline std::vector<Note> team()
{
    return { { 60, 0, 2, 100 },   { 64, 0, 2, 100 },     { 67, 0, 2, 100 },
             { 48, 2, 0.5, 100 }, { 55, 2.5, 0.5, 100 }, { 72, 3, 0.5, 100 } };
}

/** The fast phrase: 28 short notes, one every 0.2 s and 0.1 s long, spread over C2 to C6 at velocities from
    40 to 127, as a quick part plays; then a 1.4 s tail. */
constexpr int fastNotes = 28;
constexpr double fastSeconds = 7.0;
inline std::vector<Note> fast()
{
    std::vector<Note> notes;
    for (int i = 0; i < fastNotes; ++i)
        notes.push_back ({ 36 + (i * 17) % 49, 0.2 * i, 0.1, 40 + (i * 37) % 88 });
    return notes;
}

/** Touch: one G3 held 0.5 s, played soft and hard, read over 1.5 s. */
constexpr int touchNote = 55;
constexpr int softVelocity = 40;
constexpr int hardVelocity = 127;
constexpr double touchSeconds = 1.5;
inline std::vector<Note> touch (int velocity)
{
    return { { touchNote, 0, 0.5, velocity } };
}

/** A dense song's worst moment: five notes held from the start (bass and chord), eleven more above them
    struck at velocity 127 in turn every 1/16 s, each held 0.6 s and struck again 0.6875 s later, so sixteen
    notes overlap for 4 s; then a 1.5 s tail. */
constexpr double stressSeconds = 5.5;
inline std::vector<Note> stress()
{
    std::vector<Note> notes;
    for (const auto held : { 36, 48, 55, 60, 64 })
        notes.push_back ({ held, 0, 4, 127 });
    constexpr int struck[] { 67, 69, 71, 72, 74, 76, 77, 79, 81, 83, 84 };
    constexpr double step = 1.0 / 16.0;
    int index = 0;
    for (double start = 0; start < 3.4; start += step, ++index)
        notes.push_back ({ struck[index % 11], start, 0.6, 127 });
    return notes;
}

/** The notes as torvane-render --note arguments. */
inline juce::StringArray noteArguments (const std::vector<Note>& notes)
{
    juce::StringArray args;
    for (const auto& n : notes)
        args.addArray ({ "--note",
                         juce::String (n.note) + "@" + juce::String (n.start) + ":" + juce::String (n.duration) + ":"
                             + juce::String (n.velocity) });
    return args;
}

/** Power-weighted mean frequency of the sum of the channels, over the largest power-of-two run of samples
    from the start (at most 2^16). */
inline double centroid (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    int order = 16;
    while (order > 8 && (1 << order) > audio.getNumSamples())
        --order;
    const int size = 1 << order;
    if (audio.getNumSamples() < size)
        return 0.0;

    juce::dsp::FFT fft (order);
    std::vector<float> data (2 * (size_t) size, 0.0f);
    for (int i = 0; i < size; ++i)
    {
        float sum = 0.0f;
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            sum += audio.getSample (channel, i);
        data[(size_t) i] = sum * (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / size));
    }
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

/** The largest sample magnitude over both channels, in dBFS. */
inline double peakDecibels (const juce::AudioBuffer<float>& audio)
{
    float peak = 0.0f;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        peak = std::max (peak, audio.getMagnitude (channel, 0, audio.getNumSamples()));
    return peak > 0.0f ? 20.0 * std::log10 ((double) peak) : -400.0;
}

/** Brightness tag of a centroid by the documented rule. */
inline juce::String brightnessFor (double centroidHz, double darkBelow, double brightFrom)
{
    return centroidHz < darkBelow ? "Dark" : centroidHz >= brightFrom ? "Bright" : "Warm";
}
} // namespace torvane::factory::phrases
