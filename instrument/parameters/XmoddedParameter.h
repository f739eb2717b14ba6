#pragma once

#include "Parameter.h"
#include "ParameterBase.h"
#include "ParameterFloat.h"
#include "ParameterSetLink.h"
#include "XmodParameters.h"

#include <KV_Shared_Lib/parameters/KV_AsyncAudioParameterListener.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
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
    slot for the poly kind) and the 22 sub-parameters that set them, which it creates into its group. */
class XmoddedParameterBase : public ParameterFloat
{
public:
    /** `id` and `name` are the full, already layered ID and display name. The 22 sub-parameters are
        appended to `group` here, before the parameter itself is appended by its adder. */
    XmoddedParameterBase (const juce::String& id,
                          const juce::String& name,
                          const juce::NormalisableRange<float>& range,
                          float defaultValue,
                          Parameters& parameters,
                          kelvra::ProcessorParameterGroup& group,
                          dsp::DawSyncHandler& dawSyncHandler,
                          const TextFromValue& textFromValue,
                          const ValueFromText& valueFromText);

    ~XmoddedParameterBase() override;

    /** Prepares the float ramp and every modulator for a sample rate. */
    void prepare (float sampleRate) override;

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

private:
    XmoddedParameterBase (const juce::String& id,
                          const juce::String& name,
                          const juce::NormalisableRange<float>& range,
                          float defaultValue,
                          Parameters& parameters,
                          kelvra::ProcessorParameterGroup& group,
                          dsp::DawSyncHandler& dawSyncHandler,
                          const TextFromValue& textFromValue,
                          const ValueFromText& valueFromText,
                          std::shared_ptr<juce::RangedAudioParameter*> self);

protected:

    XmodParameters xmodParameters;
    dsp::DawSyncHandler& dawSyncHandler;

private:
    std::shared_ptr<ParameterSetLink> parameterSetLink;
};

/** Per-voice modulation of one layer's sound parameter: ten X-LFO/X-ADSR pairs, one per voice slot. */
class XmoddedParameterPoly : public XmoddedParameterBase
{
public:
    static constexpr int numVoiceSlots = 10;

    XmoddedParameterPoly (const juce::String& id,
                          const juce::String& name,
                          const juce::NormalisableRange<float>& range,
                          float defaultValue,
                          Parameters& parameters,
                          kelvra::ProcessorParameterGroup& group,
                          dsp::DawSyncHandler& dawSyncHandler,
                          const TextFromValue& textFromValue,
                          const ValueFromText& valueFromText);

    /** Phase Lock on: X-LFO 0 for every slot; off: the slot's own X-LFO, null outside the slots. */
    xmod::Xlfo* getXlfo (int voice) const override;

    juce::AudioProcessorParameter* phaseLock = nullptr;
    std::array<std::atomic<float>, numVoiceSlots> voiceValues {};
    std::array<bool, numVoiceSlots> voiceSounding {};
};

/** One modulated value, modulated only while voices of either layer sound. */
class XmoddedParameterGlobal : public XmoddedParameterBase
{
public:
    using XmoddedParameterBase::XmoddedParameterBase;

    xmod::Xlfo* getXlfo (int voice) const override;
    xmod::Xadsr* getXadsr (int voice) const override;
};

/** One modulated value, always modulated. */
class XmoddedParameterMaster : public XmoddedParameterBase
{
public:
    using XmoddedParameterBase::XmoddedParameterBase;

    xmod::Xlfo* getXlfo (int voice) const override;
    xmod::Xadsr* getXadsr (int voice) const override;
};

/** The adders that create X-Mod parameters while the main layout is built. */
struct XmoddedParameter
{
    /** Creates one X-Mod parameter of kind T (its sub-parameters first) and appends it to `group`. The ID
        and name carry the layer as the kind decides: always for Poly, only when `isLayered` for Global,
        never for Master. */
    template <class T>
    static void addParameterToGroup (const juce::String& id,
                                     const juce::String& name,
                                     const juce::NormalisableRange<float>& range,
                                     float defaultValue,
                                     Parameters& parameters,
                                     kelvra::ProcessorParameterGroup& group,
                                     int layer,
                                     const TextFromValue& textFromValue,
                                     const ValueFromText& valueFromText,
                                     bool isLayered);

    /** Registers `id` as a per-layer base ID and creates the parameter for layer A and layer B. */
    template <class T>
    static void addToLayerGroups (const juce::String& id,
                                  const juce::String& name,
                                  const juce::NormalisableRange<float>& range,
                                  float defaultValue,
                                  Parameters& parameters,
                                  LayerGroups& groups,
                                  const TextFromValue& textFromValue,
                                  const ValueFromText& valueFromText);
};
} // namespace torvane
