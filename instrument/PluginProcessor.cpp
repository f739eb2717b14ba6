#include "PluginProcessor.h"

#include <constants/ParameterIds.h>
#include <engine/ScopedNoDenormals.h>
#include <engine/Synth.h>
#include <midi/MidiCCManager.h>
#include <parameters/ParameterBase.h>
#include <utils/Paths.h>

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>
#include <KV_Shared_Lib/midi/KV_MidiNumbers.h>
#include <KV_Shared_Lib/utils/KV_GuiSettingsKeys.h>
#include <KV_Shared_Lib/utils/KV_GzipHandler.h>
#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ids = torvane::parameter::ids;

namespace
{
constexpr int numMidiChannels = 16;
constexpr juce::uint8 firstSystemStatus = kelvra::midi::status::firstSystem;
constexpr juce::uint8 endOfExclusive = 0xF7;
constexpr int maximumShortMessageBytes = 3;
const juce::Identifier stateTreeType { "state" };
const juce::Identifier propertiesTreeType { "props" };
const juce::Identifier dawSyncTreeType { "dawSyncHandler" };
const juce::Identifier tempoProperty { "tempo" };
/** The controller mapping's part of the properties file. */
const juce::Identifier controllerMappingTreeType { "MIDICC" };

/** Whether an incoming message goes on to the instrument. System-exclusive data serves nothing here and
    would allocate wherever it is read as a message. A channel message must be as long as its status asks,
    with data bytes below 0x80: a raw host or JACK buffer can carry others, and the engine takes note and
    controller numbers as indices. */
bool isAccepted (const juce::uint8* data, int numBytes) noexcept
{
    const auto status = data[0];
    if (status >= firstSystemStatus)
        return status != firstSystemStatus && status != endOfExclusive && numBytes <= maximumShortMessageBytes;

    const auto kind = status & 0xF0;
    const auto length = kind == 0xC0 || kind == 0xD0 ? 2 : 3;
    if (numBytes < length)
        return false;

    for (int i = 1; i < length; ++i)
        if (data[i] >= 0x80)
            return false;

    return true;
}

kelvra::vorn::PatchManager::Locations getPatchLocations()
{
    namespace paths = torvane::utils::paths;
    return { paths::getPluginPropertiesFile(), paths::getFactoryPatchFolder(), paths::getUserPatchFolder() };
}

/** The instrument's own layer: one layer synthesiser. */
class SynthLayer : public torvane::LayerSynth
{
public:
    template <typename... Args>
    explicit SynthLayer (Args&&... args) : synth (std::forward<Args> (args)...)
    {
    }

    void prepare (const juce::dsp::ProcessSpec& spec) override { synth.prepare (spec); }
    void renderNextBlock (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi, int startSample, int numSamples) override
    {
        synth.renderNextBlock (output, midi, startSample, numSamples);
    }
    const torvane::synth::LadderWork& beginBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi, int startSample,
                                                  int numSamples) override
    {
        return synth.beginBlock (midi, startSample, numSamples);
    }
    void finishBlock (juce::AudioBuffer<float>& output) override { synth.finishBlock (output); }
    void allNotesOff (int midiChannel, bool allowTailOff) override { synth.allNotesOff (midiChannel, allowTailOff); }
    void updateMpeMode() override { synth.updateMpeMode(); }
    juce::Synthesiser* getVoiceHost() noexcept override { return &synth; }
    const torvane::synth::MpeInstrument* getMpeInstrument() noexcept override { return &synth.getMpeInstrument(); }
    torvane::PatchManager::Listener* getPatchListener() noexcept override { return &synth; }
    bool isFading() const noexcept override { return synth.isFading(); }
    void setIgnoreReverbPresetChange (bool ignore) noexcept override { synth.getReverb().ignoreReverbPresetChange = ignore; }

private:
    torvane::synth::Synth synth;
};
} // namespace

//======================================================================================================
PluginProcessor::PluginProcessor (torvane::LayerSynthFactory layerFactory)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, instanceSettings, userSettings, undoManager, dawSyncHandler),
      patchManager (parameters, getPatchLocations(),
                    std::make_unique<torvane::LibraryManager> (&undoManager, torvane::utils::paths::getPatchLibraryFile(),
                                                               torvane::utils::paths::getLayersMetadataLibraryFile())),
      referenceTone (globalTuningProvider),
      modulationDestinations (parameters),
      outputGain (std::pow (10.0f, outputGainDecibels / 20.0f))
{
    if (! layerFactory)
    {
        layerFactory = [this] (int layer) -> std::unique_ptr<torvane::LayerSynth>
        {
            return std::make_unique<SynthLayer> (parameters, dawSyncHandler, instanceSettings, userSettings,
                                                 modulationDestinations, static_cast<torvane::Parameters::Enums::Layer> (layer),
                                                 globalTuningProvider);
        };
    }

    synthA = layerFactory (torvane::Parameters::Enums::A);
    synthB = layerFactory (torvane::Parameters::Enums::B);
    jassert (synthA != nullptr && synthB != nullptr);
    layerRouter = std::make_unique<torvane::midi::LayerRouter> (parameters, synthA->getMpeInstrument());

    for (auto* layer : { synthA.get(), synthB.get() })
        if (auto* listener = layer->getPatchListener())
            patchManager.addListener (listener);

    midiCCManager = parameters.midiCCManager.get();
    // The audition note is held back while the layers fade in after a load (see processBlock).
    patchManager.auditionProcessor.startDelayMs = juce::roundToInt (torvane::synth::Synth::fadeInTime * 1000.0);

    masterVolume = dynamic_cast<torvane::ParameterBase*> (parameters.get (ids::global::Volume));
    jassert (masterVolume != nullptr);

    if (wrapperType != wrapperType_AAX)
        patchManager.loadDefaultPatch();

    copyStoredUserSettings();

    instanceSettings.getTree().setProperty (torvane::InstanceSettings::EnableMpe,
                                            static_cast<bool> (userSettings.getTree()[torvane::UserSettings::EnableMpeByDefault]),
                                            nullptr);

    globalTuningProvider.addListener (this);
    masterGain.setRampDurationSeconds (masterGainRampSeconds);
    activeMidiChannel.referTo (userSettings.getTree(), kelvra::gui::AudioMidiSettingsWindowStateNodes::ActiveMIDIChannel, nullptr,
                               0);
    patchManager.addListener (this);
}

PluginProcessor::~PluginProcessor()
{
    globalTuningProvider.removeListener (this);
    writePropertiesToFile();
    // The X-Mod modulators leave the tempo handler with the parameter model, which is destroyed before
    // the handler.
    patchManager.removeListener (this);
    for (auto* layer : { synthA.get(), synthB.get() })
        if (auto* listener = layer->getPatchListener())
            patchManager.removeListener (listener);
}

void PluginProcessor::copyStoredUserSettings()
{
    const auto stored = KV_GzipHandler::getValueTreeFromFile (torvane::utils::paths::getPluginPropertiesFile(),
                                                              KV_GzipHandler::FileKind::properties);
    const auto storedSettings = stored.getChildWithName (userSettings.getTree().getType());

    auto& tree = userSettings.getTree();
    for (int i = 0; i < storedSettings.getNumProperties(); ++i)
    {
        const auto name = storedSettings.getPropertyName (i);
        if (tree.hasProperty (name))
            tree.setProperty (name, storedSettings[name], nullptr);
    }
}

//======================================================================================================
const juce::String PluginProcessor::getName() const
{
    return "Torvane";
}

namespace
{
std::atomic<PluginProcessor::EditorFactory> editorFactory { nullptr };
}

void PluginProcessor::setEditorFactory (EditorFactory factory) noexcept
{
    editorFactory = factory;
}

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    const auto factory = editorFactory.load();
    return factory != nullptr ? factory (*this) : nullptr;
}

bool PluginProcessor::hasEditor() const
{
    return editorFactory.load() != nullptr;
}

void PluginProcessor::patchChanged (kelvra::vorn::PatchManager*)
{
    if (! patchManager.isSaving())
        instanceSettings.getTree().setProperty (torvane::InstanceSettings::SoloedLayer, 0, nullptr);
}

void PluginProcessor::writePropertiesToFile()
{
    juce::ValueTree properties { propertiesTreeType };
    properties.appendChild (userSettings.getTree().createCopy(), nullptr);
    properties.appendChild (patchManager.getPerUserState().createCopy(), nullptr);
    properties.appendChild (parameters.midiCCManager != nullptr ? parameters.midiCCManager->state.createCopy()
                                                                : juce::ValueTree { controllerMappingTreeType },
                            nullptr);

    KV_GzipHandler::writeValueTreeToFile (properties, torvane::utils::paths::getPluginPropertiesFile());
}

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    writePropertiesToFile();

    juce::ValueTree state { stateTreeType };
    instanceSettings.getTree().setProperty (torvane::InstanceSettings::ReferenceToneTuning,
                                            static_cast<double> (getTuningInfo().frequency), nullptr);
    patchManager.appendStateInformation (state);
    state.appendChild (instanceSettings.getTree().createCopy(), nullptr);
    state.appendChild (juce::ValueTree { dawSyncTreeType, { { tempoProperty, dawSyncHandler.getTempo() } } }, nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (juce::JUCEApplicationBase::createInstance != nullptr)
        return;

    // Host states are only ever restored into the plug-in; the stand-alone application keeps its own.
    // The stored reverb preset choice arrives after the patch (and, read back from XML, always as a change):
    // it must not load the preset's values over the reverb settings the patch just restored.
    const auto guardReverbPresets = [this] (bool ignore)
    {
        for (auto* layer : { synthA.get(), synthB.get() })
            if (layer != nullptr)
                layer->setIgnoreReverbPresetChange (ignore);
    };
    guardReverbPresets (true);
    const juce::ScopeGuard clearGuards { [&guardReverbPresets] { guardReverbPresets (false); } };

    // The magic and the length are checked against the block's size, the text before JUCE's parser sees it.
    const auto xml = sizeInBytes > 0 ? kelvra::bounded::parseXmlBlock (data, static_cast<std::size_t> (sizeInBytes)) : nullptr;
    if (xml == nullptr || ! xml->hasTagName (stateTreeType.toString()))
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    patchManager.restoreStateInformation (state);
    restoreInstanceSettings (state.getChildWithName (instanceSettings.getTree().getType()));
    restoreTempoAndTuning (state);
}

void PluginProcessor::restoreInstanceSettings (const juce::ValueTree& stored)
{
    auto& tree = instanceSettings.getTree();
    for (int i = 0; i < stored.getNumProperties(); ++i)
    {
        const auto name = stored.getPropertyName (i);
        if (tree.hasProperty (name))
            tree.setProperty (name, stored[name], nullptr);
    }
}

void PluginProcessor::restoreTempoAndTuning (const juce::ValueTree& state)
{
    // Stored numbers come from outside: a tempo or tuning that is not a usable number is ignored.
    if (const auto sync = state.getChildWithName (dawSyncTreeType); sync.isValid())
    {
        const auto tempo = static_cast<double> (sync[tempoProperty]);
        if (std::isfinite (tempo) && tempo > 0.0 && dawSyncHandler.setTempo (tempo) && dawSyncHandler.hasListeners())
            dawSyncHandler.setNotificationPending();
    }

    const auto stored = static_cast<double> (instanceSettings.getTree()[torvane::InstanceSettings::ReferenceToneTuning]);
    if (const auto frequency = GlobalTuningProvider::frequencyForRestore (stored))
        globalTuningProvider.setFrequency (*frequency);
}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

int PluginProcessor::getEffectiveMidiChannel() const noexcept
{
    if (juce::PluginHostType::jucePlugInClientCurrentWrapperType != wrapperType_Standalone)
        return 0;

    const auto channel = static_cast<int> (activeMidiChannel.get());
    return juce::isPositiveAndNotGreaterThan (channel, numMidiChannels) ? channel : 0;
}

//======================================================================================================
void PluginProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    blockSize = samplesPerBlock;
    subBlockSize = std::min (samplesPerBlock, maximumSubBlockSize);

    referenceTone.prepare (static_cast<double> (static_cast<float> (sampleRate)));

    // Every parameter of both trees, then each X-Mod parameter bound to its sub-parameters and the voices.
    parameters.prepareXmod (static_cast<double> (static_cast<float> (sampleRate)));
    if (auto* voicesA = synthA->getVoiceHost())
        if (auto* voicesB = synthB->getVoiceHost())
            parameters.connectXmodToSynths (*voicesA, *voicesB);

    incomingMidi.ensureSize (static_cast<size_t> (std::max (0, samplesPerBlock)) * midiBytesPerBlockSample);
    subBlocks.prepare (samplesPerBlock, midiBytesPerBlockSample);
    setLatencySamples (latencySamples);
    for (auto* buffer : { &layerMidiA, &layerMidiB })
        buffer->ensureSize (subBlockMidiBytes);

    // The layers are sized for a whole sub-block even when the host announces less: a host may still pass
    // a longer block, and every sub-block of it but the last is a full one.
    const juce::dsp::ProcessSpec spec { static_cast<double> (static_cast<float> (sampleRate)),
                                        static_cast<juce::uint32> (maximumSubBlockSize),
                                        static_cast<juce::uint32> (getTotalNumOutputChannels()) };
    synthA->prepare (spec);
    synthB->prepare (spec);

    masterGain.prepare (spec);
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const torvane::dsp::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    for (auto channel = getTotalNumInputChannels(); channel < numChannels; ++channel)
        buffer.clear (channel, 0, numSamples);

    if (auto* playHead = getPlayHead())
        if (const auto position = playHead->getPosition())
            if (const auto bpm = position->getBpm())
                dawSyncHandler.processHostTempo (*bpm);

    dawSyncHandler.handlePendingNotification();
    globalTuningProvider.deliverPendingChange();

    incomingMidi.clear();
    const auto channel = getEffectiveMidiChannel();
    if (channel != lastActiveMidiChannel)
    {
        synthA->allNotesOff (0, false);
        synthB->allNotesOff (0, false);
        lastActiveMidiChannel = channel;
    }

    for (const auto metadata : midiMessages)
    {
        const auto status = metadata.data[0];
        const auto passes = isAccepted (metadata.data, metadata.numBytes)
            && (channel == 0 || (status < firstSystemStatus && (status & 0x0F) + 1 == channel));

        if (passes)
            incomingMidi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    }

    keyboardState.processNextMidiBuffer (incomingMidi, 0, numSamples, true);
    // The audition note waits in its keyboard state until the layers have faded back in after the load,
    // so it sounds with its attack.
    if (! synthA->isFading() && ! synthB->isFading())
        patchManager.auditionProcessor.auditionKeyboardState.processNextMidiBuffer (incomingMidi, 0, numSamples, true);

    subBlocks.process (
        buffer, incomingMidi,
        [this] (juce::MidiBuffer& midi)
        {
            // Learning only collects controllers; otherwise each one moves its mapped parameters now. The
            // messages go on to the layers either way.
            midiCCManager->processMidiBuffer (midi);
            if (! midiCCManager->isLearning())
                for (const auto metadata : midi)
                    if (metadata.numBytes >= 3
                        && (metadata.data[0] & kelvra::midi::status::kindMask) == kelvra::midi::status::controlChange)
                        midiCCManager->handleControllerMessage ((metadata.data[0] & 0x0F) + 1, metadata.data[1],
                                                                metadata.data[2]);

            synthA->updateMpeMode();
            synthB->updateMpeMode();

            layerRouter->routeMidiBuffer (midi, layerMidiA, layerMidiB);
        },
        [this] (juce::AudioBuffer<float>& cell, juce::MidiBuffer&) { renderSubBlock (cell); });

    midiMessages.clear();
}

void PluginProcessor::renderSubBlock (juce::AudioBuffer<float>& cell)
{
    const auto length = cell.getNumSamples();
    renderLayers (cell, 0, length);
    applyMasterVolume (cell, 0, length);
    cell.applyGain (0, length, outputGain);
    referenceTone.render (cell, length);
}

void PluginProcessor::renderLayers (juce::AudioBuffer<float>& buffer, int start, int length)
{
    // Layer B starts its sub-block before layer A ends it only where that changes nothing A and B share:
    // A's rest may not reach the voice listeners both layers share, and each layer still adds its sound
    // into the buffer in turn.
    const auto& a = synthA->beginBlock (buffer, layerMidiA, start, length);

    if (! a.hasRuns() || a.finishMayReachListeners || ! laddersTogether.load (std::memory_order_relaxed))
    {
        a.runAlone();
        synthA->finishBlock (buffer);
        synthB->renderNextBlock (buffer, layerMidiB, start, length);
        return;
    }

    const auto& b = synthB->beginBlock (buffer, layerMidiB, start, length);
    layerLadders.run (a, b);
    synthA->finishBlock (buffer);
    synthB->finishBlock (buffer);
}

void PluginProcessor::applyMasterVolume (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const auto volume = masterVolume->getEngineValue();
    if (! kelvra::approximatelyEqual (volume, masterGain.getGainLinear()))
        masterGain.setGainLinear (volume);

    // Silence times a held, non-negative gain stays the same silence.
    if (buffer.hasBeenCleared() && ! masterGain.isSmoothing() && masterGain.getGainLinear() >= 0.0f)
        return;

    juce::dsp::AudioBlock<float> block (buffer);
    auto subBlock = block.getSubBlock (static_cast<size_t> (startSample), static_cast<size_t> (numSamples));
    masterGain.process (juce::dsp::ProcessContextReplacing<float> (subBlock));
}
