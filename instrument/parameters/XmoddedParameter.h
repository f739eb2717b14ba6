#pragma once

#include "Parameter.h"
#include "ParameterBase.h"
#include "ParameterFloat.h"
#include "ParameterSetLink.h"
#include "XmodParameters.h"

#include <KV_Shared_Lib/parameters/KV_AsyncAudioParameterListener.h>
#include <xmod/VoiceListener.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace torvane
{
namespace dsp
{
    class DawSyncHandler;
}

namespace xmod
{
    class Xlfo;
    class Xadsr;
} // namespace xmod

/** A float parameter that carries its own cross-modulation: X-LFOs and X-ADSRs (one of each, or one per voice
    slot for the poly kind) and the 22 sub-parameters that set them, which it creates into its group.

    The voices it is connected to drive its modulators with their note events; each kind turns the
    ramped value and the modulators' output into the value the sound engine reads, once per sub-block.
    While a modulator's Amount is zero it is switched off, and a parameter with both switched off
    leaves the change queue once its ramps have ended. */
class XmoddedParameterBase : public ParameterFloat, public synth::VoiceListener
{
public:
    /** `id` and `name` are the full, already layered ID and display name. The 22 sub-parameters are
        appended to `group` here, before the parameter itself is appended by its adder. */
    XmoddedParameterBase (const juce::String& id, const juce::String& name, const juce::NormalisableRange<float>& range,
                          float defaultValue, Parameters& parameters, kelvra::ProcessorParameterGroup& group,
                          dsp::DawSyncHandler& dawSyncHandler, const TextFromValue& textFromValue,
                          const ValueFromText& valueFromText);

    ~XmoddedParameterBase() override;

    /** Prepares the float ramp and every modulator for a sample rate. */
    void prepare (float sampleRate) override;

    /** Points every X-LFO at the current values of the ten X-LFO sub-parameters (inlet order) and
        follows the Amount with the X-LFO's activity switch, which is called at once with the current
        Amount. An incomplete list connects only what it holds; without an Amount nothing is followed. */
    void connectLfo (const juce::Array<juce::AudioProcessorParameter*>& lfoParameters);
    /** The same for the X-ADSRs and their twelve sub-parameters. */
    void connectAdsr (const juce::Array<juce::AudioProcessorParameter*>& adsrParameters);
    /** Listens to the note events of every voice of one layer synthesiser (once, however often it is
        called). While no block is processed. */
    void connectToSynthVoices (const juce::Synthesiser& synthesiser);

    /** The activity switches, which the Amount listeners call with the Amount's real value (message
        thread, and once while connecting): a modulator is switched on when its Amount leaves zero and
        off when it reaches zero, and the parameter is queued either way. */
    void switchXlfoActivity (float amount) { switchActivity (amount, xlfoAmountWasZero, xlfoActive); }
    void switchXadsrActivity (float amount) { switchActivity (amount, xadsrAmountWasZero, xadsrActive); }

    /** The modulator that serves a voice slot, or null. */
    virtual xmod::Xlfo* getXlfo (int voice) const;
    /** The base version: element `voice` of the X-ADSRs, null outside them. */
    virtual xmod::Xadsr* getXadsr (int voice) const;

    const XmodParameters& getXmodParameters() const noexcept { return xmodParameters; }
    int getNumModulatorSlots() const noexcept { return xlfos.size(); }

    int soundingVoices = 0;
    juce::OwnedArray<xmod::Xlfo> xlfos;
    juce::OwnedArray<xmod::Xadsr> xadsrs;
    std::atomic<bool> xlfoActive { false };
    std::atomic<bool> xadsrActive { false };
    std::atomic<int> lastVoice { 0 };
    int xlfoAmountWasZero = 1;
    int xadsrAmountWasZero = 1;
    kelvra::AsyncAudioParameterListener xlfoAmountListener;
    kelvra::AsyncAudioParameterListener xadsrAmountListener;
    ParameterFloat* xlfoAmount = nullptr;
    ParameterFloat* xadsrAmount = nullptr;

protected:
    void addModulatorSlot();

    /** Whether a modulator is switched on or an Amount still ramps: then the parameter needs its next tick. */
    bool needsModulatorTicks() const noexcept;
    /** Queues the parameter for the next sub-block if needsModulatorTicks. */
    void markIfModulating();
    /** The modulated real value of the normalised base value with the modulators' contributions. */
    float modulatedValue (float base, float lfo, float adsr) const noexcept;
    /** The same with this parameter's range given. */
    static float modulatedValue (const juce::NormalisableRange<float>& range, float base, float lfo, float adsr) noexcept;
    /** Ticks the ramp and stores the real value of one modulator pair in the current and engine value;
        the single-value kinds' tick. */
    void tickSingleValue (int numSamples, bool modulate);

    /** One sub-block of a modulator: advances it numSamples samples and returns its last sample. 0 and
        nothing advanced when there is none. */
    template <class Modulator>
    static float runFor (Modulator* modulator, int numSamples, std::uint32_t inletsGeneration = 0)
    {
        if (modulator == nullptr)
            return 0.0f;

        return modulator->run (numSamples, inletsGeneration);
    }

    /** A count that moves whenever a sub-parameter value the modulators read changes: modulators that
        read their inlets at the same count skip reading them again. */
    std::uint32_t getInletsGeneration() const noexcept { return inletsGeneration; }

private:
    XmoddedParameterBase (const juce::String& id, const juce::String& name, const juce::NormalisableRange<float>& range,
                          float defaultValue, Parameters& parameters, kelvra::ProcessorParameterGroup& group,
                          dsp::DawSyncHandler& dawSyncHandler, const TextFromValue& textFromValue,
                          const ValueFromText& valueFromText, std::shared_ptr<juce::RangedAudioParameter*> self);

protected:
    XmodParameters xmodParameters;
    dsp::DawSyncHandler& dawSyncHandler;

private:
    void switchActivity (float amount, int& amountWasZero, std::atomic<bool>& active);
    void watchInlets (const juce::Array<juce::AudioProcessorParameter*>& subParameters);

    // Counted up by the sub-parameters; 0 would read as unknown, so it starts at 1.
    std::uint32_t inletsGeneration = 1;

    std::shared_ptr<ParameterSetLink> parameterSetLink;
};

/** Per-voice modulation of one layer's sound parameter: ten X-LFO/X-ADSR pairs, one per voice slot. */
class XmoddedParameterPoly : public XmoddedParameterBase
{
public:
    static constexpr int numVoiceSlots = 10;

    XmoddedParameterPoly (const juce::String& id, const juce::String& name, const juce::NormalisableRange<float>& range,
                          float defaultValue, Parameters& parameters, kelvra::ProcessorParameterGroup& group,
                          dsp::DawSyncHandler& dawSyncHandler, const TextFromValue& textFromValue,
                          const ValueFromText& valueFromText);

    /** The ramped value with each sounding slot's own modulators, one value per voice slot. */
    void tick (int numSamples) override;

    /** Phase Lock on: X-LFO 0 for every slot; off: the slot's own X-LFO, null outside the slots. */
    xmod::Xlfo* getXlfo (int voice) const override;

    void noteOn (int voice, int midiNote, float velocity) override;
    void noteOff (int voice) override;
    void voiceStopped (int voice) override;

    /** The modulated real value that the voice of a slot reads. */
    float getVoiceValue (int voice) const noexcept
    {
        return voiceValues[static_cast<size_t> (voice)].load (std::memory_order_relaxed);
    }
    bool isPhaseLocked() const noexcept;

    juce::AudioProcessorParameter* phaseLock = nullptr;
    std::array<std::atomic<float>, numVoiceSlots> voiceValues {};
    std::array<bool, numVoiceSlots> voiceSounding {};

private:
    /** Each slot's modulated value: the modulators of the sounding slots advance by the sub-block. */
    void storeVoiceValues (int numSamples, float base);

    // Set by a tick with no slot sounding, which stores the base unmodulated into every slot: until a
    // note comes or the base moves, the next ticks would store the same.
    bool slotsHoldBase = false;
    float heldBase = 0.0f;
};

/** One modulated value, modulated only while voices of either layer sound. */
class XmoddedParameterGlobal : public XmoddedParameterBase
{
public:
    using XmoddedParameterBase::XmoddedParameterBase;

    void tick (int numSamples) override;

    xmod::Xlfo* getXlfo (int voice) const override;
    xmod::Xadsr* getXadsr (int voice) const override;

    void noteOn (int voice, int midiNote, float velocity) override;
    void noteOff (int voice) override;
    void voiceStopped (int voice) override;
};

/** One modulated value, always modulated. */
class XmoddedParameterMaster : public XmoddedParameterBase
{
public:
    using XmoddedParameterBase::XmoddedParameterBase;

    void tick (int numSamples) override;

    xmod::Xlfo* getXlfo (int voice) const override;
    xmod::Xadsr* getXadsr (int voice) const override;

    void noteOn (int voice, int midiNote, float velocity) override;
    void noteOff (int voice) override;
    void voiceStopped (int voice) override;
};

/** The adders that create X-Mod parameters while the main layout is built. */
struct XmoddedParameter
{
    /** Creates one X-Mod parameter of kind T (its sub-parameters first) and appends it to `group`. The ID
        and name carry the layer as the kind decides: always for Poly, only when `isLayered` for Global,
        never for Master. */
    template <class T>
    static void addParameterToGroup (const juce::String& id, const juce::String& name,
                                     const juce::NormalisableRange<float>& range, float defaultValue, Parameters& parameters,
                                     kelvra::ProcessorParameterGroup& group, int layer, const TextFromValue& textFromValue,
                                     const ValueFromText& valueFromText, bool isLayered);

    /** Registers `id` as a per-layer base ID and creates the parameter for layer A and layer B. */
    template <class T>
    static void addToLayerGroups (const juce::String& id, const juce::String& name, const juce::NormalisableRange<float>& range,
                                  float defaultValue, Parameters& parameters, LayerGroups& groups,
                                  const TextFromValue& textFromValue, const ValueFromText& valueFromText);
};
} // namespace torvane
