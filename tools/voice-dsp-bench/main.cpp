// Prints the cost of the voice DSP units: two oscillators, a filter model and the amplifier envelope per
// voice, twenty voices (two full layers), rendered in 32-sample blocks as the engine does: each block's
// ladders run side by side in SIMD lanes, both layers in one pass, on the lane set the engine picks (and,
// for comparison, on every lane set the CPU has). One line per filter model and lane set.
//
// Usage: torvane-voice-dsp-bench [seconds of audio, default 10]

#include <engine/FilterLanes.h>
#include <engine/OscTorvane.h>
#include <engine/PolyModSource.h>
#include <engine/Rev12Vcf.h>
#include <engine/Rev3Vcf.h>
#include <engine/VcaTorvane.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
constexpr int numVoices = 20;
constexpr int blockSize = 32;
constexpr float sampleRate = 48000.0f;

// One voice with both filter models, so a run can choose either by a flag. Its parts point at each
// other, so a voice must stay at its address; Voices therefore holds pointers.
struct BenchVoice
{
    // The second argument is the voice's place within its layer of ten: index 13 becomes 3.
    explicit BenchVoice (int index) : osc1 (0, index % 10), osc2 (1, index % 10)
    {
        osc1.prepare (sampleRate, blockSize);
        osc2.prepare (sampleRate, blockSize);
        osc1.syncSource = &osc2.phaseRecord;
        osc1.polyModSource = &polyMod;
        osc1.sawOn = true;
        osc2.pulseOn = true;
        // Pitches run from 40 to 59, a different one for each voice, so the oscillators do not all
        // do identical work.
        osc1.notePitch = osc2.notePitch = 40.0f + static_cast<float> (index);
        rev12.prepare (sampleRate, blockSize);
        rev3.prepare (sampleRate, blockSize);
        amplifier.prepare (sampleRate);
        amplifier.setSustain (0.7f);

        // Both models get the same index, modulation source and controls, which keeps the two sets
        // of figures comparable.
        for (auto* model : { static_cast<torvane::dsp::VcfBase*> (&rev12), static_cast<torvane::dsp::VcfBase*> (&rev3) })
        {
            model->setVoiceIndex (index % 10);
            model->setPolyModSource (&polyMod);
            model->setCutoffControl (0.6f);
            model->setEnvelopeAmount (0.4f);
        }

        rev12.setResonanceControl (0.5f);
        rev3.setResonanceControl (0.5f);
        polyMod.envelopeBuffer = rev12.getEnvelopeBuffer();
        polyMod.oscillator2Buffer = osc2.modulationBuffer.get();
        rev12.getEnvelope().startAttack();
        rev3.getEnvelope().startAttack();
        amplifier.startAttack();
    }

    /** Everything up to the ladder; the ladder itself runs with the other voices' in lanes. */
    void renderUpToLadder (bool useRev3) noexcept
    {
        // Oscillator 2 goes first: oscillator 1 takes its sync from oscillator 2's phase record,
        // and the modulation source points at oscillator 2's buffer, so both must already hold
        // this block.
        osc2.generateBlock (0, blockSize);
        osc1.generateBlock (0, blockSize);

        for (int i = 0; i < blockSize; ++i)
            mix[static_cast<size_t> (i)] =
                0.5f * (osc1.outputBuffer[static_cast<size_t> (i)] + osc2.outputBuffer[static_cast<size_t> (i)]);

        // The model not in use is moved on by the same number of samples, so the two stay in step
        // in time.
        if (useRev3)
        {
            rev3.beginBlock (mix.data(), 0, blockSize);
            rev12.skipSamples (blockSize);
        }
        else
        {
            rev12.beginBlock (mix.data(), 0, blockSize);
            rev3.skipSamples (blockSize);
        }
    }

    // Must follow the ladder pass, since it closes the block that beginBlock opened. The amplifier
    // envelope then advances by one step per sample of mix.
    void renderFromLadder (bool useRev3) noexcept
    {
        if (useRev3)
            rev3.endBlock();
        else
            rev12.endBlock();

        for (auto& sample : mix)
            sample *= amplifier.processSample();
    }

    torvane::dsp::PolyModSource polyMod;
    torvane::dsp::Oscillator osc1, osc2;
    torvane::dsp::Rev12Vcf rev12;
    torvane::dsp::Rev3Vcf rev3;
    torvane::dsp::Vca amplifier;
    std::vector<float> mix = std::vector<float> (blockSize, 0.0f);
};

using Voices = std::vector<std::unique_ptr<BenchVoice>>;

// Works in three passes because the ladders need the input of the whole set of voices before they
// can run side by side. The arrays and the lane calls are sized by numVoices, so voices must hold
// exactly that many.
void renderBlock (Voices& voices, bool useRev3) noexcept
{
    torvane::dsp::lanes::Rev12Run rev12Runs[numVoices];
    torvane::dsp::lanes::Rev3Run rev3Runs[numVoices];

    for (size_t v = 0; v < voices.size(); ++v)
    {
        voices[v]->renderUpToLadder (useRev3);
        rev12Runs[v] = voices[v]->rev12.getLadderRun();
        rev3Runs[v] = voices[v]->rev3.getLadderRun();
    }

    // One DC coefficient serves the whole pass. Voice 0 can supply it because the voices are
    // prepared at the same sample rate.
    if (useRev3)
        torvane::dsp::lanes::processSideBySide (rev3Runs, numVoices, blockSize, voices[0]->rev3.getDcCoefficient());
    else
        torvane::dsp::lanes::processSideBySide (rev12Runs, numVoices, blockSize, voices[0]->rev12.getDcCoefficient());

    for (auto& voice : voices)
        voice->renderFromLadder (useRev3);
}

double run (Voices& voices, bool useRev3, double seconds)
{
    // Counts whole blocks and drops a remainder: 10 s gives 10 * 48000 / 32 = 15000 blocks. The
    // voices are not reset, so each run continues from the state the last one left.
    const auto blocks = static_cast<long> (seconds * sampleRate / blockSize);
    const auto start = std::chrono::steady_clock::now();

    for (long block = 0; block < blocks; ++block)
        renderBlock (voices, useRev3);

    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

// A value other than the first two is named AVX-512, so a new lane set needs its own case here.
const char* laneSetName (torvane::dsp::lanes::LaneSet set)
{
    using torvane::dsp::lanes::LaneSet;
    return set == LaneSet::sse2 ? "SSE2" : set == LaneSet::avx ? "AVX" : "AVX-512";
}
} // namespace

int main (int argc, char** argv)
{
    const auto seconds = argc > 1 ? std::atof (argv[1]) : 10.0;

    // atof returns 0 for text that is not a number, so that ends here too. The negated test also
    // catches NaN, which a plain comparison with <= would let through.
    if (! (seconds > 0.0))
    {
        std::fprintf (stderr, "seconds must be a positive number\n");
        return 1;
    }

    Voices voices;

    for (int i = 0; i < numVoices; ++i)
        voices.push_back (std::make_unique<BenchVoice> (i));

    using torvane::dsp::lanes::LaneSet;
    namespace lanes = torvane::dsp::lanes;
    const auto engineSet = lanes::lanesFor (numVoices);

    for (const auto useRev3 : { false, true })
    {
        // The engine's choice comes first, and its index 0 marks it in the output. If it is also
        // one of the named sets it is measured a second time.
        const LaneSet sets[] = { engineSet, LaneSet::sse2, LaneSet::avx, LaneSet::avx512 };

        for (size_t i = 0; i < std::size (sets); ++i)
        {
            // A lane set the CPU lacks is passed over before it is selected, as running its
            // instructions would end the program.
            if (! lanes::hasLanes (sets[i]))
                continue;

            lanes::useLanes (sets[i]);
            const auto elapsed = run (voices, useRev3, seconds);
            // The percentage is computing time over audio time: 0.25 s for 10 s of audio prints
            // 2.5 %.
            std::printf ("%s: %d voices, %s lanes%s, %.1f s of audio at %.0f Hz in %.3f s: %.1f %% of one core\n",
                         useRev3 ? "Rev3" : "Rev1/2", numVoices, laneSetName (sets[i]), i == 0 ? " (the engine's choice)" : "",
                         seconds, static_cast<double> (sampleRate), elapsed, 100.0 * elapsed / seconds);
        }
    }

    // The loop leaves the last measured set selected, so the choice is handed back at the end.
    lanes::useFastestLanes();
    return 0;
}
