#include "Xlfo.h"

#include <KV_Shared_Lib/dsp/KV_Random.h>

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>
#include <utils/Ranges.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace torvane::xmod
{
namespace
{
    using RateRange = utils::RangeBaseLog<Xlfo::Ranges::Rate, Xlfo::XlfoRateBeatDivisions>;
    using IntroRange = utils::RangeBaseLog<Xlfo::Ranges::Intro, Xlfo::XlfoIntroBeatDivisions>;
    using kelvra::vusk::dsp::Lfo;
    using kelvra::vusk::dsp::LfoModule;

    constexpr float secondsPerMinute = 60.0f;

    bool isZero (float value) noexcept
    {
        return std::abs (value) < std::numeric_limits<float>::min();
    }

    /** factor^n by repeated squaring. */
    double power (double factor, int n) noexcept
    {
        auto result = 1.0;

        for (; n > 0; n >>= 1, factor *= factor)
            if ((n & 1) != 0)
                result *= factor;

        return result;
    }
} // namespace

inline float Xlfo::nextNoise() noexcept
{
    noiseSeed = (noiseSeed * 0x5deece66dULL + 11) & 0xffffffffffffULL;
    const auto value = static_cast<float> (static_cast<std::uint32_t> (noiseSeed >> 16)) / 4294967296.0f;
    return value == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : value;
}

Xlfo::Xlfo (torvane::dsp::DawSyncHandler& handler) : dawSyncHandler (handler)
{
    juce::Random random;
    if (const auto seed = kelvra::random::nextFixedSeed())
        random.setSeed (static_cast<juce::int64> (*seed));
    else
        random.setSeedRandomly();
    noiseSeed = static_cast<std::uint64_t> (random.getSeed());
    pendingNoise = nextNoise();
    tempo = static_cast<float> (dawSyncHandler.getTempo());

    // The division lists are built on first use and allocate: do that here, not on the audio thread.
    RateRange::beatDivisions();
    IntroRange::beatDivisions();

    period = RateRange::denormalise (InitialRate, false);
    module.set_period (period);
    introTime = lastIntroTime = IntroRange::denormalise (InitialIntro, false);
    updateIntroFactor();
    module.snhRatio = 0.0f;
    module.update_snh();

    // Last, once fully built: from here on the audio thread may call us.
    dawSyncHandler.addListener (this);
}

Xlfo::~Xlfo()
{
    // Returns only once no notification pass can still call us.
    dawSyncHandler.removeListener (this);
}

void Xlfo::connect (Inlets inlet, const float* value) noexcept
{
    if (inlet >= 0 && inlet < NumInlets)
        inlets[static_cast<size_t> (inlet)] = value;

    connected = std::none_of (inlets.begin(), inlets.end(), [] (const float* v) { return v == nullptr; });
    inletsReadAt = 0;
}

void Xlfo::timeInfoChanged (torvane::dsp::DawSyncHandler::TimeInfo info)
{
    tempo = static_cast<float> (torvane::dsp::DawSyncHandler::sanitiseTempo (info.bpm, tempo));
}

void Xlfo::prepare (float newSampleRate)
{
    module.set_sample_freq (newSampleRate);
    sampleRate = newSampleRate;
    updateIntroFactor();
}

void Xlfo::updateIntroFactor() noexcept
{
    const auto introSamples = static_cast<double> (lastIntroTime * sampleRate);

    // A gain starting at IntroStartGain reaches 1 after introSamples samples.
    introFactor = introSamples < 1.0 ? 1.0 : std::exp (-std::log (static_cast<double> (IntroStartGain)) / introSamples);
}

float Xlfo::syncedSeconds (float beats) const noexcept
{
    return beats * secondsPerMinute / tempo;
}

void Xlfo::applyShape (int newShape)
{
    shape = newShape;
    const auto waveform =
        newShape >= 0 && newShape < static_cast<int> (ShapeMap.size()) ? ShapeMap[static_cast<size_t> (newShape)] : 0;

    auto type = LfoModule::Sin;
    LfoModule::map_wf_old_to_new (static_cast<Lfo::WfType> (waveform), type, shapeSign);
    shapeScale = shapeSign * (newShape == BrownNoiseShape ? BrownNoiseGain : 1.0f);
    module.set_type (type);
}

void Xlfo::updatePeriod (float rate)
{
    auto newPeriod = RateRange::denormalise (rate, sync);
    if (sync)
        newPeriod = syncedSeconds (newPeriod);

    // A zero or broken length would stall or break the phase; keep the last good one.
    if (newPeriod > 0.0f && std::isfinite (newPeriod) && ! kelvra::approximatelyEqual (newPeriod, period))
    {
        period = newPeriod;
        module.set_period (period);
    }
}

void Xlfo::updateIntro (float intro)
{
    auto newIntro = IntroRange::denormalise (intro, sync);
    if (sync)
        newIntro = syncedSeconds (newIntro);

    if (! kelvra::approximatelyEqual (newIntro, lastIntroTime))
    {
        introTime = lastIntroTime = newIntro;
        updateIntroFactor();
    }
}

void Xlfo::updateParameters (std::uint32_t inletsGeneration)
{
    // The record the handler stored in us is the one to follow, also if it arrived between our
    // construction and our registration.
    tempo = static_cast<float> (torvane::dsp::DawSyncHandler::sanitiseTempo (Listener::getTempo(), tempo));

    // Inlets and tempo as they were at the last reading would change nothing.
    if (isConnected() && (inletsGeneration == 0 || inletsGeneration != inletsReadAt || tempo != lastTimeInputs.tempo))
    {
        readInlets();
        inletsReadAt = inletsGeneration;
    }

    if (restartPending)
    {
        if (retrigger)
            module.restart_at_phase (static_cast<double> (phase));

        // The fade restarts on every note start; only the phase depends on Retrigger.
        introGain = static_cast<double> (lastIntroTime * sampleRate) < 1.0 ? 1.0 : static_cast<double> (IntroStartGain);
        restartPending = false;
    }
}

void Xlfo::readInlets()
{
    retrigger = *inlets[Retrigger] != 0.0f;
    sync = *inlets[Sync] != 0.0f;
    amount = *inlets[Amount];

    // The lengths are worked out again only when what they depend on moved.
    const TimeInputs inputs { *inlets[Rate], *inlets[Intro], tempo, sync };
    const auto timesMoved = ! (inputs == lastTimeInputs);
    lastTimeInputs = inputs;

    if (timesMoved)
        updatePeriod (inputs.rate);

    const auto newShape = static_cast<int> (*inlets[Shape]);
    if (newShape != shape)
        applyShape (newShape);

    if (timesMoved)
        updateIntro (inputs.intro);

    if (*inlets[SampleAndHold] != module.snhRatio)
    {
        module.snhRatio = *inlets[SampleAndHold];
        module.update_snh();
    }

    noise = *inlets[Noise];
    phase = *inlets[Phase];
}

void Xlfo::skip (int numSamples)
{
    if (numSamples <= 0)
        return;

    if (introGain < 1.0)
        introGain = std::min (1.0, introGain * power (introFactor, numSamples));

    module.tick (numSamples);
}

float Xlfo::run (int numSamples, std::uint32_t inletsGeneration)
{
    updateParameters (inletsGeneration);
    skip (numSamples - 1);
    return processSample();
}

float Xlfo::processSample()
{
    if (introGain < 1.0)
        introGain = std::min (1.0, introGain * introFactor);

    module.tick (1);

    if (isZero (amount))
        return 0.0f;

    const auto value = module.get_value();
    const auto randomValue = pendingNoise;
    pendingNoise = nextNoise();
    const auto sum = value * shapeScale + (randomValue - 0.5f) * noise;

    // Past the fade the gain is 1 and the double product of two floats is exact: the float product rounds
    // it the same way, a shorter chain than the conversions.
    auto out = introGain == 1.0 ? sum * amount : static_cast<float> (sum * introGain * amount);
    out = juce::jlimit (-1.0f, 1.0f, out);

    scopeFeed.push (out);
    return out;
}
} // namespace torvane::xmod
