#pragma once

#include "ParameterSetModel.h"
#include "StandInSynth.h"
#include "TestProcessor.h"

#include <constants/Settings.h>
#include <dsp/DawSyncHandler.h>
#include <parameters/Parameters.h>
#include <parameters/XmoddedParameter.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <stdexcept>

namespace torvane::test
{
/** The whole parameter set as the audio processor runs it, without the engine: built in the processor's
    order, prepared and wired to two layer synthesisers of stand-in voices as the processor's
    prepareToPlay does, and drained once per sub-block of at most 32 samples. */
struct ParameterSetHarness : ParameterSetModel
{
    static constexpr int maximumSubBlockSize = 32;

    StandInSynth synthA;
    StandInSynth synthB;
    int subBlockSize = maximumSubBlockSize;

    void prepareToPlay (double sampleRate, int samplesPerBlock)
    {
        subBlockSize = std::min (samplesPerBlock, maximumSubBlockSize);
        parameters.prepareXmod (sampleRate);
        parameters.connectXmodToSynths (synthA, synthB);
    }

    /** The drain of one sub-block; the voices' events of that sub-block come after it. */
    void processSubBlock (int numSamples = 0) { parameters.getChangeQueue().drain (numSamples > 0 ? numSamples : subBlockSize); }

    void processSubBlocks (int count)
    {
        for (int i = 0; i < count; ++i)
            processSubBlock();
    }

    juce::RangedAudioParameter& parameter (const juce::String& layeredId) const
    {
        auto* found = parameters.get (layeredId, 1);
        if (found == nullptr)
            throw std::runtime_error ("no parameter " + layeredId.toStdString());
        return *found;
    }

    template <class Kind>
    Kind& xmodded (const juce::String& layeredId) const
    {
        auto* found = dynamic_cast<Kind*> (&parameter (layeredId));
        if (found == nullptr)
            throw std::runtime_error ("not of the expected kind: " + layeredId.toStdString());
        return *found;
    }

    /** Sets a parameter's real value as a control would. */
    void setReal (const juce::String& layeredId, float value) const
    {
        auto& p = parameter (layeredId);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    /** Sets one of an X-Mod parameter's sub-parameters by its real value. */
    void setXlfo (const juce::String& layeredId, int inlet, float value) const
    {
        setReal (XmodParameters::getXlfoParamId (layeredId, inlet), value);
    }
    void setXadsr (const juce::String& layeredId, int inlet, float value) const
    {
        setReal (XmodParameters::getXadsrParamId (layeredId, inlet), value);
    }
};
} // namespace torvane::test
