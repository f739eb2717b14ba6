// Prints the cost of the per-sub-block parameter drain of the whole parameter set: an untouched patch,
// every X-Mod parameter modulated by both its modulators with no note, and the same with all ten
// voices of both layers sounding. 32-sample sub-blocks at 48 kHz, as the processor runs them.
//
// Usage: torvane-xmod-bench [seconds of audio, default 10]

#include <constants/Settings.h>
#include <dsp/DawSyncHandler.h>
#include <parameters/Parameters.h>
#include <parameters/XmoddedParameter.h>
#include <xmod/Xadsr.h>
#include <xmod/Xlfo.h>

#include "support/StandInSynth.h"
#include "support/TestProcessor.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int subBlockSize = 32;
constexpr double sampleRate = 48000.0;

struct Model
{
    juce::ScopedJuceInitialiser_GUI juce;
    torvane::dsp::DawSyncHandler dawSyncHandler;
    torvane::InstanceSettings instanceSettings;
    torvane::UserSettings userSettings;
    juce::UndoManager undoManager;
    torvane::test::TestProcessor processor;
    torvane::Parameters parameters { processor, instanceSettings, userSettings, undoManager, dawSyncHandler };
    torvane::test::StandInSynth synthA;
    torvane::test::StandInSynth synthB;

    void setAmounts (float amount)
    {
        for (auto* xmodded : parameters.getXmoddedParameters())
        {
            const auto& id = xmodded->getParameterID();

            for (const auto& subId : { torvane::XmodParameters::getXlfoParamId (id, torvane::xmod::Xlfo::Amount),
                                       torvane::XmodParameters::getXadsrParamId (id, torvane::xmod::Xadsr::Amount) })
            {
                auto* parameter = parameters.get (subId, 1);
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (amount));
            }
        }
    }
};

void run (const char* label, bool modulate, bool notes, int subBlocks)
{
    Model model;

    if (modulate)
        model.setAmounts (0.5f);

    model.parameters.prepareXmod (sampleRate);
    model.parameters.connectXmodToSynths (model.synthA, model.synthB);

    if (notes)
        for (int slot = 0; slot < torvane::test::StandInSynth::numVoiceSlots; ++slot)
        {
            model.synthA.startSlot (slot, 48 + slot, 0.8f);
            model.synthB.startSlot (slot, 60 + slot, 0.8f);
        }

    auto& queue = model.parameters.getChangeQueue();

    // Past the first drain and every ramp, so only what keeps running is measured.
    for (int i = 0; i < 200; ++i)
        queue.drain (subBlockSize);

    const auto start = std::chrono::steady_clock::now();

    for (int i = 0; i < subBlocks; ++i)
        queue.drain (subBlockSize);

    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    const auto audioSeconds = subBlocks * subBlockSize / sampleRate;

    size_t queued = 0;
    for (size_t i = 0; i < queue.size(); ++i)
        queued += queue.isQueued (i) ? 1 : 0;

    std::printf ("%-34s queued=%3zu  %8.1f ns/sub-block  %6.3f %% of real time\n", label, queued, seconds * 1.0e9 / subBlocks,
                 100.0 * seconds / audioSeconds);
}
} // namespace

int main (int argc, char* argv[])
{
    const auto audioSeconds = argc > 1 ? std::atof (argv[1]) : 10.0;

    if (! (audioSeconds > 0.0))
    {
        std::fprintf (stderr, "usage: torvane-xmod-bench [seconds of audio > 0]\n");
        return 2;
    }

    const auto subBlocks = static_cast<int> (audioSeconds * sampleRate / subBlockSize);

    run ("untouched patch, 20 voices", false, true, subBlocks);
    run ("all X-Mod modulated, no voice", true, false, subBlocks);
    run ("all X-Mod modulated, 20 voices", true, true, subBlocks);
    return 0;
}
