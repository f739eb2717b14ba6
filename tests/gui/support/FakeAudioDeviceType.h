/*
 * Stands in for audio hardware behind JUCE's device manager. The specs given to the manager become
 * device types, and a type builds a device from the spec whose name is asked for. Opening a device
 * only stores the requested setup for the getters to report, and starting or stopping it notifies
 * the callback without ever asking it for audio. Specs are copied at each step, so a device does
 * not depend on the type or manager it came from.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <vector>

namespace torvane::test
{
/** What a fake device offers. */
struct FakeDeviceSpec
{
    juce::String name;
    juce::StringArray outputNames { "Out 1", "Out 2" };
    juce::Array<double> rates { 44100.0, 48000.0 };
    juce::Array<int> bufferSizes { 64, 128, 256 };
    int defaultBufferSize = 128;
    /** A device that reports 0 Hz while running. */
    bool reportsZeroRate = false;
};

/** A device that opens and "runs" without touching hardware: no thread, no callbacks. */
class FakeAudioDevice final : public juce::AudioIODevice
{
public:
    FakeAudioDevice (const FakeDeviceSpec& specToUse, const juce::String& typeName)
        : juce::AudioIODevice (specToUse.name, typeName),
          spec (specToUse)
    {
    }

    juce::StringArray getOutputChannelNames() override { return spec.outputNames; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return spec.rates; }
    juce::Array<int> getAvailableBufferSizes() override { return spec.bufferSizes; }
    int getDefaultBufferSize() override { return spec.defaultBufferSize; }

    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputChannels, double sampleRate,
                       int bufferSize) override
    {
        activeOutputs = outputChannels;
        // Drops requested channels that the spec has no output for. With two output names, bits 2
        // to 257 are cleared, so a request for channels 0 to 3 leaves 0 and 1 active.
        activeOutputs.setRange (spec.outputNames.size(), 256, false);
        rate = sampleRate;
        size = bufferSize;
        opened = true;
        // An empty string means success to JUCE. The rate and buffer size are stored as asked, not
        // matched against the spec's lists.
        return {};
    }
    void close() override { opened = playing = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override
    {
        playing = true;
        // The callback may query the device from here: isPlaying() is already true, and the buffer
        // size is the one given to open().
        if (callback != nullptr)
            callback->audioDeviceAboutToStart (this);
        current = callback;
    }
    void stop() override
    {
        // Clearing the callback after telling it makes a second stop() silent.
        if (current != nullptr)
            current->audioDeviceStopped();
        current = nullptr;
        playing = false;
    }
    bool isPlaying() override { return playing; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return size; }
    double getCurrentSampleRate() override { return spec.reportsZeroRate ? 0.0 : rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    FakeDeviceSpec spec;
    juce::BigInteger activeOutputs;
    double rate = 0.0;
    int size = 0;
    bool opened = false, playing = false;
    // Not owned; null unless a callback has been started and not yet stopped.
    juce::AudioIODeviceCallback* current = nullptr;
};

/** A device type listing fake output devices; nothing real is ever opened. */
class FakeAudioDeviceType final : public juce::AudioIODeviceType
{
public:
    FakeAudioDeviceType (const juce::String& typeName, std::vector<FakeDeviceSpec> specsToUse)
        : juce::AudioIODeviceType (typeName),
          specs (std::move (specsToUse))
    {
    }

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        juce::StringArray names;
        if (! wantInputNames)
            for (const auto& spec : specs)
                names.add (spec.name);
        return names;
    }
    int getDefaultDeviceIndex (bool forInput) const override { return forInput ? -1 : 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        if (device == nullptr || asInput)
            return -1;
        // Devices are matched by name, so two specs with the same name both give the index of the
        // first, which is also the one createDevice() builds.
        return getDeviceNames (false).indexOf (device->getName());
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
    {
        // The caller owns the new device; a name that no spec has gives null.
        for (const auto& spec : specs)
            if (spec.name == outputName)
                return new FakeAudioDevice (spec, getTypeName());
        return nullptr;
    }

private:
    std::vector<FakeDeviceSpec> specs;
};

/** A device manager whose only device types are the ones given. */
class FakeDeviceManager final : public juce::AudioDeviceManager
{
public:
    // Each inner list is one device type, named by the entry at the same index in typeNames. The
    // default names a single type, so two lists need two names.
    explicit FakeDeviceManager (std::vector<std::vector<FakeDeviceSpec>> typesToOffer, juce::StringArray typeNames = { "Fake" })
        : offered (std::move (typesToOffer)),
          names (std::move (typeNames))
    {
    }

    /** Opens the first device of the first type with stereo output. */
    juce::String openDefault() { return initialise (0, 2, nullptr, true); }

protected:
    // The base version is not called, so the platform's own device types are never added. The
    // array owns the types put into it.
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override
    {
        for (size_t i = 0; i < offered.size(); ++i)
            types.add (new FakeAudioDeviceType (names[(int) i], offered[i]));
    }

private:
    std::vector<std::vector<FakeDeviceSpec>> offered;
    juce::StringArray names;
};
} // namespace torvane::test
