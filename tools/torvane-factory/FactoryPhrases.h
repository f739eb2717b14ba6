#pragma once

// The phrases the factory set is judged on, and the figures read from their renders. Shared by the
// measuring mode of torvane-factory and the suite, so both hear the same playing.

#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <utility>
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

/** A vowel's formants: C3 held 3.5 s, read at two moments after a choir's swell, 1.3 to 1.9 s and 2.9 to
    3.5 s. Its harmonics, 131 Hz apart, sample the spectral envelope finely enough to part two formants. A
    choir holds its vowel at both; one that glides between two vowels sits on one at each (an X-Mod LFO of
    3.2 s retriggered by the note starts at one vowel, reaches the other at 1.6 s and is back at 3.2 s). */
constexpr int formantNote = 48;
constexpr double formantSeconds = 3.5;
struct Moment
{
    double from, to;
};
constexpr Moment formantMoments[] { { 1.3, 1.9 }, { 2.9, 3.5 } };

/** The wheel's vibrato: G3 held 2 s with the mod wheel at a fixed position, read from 0.5 s on. */
constexpr int wheelNote = 55;
constexpr double wheelSeconds = 2.0;
constexpr double wheelFrom = 0.5;

inline std::vector<Note> held (int note, double seconds)
{
    return { { note, 0, seconds, 100 } };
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

namespace detail
{
    inline double keyHz (int note)
    {
        return 440.0 * std::pow (2.0, (note - 69) / 12.0);
    }

    /** Magnitude spectra of Hann windows of `windowSize` samples of the channels' sum, from sample `first`
        up to sample `end` (or the end of the audio), `hop` apart, each zero-padded to 2^order; calls use
        (spectrum) per window. */
    template <typename Use>
    void forEachSpectrum (const juce::AudioBuffer<float>& audio, int first, int end, int windowSize, int hop, int order,
                          Use&& use)
    {
        const int size = 1 << order;
        juce::dsp::FFT fft (order);
        std::vector<float> data (2 * (size_t) size);
        end = std::min (end, audio.getNumSamples());
        for (int start = std::max (0, first); start + windowSize <= end; start += hop)
        {
            std::fill (data.begin(), data.end(), 0.0f);
            for (int i = 0; i < windowSize; ++i)
            {
                float sum = 0.0f;
                for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                    sum += audio.getSample (channel, start + i);
                data[(size_t) i] = sum * (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / windowSize));
            }
            fft.performFrequencyOnlyForwardTransform (data.data(), true);
            use (data);
        }
    }
} // namespace detail

/** The formants of a held note: the frequencies, from 250 Hz to 3 kHz, of the harmonics whose level stands
    at least `minimumProminenceDb` above the lowest level between it and the next higher harmonic on each
    side (the topographic prominence over the harmonic levels; a side with no higher harmonic reaches to the
    end of the span, whose first and last harmonic are never peaks). Levels are the power within 3 % of each
    harmonic of the key, averaged over windows of 8192 samples from `moment.from` to `moment.to`. Lowest
    first. */
inline std::vector<double> formants (const juce::AudioBuffer<float>& audio, double sampleRate, int note, Moment moment,
                                     double minimumProminenceDb = 6.0)
{
    constexpr int order = 13;
    constexpr int size = 1 << order;
    std::vector<double> power (size / 2 + 1, 0.0);
    detail::forEachSpectrum (audio, (int) (moment.from * sampleRate), (int) (moment.to * sampleRate), size, size / 2, order,
                             [&power] (const std::vector<float>& magnitudes)
                             {
                                 for (size_t bin = 0; bin < power.size(); ++bin)
                                     power[bin] += (double) magnitudes[bin] * magnitudes[bin];
                             });

    const auto key = detail::keyHz (note);
    std::vector<double> frequencies, levels;
    for (int harmonic = 1; harmonic * key <= 3000.0; ++harmonic)
    {
        const auto frequency = harmonic * key;
        if (frequency < 250.0)
            continue;
        double sum = 1.0e-30;
        for (auto bin = (size_t) std::ceil (0.97 * frequency * size / sampleRate);
             bin <= (size_t) (1.03 * frequency * size / sampleRate) && bin < power.size(); ++bin)
            sum += power[bin];
        frequencies.push_back (frequency);
        levels.push_back (10.0 * std::log10 (sum));
    }

    std::vector<double> peaks;
    const auto count = levels.size();
    for (size_t i = 1; i + 1 < count; ++i)
    {
        if (levels[i - 1] >= levels[i] || levels[i + 1] >= levels[i])
            continue;
        auto leftLow = levels[i], rightLow = levels[i];
        for (auto j = i; j-- > 0 && levels[j] <= levels[i];)
            leftLow = std::min (leftLow, levels[j]);
        for (auto j = i + 1; j < count && levels[j] <= levels[i]; ++j)
            rightLow = std::min (rightLow, levels[j]);
        if (levels[i] - std::max (leftLow, rightLow) >= minimumProminenceDb)
            peaks.push_back (frequencies[i]);
    }
    return peaks;
}

/** How far the pitch of a held note swings, in cents either side of its middle: the median of half of each
    swing between the turning points of the fundamental's track, read in windows of 1024 samples every 10 ms
    from `fromSeconds` on as the loudest partial within 5 semitones of the key (the wheel's full travel
    reaches 4), placed between bins by a parabola. Windows whose partial lies on the edge of that span, or
    sounds under half its median level (a detuned pair's beat cancelling it), are passed over. */
inline double pitchSwingCents (const juce::AudioBuffer<float>& audio, double sampleRate, int note, double fromSeconds)
{
    constexpr int order = 14;
    constexpr int size = 1 << order;
    const auto key = detail::keyHz (note);
    const auto lowestBin = (size_t) (key * std::pow (2.0, -5.0 / 12.0) * size / sampleRate);
    const auto highestBin = (size_t) (key * std::pow (2.0, 5.0 / 12.0) * size / sampleRate);
    std::vector<std::pair<double, double>> track; // cents, level
    detail::forEachSpectrum (
        audio, (int) (fromSeconds * sampleRate), audio.getNumSamples(), 1024, (int) (0.01 * sampleRate), order,
        [&] (const std::vector<float>& magnitudes)
        {
            auto best = lowestBin;
            for (auto bin = lowestBin; bin <= highestBin; ++bin)
                if (magnitudes[bin] > magnitudes[best])
                    best = bin;
            if (best == lowestBin || best == highestBin)
                return;
            const auto level = [&magnitudes] (size_t bin) { return std::log (std::max (1.0e-20, (double) magnitudes[bin])); };
            const auto y0 = level (best - 1), y1 = level (best), y2 = level (best + 1);
            const auto curve = y0 - 2.0 * y1 + y2;
            const auto offset = curve < 0.0 ? 0.5 * (y0 - y2) / curve : 0.0;
            track.emplace_back (1200.0 * std::log2 ((best + offset) * sampleRate / size / key), magnitudes[best]);
        });
    if (track.empty())
        return 0.0;

    std::vector<double> levels;
    for (const auto& [cents, level] : track)
        levels.push_back (level);
    std::nth_element (levels.begin(), levels.begin() + (long) levels.size() / 2, levels.end());
    const auto median = levels[levels.size() / 2];

    std::vector<double> pitch;
    for (const auto& [cents, level] : track)
        if (level >= 0.5 * median)
            pitch.push_back (cents);

    // The turning points of the track, each taken once the pitch has come back a quarter of the track's span
    // from it (at least 5 cents), so a window's error makes no turn and a slow drift under the vibrato
    // (vintage) moves the middle, not the swing.
    const auto [lowest, highest] = std::minmax_element (pitch.begin(), pitch.end());
    const auto span = *highest - *lowest;
    const auto turnCents = std::max (5.0, 0.25 * span);
    std::vector<double> turns;
    auto extreme = pitch.front();
    auto direction = 0;
    for (const auto cents : pitch)
    {
        if (direction == 0)
        {
            if (std::abs (cents - pitch.front()) >= turnCents)
            {
                direction = cents > pitch.front() ? 1 : -1;
                extreme = cents;
            }
        }
        else if ((cents - extreme) * direction > 0.0)
            extreme = cents;
        else if (std::abs (cents - extreme) >= turnCents)
        {
            turns.push_back (extreme);
            direction = -direction;
            extreme = cents;
        }
    }

    // The median of half of each swing from one turn to the next; with no full swing, half the span.
    std::vector<double> swings;
    for (size_t i = 1; i < turns.size(); ++i)
        swings.push_back (0.5 * std::abs (turns[i] - turns[i - 1]));
    if (swings.empty())
        return 0.5 * span;
    std::nth_element (swings.begin(), swings.begin() + (long) swings.size() / 2, swings.end());
    return swings[swings.size() / 2];
}

/** Brightness tag of a centroid by the documented rule. */
inline juce::String brightnessFor (double centroidHz, double darkBelow, double brightFrom)
{
    return centroidHz < darkBelow ? "Dark" : centroidHz >= brightFrom ? "Bright" : "Warm";
}
} // namespace torvane::factory::phrases
