/*
 * Measures a folder of patches by having a separate renderer program play fixed phrases through
 * each one and analysing the WAV files it writes. The entry point picks the patches and hands them
 * to a thread pool; each job renders its phrases one after another, turns the audio into figures
 * and prints them as one line. Jobs share only the scratch folder, the results vector, where each
 * has its own element, and a mutex for printing. A failed render becomes an error text in that
 * patch's result, so the others carry on. The summary over the whole set is worked out after the
 * pool has drained.
 */
#include "FactoryMeasure.h"

#include "FactoryPhrases.h"
#include "FactorySounds.h"

#include <torvane-render/Loudness.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <mutex>
#include <stdexcept>

namespace torvane::factory
{
namespace
{
    // The renderer's files must have this rate: loudness, window lengths, centroid and pitch are
    // all computed from this constant and not from the rate in the WAV header.
    constexpr double sampleRate = 48000.0;
    constexpr int renderTimeoutMilliseconds = 300000;

    // One patch's results. Figures whose phrase was not rendered keep the defaults given here and
    // are printed with them, as happens to fast, touch and stress in a quick run.
    struct Figures
    {
        juce::String name, category, tag;
        double teamLufs = 0, fastLufs = 0, touchLu = 0, touchRatio = 1, stressPeak = 0, centroidHz = 0;
        juce::String family;
        // The choirs' formant peaks at the two moments; the wheel's pitch swing at a third and at full travel where the note names it.
        juce::String formants, wheel;
        // When this is not empty the measurement failed: only the name is valid beside it, and the
        // patch is left out of the summary.
        juce::String error;
    };

    struct Render
    {
        juce::AudioBuffer<float> audio;
        double lufs = 0;
    };

    // Runs the renderer once, loads the stereo result and measures its loudness over the full
    // length. The output file is deleted again, so the same path can serve the next render, but
    // two threads must never share one. Throws when the program can't start, fails or leaves no
    // readable WAV.
    Render render (const juce::File& renderer, const juce::File& patch, const juce::File& out, double seconds,
                   const std::vector<phrases::Note>& notes, const juce::StringArray& extra = {})
    {
        // Each argument is its own array element, so paths with spaces need no quoting here. The
        // seed is the same for every render, which keeps it from being a cause of differences
        // between patches or runs.
        juce::StringArray command { renderer.getFullPathName(),
                                    "--out",
                                    out.getFullPathName(),
                                    "--patch",
                                    patch.getFullPathName(),
                                    "--seed",
                                    "1",
                                    "--seconds",
                                    juce::String (seconds) };
        command.addArray (phrases::noteArguments (notes));
        command.addArray (extra);

        juce::ChildProcess process;
        if (! process.start (command))
            throw std::runtime_error ("cannot start " + renderer.getFullPathName().toStdString());
        // The output is drained before waiting, because a child that fills its pipe would block
        // and never finish. The text is kept for the error message.
        const auto output = process.readAllProcessOutput();
        if (! process.waitForProcessToFinish (renderTimeoutMilliseconds) || process.getExitCode() != 0)
            throw std::runtime_error ("render failed: " + output.trim().toStdString());

        juce::WavAudioFormat wav;
        // The reader takes ownership of the stream released here, and the flag makes it delete the
        // stream even if no reader can be created.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (out.createInputStream().release(), true));
        if (reader == nullptr)
            throw std::runtime_error ("cannot read " + out.getFullPathName().toStdString());

        Render result;
        result.audio.setSize (2, (int) reader->lengthInSamples);
        reader->read (&result.audio, 0, result.audio.getNumSamples(), 0, true, true);
        // Closes the file first, since some platforms refuse to delete a file that is still open.
        reader.reset();
        out.deleteFile();

        tools::Loudness loudness (sampleRate, 2);
        loudness.add (result.audio.getArrayOfReadPointers(), result.audio.getNumSamples());
        result.lufs = loudness.getIntegratedLufs();
        return result;
    }

    /** A coarse family from how the held triad starts, holds and sounds: its attack (struck, quick or slow),
        whether it holds or dies away within 2 s, and its brightness. */
    juce::String familyOf (const juce::AudioBuffer<float>& audio, double centroidHz)
    {
        constexpr int window = 960; // 20 ms
        // 2 s at 48000 Hz is 96000 samples, so there are 100 windows. The audio must be at least
        // that long, as the loop below does not check the buffer's length.
        const int windows = (int) (2.0 * sampleRate) / window;
        std::vector<double> levels;
        for (int w = 0; w < windows; ++w)
        {
            double sum = 0;
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < window; ++i)
                {
                    const auto s = (double) audio.getSample (channel, w * window + i);
                    sum += s * s;
                }
            // The RMS level over both channels together, 1920 samples, so a sound panned to one
            // side still counts.
            levels.push_back (std::sqrt (sum / (2 * window)));
        }
        const auto peak = *std::max_element (levels.begin(), levels.end());
        if (peak <= 0)
            return "silent";

        // The attack is timed from the first window at 1% of the peak, about -40 dB, so silence
        // before the sound does not lengthen it.
        int first = 0;
        while (first < windows && levels[(size_t) first] < 0.01 * peak)
            ++first;
        // The attack ends at 70% of the peak, about -3 dB. The loudest window itself meets this,
        // so a window is always found.
        int reach = first;
        while (reach < windows && levels[(size_t) reach] < 0.7 * peak)
            ++reach;
        const auto attackSeconds = (reach - first) * window / sampleRate;

        // The mean of the last ten windows, 1.8 s to 2.0 s, which evens out tremolo or beating
        // better than a single window would.
        double end = 0;
        for (int w = windows - 10; w < windows; ++w)
            end += levels[(size_t) w] / 10;

        // Times come in steps of 20 ms, so the limits fall between windows: a rise of 0 or 1
        // window is struck, 2 to 12 windows (40 to 240 ms) is quick, and 13 or more is slow.
        const juce::String attack = attackSeconds <= 0.03 ? "struck" : attackSeconds <= 0.25 ? "quick" : "slow";
        // Held means the end is still at half the peak or more, that is within about 6 dB of it.
        const juce::String body = end >= 0.5 * peak ? "held" : "fading";
        return attack + "-" + body + "-" + phrases::brightnessFor (centroidHz, brightDark, brightBright).toLowerCase();
    }

    // A file that can't be parsed, or has no metadata element, gives an empty string instead of an
    // error. Such a patch is still measured, but without the choir and wheel renders that depend
    // on its metadata.
    juce::String metadataOf (const juce::File& patch, const char* attribute)
    {
        const auto xml = juce::XmlDocument::parse (patch);
        const auto* metadata = xml != nullptr ? xml->getChildByName ("metadata") : nullptr;
        return metadata != nullptr ? metadata->getStringAttribute (attribute) : juce::String();
    }

    // Renders go one at a time through the same file. A full run takes five, with one more for a
    // choir and two more for a patch whose notes mention the wheel. Any exception from a render
    // ends this patch and is caught by the job in measure().
    Figures measurePatch (const juce::File& renderer, const juce::File& patch, const juce::File& scratch, bool quick)
    {
        Figures figures;
        figures.name = patch.getFileNameWithoutExtension();
        figures.category = metadataOf (patch, "category");
        // Only the first timbre is kept, for example "Dark" from "Dark,Mellow,", because
        // describe() compares it with the measured brightness.
        figures.tag = metadataOf (patch, "timbres").upToFirstOccurrenceOf (",", false, false);

        // One file per patch: the patches render side by side.
        const auto out = scratch.getChildFile (juce::String::toHexString (figures.name.hashCode64()) + ".wav");
        // This one render yields loudness, centroid and family. The centroid has to come before
        // the family, which ends in the brightness word derived from it.
        const auto team = render (renderer, patch, out, phrases::teamSeconds, phrases::team());
        figures.teamLufs = team.lufs;
        figures.centroidHz = phrases::centroid (team.audio, sampleRate);
        figures.family = familyOf (team.audio, figures.centroidHz);

        // Choirs get an extra held note. The peaks of one moment are joined by commas and the
        // moments by a bar, as in "700,1100|none", where "none" marks a moment with no peak found.
        if (figures.category == "Choir")
        {
            const auto held = render (renderer, patch, out, phrases::formantSeconds,
                                      phrases::held (phrases::formantNote, phrases::formantSeconds));
            juce::StringArray moments;
            for (const auto moment : phrases::formantMoments)
            {
                juce::StringArray peaks;
                for (const auto hz : phrases::formants (held.audio, sampleRate, phrases::formantNote, moment))
                    peaks.add (juce::String (juce::roundToInt (hz)));
                moments.add (peaks.isEmpty() ? "none" : peaks.joinIntoString (","));
            }
            figures.formants = moments.joinIntoString ("|");
        }

        // The patch's own notes decide, in any letter case. The note is rendered once for each
        // wheel position, and each result is appended with a leading space because describe() adds
        // the text straight after its other fields.
        if (metadataOf (patch, "notes").containsIgnoreCase ("wheel"))
            for (const auto& [position, label] : { std::pair { "0.3333", "third" }, std::pair { "1", "full" } })
            {
                const auto held = render (renderer, patch, out, phrases::wheelSeconds,
                                          phrases::held (phrases::wheelNote, phrases::wheelSeconds),
                                          { "--set", juce::String ("ModWheel=") + position });
                figures.wheel << " wheel_" << label << "_cents="
                              << juce::roundToInt (
                                     phrases::pitchSwingCents (held.audio, sampleRate, phrases::wheelNote, phrases::wheelFrom));
            }

        // Quick runs stop here, after the loudness, centroid, family, choir and wheel figures, and
        // save four renders per patch.
        if (quick)
            return figures;

        figures.fastLufs = render (renderer, patch, out, phrases::fastSeconds, phrases::fast()).lufs;

        // The same phrase at two velocities shows how a patch answers touch: -26 LUFS soft and -20
        // LUFS hard give 6 LU.
        const auto soft = render (renderer, patch, out, phrases::touchSeconds, phrases::touch (phrases::softVelocity));
        const auto hard = render (renderer, patch, out, phrases::touchSeconds, phrases::touch (phrases::hardVelocity));
        figures.touchLu = hard.lufs - soft.lufs;
        const auto softCentroid = phrases::centroid (soft.audio, sampleRate);
        // How much brighter the hard phrase is: centroids of 1200 and 1800 Hz give 1.5. A soft
        // centroid of 0 gives 0 in place of a division by zero.
        figures.touchRatio = softCentroid > 0 ? phrases::centroid (hard.audio, sampleRate) / softCentroid : 0.0;

        figures.stressPeak =
            phrases::peakDecibels (render (renderer, patch, out, phrases::stressSeconds, phrases::stress()).audio);
        return figures;
    }

    juce::String describe (const Figures& f)
    {
        if (f.error.isNotEmpty())
            return f.name + " error=" + f.error;

        // The brightness word the measured centroid calls for. If the patch's tag is not exactly
        // the same word, both are shown, as in "tag=Warm!=Dark"; otherwise the tag stands alone.
        const auto rule = phrases::brightnessFor (f.centroidHz, brightDark, brightBright);
        return f.name + " | " + f.category + " | team=" + juce::String (f.teamLufs, 1) + " fast=" + juce::String (f.fastLufs, 1)
            + " touch=" + juce::String (f.touchLu, 1) + "LU,x" + juce::String (f.touchRatio, 2)
            + " stress=" + juce::String (f.stressPeak, 1) + " centroid=" + juce::String (juce::roundToInt (f.centroidHz))
            + " tag=" + f.tag + (rule == f.tag ? "" : "!=" + rule) + " family=" + f.family
            + (f.category == "Choir" ? " formants_hz=" + f.formants : "") + f.wheel;
    }
} // namespace

// Throws for a bad command line, folder or renderer, before any patch is rendered. Returns 1 only
// if every patch failed and 0 otherwise, so single failures have to be read from the printed
// lines.
int measure (const juce::StringArray& args)
{
    if (args.isEmpty())
        throw std::runtime_error ("usage: torvane-factory --measure DIR [--jobs N] [--quick] [NAME...]");

    // A relative path is resolved against the working directory, and an absolute one is used as it
    // is.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    if (! folder.isDirectory())
        throw std::runtime_error ("no folder '" + folder.getFullPathName().toStdString() + "'");

    int jobs = 4;
    bool quick = false;
    juce::StringArray names;
    for (int i = 1; i < args.size(); ++i)
    {
        // Values are held to 1 to 4: "--jobs 9" gives 4, and text that is not a number reads as 0
        // and gives 1.
        if (args[i] == "--jobs" && i + 1 < args.size())
            jobs = juce::jlimit (1, 4, args[++i].getIntValue());
        else if (args[i] == "--quick")
            quick = true;
        else
            names.add (args[i]);
    }

    const auto renderer = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("torvane-render");
    if (! renderer.existsAsFile())
        throw std::runtime_error ("no torvane-render beside this program");

    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.xml");
    // Sorting fixes the order of the results. The printed lines still come in the order in which
    // the jobs finish.
    files.sort();
    std::vector<juce::File> patches;
    // Init is skipped even when asked for by name. Names must match the file name without its
    // extension, including case, and a name with no file is ignored as long as another one
    // matches.
    for (const auto& file : files)
        if (file.getFileNameWithoutExtension() != "Init"
            && (names.isEmpty() || names.contains (file.getFileNameWithoutExtension())))
            patches.push_back (file);
    if (patches.empty())
        throw std::runtime_error ("no patch to measure");

    // The holder supplies an unused temporary path, which is then made into a folder.
    const juce::TemporaryFile scratchHolder;
    const auto scratch = scratchHolder.getFile();
    scratch.createDirectory();

    // Sized before the jobs start, so each can write its own element without a lock and the vector
    // never moves its storage.
    std::vector<Figures> results (patches.size());
    std::mutex printing;
    juce::ThreadPool pool (jobs);
    for (size_t i = 0; i < patches.size(); ++i)
        pool.addJob (
            [&, i]
            {
                // Catching here keeps one failing patch from ending the run. measurePatch() has
                // returned nothing in that case, so the name is filled in again for the printed
                // line.
                try
                {
                    results[i] = measurePatch (renderer, patches[i], scratch, quick);
                }
                catch (const std::exception& error)
                {
                    results[i].name = patches[i].getFileNameWithoutExtension();
                    results[i].error = error.what();
                }
                // Held while the line is built and written, so lines from different threads don't
                // mix.
                const std::scoped_lock lock (printing);
                std::cout << describe (results[i]) << std::endl;
            });
    // The count includes running jobs as well as waiting ones. After this loop the results can be
    // read without a lock and the scratch folder is no longer in use.
    while (pool.getNumJobs() > 0)
        juce::Thread::sleep (50);
    scratch.deleteRecursively();

    // The set's figures: the fast phrase's median and spread, the largest family.
    std::vector<double> fast;
    std::map<juce::String, int> families;
    for (const auto& f : results)
        if (f.error.isEmpty())
        {
            fast.push_back (f.fastLufs);
            ++families[f.family];
        }
    // With no successful patch there is no median or largest family, and the code below needs at
    // least one entry.
    if (fast.empty())
        return 1;
    std::sort (fast.begin(), fast.end());
    // With an even count this takes the upper of the two middle values: the third of four.
    const auto median = fast[fast.size() / 2];
    // On a tie the family that comes first in the map's key order wins.
    const auto largest =
        std::max_element (families.begin(), families.end(), [] (const auto& a, const auto& b) { return a.second < b.second; });
    // The patch count includes failures, while the other figures do not. The range is relative to
    // the median: values of -20, -18 and -15 print a median of -18.0 and a range of -2.0..3.0.
    std::cout << "patches=" << results.size() << " fast_median=" << juce::String (median, 1)
              << " fast_range=" << juce::String (fast.front() - median, 1) << ".." << juce::String (fast.back() - median, 1)
              << " largest_family=" << largest->first << ":" << largest->second << std::endl;
    return 0;
}
} // namespace torvane::factory
