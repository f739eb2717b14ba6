// The X-Mod parameters at run time: wiring to sub-parameters and voices, the activity switches, and
// the three kinds' ticks and note events.

#include "XmoddedParameter.h"

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>
#include <xmod/Xadsr.h>
#include <xmod/Xlfo.h>

#include <algorithm>

namespace torvane
{
namespace
{
    /** Points inlet i of every modulator at sub-parameter i's current value, for as many as both have. */
    template <class Modulator>
    void connectInlets (const juce::OwnedArray<Modulator>& modulators,
                        const juce::Array<juce::AudioProcessorParameter*>& subParameters)
    {
        const auto count = std::min (subParameters.size(), static_cast<int> (Modulator::NumInlets));

        for (auto* modulator : modulators)
            for (int inlet = 0; inlet < count; ++inlet)
                if (auto* subParameter = dynamic_cast<ParameterBase*> (subParameters.getUnchecked (inlet)))
                    modulator->connect (static_cast<typename Modulator::Inlets> (inlet), subParameter->getCurrentValueAddress());
    }

    bool isRamping (const ParameterFloat* parameter) noexcept
    {
        return parameter != nullptr && parameter->getRampRemaining() > 0;
    }
} // namespace

//======================================================================================================
void XmoddedParameterBase::connectLfo (const juce::Array<juce::AudioProcessorParameter*>& lfoParameters)
{
    connectInlets (xlfos, lfoParameters);
    watchInlets (lfoParameters);

    auto* amount = lfoParameters.size() > xmod::Xlfo::Amount ? lfoParameters.getUnchecked (xmod::Xlfo::Amount) : nullptr;

    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (amount))
        xlfoAmountListener.attachToValueTreeParameter (ranged, [this] (float value) { switchXlfoActivity (value); });

    xlfoAmount = dynamic_cast<ParameterFloat*> (amount);
}

void XmoddedParameterBase::connectAdsr (const juce::Array<juce::AudioProcessorParameter*>& adsrParameters)
{
    connectInlets (xadsrs, adsrParameters);
    watchInlets (adsrParameters);

    auto* amount = adsrParameters.size() > xmod::Xadsr::Amount ? adsrParameters.getUnchecked (xmod::Xadsr::Amount) : nullptr;

    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (amount))
        xadsrAmountListener.attachToValueTreeParameter (ranged, [this] (float value) { switchXadsrActivity (value); });

    xadsrAmount = dynamic_cast<ParameterFloat*> (amount);
}

void XmoddedParameterBase::watchInlets (const juce::Array<juce::AudioProcessorParameter*>& subParameters)
{
    // Every value a modulator may read through connectInlets counts its changes here. Connecting
    // makes the modulators read again anyway.
    for (auto* subParameter : subParameters)
        if (auto* base = dynamic_cast<ParameterBase*> (subParameter))
            base->countChangesIn (&inletsGeneration);
}

void XmoddedParameterBase::connectToSynthVoices (const juce::Synthesiser& synthesiser)
{
    for (int i = 0; i < synthesiser.getNumVoices(); ++i)
        if (auto* voice = dynamic_cast<synth::VoiceEventSource*> (synthesiser.getVoice (i)))
            voice->addListener (this);
}

void XmoddedParameterBase::switchActivity (float amount, int& amountWasZero, std::atomic<bool>& active)
{
    // A subnormal Amount counts as zero, as it does in the modulators themselves.
    const auto isZero = kelvra::approximatelyEqual (amount, 0.0f) ? 1 : 0;

    if (isZero != amountWasZero)
    {
        // The flag goes first: a tick between the two must already see it, or a modulator switched on
        // would wait for the parameter's next change to run.
        active.store (isZero == 0);
        markForUpdate();
    }

    amountWasZero = isZero;
}

//======================================================================================================
bool XmoddedParameterBase::needsModulatorTicks() const noexcept
{
    // The Amounts are null until connected: a drain before preparation runs the ramp alone.
    return isRamping (xlfoAmount) || isRamping (xadsrAmount) || xlfoActive.load() || xadsrActive.load();
}

void XmoddedParameterBase::markIfModulating()
{
    if (needsModulatorTicks())
        markForUpdate();
}

float XmoddedParameterBase::modulatedValue (float base, float lfo, float adsr) const noexcept
{
    return modulatedValue (getNormalisableRange(), base, lfo, adsr);
}

float XmoddedParameterBase::modulatedValue (const juce::NormalisableRange<float>& range, float base, float lfo,
                                            float adsr) noexcept
{
    // convertFrom0to1's steps, with the range looked up once by a caller that converts many values.
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, base + lfo + adsr)));
}

void XmoddedParameterBase::tickSingleValue (int numSamples, bool modulate)
{
    advanceRamp (numSamples);

    const auto lfo = modulate && xlfoActive.load() ? runFor (xlfos[0], numSamples) : 0.0f;
    const auto adsr = modulate && xadsrActive.load() ? runFor (xadsrs[0], numSamples) : 0.0f;

    setCurrentValue (modulatedValue (ramp.current, lfo, adsr));

    if (ramp.remaining > 0 || needsModulatorTicks())
        markForUpdate();
}

//======================================================================================================
bool XmoddedParameterPoly::isPhaseLocked() const noexcept
{
    return phaseLock != nullptr && phaseLock->getValue() != 0.0f;
}

void XmoddedParameterPoly::tick (int numSamples)
{
    advanceRamp (numSamples);

    const auto base = ramp.current;
    const auto silent =
        soundingVoices == 0 && std::none_of (voiceSounding.begin(), voiceSounding.end(), [] (bool s) { return s; });

    if (! (silent && slotsHoldBase && sameBits (base, heldBase)))
        storeVoiceValues (numSamples, base);

    slotsHoldBase = silent;
    heldBase = base;

    if (ramp.remaining > 0 || needsModulatorTicks())
        markForUpdate();
}

void XmoddedParameterPoly::storeVoiceValues (int numSamples, float base)
{
    const auto lfoOn = xlfoActive.load();
    const auto adsrOn = xadsrActive.load();
    const auto locked = isPhaseLocked();

    // Each slot's modulators lie apart in memory: asked for first, their cache misses overlap.
    for (int slot = 0; slot < numVoiceSlots; ++slot)
    {
        if (! voiceSounding[static_cast<size_t> (slot)])
            continue;

        if (auto* xlfo = lfoOn && ! locked ? xlfos[slot] : nullptr)
            xlfo->prefetch();

        if (auto* xadsr = adsrOn ? xadsrs[slot] : nullptr)
            xadsr->prefetch();
    }

    const auto generation = getInletsGeneration();

    // Under Phase Lock every slot shares X-LFO 0, which runs while any voice sounds.
    const auto sharedLfo = locked && lfoOn && soundingVoices > 0 ? runFor (xlfos[0], numSamples, generation) : 0.0f;
    const auto& range = getNormalisableRange();

    for (int slot = 0; slot < numVoiceSlots; ++slot)
    {
        const auto sounding = voiceSounding[static_cast<size_t> (slot)];
        const auto lfo = locked ? sharedLfo : (lfoOn && sounding ? runFor (xlfos[slot], numSamples, generation) : 0.0f);
        const auto adsr = adsrOn && sounding ? runFor (xadsrs[slot], numSamples, generation) : 0.0f;

        voiceValues[static_cast<size_t> (slot)].store (modulatedValue (range, base, lfo, adsr), std::memory_order_relaxed);
    }
}

void XmoddedParameterPoly::noteOn (int voice, int, float velocity)
{
    // The slot arrays hold the ten voices of a layer; an index outside them has no slot to drive.
    if (! juce::isPositiveAndBelow (voice, numVoiceSlots))
        return;

    ++soundingVoices;
    lastVoice.store (voice);

    if (auto* xlfo = xlfos[isPhaseLocked() ? 0 : voice])
        xlfo->noteOn();

    if (auto* xadsr = xadsrs[voice])
        xadsr->noteOn (velocity);

    voiceSounding[static_cast<size_t> (voice)] = true;
    markIfModulating();
}

void XmoddedParameterPoly::noteOff (int voice)
{
    if (auto* xadsr = xadsrs[voice])
        xadsr->noteOff();

    markIfModulating();
}

void XmoddedParameterPoly::voiceStopped (int voice)
{
    if (! juce::isPositiveAndBelow (voice, numVoiceSlots))
        return;

    soundingVoices = std::max (soundingVoices - 1, 0);
    voiceSounding[static_cast<size_t> (voice)] = false;

    if (auto* xadsr = xadsrs[voice])
        xadsr->reset();

    // The editor's displays move on to a voice that still sounds.
    const auto firstSounding = std::find (voiceSounding.begin(), voiceSounding.end(), true);
    if (firstSounding != voiceSounding.end())
        lastVoice.store (static_cast<int> (firstSounding - voiceSounding.begin()));

    markIfModulating();
}

//======================================================================================================
void XmoddedParameterGlobal::tick (int numSamples)
{
    tickSingleValue (numSamples, soundingVoices > 0);
}

void XmoddedParameterGlobal::noteOn (int voice, int, float velocity)
{
    ++soundingVoices;
    lastVoice.store (voice);

    if (auto* xlfo = xlfos[0])
        xlfo->noteOn();

    if (auto* xadsr = xadsrs[0])
        xadsr->noteOn (velocity);

    markForUpdate();
}

void XmoddedParameterGlobal::noteOff (int)
{
    if (auto* xadsr = xadsrs[0])
        xadsr->noteOff();

    markForUpdate();
}

void XmoddedParameterGlobal::voiceStopped (int)
{
    soundingVoices = std::max (soundingVoices - 1, 0);

    if (soundingVoices == 0)
        if (auto* xadsr = xadsrs[0])
            xadsr->reset();

    markForUpdate();
}

//======================================================================================================
void XmoddedParameterMaster::tick (int numSamples)
{
    tickSingleValue (numSamples, true);
}

void XmoddedParameterMaster::noteOn (int voice, int, float velocity)
{
    if (auto* xlfo = xlfos[0])
        xlfo->noteOn();

    if (auto* xadsr = xadsrs[0])
        xadsr->noteOn (velocity);

    lastVoice.store (voice);
    markIfModulating();
}

void XmoddedParameterMaster::noteOff (int)
{
    if (auto* xadsr = xadsrs[0])
        xadsr->noteOff();

    markIfModulating();
}

void XmoddedParameterMaster::voiceStopped (int)
{
    if (auto* xadsr = xadsrs[0])
        xadsr->reset();

    markIfModulating();
}
} // namespace torvane
