#include "Xadsr.h"

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>
#include <utils/Ranges.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace torvane::xmod
{
namespace
{
    using TimeRange = utils::RangeBaseLog<Xadsr::Range, Xadsr::XadsrRangeBeatDivisions>;

    constexpr float secondsPerMinute = 60.0f;
} // namespace

Xadsr::Xadsr (torvane::dsp::DawSyncHandler& handler) : dawSyncHandler (handler)
{
    // The division list is built on first use and allocates: do that here, not on the audio thread.
    TimeRange::beatDivisions();
}

Xadsr::~Xadsr()
{
    // Returns only once no notification pass can still call us; harmless when never registered.
    dawSyncHandler.removeListener (this);
}

void Xadsr::connect (Inlets inlet, const float* value) noexcept
{
    if (inlet >= 0 && inlet < NumInlets)
        inlets[static_cast<size_t> (inlet)] = value;

    connected = std::none_of (inlets.begin(), inlets.end(), [] (const float* v) { return v == nullptr; });
    inletsReadAt = 0;
}

void Xadsr::timeInfoChanged (torvane::dsp::DawSyncHandler::TimeInfo info)
{
    tempo = static_cast<float> (torvane::dsp::DawSyncHandler::sanitiseTempo (info.bpm, tempo));
    tempoChanged = true;
}

void Xadsr::noteOn (float velocity)
{
    noteVelocity = velocity;
    envelope.noteOn();
}

void Xadsr::updateParameters (std::uint32_t inletsGeneration)
{
    // Until connected the envelope keeps its defaults and Amount stays 0.
    if (! isConnected())
        return;

    // Follow the record the handler stored in us: it is also set when we are registered.
    const auto storedTempo = static_cast<float> (torvane::dsp::DawSyncHandler::sanitiseTempo (Listener::getTempo(), tempo));
    if (! kelvra::approximatelyEqual (storedTempo, tempo))
    {
        tempo = storedTempo;
        tempoChanged = true;
    }

    // Inlets as they were at the last reading, with the tempo as it was, would change nothing but the
    // sustain: the envelope's own target moves at the end of the decay, so it is compared again below.
    const auto unchanged = inletsGeneration != 0 && inletsGeneration == inletsReadAt && ! tempoChanged;
    inletsReadAt = inletsGeneration;

    if (! unchanged)
        readInlets();

    // The envelope takes a sustain equal to its target as no change; that case, the usual one, needs no call.
    if (const auto sustain = *inlets[Sustain]; sustain != envelope.getSustainTarget())
        envelope.setSustain (sustain);
}

void Xadsr::readInlets()
{
    envelope.setLoop (*inlets[Loop] != 0.0f);

    const auto newSync = *inlets[Sync] != 0.0f;
    syncChanged = newSync != sync;
    sync = newSync;

    amount = *inlets[Amount];
    velocityAmount = *inlets[Velocity];

    updateTimeParameters();

    envelope.setAttackCurve (*inlets[AttackCurve] * CurveScale);
    envelope.setDecayCurve (*inlets[DecayCurve] * CurveScale);
    envelope.setReleaseCurve (*inlets[ReleaseCurve] * CurveScale);
}

void Xadsr::updateTimeParameters()
{
    // Times that held since the last sub-block, with the sync and tempo as they were, change nothing below.
    if (! (syncChanged || tempoChanged) && *inlets[Delay] == lastDelay && *inlets[Attack] == lastAttack
        && *inlets[Decay] == lastDecay && *inlets[Release] == lastRelease)
        return;

    struct Stage
    {
        Inlets inlet;
        float& last;
        void (DADSR::*set) (float);
    };

    const Stage stages[] = {
        { Delay, lastDelay, &DADSR::setDelay },
        { Attack, lastAttack, &DADSR::setAttack },
        { Decay, lastDecay, &DADSR::setDecay },
        { Release, lastRelease, &DADSR::setRelease },
    };

    for (const auto& stage : stages)
    {
        const auto value = *inlets[static_cast<size_t> (stage.inlet)];

        if (! (syncChanged || tempoChanged || ! kelvra::approximatelyEqual (value, stage.last)))
            continue;

        stage.last = value;
        auto seconds = TimeRange::denormalise (value, sync);

        if (sync)
            seconds = seconds * secondsPerMinute / tempo;

        (envelope.*stage.set) (seconds);
    }

    syncChanged = false;
    tempoChanged = false;
}

float Xadsr::run (int numSamples, std::uint32_t inletsGeneration)
{
    updateParameters (inletsGeneration);
    envelope.skip (numSamples - 1);
    return processSample();
}

float Xadsr::processSample()
{
    if (std::abs (amount) < std::numeric_limits<float>::min())
    {
        envelope.skip (1);
        return 0.0f;
    }

    const auto value = envelope.processSample();
    return value * amount * ((noteVelocity - 1.0f) * velocityAmount + 1.0f);
}
} // namespace torvane::xmod
