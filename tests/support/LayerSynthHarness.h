#pragma once

#include "ParameterSetModel.h"
#include "support/TestProcessor.h"

#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <dsp/DawSyncHandler.h>
#include <engine/GlobalTuningProvider.h>
#include <engine/ModulationDestinations.h>
#include <engine/SubBlockDriver.h>
#include <engine/Synth.h>
#include <engine/Voice.h>
#include <parameters/ParameterBase.h>
#include <parameters/Parameters.h>
#include <parameters/XmoddedParameter.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

namespace torvane::test
{
/** A layer synthesiser with the whole parameter set behind it, driven by the processor's own sub-block
    driver and X-Mod wiring, without the layer router and the other layer.
    `LayerSynthHarness h { 44100.0 };` then h.noteOn (69); h.render (4410); */
class LayerSynthHarness : public ParameterSetModel
{
public:
    static constexpr int subBlockSize = synth::SubBlockDriver::maximumSize;

    explicit LayerSynthHarness (double sampleRateToUse = 44100.0, int layerToUse = Parameters::Enums::A, int numChannels = 2)
        : sampleRate (sampleRateToUse),
          layer (layerToUse),
          channels (numChannels)
    {
        synth = std::make_unique<synth::Synth> (parameters, dawSyncHandler, instanceSettings, userSettings, destinations,
                                                static_cast<Parameters::Enums::Layer> (layer), tuning);
        pending.ensureSize (8192);
        subBlocks.prepare();
        prepare();
    }

    ~LayerSynthHarness() { synth.reset(); }

    void prepare()
    {
        parameters.prepareXmod (sampleRate);
        parameters.connectXmodToLayer (*synth, layer);

        synth->prepare ({ sampleRate, static_cast<juce::uint32> (subBlockSize), static_cast<juce::uint32> (channels) });
    }

    //==================================================================================================
    juce::RangedAudioParameter& parameter (const juce::String& id, int parameterLayer = -1) const
    {
        auto* found = parameters.get (id, parameterLayer < 0 ? layer : parameterLayer);

        if (found == nullptr)
            throw std::runtime_error ("no parameter " + id.toStdString());

        return *found;
    }

    /** Sets a parameter by its real value (an index for choices), as the editor would. */
    void set (const juce::String& id, float realValue, int parameterLayer = -1)
    {
        auto& p = parameter (id, parameterLayer);
        p.setValueNotifyingHost (p.convertTo0to1 (realValue));
    }

    /** A bright, steady patch: oscillator 1 sawtooth alone through an open filter, instant attack, full
        sustain, the given release knob. */
    void setPlainPatch (float release = 0.0f)
    {
        set (parameter::ids::osc1::Sawtooth, 1.0f);
        set (parameter::ids::osc1::Square, 0.0f);
        set (parameter::ids::osc2::Sawtooth, 0.0f);
        set (parameter::ids::osc2::Square, 0.0f);
        set (parameter::ids::osc2::Triangle, 0.0f);
        set (parameter::ids::mixer::Osc1Level, 1.0f);
        set (parameter::ids::mixer::Osc2Level, 0.0f);
        set (parameter::ids::mixer::NoiseLevel, 0.0f);
        set (parameter::ids::filter::Cutoff, 1.0f);
        set (parameter::ids::filter::Resonance, 0.0f);
        set (parameter::ids::filter::EnvelopeAmount, 0.0f);
        set (parameter::ids::filter::Keyboard, 0.0f);
        set (parameter::ids::amplifier::Attack, 0.0f);
        set (parameter::ids::amplifier::Decay, 0.0f);
        set (parameter::ids::amplifier::Sustain, 1.0f);
        set (parameter::ids::amplifier::Release, release);
        set (parameter::ids::filter::Attack, 0.0f);
        set (parameter::ids::filter::Sustain, 1.0f);
        set (parameter::ids::filter::Release, release);
        set (parameter::ids::voicing::Vintage, 0.0f);
        set (parameter::ids::voicing::Glide, 0.0f);
        set (parameter::ids::controls::Volume, 1.0f);
        set (parameter::ids::global::Release, 1.0f);
        set (parameter::ids::controls::PanSpread, 0.0f);
        set (parameter::ids::polymod::FiltEnvAmount, 0.0f);
        set (parameter::ids::polymod::Osc2Amount, 0.0f);
    }

    //==================================================================================================
    // MIDI for the next render call, at a sample offset from its start.
    void noteOn (int note, int velocity = 100, int channel = 1, int offset = 0)
    {
        pending.addEvent (juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (velocity)), offset);
    }

    void noteOff (int note, int channel = 1, int offset = 0)
    {
        pending.addEvent (juce::MidiMessage::noteOff (channel, note, static_cast<juce::uint8> (64)), offset);
    }

    void controller (int number, int value, int channel = 1, int offset = 0)
    {
        pending.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), offset);
    }

    void message (const juce::MidiMessage& m, int offset = 0) { pending.addEvent (m, offset); }

    //==================================================================================================
    /** Renders numSamples in sub-blocks and returns them. */
    juce::AudioBuffer<float> render (int numSamples)
    {
        juce::AudioBuffer<float> output (channels, numSamples);
        output.clear();
        renderInto (output);
        return output;
    }

    /** Renders into a prepared buffer (no allocation here beyond the MIDI already queued). */
    void renderInto (juce::AudioBuffer<float>& output)
    {
        const auto numSamples = output.getNumSamples();

        subBlocks.process (
            pending, numSamples, [] (juce::MidiBuffer&) {},
            [this, &output] (juce::MidiBuffer& midi, int start, int length)
            {
                synth->renderNextBlock (output, midi, start, length);

                if (onRenderedMidi)
                    onRenderedMidi (midi, rendered + start);
            });

        rendered += numSamples;

        pending.clear();
    }

    //==================================================================================================
    synth::Voice& voice (int index) const { return *synth->getTorvaneVoice (index); }

    /** Index of the voice whose current note is `note`, or -1. */
    int voicePlaying (int note) const
    {
        for (int i = 0; i < synth::Synth::numVoices; ++i)
            if (voice (i).getCurrentlyPlayingNote() == note)
                return i;

        return -1;
    }

    int countActiveVoices() const
    {
        int count = 0;

        for (int i = 0; i < synth::Synth::numVoices; ++i)
            count += voice (i).isVoiceActive() ? 1 : 0;

        return count;
    }

    /** Sees each sub-block's MIDI as the voices got it (after the chord generator and arpeggiator), with
        the sample at which the sub-block starts, counted from the first render. */
    std::function<void (const juce::MidiBuffer&, juce::int64)> onRenderedMidi;
    juce::int64 rendered = 0;

    GlobalTuningProvider tuning;
    synth::ModulationDestinations destinations { parameters };
    double sampleRate;
    int layer;
    int channels;
    std::unique_ptr<synth::Synth> synth;

private:
    juce::MidiBuffer pending;
    synth::SubBlockDriver subBlocks { parameters.getChangeQueue() };
};
} // namespace torvane::test
