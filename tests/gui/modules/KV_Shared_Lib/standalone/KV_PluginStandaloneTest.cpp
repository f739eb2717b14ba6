/*
 * Drives the standalone plugin's holder, window and application object through fakes, so that
 * device blocks, muting, stored settings and quitting can be checked without real audio hardware.
 * A holder gets its processor from a static factory, which the fixture points at a recording
 * processor. The tests then announce a fake device to the holder's callback, push blocks through
 * it by hand and read back what the processor noted. Choosing the processor must come before
 * building a holder, and the device must be announced before blocks are run. The window tests go
 * one layer up and watch the stored position, the moment devices open, the icon and the final
 * settings file. Static factories outlive a single test, so whatever a test installs has to be
 * taken out again.
 */
#include <KV_Shared_Lib/standalone/KV_PluginStandalone.h>
#include <gui/support/FakeAudioDeviceType.h>
#include <support/AllocationCounter.h>
#include <support/MessagePump.h>
#include <support/ScopedTestHome.h>
#include <utils/Paths.h>

#include <gtest/gtest.h>

#include <csignal>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <numeric>
#include <vector>

using kelvra::StandaloneFilterWindow;
using kelvra::StandalonePluginHolder;

namespace
{
/** Records what the holder hands it: prepared sizes, block lengths, the first input sample of each block,
    a restored state; writes a running sample count to every output so pieces can be checked for order. */
class RecordingProcessor : public juce::AudioProcessor
{
public:
    // The input bus is active only for a positive count, so 0 gives a processor without input
    // channels and `inputPeaks` then records 0 for each block.
    explicit RecordingProcessor (int numInputs)
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("In", juce::AudioChannelSet::canonicalChannelSet (numInputs), numInputs > 0)
                                    .withOutput ("Out", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override { return "Recording"; }
    // The list grows with each preparation, so `back()` is the size in force and an empty list
    // means that no device has prepared the processor yet.
    void prepareToPlay (double, int samplesPerBlock) override { preparedSizes.push_back (samplesPerBlock); }
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // An empty block would be recorded here as 0. The expectation of an empty list for zero
        // delivered samples therefore also shows that no call was made.
        blockLengths.push_back (buffer.getNumSamples());
        // The peak has to be taken before the loop below, because input and output share this
        // buffer and the ramp overwrites the input.
        float inputPeak = 0.0f;
        for (int channel = 0; channel < getTotalNumInputChannels(); ++channel)
            inputPeak = std::max (inputPeak, buffer.getMagnitude (channel, 0, buffer.getNumSamples()));
        inputPeaks.push_back (inputPeak);

        // The ramp continues across calls: after a first piece of 512 samples, the next one of 488
        // writes 512 to 999. A piece written to the wrong place or out of order breaks the
        // sequence. Floats hold such small whole numbers exactly, so the tests can compare with
        // plain equality.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.setSample (channel, i, static_cast<float> (samplesWritten + i));
        samplesWritten += buffer.getNumSamples();
    }
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    // Exactly seven characters are stored, without the terminating zero, so a round trip must give
    // back the same seven bytes.
    void getStateInformation (juce::MemoryBlock& destData) override { destData.replaceAll ("state:1", 7); }
    // The bytes are copied, so the record stays valid after the caller's data is gone. A size of 0
    // in `restoredState` means that no state, or an empty one, was handed over.
    void setStateInformation (const void* data, int size) override { restoredState = juce::MemoryBlock (data, (size_t) size); }

    std::vector<int> preparedSizes;
    std::vector<int> blockLengths;
    std::vector<float> inputPeaks;
    juce::MemoryBlock restoredState;
    int samplesWritten = 0;
};

/** A fixed-ratio editor of 400 x 300 whose size limits differ, so the window becomes resizable. */
class SmallEditor : public juce::AudioProcessorEditor
{
public:
    explicit SmallEditor (juce::AudioProcessor& processor) : juce::AudioProcessorEditor (processor)
    {
        // This comes before the limits: setting a minimum that differs from the maximum turns
        // resizing by the host back on, and in the reverse order this call would switch it off
        // again.
        setResizable (false, false);
        setResizeLimits (200, 150, 800, 600);
        // The ratio applies to the editor alone, without the window frame. The drag test relies on
        // it: a content width of 700 must give a height of 700 * 3 / 4 = 525.
        getConstrainer()->setFixedAspectRatio (4.0 / 3.0);
        setSize (400, 300);
    }
};

// Defined down here because it needs the complete `SmallEditor`, which is declared after the
// processor. The caller takes ownership of the new editor.
juce::AudioProcessorEditor* RecordingProcessor::createEditor()
{
    return new SmallEditor (*this);
}

/** A device that only reports its configuration; the test calls the holder's callback itself. */
class FakeDevice : public juce::AudioIODevice
{
public:
    // The channel counts become bit masks of active channels: 2 sets bits 0 and 1, and 0 leaves
    // the mask empty. A size of 0 stands for a device that announces none.
    FakeDevice (int bufferSizeToReport, int numInputs, int numOutputs)
        : juce::AudioIODevice ("Fake", "Fake"),
          bufferSize (bufferSizeToReport)
    {
        inputs.setRange (0, numInputs, true);
        outputs.setRange (0, numOutputs, true);
    }

    juce::StringArray getOutputChannelNames() override { return { "1", "2" }; }
    juce::StringArray getInputChannelNames() override { return { "1", "2" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    // No sizes are offered, so the only size to be learned from this device is `bufferSize`,
    // through the default and the current size.
    juce::Array<int> getAvailableBufferSizes() override { return {}; }
    int getDefaultBufferSize() override { return bufferSize; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    // Starting does nothing and calls nobody back. A test must itself call
    // `audioDeviceAboutToStart`, run the blocks and call `audioDeviceStopped`, in that order.
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    juce::BigInteger getActiveInputChannels() const override { return inputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    int bufferSize;
    juce::BigInteger inputs, outputs;
};

// Gives each test a temporary home, empty settings and a processor without inputs. Tests that need
// inputs replace the factory before they make a holder, because an existing holder keeps the
// processor it was built with.
class StandaloneHolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A JACK server of the developer's own stays out of the tests.
        home.setVariable ("JACK_DEFAULT_SERVER", "torvane-tests-none");
        useProcessorWithInputs (0);
    }
    // The factories, the settings folder and the wrapper type are static and would leak into the
    // next test. This also runs after a failed ASSERT, which leaves the test body early.
    void TearDown() override
    {
        StandalonePluginHolder::setPluginFactory ({});
        StandaloneFilterWindow::setIconFactory ({});
        kelvra::PluginStandalone::setSettingsFolder ({});
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
    }

    void useProcessorWithInputs (int numInputs)
    {
        // The count is captured by value because the factory is called later, when a holder is
        // built and this function has long returned.
        StandalonePluginHolder::setPluginFactory ([numInputs] { return std::make_unique<RecordingProcessor> (numInputs); });
    }

    /** A holder whose device, if the machine had one, is closed again: the tests play it by hand. */
    std::unique_ptr<StandalonePluginHolder> makeHolder()
    {
        // The holder works on the fixture's own `settings`, which must outlive it: tests read them
        // after the holder is gone and pass them to the next one.
        auto holder = std::make_unique<StandalonePluginHolder> (&settings, false);
        holder->deviceManager.closeAudioDevice();
        // Cleared only after the device is closed, since a running device could still add blocks.
        // `preparedSizes` is kept, so a real device may have left entries in it and tests should
        // look at the last one.
        if (auto* processor = dynamic_cast<RecordingProcessor*> (holder->processor.get()))
        {
            processor->blockLengths.clear();
            processor->inputPeaks.clear();
            processor->samplesWritten = 0;
        }
        return holder;
    }

    static RecordingProcessor& recorder (StandalonePluginHolder& holder)
    {
        // A cast to a reference throws if the factory made another kind of processor, so a wrong
        // setup fails here and not at some later check.
        return dynamic_cast<RecordingProcessor&> (*holder.processor);
    }

    /** Runs one device block of `numSamples` through the holder's device callback. */
    static void runBlock (StandalonePluginHolder& holder, juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output)
    {
        // The block length is taken from the output, because the input may have no channels at
        // all. An input with channels must be at least as long as the output.
        holder.getDeviceCallback().audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), input.getNumChannels(),
                                                                     output.getArrayOfWritePointers(), output.getNumChannels(),
                                                                     output.getNumSamples(), {});
    }

    // Members are built in this order and destroyed in reverse, so JUCE is running before the
    // other members exist and is shut down after them.
    juce::ScopedJuceInitialiser_GUI gui;
    torvane::test::ScopedTestHome home;
    juce::PropertySet settings;
};
} // namespace

// The announced size is an upper limit for each piece, and only the last piece may be shorter:
// 1000 samples at 256 give three full pieces, 768 samples, and a rest of 232.
TEST_F (StandaloneHolder, CutsDeviceBlocksToTheAnnouncedSizeInOrder)
{
    struct Case
    {
        int announced, delivered;
        std::vector<int> pieces;
    };

    // Each case gets a holder of its own, so the records and the running sample count start from
    // zero.
    for (const auto& [announced, delivered, pieces] :
         { Case { 512, 1000, { 512, 488 } }, Case { 512, 512, { 512 } }, Case { 512, 100, { 100 } },
           Case { 256, 1000, { 256, 256, 256, 232 } }, Case { 512, 0, {} },
           // A device that announces no size must not stall the guard.
           Case { 0, 1000, { 1000 } } })
    {
        SCOPED_TRACE (juce::String (announced) + " / " + juce::String (delivered));
        auto holder = makeHolder();
        FakeDevice device (announced, 0, 2);
        holder->getDeviceCallback().audioDeviceAboutToStart (&device);
        auto& processor = recorder (*holder);

        ASSERT_FALSE (processor.preparedSizes.empty());
        EXPECT_GT (processor.preparedSizes.back(), 0) << "the processor is prepared with a usable size";
        // With an announced size of 0 the holder picks its own. Only that it is positive is
        // demanded here, while the expected single piece of 1000 also needs the holder's choice to
        // be no smaller than 1000.
        if (announced > 0)
        {
            EXPECT_EQ (processor.preparedSizes.back(), announced);
        }

        // The processor has no inputs, so the input buffer carries no channels and serves only to
        // fill the callback's parameters.
        juce::AudioBuffer<float> input (0, delivered), output (2, delivered);
        runBlock (*holder, input, output);

        EXPECT_EQ (processor.blockLengths, pieces);
        // Each piece wrote where the one before it ended: the output pointers advanced with the pieces.
        for (int i = 0; i < delivered; ++i)
            ASSERT_EQ (output.getSample (1, i), static_cast<float> (i)) << "sample " << i;

        // The device was declared after the holder and is destroyed first, so the holder must be
        // told to stop while the device still exists.
        holder->getDeviceCallback().audioDeviceStopped();
    }
}

// Covers muting at both ends: the default for a processor that has inputs, switching in both
// directions while a device runs, and a block of unannounced length. The peaks seen by the
// processor decide, since its output is the ramp whatever the input was.
TEST_F (StandaloneHolder, SilencesTheInputWhileMuted)
{
    // Must precede `makeHolder`, because the holder decides about a possible feedback loop from
    // the inputs of the processor it creates.
    useProcessorWithInputs (2);
    auto holder = makeHolder();
    EXPECT_TRUE (holder->processorHasPotentialFeedbackLoop);
    EXPECT_TRUE (static_cast<bool> (holder->shouldMuteInput.getValue()));

    FakeDevice device (256, 2, 2);
    holder->getDeviceCallback().audioDeviceAboutToStart (&device);
    auto& processor = recorder (*holder);

    juce::AudioBuffer<float> input (2, 600), output (2, 600);
    // Old peaks are dropped so that each call shows one device block only. 600 samples at an
    // announced 256 are cut into 256, 256 and 88, which is why three peaks are expected. The level
    // 0.5 is exact in a float, so equality is enough.
    const auto play = [&]
    {
        processor.inputPeaks.clear();
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (input.getWritePointer (channel), 0.5f, input.getNumSamples());
        runBlock (*holder, input, output);
    };

    play();
    EXPECT_EQ (processor.inputPeaks, (std::vector<float> { 0.0f, 0.0f, 0.0f }));

    // The mute reaches the audio side through the message loop.
    holder->shouldMuteInput = false;
    torvane::test::MessagePump::run (50);
    play();
    EXPECT_EQ (processor.inputPeaks, (std::vector<float> { 0.5f, 0.5f, 0.5f }));

    holder->shouldMuteInput = true;
    torvane::test::MessagePump::run (50);
    play();
    EXPECT_EQ (processor.inputPeaks, (std::vector<float> { 0.0f, 0.0f, 0.0f }));

    // A device that announced no size hands over blocks longer than the silent buffer: still silent.
    holder->getDeviceCallback().audioDeviceStopped();
    FakeDevice sizeless (0, 2, 2);
    holder->getDeviceCallback().audioDeviceAboutToStart (&sizeless);
    juce::AudioBuffer<float> longInput (2, 5000), longOutput (2, 5000);
    longInput.applyGain (0.0f);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (longInput.getWritePointer (channel), 0.5f, longInput.getNumSamples());
    processor.inputPeaks.clear();
    // Restarted at 0 so that the count and the last output sample, 4999, together show that the
    // whole block was played. How many pieces it took is left open, since that depends on the size
    // the holder picks.
    processor.samplesWritten = 0;
    runBlock (*holder, longInput, longOutput);
    EXPECT_EQ (processor.samplesWritten, 5000);
    for (auto peak : processor.inputPeaks)
        EXPECT_EQ (peak, 0.0f);
    EXPECT_EQ (longOutput.getSample (0, 4999), 4999.0f);
}

TEST_F (StandaloneHolder, TheAudioPathAllocatesNothing)
{
    useProcessorWithInputs (2);
    auto holder = makeHolder();
    auto& processor = recorder (*holder);
    // The recorder's own lists would otherwise grow during the counted part and be blamed on the
    // audio path. At 256, a block of 3000 makes 12 pieces, so 21 blocks add 252 entries, well
    // within the reserved 1000.
    for (auto* list : { &processor.blockLengths, &processor.preparedSizes })
        list->reserve (1000);
    processor.inputPeaks.reserve (1000);

    // Muted input with pieces cut by the guard, then a device that announced no size.
    for (const auto announced : { 256, 0 })
    {
        FakeDevice device (announced, 2, 2);
        holder->getDeviceCallback().audioDeviceAboutToStart (&device);
        juce::AudioBuffer<float> input (2, 3000), output (2, 3000);
        // One block runs before the counting, so work done only on the first block after a start
        // is left out of the result.
        runBlock (*holder, input, output);

        // Built after the device and the buffers, whose own allocations must not count.
        const torvane::test::ScopedAllocationCounter counter;
        for (int block = 0; block < 20; ++block)
            runBlock (*holder, input, output);
        EXPECT_EQ (counter.getCount(), 0u) << "announced " << announced;

        holder->getDeviceCallback().audioDeviceStopped();
    }
}

// Goes through several holder lifetimes on the same settings: each inner scope ends one holder,
// and the next one has to start from what is stored.
TEST_F (StandaloneHolder, KeepsDeviceSetupMuteAndProcessorStateInTheSettings)
{
    {
        // Defaults: nothing stored yet.
        auto holder = makeHolder();
        EXPECT_TRUE (static_cast<bool> (holder->shouldMuteInput.getValue()));
        EXPECT_FALSE (holder->processorHasPotentialFeedbackLoop) << "no audio input, so no feedback loop";
        EXPECT_EQ (recorder (*holder).restoredState.getSize(), 0u);
        holder->savePluginState();
    }
    // A missing key reads as an empty string too, so this check accepts both an absent and an
    // empty setup.
    EXPECT_EQ (settings.getValue ("audioSetup"), "") << "no device was chosen, so no setup is stored";
    EXPECT_EQ (settings.getValue ("shouldMuteInput"), "1");
    juce::MemoryBlock stored;
    // The state is stored as text in JUCE's own Base64 form, where the byte count and a dot come
    // before the data. That is why "0." further down is a well-formed but empty state, while "@@@"
    // has no dot and cannot be decoded.
    ASSERT_TRUE (stored.fromBase64Encoding (settings.getValue ("filterState")));
    EXPECT_EQ (stored.toString(), "state:1");

    // A stored mute of "0" holds, a setup of another kind is dropped, and the stored state is handed back.
    settings.setValue ("shouldMuteInput", "0");
    settings.setValue ("audioSetup", "<OTHER audioDeviceName=\"x\"/>");
    {
        auto holder = makeHolder();
        EXPECT_FALSE (static_cast<bool> (holder->shouldMuteInput.getValue()));
        EXPECT_EQ (recorder (*holder).restoredState.toString(), "state:1");
    }
    EXPECT_EQ (settings.getValue ("shouldMuteInput"), "0");
    EXPECT_EQ (settings.getValue ("audioSetup"), "");

    // Broken Base64 or an empty state restores nothing.
    for (const auto* text : { "", "@@@", "0." })
    {
        settings.setValue ("filterState", text);
        auto holder = makeHolder();
        EXPECT_EQ (recorder (*holder).restoredState.getSize(), 0u) << text;
    }
}

TEST_F (StandaloneHolder, WithoutSettingsNothingIsReadOrWritten)
{
    // Built directly, since `makeHolder` always passes the fixture's settings. Saving with a null
    // pointer must do nothing, and the mute must keep its default of on.
    StandalonePluginHolder holder (nullptr, false);
    holder.savePluginState();
    EXPECT_TRUE (static_cast<bool> (holder.shouldMuteInput.getValue()));
    EXPECT_EQ (holder.settings.get(), nullptr);
}

TEST_F (StandaloneHolder, JackIsTriedBeforeAlsa)
{
    // The default device comes from the first type that lists a device: JACK's only while a server runs.
    auto holder = makeHolder();
    juce::StringArray typeNames;
    for (auto* type : holder->deviceManager.getAvailableDeviceTypes())
        typeNames.add (type->getTypeName());

    // Both names are required first because `indexOf` gives -1 for a missing one: without JACK in
    // the list, the comparison below would still hold.
    ASSERT_TRUE (typeNames.contains ("JACK"));
    ASSERT_TRUE (typeNames.contains ("ALSA"));
    EXPECT_LT (typeNames.indexOf ("JACK"), typeNames.indexOf ("ALSA"));
}

//======================================================================================================
TEST_F (StandaloneHolder, TheWindowPlacesItselfInsideTheUserArea)
{
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    constexpr int width = 400, height = 300;
    const juce::Point<int> centred { area.getX() + area.getWidth() / 2 - width / 2,
                                     area.getY() + area.getHeight() / 2 - height / 2 };

    struct Case
    {
        juce::String x, y;
        juce::Point<int> expected;
    };

    // An empty string means that the key is not stored at all. A value of -100 in either
    // coordinate counts as no position and centres the window, while other values outside are
    // moved to the nearest edge: 5000 becomes the right edge minus 400, and -50 the top left
    // corner. The plain 100 and 120 case needs a user area with room for 400 x 300 from there.
    for (const auto& [x, y, expected] :
         { Case { {}, {}, centred }, Case { "-100", "50", centred }, Case { "50", "-100", centred },
           Case { "100", "120", { 100, 120 } }, Case { "5000", "100", { area.getRight() - width, 100 } },
           Case { "-50", "-50", area.getTopLeft() }, Case { "100", "99999", { 100, area.getBottom() - height } } })
    {
        juce::PropertySet position;
        if (x.isNotEmpty())
            position.setValue ("windowX", x);
        if (y.isNotEmpty())
            position.setValue ("windowY", y);

        EXPECT_EQ (StandaloneFilterWindow::choosePosition (&position, width, height).getPosition(), expected) << x << ", " << y;
    }

    EXPECT_EQ (StandaloneFilterWindow::choosePosition (nullptr, width, height).getPosition(), centred);
}

// Needs no fixture, because the scale is computed from sizes alone.
TEST (StandaloneWindowFit, TheEditorShrinksUntilTheWindowWithItsTitleBarFitsTheScreen)
{
    // The instrument's editor at its default scale with the extension panel, and a frame of a 26-point
    // title bar and a 4-point border.
    const juce::Point<int> editor { 1300, 753 };
    // The frame adds 4 + 4 = 8 to the width and 26 + 8 = 34 to the height, so the whole window
    // measures 1308 x 787.
    const juce::Point<int> window = editor + juce::Point<int> { 8, 26 + 8 };

    // The frame does not shrink with the editor, so it is taken off the area before dividing. The
    // tighter direction wins and 1.0 is the ceiling: on 1366 x 768 the height gives 734 / 753,
    // about 0.975, while the width would allow more than 1; on 1024 x 1400 the width gives 1016 /
    // 1300, about 0.78.
    const struct
    {
        juce::Rectangle<int> area;
        double expected;
    } cases[] = {
        { { 0, 0, 1920, 1080 }, 1.0 },
        { { 0, 0, 1366, 768 }, (768.0 - 34.0) / 753.0 },
        { { 0, 32, 1366, 736 }, (736.0 - 34.0) / 753.0 }, // a panel takes the top of the screen
        { { 0, 0, 1024, 1400 }, (1024.0 - 8.0) / 1300.0 },
    };
    for (const auto& c : cases)
    {
        const auto scale = StandaloneFilterWindow::scaleToFit (c.area, window, editor);
        EXPECT_DOUBLE_EQ (scale, c.expected) << c.area.toString();
        // The scaled size is rounded down, so a tiny excess in the floating-point product cannot
        // push an exact fit one pixel over: 734 + 34 is just 768.
        EXPECT_LE ((int) std::floor (editor.y * scale) + 34, c.area.getHeight()) << c.area.toString();
        EXPECT_LE ((int) std::floor (editor.x * scale) + 8, c.area.getWidth()) << c.area.toString();
    }
}

TEST_F (StandaloneHolder, TheWindowShowsTheEditorAndStoresItsPositionOnClose)
{
    settings.setValue ("windowX", 120);
    settings.setValue ("windowY", 140);
    {
        // The inner scope matters: the position is stored when the window is destroyed, and the
        // checks after the scope read it from the fixture's settings.
        StandaloneFilterWindow window ("Torvane", juce::Colours::black, &settings, false);
        auto* holder = window.getPluginHolder();
        ASSERT_NE (holder, nullptr);
        auto* editor = holder->processor->getActiveEditor();
        ASSERT_NE (editor, nullptr);

        EXPECT_EQ (window.getName(), "Torvane");
        EXPECT_EQ (window.getContentComponent()->getWidth(), 400);
        EXPECT_EQ (window.getContentComponent()->getHeight(), 300);
        EXPECT_EQ (window.getPosition(), juce::Point<int> (120, 140));
        EXPECT_TRUE (window.isResizable());

        // The window can be found among the desktop's top-level windows, as the settings page does.
        bool found = false;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* top = dynamic_cast<StandaloneFilterWindow*> (juce::Desktop::getInstance().getComponent (i)))
                found = found || top->getPluginHolder() == holder;
        EXPECT_TRUE (found);

        // The editor grows itself: the window follows and keeps its place.
        editor->setSize (600, 450);
        EXPECT_EQ (window.getContentComponent()->getWidth(), 600);
        EXPECT_EQ (window.getContentComponent()->getHeight(), 450);
        EXPECT_EQ (window.getPosition(), juce::Point<int> (120, 140));

        // Dragging the right edge wider: the editor's ratio holds and the left edge stays.
        const auto border = window.getContentComponentBorder();
        // Only the width is changed here, so the proposed bounds still have the old height and the
        // constrainer has to correct it.
        auto dragged = window.getBounds().withWidth (border.getLeftAndRight() + 700);
        // The last flag says that the right edge is being dragged. It makes the width lead and the
        // height follow, and keeps the left edge as the fixed side.
        window.getConstrainer()->checkBounds (dragged, window.getBounds(), {}, false, false, false, true);
        EXPECT_EQ (dragged.getX(), window.getX());
        EXPECT_EQ (dragged.getWidth() - border.getLeftAndRight(), 700);
        EXPECT_EQ (dragged.getHeight() - border.getTopAndBottom(), 525);

        // Differs from the stored 120, 140, so the values read below can only have been written on
        // closing.
        window.setTopLeftPosition (200, 210);
    }
    EXPECT_EQ (settings.getIntValue ("windowX"), 200);
    EXPECT_EQ (settings.getIntValue ("windowY"), 210);
    EXPECT_FALSE (settings.containsKey ("audioSetup")) << "never painted, the window never opened a device";
    EXPECT_TRUE (settings.containsKey ("shouldMuteInput"));
}

TEST_F (StandaloneHolder, TheWindowOpensTheDevicesOnceItHasPainted)
{
    // Replaces the device types for the managers created from here on. The list is an owning array
    // and deletes the type added to it.
    kelvra::StandalonePluginHolder::DeviceManager::setDeviceTypeFactory (
        [] (juce::OwnedArray<juce::AudioIODeviceType>& types)
        { types.add (new torvane::test::FakeAudioDeviceType ("Fake", { { "Speakers" } })); });
    // `TearDown` does not reset this factory. The guard does, even after a failed ASSERT, and
    // being declared before the second window it runs once that window and its devices are gone.
    const juce::ScopeGuard restoreTypes { [] { kelvra::StandalonePluginHolder::DeviceManager::setDeviceTypeFactory (nullptr); } };

    // Closed before its first paint, a window leaves the stored setup as it was.
    settings.setValue ("audioSetup", "<DEVICESETUP deviceType=\"Fake\" audioOutputDeviceName=\"Speakers\"/>");
    {
        StandaloneFilterWindow window ("Torvane", juce::Colours::black, &settings, false);
        EXPECT_FALSE (window.getPluginHolder()->haveDevicesBeenTried());
    }
    EXPECT_EQ (settings.getValue ("audioSetup"), "<DEVICESETUP deviceType=\"Fake\" audioOutputDeviceName=\"Speakers\"/>");

    StandaloneFilterWindow window ("Torvane", juce::Colours::black, &settings, false);
    auto* holder = window.getPluginHolder();
    auto heard = 0;
    // Before the devices have been tried, the callback is only kept. The zero checked next shows
    // that it was not called at once.
    holder->callOnceDevicesTried ([&heard] { ++heard; });
    EXPECT_EQ (heard, 0);
    EXPECT_EQ (holder->deviceManager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (recorder (*holder).preparedSizes.size(), 0u);

    // Showing the window only asks for a paint. The message loop has to run before it is painted
    // and the devices are opened, so the result is awaited and not checked right away.
    window.setVisible (true);
    ASSERT_TRUE (torvane::test::MessagePump::runUntil ([holder] { return holder->haveDevicesBeenTried(); }));
    ASSERT_NE (holder->deviceManager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (holder->deviceManager.getCurrentAudioDevice()->getName(), "Speakers");
    EXPECT_FALSE (recorder (*holder).preparedSizes.empty()) << "the processor plays on the device";
    EXPECT_EQ (heard, 1);

    // Asked again later, at once.
    holder->callOnceDevicesTried ([&heard] { ++heard; });
    EXPECT_EQ (heard, 2);
}

namespace
{
/** The window's "_NET_WM_ICON" as the X server holds it (width, height, then ARGB pixels), read through a
    connection of its own; empty without one. Xlib is loaded as JUCE loads it, so the tests link nothing more. */
std::vector<unsigned long> readWindowIcon (juce::ComponentPeer& peer)
{
    // A missing library gives the same empty result as a window without an icon.
    auto* library = ::dlopen ("libX11.so.6", RTLD_LAZY);
    if (library == nullptr)
        return {};
    const auto symbol = [library] (const char* name) { return ::dlsym (library, name); };
    // The types come from the Xlib header through `decltype`, which does not evaluate the
    // functions and so creates no link dependency on them.
    auto* openDisplay = reinterpret_cast<decltype (&XOpenDisplay)> (symbol ("XOpenDisplay"));
    auto* closeDisplay = reinterpret_cast<decltype (&XCloseDisplay)> (symbol ("XCloseDisplay"));
    auto* internAtom = reinterpret_cast<decltype (&XInternAtom)> (symbol ("XInternAtom"));
    auto* getProperty = reinterpret_cast<decltype (&XGetWindowProperty)> (symbol ("XGetWindowProperty"));
    auto* release = reinterpret_cast<decltype (&XFree)> (symbol ("XFree"));

    std::vector<unsigned long> values;
    if (auto* display = openDisplay (nullptr))
    {
        Atom type {};
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        // On X11, JUCE's native handle is the window's number stored in a pointer. It is valid for
        // the whole server, so this separate connection can use it.
        const auto window = static_cast<Window> (reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle()));
        // The length limit counts 32-bit units, and 1 << 20 is far above the 386 values of the
        // test icon. The property is read without being deleted. If it is absent, the call can
        // still succeed with a count of 0 or null data, and the result stays empty.
        if (getProperty (display, window, internAtom (display, "_NET_WM_ICON", True), 0, 1 << 20, False, XA_CARDINAL, &type,
                         &format, &count, &remaining, &data)
                == Success
            && data != nullptr)
        {
            // For 32-bit properties Xlib fills an array of longs, each 8 bytes wide on 64-bit
            // Linux. Reading it as 32-bit integers would take every other value from the upper
            // halves. The values are copied before Xlib's buffer is released.
            const auto* longs = reinterpret_cast<const unsigned long*> (data);
            values.assign (longs, longs + count);
            release (data);
        }
        closeDisplay (display);
    }
    ::dlclose (library);
    return values;
}
} // namespace

TEST_F (StandaloneHolder, TheWindowHandsItsIconToTheWindowManager)
{
    const auto icon = [] (juce::Colour colour)
    {
        // Width and height differ on purpose, so swapping them in the property would show. The
        // expected length is 2 + 24 * 16 = 386 values.
        juce::Image image (juce::Image::ARGB, 24, 16, true);
        image.clear (image.getBounds(), colour);
        return image;
    };
    // The factory refers to the local `icon`, so it may be called only while this test body runs.
    // It is cleared further down, and by `TearDown` if an ASSERT ends the test early.
    StandaloneFilterWindow::setIconFactory ([&] { return icon (juce::Colours::orange); });

    {
        StandaloneFilterWindow window ("Torvane", juce::Colours::black, &settings, false);
        ASSERT_NE (window.getPeer(), nullptr);
        const auto values = readWindowIcon (*window.getPeer());
        ASSERT_EQ (values.size(), 2u + 24u * 16u);
        EXPECT_EQ (values[0], 24u);
        EXPECT_EQ (values[1], 16u);
        // Xlib hands 32-bit items back in longs, sign-extended.
        EXPECT_EQ (values[2] & 0xffffffffu, juce::Colours::orange.getARGB());

        // Switching the title bar makes the window anew; the new one carries the icon too.
        for (const auto native : { true, false })
        {
            // A window made anew has another peer, so `getPeer()` is asked again in each round and
            // no earlier peer is kept.
            window.setUsingNativeTitleBar (native);
            ASSERT_NE (window.getPeer(), nullptr);
            EXPECT_EQ (readWindowIcon (*window.getPeer()).size(), 2u + 24u * 16u) << "native title bar " << native;
        }
    }

    // Without a factory the window shows none of its own.
    StandaloneFilterWindow::setIconFactory ({});
    StandaloneFilterWindow plain ("Torvane", juce::Colours::black, &settings, false);
    ASSERT_NE (plain.getPeer(), nullptr);
    EXPECT_TRUE (readWindowIcon (*plain.getPeer()).empty());
}

//======================================================================================================
TEST_F (StandaloneHolder, AQuitRequestDismissesModalWindowsAndRetriesStoringTheStateEachTime)
{
    // The folder as the application's entry point gives it.
    kelvra::PluginStandalone::setSettingsFolder (torvane::utils::paths::getStandaloneSettingsFile().getParentDirectory());
    kelvra::PluginStandalone application;
    EXPECT_EQ (juce::PluginHostType::jucePlugInClientCurrentWrapperType, juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_EQ (kelvra::PluginStandalone::getSettingsOptions().getDefaultFile(),
               home.getFolder().getChildFile ("config/Kelvra/Torvane/Torvane.settings"));

    // This creates the window, which the application does not hand out here, so it is searched for
    // among the desktop's top-level components.
    application.initialise ({});
    StandaloneFilterWindow* window = nullptr;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && window == nullptr; ++i)
        window = dynamic_cast<StandaloneFilterWindow*> (juce::Desktop::getInstance().getComponent (i));
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    // Refers to settings reached through the window's holder, so it is used only before
    // `shutdown()`. The checks after that go to the file.
    auto& userSettings = *window->getPluginHolder()->settings;

    juce::Component modal;
    modal.enterModalState (false);
    auto& modalManager = *juce::ModalComponentManager::getInstance();
    ASSERT_EQ (modalManager.getNumModalComponents(), 1);

    // The retry comes from the message loop, which is not run until further down. What is checked
    // directly after this call is therefore the first pass alone.
    application.systemRequestedQuit();
    EXPECT_EQ (modalManager.getNumModalComponents(), 0) << "the modal window is closed, not waited for";
    EXPECT_TRUE (userSettings.getValue ("filterState").isNotEmpty());
    EXPECT_FALSE (juce::MessageManager::getInstance()->hasStopMessageBeenSent()) << "the quit waits for the retry";

    // The retry 100 ms later stores the state again and, with no modal window left, quits.
    userSettings.removeValue ("filterState");
    // Storing the state may take a while on a slow (sanitized) run.
    ASSERT_TRUE (torvane::test::MessagePump::runUntil (
        [] { return juce::MessageManager::getInstance()->hasStopMessageBeenSent(); }, 15000));
    EXPECT_TRUE (userSettings.getValue ("filterState").isNotEmpty());

    application.shutdown();
    // The quit has run: a further signal ends nothing (the default action would end the process with it).
    ::raise (SIGTERM);
    ::raise (SIGINT);
    // The path is asked for again from the same options the application uses, so the file checked
    // is the one in the temporary home.
    const auto file = kelvra::PluginStandalone::getSettingsOptions().getDefaultFile();
    ASSERT_TRUE (file.existsAsFile());
    const auto stored = juce::parseXML (file);
    ASSERT_NE (stored, nullptr);
    // The properties file keeps each value as an element with a `name` attribute. Only the
    // presence of the keys is checked, since position and device setup depend on the machine.
    for (const auto* key : { "filterState", "windowX", "windowY", "audioSetup", "shouldMuteInput" })
        EXPECT_NE (stored->getChildByAttribute ("name", key), nullptr) << key;
}
