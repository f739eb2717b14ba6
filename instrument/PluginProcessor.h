#pragma once

#include <LayerSynth.h>
#include <PatchManager.h>
#include <constants/Settings.h>
#include <dsp/DawSyncHandler.h>
#include <engine/GlobalTuningProvider.h>
#include <engine/LayerRouter.h>
#include <engine/ModulationDestinations.h>
#include <engine/ReferenceTone.h>
#include <engine/SubBlockDriver.h>
#include <engine/SubBlockGrid.h>
#include <parameters/Parameters.h>

#include <KV_Shared_Lib/midi/KV_MidiKeyboardState.h>
#include <KV_Shared_Lib/utils/KV_AtomicWrapper.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>

namespace torvane
{
class ParameterBase;

namespace midi
{
    class MidiCCManager;
}
} // namespace torvane

/** The instrument's audio processor: owns the whole model of one instance and runs every device
    block through it in whole sub-blocks of 32 samples on one grid, `latencySamples` late.

    Members are built in declaration order and destroyed in reverse; each part is built after
    everything it holds a reference to. The members are public: the editor and the stand-alone
    host reach the model through them. */
class PluginProcessor : public juce::AudioProcessor, public GlobalTuningProvider::Listener, public torvane::PatchManager::Listener
{
public:
    static constexpr int maximumSubBlockSize = torvane::synth::SubBlockDriver::maximumSize;
    /** +4 dB after the master volume, below the reference tone. */
    static constexpr float outputGainDecibels = 4.0f;
    static constexpr double masterGainRampSeconds = static_cast<double> (0.05f);
    static constexpr int undoMaxUnits = 30000;
    static constexpr int undoMinTransactions = 30;
    static constexpr int midiBytesPerBlockSample = 64;
    static constexpr int subBlockMidiBytes = torvane::synth::SubBlockDriver::midiBytes;
    /** The output comes this late: every sub-block renders whole, on one grid for every host block size. */
    static constexpr int latencySamples = torvane::synth::SubBlockGrid::latency;

    /** Makes the editor `createEditor` hands out. The editor lives in the GUI library, which installs its
        maker; without one the processor has no editor, as in the headless tools. */
    using EditorFactory = juce::AudioProcessorEditor* (*) (PluginProcessor&);
    static void setEditorFactory (EditorFactory factory) noexcept;

    /** Builds the layers through `layerFactory`; without one, each layer is the instrument's own
        synthesiser. */
    explicit PluginProcessor (torvane::LayerSynthFactory layerFactory = {});
    ~PluginProcessor() override;

    //==================================================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The MIDI channel the audio callback lets through: 0 for all, else 1 to 16. Only the stand-alone
        application filters; a stored value outside 0 to 16 counts as all, so input is never lost. */
    int getEffectiveMidiChannel() const noexcept;

    /** Writes the per-user properties file: user settings, browser state and controller mapping. */
    void writePropertiesToFile();

    /** A patch change other than a save ends any solo. */
    void patchChanged (kelvra::vorn::PatchManager*) override;

    juce::int64 getBlockSize() const noexcept { return blockSize; }
    /** Whether both layers' filter ladders run in one pass where they can (the default) or each layer's
        apart; the sound is the same either way. For tests and benchmarks. */
    void setLayerLaddersTogether (bool together) noexcept { laddersTogether.store (together); }
    const torvane::synth::LayerLadders& getLayerLadders() const noexcept { return layerLadders; }
    juce::int64 getSubBlockSize() const noexcept { return subBlockSize; }

    //==================================================================================================
    torvane::dsp::DawSyncHandler dawSyncHandler;
    torvane::InstanceSettings instanceSettings;
    torvane::UserSettings userSettings;
    juce::UndoManager undoManager { undoMaxUnits, undoMinTransactions };
    torvane::Parameters parameters;
    torvane::PatchManager patchManager;
    kelvra::MidiKeyboardState keyboardState;
    GlobalTuningProvider globalTuningProvider;
    torvane::dsp::ReferenceTone referenceTone;
    juce::MidiBuffer layerMidiA;
    juce::MidiBuffer layerMidiB;
    torvane::synth::ModulationDestinations modulationDestinations;
    std::unique_ptr<torvane::LayerSynth> synthA;
    std::unique_ptr<torvane::LayerSynth> synthB;
    std::unique_ptr<torvane::midi::LayerRouter> layerRouter;
    juce::dsp::Gain<float> masterGain;
    torvane::midi::MidiCCManager* midiCCManager = nullptr;
    juce::CachedValue<kelvra::AtomicWrapper<int>> activeMidiChannel;

private:
    void copyStoredUserSettings();
    void restoreInstanceSettings (const juce::ValueTree& stored);
    void restoreTempoAndTuning (const juce::ValueTree& state);
    void applyMasterVolume (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    void renderLayers (juce::AudioBuffer<float>& buffer, int start, int length);
    void renderSubBlock (juce::AudioBuffer<float>& cell);

    int lastActiveMidiChannel = 0;
    juce::int64 blockSize = 0;
    juce::int64 subBlockSize = 0;
    juce::MidiBuffer incomingMidi;
    torvane::synth::SubBlockGrid subBlocks { parameters.getChangeQueue() };
    const float outputGain;
    torvane::synth::LayerLadders layerLadders;
    std::atomic<bool> laddersTogether { true };

    torvane::ParameterBase* masterVolume = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
