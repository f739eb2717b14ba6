/*
 * Builds parameters that bring along their own modulators and the sub-parameters that set them,
 * and picks the modulator that serves a voice. An adder composes the ID and name, then constructs
 * the parameter, which fills the given group with its sub-parameters before it is appended itself.
 * The base constructor makes one X-LFO/X-ADSR pair and the poly kind extends that to ten, so both
 * arrays keep the same length. Construction leaves the modulators' inlets unwired: connectLfo and
 * connectAdsr link them to the sub-parameters, and prepare passes on the sample rate.
 */
#include "XmoddedParameter.h"

#include "Parameters.h"
#include <xmod/Xadsr.h>
#include <xmod/Xlfo.h>

namespace torvane
{
//======================================================================================================
XmoddedParameterBase::XmoddedParameterBase (const juce::String& id, const juce::String& name,
                                            const juce::NormalisableRange<float>& range, float defaultValue,
                                            Parameters& parameters, kelvra::ProcessorParameterGroup& group,
                                            dsp::DawSyncHandler& handler, const TextFromValue& textFromValue,
                                            const ValueFromText& valueFromText)
    : XmoddedParameterBase (id, name, range, defaultValue, parameters, group, handler, textFromValue, valueFromText,
                            std::make_shared<juce::RangedAudioParameter*> (nullptr))
{
}

// ParameterFloat is built first and already needs the text conversion, at a time when no finished
// parameter exists to point at. The conversion is therefore given the shared cell `self`, which
// holds null until the body stores `this` in it. The public constructor delegates here just to
// create that cell.
XmoddedParameterBase::XmoddedParameterBase (const juce::String& id, const juce::String& name,
                                            const juce::NormalisableRange<float>& range, float defaultValue,
                                            Parameters& parameters, kelvra::ProcessorParameterGroup& group,
                                            dsp::DawSyncHandler& handler, const TextFromValue& textFromValue,
                                            const ValueFromText& valueFromText, std::shared_ptr<juce::RangedAudioParameter*> self)
    : ParameterFloat (id, name, range, defaultValue, textFromValue, withCurrentValueFallback (valueFromText, self)),
      xmodParameters (id, name, group),
      dawSyncHandler (handler),
      parameterSetLink (parameters.getLink())
{
    *self = this;
    const auto layer = Parameters::parseLayeredParamId (id).first;

    // Takes each layout by value because its elements are moved out: afterwards the group owns the
    // sub-parameters.
    const auto addSubParameters = [&] (auto subParameters)
    {
        for (auto& subParameter : subParameters)
        {
            // Has to precede the move below, which leaves subParameter empty. What is registered
            // is the base ID without its layer, so both layers' copies come under one entry name;
            // with layer 0 nothing is registered.
            if (layer > 0)
                parameters.addLayeredParamId (Parameters::parseLayeredParamId (subParameter->getParameterID()).second);

            group.addChild (std::move (subParameter));
        }
    };

    // This order decides the order in the group: X-LFO sub-parameters, X-ADSR sub-parameters, then
    // the parameter itself once its adder appends it.
    addSubParameters (xmodParameters.createLfoParameterLayout());
    addSubParameters (xmodParameters.createAdsrParameterLayout());

    // Gives every kind its slot 0, the one slot that the Global and Master kinds look up and tick.
    addModulatorSlot();
}

// The body runs before the member arrays are destroyed, so the modulators still exist during this
// call. Holding the link as a shared pointer keeps the link object itself alive until then.
XmoddedParameterBase::~XmoddedParameterBase()
{
    // The processor deletes its parameters after its members, the tempo handler among them: what
    // still has to be undone in the handler is done by the parameter set while every parameter exists.
    parameterSetLink->mainTreeParameterDestroyed (*this);
}

// Grows both arrays together, so that one index names a matching X-LFO and X-ADSR.
void XmoddedParameterBase::addModulatorSlot()
{
    xlfos.add (new xmod::Xlfo (dawSyncHandler));

    // The array owns the X-ADSR, while the handler is given a plain pointer to it as a listener.
    auto* xadsr = xadsrs.add (new xmod::Xadsr (dawSyncHandler));
    dawSyncHandler.addListener (xadsr);
}

void XmoddedParameterBase::prepare (float sampleRate)
{
    ParameterFloat::prepare (sampleRate);

    // Covers every slot, sounding or not, since a note can start any of them later.
    for (auto* xlfo : xlfos)
        xlfo->prepare (sampleRate);

    for (auto* xadsr : xadsrs)
        xadsr->prepare (sampleRate);
}

// With a single slot, voice 0 gets the X-LFO and voice 1 or -1 gets null. The range test is what
// permits the unchecked access.
xmod::Xlfo* XmoddedParameterBase::getXlfo (int voice) const
{
    return juce::isPositiveAndBelow (voice, xlfos.size()) ? xlfos.getUnchecked (voice) : nullptr;
}

xmod::Xadsr* XmoddedParameterBase::getXadsr (int voice) const
{
    return juce::isPositiveAndBelow (voice, xadsrs.size()) ? xadsrs.getUnchecked (voice) : nullptr;
}

//======================================================================================================
XmoddedParameterPoly::XmoddedParameterPoly (const juce::String& id, const juce::String& name,
                                            const juce::NormalisableRange<float>& range, float defaultValue,
                                            Parameters& parameters, kelvra::ProcessorParameterGroup& group,
                                            dsp::DawSyncHandler& handler, const TextFromValue& textFromValue,
                                            const ValueFromText& valueFromText)
    : XmoddedParameterBase (id, name, range, defaultValue, parameters, group, handler, textFromValue, valueFromText)
{
    // The base constructor has already added one slot, so this runs nine times and ends at ten.
    // Testing one array is enough because addModulatorSlot extends both.
    while (xlfos.size() < numVoiceSlots)
        addModulatorSlot();

    // Until the first tick stores modulated values, getVoiceValue returns 0 for every slot,
    // whatever the default value is.
    for (auto& voiceValue : voiceValues)
        voiceValue.store (0.0f);

    voiceSounding.fill (false);

    // The inlet number is used as a list index, which holds only for a complete list. Otherwise
    // phaseLock stays null, and that counts as off.
    const auto lfoParameters = xmodParameters.getLfoParameters();
    if (lfoParameters.size() == XmodParameters::numLfoParameters)
        phaseLock = lfoParameters[static_cast<int> (xmod::Xlfo::Inlets::PhaseLock)];
}

// While locked, the voice number is not looked at: voice 7, and even one outside the slots, gets
// X-LFO 0. X-ADSRs are not shared this way, so getXadsr keeps the base version.
xmod::Xlfo* XmoddedParameterPoly::getXlfo (int voice) const
{
    if (phaseLock != nullptr && phaseLock->getValue() != 0.0f)
        return xlfos.getFirst();

    return XmoddedParameterBase::getXlfo (voice);
}

//======================================================================================================
xmod::Xlfo* XmoddedParameterGlobal::getXlfo (int) const
{
    // The voice is ignored because all voices share one pair; the base version would return null
    // for voice 3.
    return xlfos.getFirst();
}
xmod::Xadsr* XmoddedParameterGlobal::getXadsr (int) const
{
    return xadsrs.getFirst();
}
xmod::Xlfo* XmoddedParameterMaster::getXlfo (int) const
{
    return xlfos.getFirst();
}
xmod::Xadsr* XmoddedParameterMaster::getXadsr (int) const
{
    return xadsrs.getFirst();
}

//======================================================================================================
namespace
{
    // Decides at compile time for each kind; only the Global kind looks at isLayered.
    template <class T>
    constexpr bool carriesLayer (bool isLayered)
    {
        if constexpr (std::is_same_v<T, XmoddedParameterPoly>)
            return true;
        else if constexpr (std::is_same_v<T, XmoddedParameterGlobal>)
            return isLayered;
        else
            return false;
    }
} // namespace

template <class T>
void XmoddedParameter::addParameterToGroup (const juce::String& id, const juce::String& name,
                                            const juce::NormalisableRange<float>& range, float defaultValue,
                                            Parameters& parameters, kelvra::ProcessorParameterGroup& group, int layer,
                                            const TextFromValue& textFromValue, const ValueFromText& valueFromText,
                                            bool isLayered)
{
    // When this is false, `layer` has no influence on the ID or the name.
    const auto withLayer = carriesLayer<T> (isLayered);
    const auto fullId = withLayer ? Parameters::getLayerPrefix (layer) + id : id;
    const auto fullName = withLayer ? Parameters::getLayerNamePrefix (layer) + Parameters::SubgroupSeparator + name : name;

    // The constructor runs to its end before addChild is entered, and it appends to this same
    // group. That is why the sub-parameters come ahead of their parameter.
    group.addChild (std::make_unique<T> (fullId, fullName, range, defaultValue, parameters, group, parameters.getDawSyncHandler(),
                                         textFromValue, valueFromText));
}

template <class T>
void XmoddedParameter::addToLayerGroups (const juce::String& id, const juce::String& name,
                                         const juce::NormalisableRange<float>& range, float defaultValue, Parameters& parameters,
                                         LayerGroups& groups, const TextFromValue& textFromValue,
                                         const ValueFromText& valueFromText)
{
    // Registers the bare ID once for both layers; the constructor registers those of the
    // sub-parameters.
    parameters.addLayeredParamId (id);

    // Layers count from 1 and groups from 0, so layer 2 goes into groups[1]. Both group pointers
    // must be set, as they are dereferenced here.
    for (int layer = 1; layer <= 2; ++layer)
        addParameterToGroup<T> (id, name, range, defaultValue, parameters, *groups[static_cast<size_t> (layer) - 1], layer,
                                textFromValue, valueFromText, true);
}

// The template bodies are visible in this source file alone, so callers elsewhere link against
// these instantiations. A new parameter kind needs its own entries here.
template void XmoddedParameter::addParameterToGroup<XmoddedParameterPoly> (const juce::String&, const juce::String&,
                                                                           const juce::NormalisableRange<float>&, float,
                                                                           Parameters&, kelvra::ProcessorParameterGroup&, int,
                                                                           const TextFromValue&, const ValueFromText&, bool);
template void XmoddedParameter::addParameterToGroup<XmoddedParameterGlobal> (const juce::String&, const juce::String&,
                                                                             const juce::NormalisableRange<float>&, float,
                                                                             Parameters&, kelvra::ProcessorParameterGroup&, int,
                                                                             const TextFromValue&, const ValueFromText&, bool);
template void XmoddedParameter::addParameterToGroup<XmoddedParameterMaster> (const juce::String&, const juce::String&,
                                                                             const juce::NormalisableRange<float>&, float,
                                                                             Parameters&, kelvra::ProcessorParameterGroup&, int,
                                                                             const TextFromValue&, const ValueFromText&, bool);
// There is no Master entry: that kind never carries a layer, so both passes of the loop would
// create the same ID.
template void XmoddedParameter::addToLayerGroups<XmoddedParameterPoly> (const juce::String&, const juce::String&,
                                                                        const juce::NormalisableRange<float>&, float, Parameters&,
                                                                        LayerGroups&, const TextFromValue&, const ValueFromText&);
template void XmoddedParameter::addToLayerGroups<XmoddedParameterGlobal> (const juce::String&, const juce::String&,
                                                                          const juce::NormalisableRange<float>&, float,
                                                                          Parameters&, LayerGroups&, const TextFromValue&,
                                                                          const ValueFromText&);
} // namespace torvane
