/*
 * Runs one audio processor as a desktop application: a holder joins it to the audio and MIDI
 * devices, a window shows its editor, and the application object owns the settings, the window and
 * the signal handling. Audio goes from the device through a stage that cuts oversized blocks, then
 * through the holder, which puts silence in place of a muted input, to the player that runs the
 * processor. The window is made with the devices still closed; its first paint or a deadline opens
 * them, once. At the end the editor goes before the processor, and the settings are written after
 * both.
 */
#include "KV_PluginStandalone.h"

#include "KV_JackDevice.h"
#include "KV_JackMidiInput.h"
#include "KV_SharedPages.h"

#include <KV_Shared_Lib/gui/KV_WorkArea.h>
#include <KV_Shared_Lib/utils/KV_BoundedRead.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>
#include <utility>

namespace kelvra
{
namespace
{
    // Made at the first call, so a factory can be set while other static objects are still being
    // built. While it is empty, createPlugin makes no processor and the window comes up without an
    // editor.
    StandalonePluginHolder::PluginFactory& pluginFactory()
    {
        static StandalonePluginHolder::PluginFactory factory;
        return factory;
    }

    // Empty means JUCE's own list with our JACK type in front; a factory that is set replaces the
    // whole list, JACK included.
    StandalonePluginHolder::DeviceManager::DeviceTypeFactory& deviceTypeFactory()
    {
        static StandalonePluginHolder::DeviceManager::DeviceTypeFactory factory;
        return factory;
    }

    /** The player's block size when the device announces none: it must prepare the processor with some
        size, and the device's own largest offer is the best guess at what it will deliver. */
    constexpr int fallbackBufferSize = 512;
} // namespace

//======================================================================================================
/** The running device as the player sees it, with a usable buffer size in place of the 0 it announced. */
class StandalonePluginHolder::StandInBufferSizeDevice final : public juce::AudioIODevice
{
public:
    // Holds a reference, so the wrapped device must outlive this object. The holder makes one in
    // audioDeviceAboutToStart and drops it in audioDeviceStopped.
    StandInBufferSizeDevice (juce::AudioIODevice& deviceToWrap, int bufferSizeToReport)
        : juce::AudioIODevice (deviceToWrap.getName(), deviceToWrap.getTypeName()),
          device (deviceToWrap),
          bufferSize (bufferSizeToReport)
    {
    }

    juce::StringArray getOutputChannelNames() override { return device.getOutputChannelNames(); }
    juce::StringArray getInputChannelNames() override { return device.getInputChannelNames(); }
    juce::Array<double> getAvailableSampleRates() override { return device.getAvailableSampleRates(); }
    juce::Array<int> getAvailableBufferSizes() override { return device.getAvailableBufferSizes(); }
    int getDefaultBufferSize() override { return bufferSize; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return device.isOpen(); }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return device.isPlaying(); }
    juce::String getLastError() override { return device.getLastError(); }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return device.getCurrentSampleRate(); }
    int getCurrentBitDepth() override { return device.getCurrentBitDepth(); }
    juce::BigInteger getActiveOutputChannels() const override { return device.getActiveOutputChannels(); }
    juce::BigInteger getActiveInputChannels() const override { return device.getActiveInputChannels(); }
    int getOutputLatencyInSamples() override { return device.getOutputLatencyInSamples(); }
    int getInputLatencyInSamples() override { return device.getInputLatencyInSamples(); }

private:
    juce::AudioIODevice& device;
    const int bufferSize;
};

//======================================================================================================
void StandalonePluginHolder::DeviceManager::setDeviceTypeFactory (DeviceTypeFactory factory)
{
    // A manager that has already built its list of device types keeps it; the factory has to be
    // set before that.
    deviceTypeFactory() = std::move (factory);
}

void StandalonePluginHolder::DeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    if (deviceTypeFactory())
    {
        deviceTypeFactory() (types);
        return;
    }

    juce::AudioDeviceManager::createAudioDeviceTypes (types);

    // Walks backwards because a removal moves the later items down: taking out item 2 of 0 to 3
    // puts item 3 in its place, and that one has been checked already.
    for (int i = types.size(); --i >= 0;)
        if (types.getUnchecked (i)->getTypeName() == JackDeviceType::typeName)
            types.remove (i);
    // The array owns the new type. The collector is handed over at this moment, which is why
    // openDevices sets it before it initialises the manager; a null one gives a JACK client
    // without a MIDI port.
    types.insert (0, new JackDeviceType (JUCE_JACK_CLIENT_NAME, jackMidiCollector));
}

//======================================================================================================
void StandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // The size the device promises is the limit for the pieces below. The pointer tables get their
    // length here, before audio runs, so the callback has nothing to allocate.
    maximumSize = device->getCurrentBufferSizeSamples();
    storedInputChannels.resize (static_cast<size_t> (device->getActiveInputChannels().countNumberOfSetBits()));
    storedOutputChannels.resize (static_cast<size_t> (device->getActiveOutputChannels().countNumberOfSetBits()));

    inner.audioDeviceAboutToStart (device);
}

void StandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceIOCallbackWithContext (
    const float* const* inputChannelData, int numInputChannels, float* const* outputChannelData, int numOutputChannels,
    int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    // A device that gives fewer channels than it announced must not make us read past its tables.
    const auto numIns = std::min (static_cast<int> (storedInputChannels.size()), numInputChannels);
    const auto numOuts = std::min (static_cast<int> (storedOutputChannels.size()), numOutputChannels);
    // With a promised size of 256, a block of 600 goes on as 256, 256 and 88. A promise of 0 sets
    // no limit, so the block passes whole and the holder deals with its length.
    const auto pieceLength = maximumSize > 0 ? maximumSize : numSamples;

    for (int position = 0; position < numSamples; position += pieceLength)
    {
        const auto length = std::min (pieceLength, numSamples - position);

        for (int i = 0; i < numIns; ++i)
            storedInputChannels[static_cast<size_t> (i)] = inputChannelData[i] + position;
        // Just the pointers move on; no samples are copied, so the processor writes straight into
        // the device's buffers.
        for (int i = 0; i < numOuts; ++i)
            storedOutputChannels[static_cast<size_t> (i)] = outputChannelData[i] + position;

        inner.audioDeviceIOCallbackWithContext (storedInputChannels.data(), numIns, storedOutputChannels.data(), numOuts, length,
                                                context);
    }
}

void StandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceStopped()
{
    inner.audioDeviceStopped();
}

//======================================================================================================
void StandalonePluginHolder::setPluginFactory (PluginFactory factory)
{
    // Has to come before a holder is constructed, since the constructor calls createPlugin.
    pluginFactory() = std::move (factory);
}

// Makes the processor, restores its stored state and registers with the device manager. With
// `openDevicesNow` false no device is touched until openDevices is called, so a window can appear
// first.
StandalonePluginHolder::StandalonePluginHolder (juce::PropertySet* settingsToUse, bool takeOwnershipOfSettings,
                                                const juce::String& preferredDefaultDeviceName,
                                                const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                                const juce::Array<PluginInOuts>& channels, bool shouldAutoOpenMidiDevices,
                                                bool openDevicesNow)
    : settings (settingsToUse, takeOwnershipOfSettings),
      channelConfiguration (channels),
      autoOpenMidiDevices (shouldAutoOpenMidiDevices),
      preferredSetup (preferredSetupOptions != nullptr
                          ? std::make_unique<juce::AudioDeviceManager::AudioDeviceSetup> (*preferredSetupOptions)
                          : nullptr)
{
    // A juce::Value tells its listeners later, from the message loop, so muteInput follows a
    // change of this value with a short delay.
    shouldMuteInput.addListener (this);
    shouldMuteInput = true;

    // Must come before the channels are counted: without a fixed configuration the counts are read
    // from the processor's main buses.
    createPlugin();

    const auto inChannels = channelConfiguration.isEmpty() ? getNumInputChannels() : channelConfiguration[0].numIns;
    init (inChannels > 0, preferredDefaultDeviceName, openDevicesNow);
}

StandalonePluginHolder::~StandalonePluginHolder()
{
    // Timer and change listener go first, so neither calls into a holder that is being taken down.
    // The MIDI client goes before the player, because JACK's thread queues messages into the
    // player's collector.
    stopTimer();
    deviceManager.removeChangeListener (this);
    jackMidiInput.reset();

    deletePlugin();

    // A setup never opened is still the stored one.
    if (settings != nullptr && devicesTried)
    {
        // JUCE gives no XML as long as no setup was chosen explicitly; an empty value is then
        // stored in place of an old one.
        const auto state = deviceManager.createStateXml();
        settings->setValue (audioSetupKey,
                            state != nullptr ? state->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                             : juce::String());
    }
    if (settings != nullptr)
        settings->setValue (shouldMuteInputKey, static_cast<bool> (shouldMuteInput.getValue()));

    // Removing the enforcer while a device is open makes the manager call its audioDeviceStopped,
    // which reaches this holder, so the members used there must still exist. The processor has
    // gone by now, and the player gives out silence in between.
    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (&maxSizeEnforcer);
}

int StandalonePluginHolder::getNumInputChannels() const
{
    // The first entry of a fixed configuration wins over the processor's buses; further entries
    // are not read. With neither a configuration nor a processor the count is 0.
    if (! channelConfiguration.isEmpty())
        return channelConfiguration[0].numIns;
    return processor != nullptr ? processor->getMainBusNumInputChannels() : 0;
}

int StandalonePluginHolder::getNumOutputChannels() const
{
    if (! channelConfiguration.isEmpty())
        return channelConfiguration[0].numOuts;
    return processor != nullptr ? processor->getMainBusNumOutputChannels() : 0;
}

void StandalonePluginHolder::init (bool enableInput, const juce::String& preferredDeviceName, bool openDevicesNow)
{
    // Registered while the devices are closed, so a device that opens later starts with both
    // callbacks in place. The empty identifier stands for all enabled MIDI inputs, and the
    // destructor must pass the same one to undo this.
    deviceManager.addAudioCallback (&maxSizeEnforcer);
    deviceManager.addMidiInputDeviceCallback ({}, &player);

    if (settings != nullptr)
        shouldMuteInput = settings->getBoolValue (shouldMuteInputKey, true);

    // Kept for openDevices, which may run much later, and for followJackServer, which initialises
    // the manager again with the same values.
    enableAudioInput = enableInput;
    preferredDefaultDeviceName = preferredDeviceName;

    if (settings != nullptr)
    {
        juce::MemoryBlock state;
        // Text that does not decode, an empty state or a missing processor leaves things as
        // createPlugin made them. The state goes in before the devices open, so the first block
        // already plays with it.
        if (state.fromBase64Encoding (settings->getValue (filterStateKey)) && state.getSize() > 0 && processor != nullptr)
            processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    if (openDevicesNow)
        openDevices();
}

void StandalonePluginHolder::openDevices()
{
    // The window's first paint and its deadline both lead here, and the second one returns. The
    // flag goes up before the work, so a call made from within that work returns too.
    if (std::exchange (devicesTried, true))
        return;

    std::unique_ptr<juce::XmlElement> savedState;
    if (settings != nullptr)
        savedState = kelvra::bounded::parseXml (settings->getValue (audioSetupKey));

    const auto numIns = getNumInputChannels();
    auto numOuts = getNumOutputChannels();
    // A MIDI effect has no audio channels, yet its callback has to be driven by a running device,
    // so one output is asked for.
    if (numIns == 0 && numOuts == 0 && processor != nullptr && processor->isMidiEffect())
        numOuts = 1;

    // Lives to the end of the method, so libjack stays quiet both while the manager looks for
    // devices and while updateJackMidiInput tries to open its client.
    const JackMidiInput::QuietProbe quietWhileLookingForJack;
    deviceManager.setJackMidiCollector (processor != nullptr && processor->acceptsMidi() ? &player.getMidiMessageCollector()
                                                                                         : nullptr);
    // `true` lets JUCE fall back to a default device when the stored one cannot be opened. Without
    // audio input, 0 input channels are asked for whatever the processor has.
    deviceManager.initialise (enableAudioInput ? numIns : 0, numOuts, savedState.get(), true, preferredDefaultDeviceName,
                              preferredSetup.get());

    // Given to the player after the device has started, so the processor is prepared with the rate
    // and block size of that device. Until here the player has no processor and plays silence.
    player.setProcessor (processor.get());

    followJackServer();
    updateJackMidiInput();
    releaseJackTables();
    deviceManager.addChangeListener (this);

    if (autoOpenMidiDevices)
        startTimer (500);

    // The list is emptied before its functions run. One that calls callOnceDevicesTried again
    // finds devicesTried set and is served at once, without changing the list being walked.
    for (auto& callback : std::exchange (callbacksOnceDevicesTried, {}))
        callback();
}

// "Tried" also covers an attempt that opened nothing: the callback runs either way and has to look
// for itself whether a device is there. Before the attempt it waits in the list, in order of
// arrival.
void StandalonePluginHolder::callOnceDevicesTried (std::function<void()> callback)
{
    if (devicesTried)
        callback();
    else
        callbacksOnceDevicesTried.push_back (std::move (callback));
}

void StandalonePluginHolder::createPlugin()
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;

    // The AudioProcessor constructor takes its wrapper type from this setting, so it has to be in
    // place around the factory's call. It is put back afterwards, so that a processor made
    // elsewhere is not marked as stand-alone.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto created = pluginFactory() ? pluginFactory()() : nullptr;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    jassert (created != nullptr);

    // The player must let go of the old processor first, since the assignment below deletes it.
    player.setProcessor (nullptr);
    processor = std::move (created);
    if (processor == nullptr)
    {
        processorHasPotentialFeedbackLoop = false;
        return;
    }

    // Side chains and extra buses are turned off, so the main buses alone decide the channel
    // counts asked of the device.
    processor->disableNonMainBuses();
    // Provisional values; the player prepares the processor again with those of the device.
    processor->setRateAndBufferSizeDetails (44100, 512);

    // Sound can run from the loudspeaker back into the microphone just where there are both inputs
    // and outputs. The window shows its mute notice for such processors alone.
    processorHasPotentialFeedbackLoop = getNumInputChannels() > 0 && getNumOutputChannels() > 0;
}

void StandalonePluginHolder::deletePlugin()
{
    // In this order, or the audio thread could still be in the processor while it is deleted.
    player.setProcessor (nullptr);
    processor = nullptr;
}

std::optional<gui::AudioDeviceHost::Channels> StandalonePluginHolder::getChannelConfiguration() const
{
    // No value tells the caller that the processor's own buses decide, which is not the same as a
    // configuration with 0 channels.
    if (channelConfiguration.isEmpty())
        return std::nullopt;
    return Channels { channelConfiguration[0].numIns, channelConfiguration[0].numOuts };
}

void StandalonePluginHolder::savePluginState()
{
    // Puts the state into the settings object, where init finds it at the next start. The file
    // itself is written at the latest by PluginStandalone::shutdown, so this has to be called
    // before that.
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    settings->setValue (filterStateKey, state.toBase64Encoding());
}

void StandalonePluginHolder::valueChanged (juce::Value& value)
{
    // The audio callback tests this copy, because a juce::Value belongs to the message thread.
    muteInput = static_cast<bool> (value.getValue());
}

void StandalonePluginHolder::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The order matters: the first step may change the audio device, the second looks at the
    // device then in use to decide on a separate MIDI client, and the last also covers a client
    // opened by the two before it.
    followJackServer();
    updateJackMidiInput();
    releaseJackTables();
}

// Returns to JACK after its server went and came back. While JACK plays, jackSetup remembers its
// setup. When the server goes, jackFallback notes the device that stepped in. Once a server runs
// again and offers the remembered output, the setup is opened again, unless another device has
// been chosen meanwhile, which clears both. It takes one step per change message, so it relies on
// the JACK type announcing its new list.
void StandalonePluginHolder::followJackServer()
{
    JackDeviceType* jack = nullptr;
    for (auto* type : deviceManager.getAvailableDeviceTypes())
        if ((jack = dynamic_cast<JackDeviceType*> (type)) != nullptr)
            break;
    // Happens when a device type factory supplied a list without our type.
    if (jack == nullptr)
        return;

    auto* device = deviceManager.getCurrentAudioDevice();
    if (device != nullptr && device->getTypeName() == JackDeviceType::typeName)
    {
        jackSetup = deviceManager.getAudioDeviceSetup();
        jackFallback.reset();
        return;
    }

    // An ALSA device named "Analog" gives "ALSA/Analog". No device gives an empty string, and that
    // counts as a fallback too; it is an optional without a value that means no return is awaited.
    const auto current = device != nullptr ? device->getTypeName() + "/" + device->getName() : juce::String();
    if (! jackFallback.has_value())
    {
        // The device manager fell back from JACK because the server went, not because the player chose so.
        if (jackSetup.has_value() && jack->isSeekingServer())
            jackFallback = current;
        else
            jackSetup.reset();
        return;
    }

    // Another device than the one that stepped in is now open, so the player has chosen: JACK is
    // not returned to by itself.
    if (*jackFallback != current)
    {
        jackSetup.reset();
        jackFallback.reset();
        return;
    }

    // Both are needed: a server may run again before the remembered output client has joined it.
    // Until then the fallback plays on, and the next change message asks again.
    if (jack->isSeekingServer() || ! jack->getDeviceNames (false).contains (jackSetup->outputDeviceName))
        return;

    // The stored choice when there is one (it also names the MIDI inputs), else the setup that played.
    auto state = deviceManager.createStateXml();
    if (state == nullptr || state->getStringAttribute ("deviceType") != JackDeviceType::typeName)
    {
        // Builds the XML that JUCE's device manager reads, with its own element and attribute
        // names; a misspelt one would be passed over without a word.
        state = std::make_unique<juce::XmlElement> ("DEVICESETUP");
        state->setAttribute ("deviceType", JackDeviceType::typeName);
        state->setAttribute ("audioOutputDeviceName", jackSetup->outputDeviceName);
        state->setAttribute ("audioInputDeviceName", jackSetup->inputDeviceName);
        // Channel sets are written in base 2, as JUCE reads them back: channels 0 and 1 give "11",
        // channel 1 alone gives "10". Default channels are left out, and JUCE then picks them
        // itself.
        if (! jackSetup->useDefaultInputChannels)
            state->setAttribute ("audioDeviceInChans", jackSetup->inputChannels.toString (2));
        if (! jackSetup->useDefaultOutputChannels)
            state->setAttribute ("audioDeviceOutChans", jackSetup->outputChannels.toString (2));
        // Initialising from XML turns on the MIDI inputs it names and no others, so those in use
        // now are listed, or they would fall silent with the switch.
        for (const auto& input : juce::MidiInput::getAvailableDevices())
            if (deviceManager.isMidiInputDeviceEnabled (input.identifier))
            {
                auto* child = state->createNewChildElement ("MIDIINPUT");
                child->setAttribute ("name", input.name);
                child->setAttribute ("identifier", input.identifier);
            }
    }

    // Cleared before the switch. If JACK does not open after all, the next pass finds neither a
    // fallback nor a search under way and forgets the setup, so a failing device is not tried
    // again and again.
    jackFallback.reset();
    const auto numIns = getNumInputChannels();
    auto numOuts = getNumOutputChannels();
    if (numIns == 0 && numOuts == 0 && processor != nullptr && processor->isMidiEffect())
        numOuts = 1;
    deviceManager.initialise (enableAudioInput ? numIns : 0, numOuts, state.get(), true, preferredDefaultDeviceName,
                              preferredSetup.get());
}

void StandalonePluginHolder::releaseJackTables()
{
    // The small control blocks stay locked: JACK's thread reads them every period.
    constexpr std::size_t smallestTable = 1 << 20;
    // 1 << 20 is 1,048,576 bytes, the size from which a mapping counts as a table here.
    releaseSharedPages ("/dev/shm/jack-", smallestTable);
}

void StandalonePluginHolder::updateJackMidiInput()
{
    // A client whose server went hears nothing more; another is opened once a server runs again.
    if (jackMidiInput != nullptr && jackMidiInput->hasLostServer())
        jackMidiInput.reset();

    // An audio device that has its own MIDI port already feeds the player's collector; a client
    // beside it would be a second way in for the same notes.
    if (processor == nullptr || ! processor->acceptsMidi() || JackDeviceType::carriesMidi (deviceManager.getCurrentAudioDevice()))
    {
        jackMidiInput.reset();
        return;
    }

    // Opening gives null while no server runs, and the pointer then stays empty, so each later
    // change message tries again.
    if (jackMidiInput == nullptr)
    {
        const JackMidiInput::QuietProbe quietWhileLookingForJack;
        jackMidiInput =
            JackMidiInput::open (JackDeviceType::midiAliasClientName (JUCE_JACK_CLIENT_NAME), player.getMidiMessageCollector());
    }
}

// Runs twice a second, so a keyboard plugged in during play joins within half a second. An input
// that was switched off by hand is switched on again as well.
void StandalonePluginHolder::timerCallback()
{
    // Only with automatic opening, which the application never asks for: every MIDI input is enabled.
    for (const auto& input : juce::MidiInput::getAvailableDevices())
        if (! deviceManager.isMidiInputDeviceEnabled (input.identifier))
            deviceManager.setMidiInputDeviceEnabled (input.identifier, true);
}

//======================================================================================================
void StandalonePluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    const auto numInputs = device->getActiveInputChannels().countNumberOfSetBits();
    auto bufferSize = device->getCurrentBufferSizeSamples();

    juce::AudioIODevice* deviceForPlayer = device;
    standInDevice.reset();
    if (bufferSize <= 0)
    {
        const auto offered = device->getAvailableBufferSizes();
        // Offers of 256, 1024 and 4096 give 4096; offers of 64 and 128 give 512, and so does no
        // offer. Too large a guess costs memory, while too small a one would have muted blocks cut
        // up.
        bufferSize = offered.isEmpty() ? fallbackBufferSize
                                       : std::max (fallbackBufferSize, *std::max_element (offered.begin(), offered.end()));
        standInDevice = std::make_unique<StandInBufferSizeDevice> (*device, bufferSize);
        deviceForPlayer = standInDevice.get();
    }

    // As many channels as there are active inputs and as long as one block, allocated here so that
    // the audio callback does not have to.
    emptyBuffer.setSize (numInputs, bufferSize);
    emptyBuffer.clear();
    mutedOutputChannels.resize (static_cast<size_t> (device->getActiveOutputChannels().countNumberOfSetBits()));

    player.audioDeviceAboutToStart (deviceForPlayer);
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());
}

void StandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                               float* const* outputChannelData, int numOutputChannels,
                                                               int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    // Live input, or none at all, passes straight through. Otherwise the player gets the silent
    // buffer in place of the input, while the outputs remain those of the device.
    if (! muteInput || numInputChannels == 0)
    {
        player.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels, outputChannelData, numOutputChannels,
                                                 numSamples, context);
        return;
    }

    if (! emptyBuffer.hasBeenCleared())
        emptyBuffer.clear();

    // The device may hand over more inputs than it announced; the silent buffer has pointers just
    // for the announced ones.
    const auto numSilentInputs = std::min (numInputChannels, emptyBuffer.getNumChannels());
    const auto pieceLength = emptyBuffer.getNumSamples();
    // The length is 0 after audioDeviceStopped, and the loop below would then never advance.
    if (pieceLength <= 0)
        return;

    if (numSamples <= pieceLength)
    {
        player.audioDeviceIOCallbackWithContext (emptyBuffer.getArrayOfReadPointers(), numSilentInputs, outputChannelData,
                                                 numOutputChannels, numSamples, context);
        return;
    }

    // Only a device that announced no buffer size delivers more than the silent buffer holds; such a block
    // goes on in pieces of the silent buffer's length.
    const auto numOuts = std::min (numOutputChannels, static_cast<int> (mutedOutputChannels.size()));
    // With a silent buffer of 512, a block of 1200 goes on as 512, 512 and 176. The silent inputs
    // start at the same place for each piece, and just the output pointers move.
    for (int position = 0; position < numSamples; position += pieceLength)
    {
        for (int i = 0; i < numOuts; ++i)
            mutedOutputChannels[static_cast<size_t> (i)] = outputChannelData[i] + position;

        player.audioDeviceIOCallbackWithContext (emptyBuffer.getArrayOfReadPointers(), numSilentInputs,
                                                 mutedOutputChannels.data(), numOuts,
                                                 std::min (pieceLength, numSamples - position), context);
    }
}

void StandalonePluginHolder::audioDeviceStopped()
{
    player.setMidiOutput (nullptr);
    player.audioDeviceStopped();
    emptyBuffer.setSize (0, 0);
    standInDevice.reset();
}

//======================================================================================================
StandaloneFilterWindow::StandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour,
                                                juce::PropertySet* settingsToUse, bool takeOwnershipOfSettings,
                                                const juce::String& preferredDefaultDeviceName,
                                                const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                                const juce::Array<StandalonePluginHolder::PluginInOuts>& constrainToConfiguration,
                                                bool autoOpenMidiDevices)
    : juce::DocumentWindow (title, backgroundColour, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
{
    // Without a factory the icon stays invalid, and giveIconToPeer then leaves the peer's icon
    // alone.
    if (const auto& factory = iconFactory())
        icon = factory();

    setUsingNativeTitleBar (false);
    // The base class made the peer before this class existed.
    giveIconToPeer();
    setLookAndFeel (&lookAndFeel);
    setConstrainer (&decoratorConstrainer);

    // The last argument keeps the devices closed, so the window need not wait for them. The holder
    // has to exist before the content, whose constructor takes the processor from it.
    pluginHolder =
        std::make_unique<StandalonePluginHolder> (settingsToUse, takeOwnershipOfSettings, preferredDefaultDeviceName,
                                                  preferredSetupOptions, constrainToConfiguration, autoOpenMidiDevices, false);
    // Opened at the first paint, or after a while without one (a window that is never shown still plays).
    devicesDeadline.callback = [this]
    {
        pluginHolder->openDevices();
        return true;
    };
    // Paint and deadline may both come; openDevices acts on the first call alone.
    devicesDeadline.startTimer (devicesAtTheLatestMilliseconds);

    auto* content = new MainContentComponent (*this);
    // Set before the window takes over the content, because that step resizes the window and may
    // already ask the constrainer for the editor's limits.
    decoratorConstrainer.setMainContentComponent (content);
    setContentOwned (content, true);

    // Resizable first: its border changes the window's size, which the fit and the position must count.
    if (auto* processor = pluginHolder->processor.get())
        if (auto* editor = processor->getActiveEditor())
            setResizable (editor->isResizable(), false);

    // Size first, then position: choosePosition needs the final width and height to keep the far
    // edges on the screen.
    fitToScreen();
    setBoundsConstrained (choosePosition (pluginHolder->settings.get(), getWidth(), getHeight()));
}

StandaloneFilterWindow::~StandaloneFilterWindow()
{
    // Stopped first, so the deadline cannot reach a holder that is going away.
    devicesDeadline.stopTimer();
    setLookAndFeel (nullptr);

    if (pluginHolder->settings != nullptr)
    {
        pluginHolder->settings->setValue (windowXKey, getX());
        pluginHolder->settings->setValue (windowYKey, getY());
    }

    // The player lets go of the processor, then the editor is deleted, then the holder with the
    // processor. The content's destructor still asks the holder for the processor, so the holder
    // cannot go earlier.
    pluginHolder->player.setProcessor (nullptr);
    clearContentComponent();
    decoratorConstrainer.setMainContentComponent (nullptr);
    pluginHolder = nullptr;
}

StandaloneFilterWindow::IconFactory& StandaloneFilterWindow::iconFactory()
{
    static IconFactory factory;
    return factory;
}

void StandaloneFilterWindow::setIconFactory (IconFactory factory)
{
    // Read once, by the window's constructor; a factory set later does not reach a window that
    // already exists.
    iconFactory() = std::move (factory);
}

void StandaloneFilterWindow::parentHierarchyChanged()
{
    // Also reached when switching the title bar makes a new peer, which bypasses the virtual addToDesktop.
    juce::DocumentWindow::parentHierarchyChanged();
    giveIconToPeer();
}

void StandaloneFilterWindow::giveIconToPeer()
{
    // JUCE's DocumentWindow::setIcon only draws into its own title bar; the window manager reads the
    // peer's, which every new peer needs again.
    if (auto* peer = getPeer(); peer != nullptr && icon.isValid())
        peer->setIcon (icon);
}

juce::Rectangle<int> StandaloneFilterWindow::choosePosition (const juce::PropertySet* settings, int width, int height)
{
    // The position counts as stored when both coordinates are there. With one missing, the window
    // is centred on the primary display.
    const auto x = settings != nullptr ? settings->getIntValue (windowXKey, noPosition) : noPosition;
    const auto y = settings != nullptr ? settings->getIntValue (windowYKey, noPosition) : noPosition;
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    if (x != noPosition && y != noPosition)
    {
        // JUCE gives the nearest display for a rectangle outside them all, so a window last seen
        // on a monitor now unplugged comes back on one that is there.
        if (const auto* display = displays.getDisplayForRect ({ x, y, width, height }))
        {
            const auto area = gui::workArea::usableArea (*display);
            // For an area from 0 to 1920 and a width of 800, a stored 1500 becomes 1120 and a
            // stored -50 becomes 0. A window 2000 wide starts at 0, so its left edge stays in view
            // and the right one runs out.
            const auto placedX = x < area.getX() ? area.getX() : std::min (x, std::max (area.getX(), area.getRight() - width));
            const auto placedY = y < area.getY() ? area.getY() : std::min (y, std::max (area.getY(), area.getBottom() - height));
            return { placedX, placedY, width, height };
        }
    }

    const auto* main = displays.getPrimaryDisplay();
    const auto area = main != nullptr ? gui::workArea::usableArea (*main) : juce::Rectangle<int> { 0, 0, width, height };
    // Halves are taken from the area and the window: 0 + 960 - 400 puts a window 800 wide at 560
    // on an area 1920 wide.
    return { area.getX() + area.getWidth() / 2 - width / 2, area.getY() + area.getHeight() / 2 - height / 2, width, height };
}

double StandaloneFilterWindow::scaleToFit (juce::Rectangle<int> area, juce::Point<int> windowSize, juce::Point<int> editorSize)
{
    if (editorSize.x <= 0 || editorSize.y <= 0)
        return 1.0;

    // Title bar, border and notice keep their size, so they are taken off before dividing. An area
    // of 1200 x 800, a window of 1020 x 1040 and an editor of 1000 x 1000 give a frame of 20 x 40,
    // then 1.18 by width and 0.76 by height, so 0.76.
    const auto frame = windowSize - editorSize;
    const auto byWidth = static_cast<double> (area.getWidth() - frame.x) / static_cast<double> (editorSize.x);
    const auto byHeight = static_cast<double> (area.getHeight() - frame.y) / static_cast<double> (editorSize.y);
    // At most 1, so an editor is shrunk and not enlarged. An area smaller than the frame would
    // give a negative scale and ends at 0.
    return juce::jlimit (0.0, 1.0, std::min (byWidth, byHeight));
}

void StandaloneFilterWindow::fitToScreen()
{
    auto* content = dynamic_cast<MainContentComponent*> (getContentComponent());
    auto* editor = content != nullptr ? content->getEditor() : nullptr;
    // Resizing the editor below comes back here through componentMovedOrResized; `fitting` ends
    // that second round.
    if (editor == nullptr || fitting)
        return;

    const juce::ScopedValueSetter<bool> guard (fitting, true);
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // Before the window is shown its own bounds say nothing about the screen, so the display is
    // the one choosePosition is going to put it on.
    const auto* display = isOnDesktop()
        ? displays.getDisplayForRect (getScreenBounds())
        : displays.getDisplayForRect (choosePosition (pluginHolder->settings.get(), getWidth(), getHeight()));
    if (display == nullptr)
        return;

    const auto area = gui::workArea::usableArea (*display);
    const juce::Point<int> editorSize { editor->getWidth(), editor->getHeight() };
    const auto scale = scaleToFit (area, { getWidth(), getHeight() }, editorSize);
    if (scale < 1.0)
    {
        // The editor keeps its aspect ratio; it stores the new scale for the next start itself.
        const auto width = static_cast<int> (std::floor (editorSize.x * scale));
        // Both are rounded down, so the result does not exceed the area: 900 x 700 at 0.333 gives
        // 299 wide and 299 * 700 / 900 = 232 high.
        const auto height = static_cast<int> (std::floor (static_cast<double> (width) * editorSize.y / editorSize.x));
        // The rest follows from the editor: its listener resizes the content, and the window takes
        // its size from the content.
        editor->setSize (width, height);
    }

    // A window that grew on screen moves back into the area.
    if (isOnDesktop())
        setTopLeftPosition (getBounds().constrainedWithin (area).getPosition());
}

void StandaloneFilterWindow::paint (juce::Graphics& g)
{
    juce::DocumentWindow::paint (g);

    // After this paint has reached the screen.
    if (! std::exchange (devicesRequested, true))
        juce::MessageManager::callAsync (
            [safeThis = juce::Component::SafePointer<StandaloneFilterWindow> (this)]
            {
                // The message runs after the paint has returned, and the window may have been
                // closed by then.
                if (safeThis != nullptr)
                    safeThis->pluginHolder->openDevices();
            });
}

void StandaloneFilterWindow::resized()
{
    juce::DocumentWindow::resized();
}

void StandaloneFilterWindow::closeButtonPressed()
{
    // Has to come before quitting, because shutdown deletes the window and the processor with it
    // without saving the processor's state.
    pluginHolder->savePluginState();
    juce::JUCEApplicationBase::quit();
}

//======================================================================================================
void StandaloneFilterWindow::DecoratorConstrainer::checkBounds (juce::Rectangle<int>& bounds,
                                                                const juce::Rectangle<int>& previousBounds,
                                                                const juce::Rectangle<int>& limits, bool isStretchingTop,
                                                                bool isStretchingLeft, bool isStretchingBottom,
                                                                bool isStretchingRight)
{
    // The editor's limits are for the editor alone, the bounds for the whole window. So the frame
    // is taken off, the editor's constrainer decides on what is left, and the frame is put back.
    auto* editor = contentComponent != nullptr ? contentComponent->getEditor() : nullptr;
    auto* editorConstrainer = editor != nullptr ? editor->getConstrainer() : nullptr;

    // Without an editor, or with one that sets no limits, the window's own minimum and maximum
    // apply.
    if (editorConstrainer == nullptr)
    {
        juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                       isStretchingBottom, isStretchingRight);
        return;
    }

    auto border = window.getContentComponentBorder();
    // The notice lies above the editor within the content, so for this purpose it is part of the
    // frame.
    if (contentComponent->isNotificationShown())
        border.setTop (border.getTop() + MainContentComponent::notificationHeight);

    const auto requested = bounds;
    // With a border of 4 at the sides and bottom and 30 at the top, a window of 408 x 334 leaves
    // 400 x 300 for the editor.
    auto inner = border.subtractedFrom (bounds);
    const auto previousInner = border.subtractedFrom (previousBounds);

    editorConstrainer->checkBounds (inner, previousInner, limits, isStretchingTop, isStretchingLeft, isStretchingBottom,
                                    isStretchingRight);

    // The size comes from the editor's constrainer and the position from the request; the lines
    // below correct the position where an edge is being dragged.
    bounds = border.addedTo (inner).withPosition (requested.getPosition());

    // The edge opposite the dragged one must stay still when the limits change the height. With
    // the old bottom at 500 and a permitted height of 300, the top goes to 200.
    if (isStretchingTop && ! isStretchingBottom)
        bounds.setY (previousBounds.getBottom() - bounds.getHeight());
    else if (isStretchingBottom && ! isStretchingTop)
        bounds.setY (previousBounds.getY());

    // The same sideways: with the old right edge at 900 and a permitted width of 400, the left
    // edge goes to 500.
    if (isStretchingLeft && ! isStretchingRight)
        bounds.setX (previousBounds.getRight() - bounds.getWidth());
    else if (isStretchingRight && ! isStretchingLeft)
        bounds.setX (previousBounds.getX());
}

//======================================================================================================
StandaloneFilterWindow::MainContentComponent::NotificationArea::NotificationArea (juce::Button::Listener* settingsButtonListener)
{
    // An opaque component has to fill all of its area itself, which paint does with the bottom
    // line and the rest above it.
    setOpaque (true);

    notification.setName ("notification");
    notification.setText ("Audio input is muted to avoid feedback loop", juce::dontSendNotification);
    notification.setColour (juce::Label::textColourId, juce::Colours::black);
    addAndMakeVisible (notification);

    settingsButton.addListener (settingsButtonListener);
    addAndMakeVisible (settingsButton);
}

void StandaloneFilterWindow::MainContentComponent::NotificationArea::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();
    g.setColour (juce::Colours::darkgoldenrod);
    g.fillRect (area.removeFromBottom (1));
    g.setColour (juce::Colours::lightgoldenrodyellow);
    g.fillRect (area);
}

void StandaloneFilterWindow::MainContentComponent::NotificationArea::resized()
{
    constexpr int margin = 5;
    constexpr int buttonWidth = 70;

    // A notice of 300 x 30 leaves 290 x 20 inside the margin: 70 for the button at the right and
    // 220 for the text.
    auto area = getLocalBounds().reduced (margin);
    settingsButton.setBounds (area.removeFromRight (buttonWidth));
    notification.setBounds (area);
}

StandaloneFilterWindow::MainContentComponent::MainContentComponent (StandaloneFilterWindow& filterWindow) : owner (filterWindow)
{
    notification.setVisible (false);

    auto& holder = *owner.getPluginHolder();
    // A processor without an editor of its own gets JUCE's generic one, a list of its parameters.
    // Without a processor the content stays empty, and the other methods check for that.
    if (holder.processor != nullptr)
        editor.reset (holder.processor->hasEditor() ? holder.processor->createEditorIfNeeded()
                                                    : new juce::GenericAudioProcessorEditor (*holder.processor));

    // Shares the holder's value rather than copying it, so a change made in the settings dialog
    // reaches the notice as well.
    inputMutedValue.referTo (holder.shouldMuteInput);

    if (editor != nullptr)
    {
        editor->addComponentListener (this);
        // Called by hand to take on the editor's size at once. The window does not own this
        // content yet, so the fit to the screen is left to the window's constructor.
        componentMovedOrResized (*editor, false, true);
        addAndMakeVisible (editor.get());
    }

    addChildComponent (notification);

    if (holder.processorHasPotentialFeedbackLoop)
    {
        // Other processors do not listen to the mute value, so muting brings up no notice for
        // them.
        inputMutedValue.addListener (this);
        shouldShowNotification = static_cast<bool> (inputMutedValue.getValue());
    }

    notification.setVisible (shouldShowNotification);
    applySizeRule();
}

StandaloneFilterWindow::MainContentComponent::~MainContentComponent()
{
    if (editor != nullptr)
    {
        // The processor keeps a pointer to its active editor and must be told before the editor is
        // deleted. The listener goes first, so the deletion causes no more layout.
        editor->removeComponentListener (this);
        if (auto* processor = owner.getPluginHolder()->processor.get())
            processor->editorBeingDeleted (editor.get());
        editor = nullptr;
    }
}

void StandaloneFilterWindow::MainContentComponent::resized()
{
    auto area = getLocalBounds();

    if (shouldShowNotification)
        notification.setBounds (area.removeFromTop (notificationHeight));

    if (editor == nullptr)
        return;

    // The editor may be scaled by a transform, and its bounds are set in its own unscaled units.
    // At a scale of 1.5, an area of 900 x 600 makes the editor 600 x 400.
    const auto inverse = editor->getTransform().inverted();
    const auto topLeft = area.getTopLeft().toFloat().transformedBy (inverse);

    // Set while the content follows a size the editor has just taken. Setting the size again from
    // here could round it differently and start another round.
    if (preventResizingEditor)
    {
        editor->setTopLeftPosition (topLeft.roundToInt());
        return;
    }

    editor->setBoundsConstrained (area.toFloat().transformedBy (inverse).withPosition (topLeft).toNearestInt());
}

void StandaloneFilterWindow::MainContentComponent::applySizeRule()
{
    if (editor == nullptr)
        return;

    // The reverse of resized: the editor's area as seen from here, with its transform counted, so
    // 600 x 400 at a scale of 1.5 gives 900 x 600. The notice adds its height on top.
    const auto editorArea = getLocalArea (editor.get(), editor->getLocalBounds());
    setSize (editorArea.getWidth(), editorArea.getHeight() + (shouldShowNotification ? notificationHeight : 0));
}

void StandaloneFilterWindow::MainContentComponent::valueChanged (juce::Value& value)
{
    // Comes before applySizeRule, which reads it. The window grows or shrinks by the height of the
    // notice, and the editor keeps its size.
    shouldShowNotification = static_cast<bool> (value.getValue());
    notification.setVisible (shouldShowNotification);
    applySizeRule();
}

void StandaloneFilterWindow::MainContentComponent::buttonClicked (juce::Button*)
{
    owner.getPluginHolder()->showAudioSettingsDialog();
}

void StandaloneFilterWindow::MainContentComponent::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    {
        // The inner block ends the guard before the fit to the screen is made, which is a resize
        // of its own.
        const juce::ScopedValueSetter<bool> preventing (preventResizingEditor, true);
        applySizeRule();
    }

    // A larger view (the extension panel shown) must still fit the screen.
    if (wasResized && owner.getContentComponent() == this)
        owner.fitToScreen();
}

//======================================================================================================
/** SIGINT and SIGTERM as quit requests: the handler only writes to a pipe, and the message loop, which
    watches the pipe, asks the application to quit. */
class PluginStandalone::QuitSignals
{
public:
    explicit QuitSignals (PluginStandalone& application)
    {
        // On failure both descriptors stay -1: no handler is installed, SIGINT and SIGTERM act as
        // before, and the destructor has nothing to undo.
        if (::pipe (fds) != 0)
            return;

        // Neither end may block: the read loop below ends when the pipe is empty, and the handler
        // must not wait on a full one.
        for (auto fd : fds)
            ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
        // Published before the handlers are installed, so the first signal already finds the pipe.
        writeEnd().store (fds[1]);

        juce::LinuxEventLoop::registerFdCallback (fds[0],
                                                  [&application] (int fd)
                                                  {
                                                      // Empties the pipe, so several signals that arrived
                                                      // together lead to one request to quit.
                                                      char drained[16];
                                                      while (::read (fd, drained, sizeof (drained)) > 0)
                                                      {
                                                      }
                                                      application.systemRequestedQuit();
                                                  });

        struct sigaction action
        {
        };
        action.sa_handler = handleSignal;
        sigemptyset (&action.sa_mask);
        // System calls of the program that a signal interrupts are resumed where the system can do
        // so, instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        for (auto signal : { SIGINT, SIGTERM })
            ::sigaction (signal, &action, &previous[signal == SIGINT ? 0 : 1]);
    }

    ~QuitSignals()
    {
        if (fds[0] < 0)
            return;

        if (quitting)
        {
            // What is left of the process after its quit (the framework's own shutdown) ends with the status
            // the quit chose, not with a signal's.
            ::signal (SIGINT, SIG_IGN);
            ::signal (SIGTERM, SIG_IGN);
        }
        else
        {
            ::sigaction (SIGINT, &previous[0], nullptr);
            ::sigaction (SIGTERM, &previous[1], nullptr);
        }
        // The handlers are replaced first, then the descriptor is withdrawn, then the pipe is
        // closed. A handler that runs late finds -1 and writes nothing.
        writeEnd().store (-1);
        juce::LinuxEventLoop::unregisterFdCallback (fds[0]);
        ::close (fds[0]);
        ::close (fds[1]);
    }

    /** From now on a signal asks nothing more: the quit is under way, and stays undisturbed to the end. */
    void quitHasBegun() noexcept { quitting = true; }

private:
    // A signal handler gets no object, so it finds the pipe through this one atomic; -1 means
    // there is none. That also limits the process to one QuitSignals at a time.
    static std::atomic<int>& writeEnd()
    {
        static std::atomic<int> fd { -1 };
        return fd;
    }

    static void handleSignal (int)
    {
        // The write may change errno, and the code that was interrupted may be just about to read
        // it.
        const auto savedErrno = errno;
        if (const auto fd = writeEnd().load(); fd >= 0)
        {
            const char byte = 1;
            // A full pipe makes the write fail, and nothing is lost by that: the bytes waiting in
            // it already ask for the same quit.
            [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
        }
        errno = savedErrno;
    }

    int fds[2] { -1, -1 };
    struct sigaction previous[2] {};
    bool quitting = false;
};

//======================================================================================================
PluginStandalone::PluginStandalone()
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
}

// Defined here and not in the class, because deleting quitSignals needs the complete QuitSignals.
PluginStandalone::~PluginStandalone() = default;

juce::File& PluginStandalone::settingsFolder()
{
    static juce::File folder;
    return folder;
}

void PluginStandalone::setSettingsFolder (const juce::File& folder)
{
    // Has to be set before initialise, which works out the settings file from it.
    settingsFolder() = folder;
}

std::function<void()>& PluginStandalone::onDisplayFound()
{
    static std::function<void()> callback;
    return callback;
}

void PluginStandalone::setOnDisplayFound (std::function<void()> callback)
{
    // Runs in initialise once a display is found, before the settings are read and the window is
    // made; without a display it does not run.
    onDisplayFound() = std::move (callback);
}

juce::PropertiesFile::Options PluginStandalone::getSettingsOptions()
{
    // An unset folder leaves folderName empty, and JUCE then uses a hidden folder named after the
    // application in the home folder.
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    // On Linux JUCE puts a relative folder below the home folder; the instrument's own folder is given whole.
    if (settingsFolder() != juce::File())
        options.folderName = settingsFolder().getFullPathName();
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

void PluginStandalone::initialise (const juce::String&)
{
    // Without a screen the window would be invisible and the program a silent JACK client nobody can stop
    // from its window: say where to go instead, before any device is opened.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        std::cerr << getNoDisplayMessage() << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }

    if (onDisplayFound())
        onDisplayFound()();

    // A signal during the start is heard once the message loop runs, when the window exists.
    quitSignals = std::make_unique<QuitSignals> (*this);
    const auto options = getSettingsOptions();
    // Made before the window and deleted after it: the holder keeps a plain pointer to it and
    // still writes to it in its destructor.
    settingsFile = std::make_unique<SettingsFile> (options.getDefaultFile(), options.millisecondsBeforeSaving);
    mainWindow.reset (createWindow());
    mainWindow->setVisible (true);
}

juce::String PluginStandalone::getNoDisplayMessage()
{
    // An empty DISPLAY is reported as unset. The renderer is named by its full path beside the
    // running program, so the command does not depend on the current folder.
    const auto* display = std::getenv ("DISPLAY");
    const auto renderer = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("torvane-render");
    return applicationName + ": no display to open a window on ("
        + (display != nullptr && *display != 0 ? "DISPLAY " + juce::String (display) + " cannot be opened"
                                               : juce::String ("DISPLAY is unset"))
        + "): to hear Torvane without a screen, render with " + renderer.getFullPathName() + " --out note.wav --note 60@0:1";
}

StandaloneFilterWindow* PluginStandalone::createWindow()
{
    // The caller takes ownership. The first `false` leaves the settings with the application; the
    // last one leaves MIDI inputs to the player's choice instead of enabling them all.
    return new StandaloneFilterWindow (
        getApplicationName(), juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
        settingsFile.get(), false, {}, nullptr, {}, false);
}

void PluginStandalone::shutdown()
{
    // A further SIGINT or SIGTERM is absorbed until the files are written: the default action would end the
    // program halfway through its quit.
    shuttingDown = true;
    if (quitSignals != nullptr)
        quitSignals->quitHasBegun();
    // The window goes before the file is saved: its destructor, and that of the holder, still
    // store the window position, the audio setup and the mute choice.
    mainWindow = nullptr;

    // A settings file that could not be written is the one failure left to tell at the end: the exit status.
    if (settingsFile != nullptr && ! settingsFile->saveIfNeeded())
        setApplicationReturnValue (1);
    settingsFile = nullptr;
    quitSignals = nullptr;
}

void PluginStandalone::systemRequestedQuit()
{
    if (shuttingDown)
        return;

    // Saved at the start, while the processor certainly exists. A signal that comes before the
    // window is there has no state to save.
    if (mainWindow != nullptr)
        mainWindow->getPluginHolder()->savePluginState();

    // A dialog must not outlive what it shows. Cancelling takes effect from the message loop, so
    // the quit is asked for again after a delay, and once more for as long as a dialog is open.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        juce::Timer::callAfterDelay (quitRetryMilliseconds,
                                     []
                                     {
                                         // The application may have ended during the delay, so it
                                         // is looked up anew and not captured.
                                         if (auto* application = juce::JUCEApplicationBase::getInstance())
                                             application->systemRequestedQuit();
                                     });
        return;
    }

    quit();
}
} // namespace kelvra
