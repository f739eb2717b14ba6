#pragma once

#include <KV_Shared_Lib/gui/KV_AudioDeviceHost.h>
#include <KV_Shared_Lib/gui/KV_GlobalLookAndFeel.h>
#include <KV_Shared_Lib/gui/KV_RefreshClock.h>
#include <KV_Shared_Lib/utils/KV_SettingsFile.h>
#include <KV_Shared_Lib/utils/KV_Timer.h>

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvra
{
class JackMidiInput;

//======================================================================================================
/** Runs the plug-in processor inside the stand-alone application: owns the processor, the audio device
    manager and the processor player, passes every device block to the player in pieces no longer than the
    block size announced at device start, silences the input while muted, and keeps the device setup, the
    input mute and the processor state in the settings. */
class StandalonePluginHolder : public gui::AudioDeviceHost,
                               private juce::AudioIODeviceCallback,
                               private juce::Timer,
                               private juce::Value::Listener,
                               private juce::ChangeListener
{
public:
    struct PluginInOuts
    {
        short numIns, numOuts;
    };

    /** Makes the processor `createPlugin` builds. The application's entry point installs the instrument's
        own before any window exists; tests install theirs. */
    using PluginFactory = std::function<std::unique_ptr<juce::AudioProcessor>()>;
    static void setPluginFactory (PluginFactory factory);

    StandalonePluginHolder (juce::PropertySet* settingsToUse, bool takeOwnershipOfSettings = true,
                            const juce::String& preferredDefaultDeviceName = {},
                            const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                            const juce::Array<PluginInOuts>& channels = {}, bool shouldAutoOpenMidiDevices = false,
                            bool openDevicesNow = true);
    ~StandalonePluginHolder() override;

    /** Opens the devices at once if asked to, else leaves that to `openDevices`. */
    void init (bool enableAudioInput, const juce::String& preferredDefaultDeviceName, bool openDevicesNow = true);

    /** Opens the audio device of the stored setup (or the default one), hands the device blocks to the processor
        and opens the JACK MIDI input; only the first call does anything. */
    void openDevices() override;
    bool haveDevicesBeenTried() const noexcept { return devicesTried; }
    void callOnceDevicesTried (std::function<void()> callback) override;

    virtual void createPlugin();
    virtual void deletePlugin();

    /** Stores the processor's state under "filterState". */
    void savePluginState();
    /** Shows nothing: the device settings live in the editor's settings dialogue. */
    void showAudioSettingsDialog() {}

    juce::AudioDeviceManager& getDeviceManager() override { return deviceManager; }
    juce::Value& getMuteInputValue() override { return shouldMuteInput; }
    bool hasPotentialFeedbackLoop() const override { return processorHasPotentialFeedbackLoop; }
    std::optional<Channels> getChannelConfiguration() const override;

    /** The callback the device manager runs for every device block (the block-size guard in front of the
        holder); tests drive it with a device of their own. */
    juce::AudioIODeviceCallback& getDeviceCallback() noexcept { return maxSizeEnforcer; }

    inline static const juce::String audioSetupKey { "audioSetup" };
    inline static const juce::String shouldMuteInputKey { "shouldMuteInput" };
    inline static const juce::String filterStateKey { "filterState" };

    /** Audio device types with JACK ahead of ALSA: a running JACK server is what a Linux musician plays
        through; with none, JACK lists no device and the first type that has one is taken. JACK is our own
        type (`JackDeviceType`), which carries the MIDI input in the audio client. */
    class DeviceManager : public juce::AudioDeviceManager
    {
    public:
        /** Fills the list of device types in place of the system's; tests and tools offer fake devices so
            that no real device is ever opened. An empty function restores the system's types. */
        using DeviceTypeFactory = std::function<void (juce::OwnedArray<juce::AudioIODeviceType>&)>;
        static void setDeviceTypeFactory (DeviceTypeFactory factory);

        /** Where the JACK device's MIDI input goes (null: no MIDI port); set before the types are made. */
        void setJackMidiCollector (juce::MidiMessageCollector* collector) { jackMidiCollector = collector; }

    protected:
        void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

    private:
        juce::MidiMessageCollector* jackMidiCollector = nullptr;
    };

    /** Cuts each device block into pieces no longer than the buffer size the device announced at its
        start. A device announcing 0 samples has its blocks passed on whole. */
    class CallbackMaxSizeEnforcer : public juce::AudioIODeviceCallback
    {
    public:
        explicit CallbackMaxSizeEnforcer (juce::AudioIODeviceCallback& inner) : inner (inner) {}

        void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                               float* const* outputChannelData, int numOutputChannels, int numSamples,
                                               const juce::AudioIODeviceCallbackContext& context) override;
        void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
        void audioDeviceStopped() override;

    private:
        juce::AudioIODeviceCallback& inner;
        int maximumSize = 0;
        std::vector<const float*> storedInputChannels;
        std::vector<float*> storedOutputChannels;
    };

    juce::OptionalScopedPointer<juce::PropertySet> settings;
    std::unique_ptr<juce::AudioProcessor> processor;
    DeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
    juce::Array<PluginInOuts> channelConfiguration;
    bool processorHasPotentialFeedbackLoop = true;
    std::atomic<bool> muteInput { true };
    juce::Value shouldMuteInput;
    juce::AudioBuffer<float> emptyBuffer;
    bool autoOpenMidiDevices;
    std::unique_ptr<juce::AudioDeviceManager::AudioDeviceSetup> preferredSetup;

private:
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void valueChanged (juce::Value& value) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    /** A JACK MIDI client of its own while JACK MIDI does not come with the audio device (ALSA chosen while a
        JACK server runs), so `<client> MIDI:midi_in` is there whichever device plays. */
    void updateJackMidiInput();
    /** Notes the JACK setup while it plays, and opens it again once its server, gone under it, is back, unless
        the player chose another device meanwhile. */
    void followJackServer();
    /** Drops the pages of JACK's shared tables that libjack locked into this process (see
        `releaseSharedPages`); the clients just opened mapped them again. */
    static void releaseJackTables();

    int getNumInputChannels() const;
    int getNumOutputChannels() const;

    class StandInBufferSizeDevice;

    CallbackMaxSizeEnforcer maxSizeEnforcer { *this };
    std::unique_ptr<StandInBufferSizeDevice> standInDevice;
    std::vector<float*> mutedOutputChannels;
    std::unique_ptr<JackMidiInput> jackMidiInput;
    bool enableAudioInput = false;
    juce::String preferredDefaultDeviceName;
    bool devicesTried = false;
    std::vector<std::function<void()>> callbacksOnceDevicesTried;
    /** The JACK setup last played through, and what the device manager fell back to when its server went
        ("type/name", empty for none) while the setup waits to be opened again. */
    std::optional<juce::AudioDeviceManager::AudioDeviceSetup> jackSetup;
    std::optional<juce::String> jackFallback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandalonePluginHolder)
};

//======================================================================================================
/** The application's only top-level window: owns the holder and a content component that shows the
    processor's editor, keeps its position in the settings and follows the editor's size. Its windows'
    repaints are paced by the refresh clock, from before the window's peer exists (the first base), since a peer
    reads its frame rate when it is made. */
class StandaloneFilterWindow : private gui::ScopedWindowPacing, public juce::DocumentWindow, public gui::AudioDeviceHostWindow
{
public:
    StandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour, juce::PropertySet* settingsToUse,
                            bool takeOwnershipOfSettings, const juce::String& preferredDefaultDeviceName = {},
                            const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                            const juce::Array<StandalonePluginHolder::PluginInOuts>& constrainToConfiguration = {},
                            bool autoOpenMidiDevices = false);
    ~StandaloneFilterWindow() override;

    /** Draws the icon the window hands to the window manager (taskbar, window switcher). The application's
        entry point installs the instrument's own before any window exists; without one there is none. */
    using IconFactory = std::function<juce::Image()>;
    static void setIconFactory (IconFactory factory);

    /** Runs once each new peer exists, so every window the window manager sees carries the icon. */
    void parentHierarchyChanged() override;
    /** The first paint asks the holder to open the devices (a JACK server takes a while to answer): the
        window is on screen before that. */
    void paint (juce::Graphics& g) override;
    void resized() override;
    void closeButtonPressed() override;
    virtual StandalonePluginHolder* getPluginHolder() { return pluginHolder.get(); }
    gui::AudioDeviceHost* getAudioDeviceHost() override { return getPluginHolder(); }

    inline static const juce::String windowXKey { "windowX" };
    inline static const juce::String windowYKey { "windowY" };
    /** The stored coordinate that means "no position". */
    static constexpr int noPosition = -100;
    /** The devices open at the first paint, or this long after the window was made without one. */
    static constexpr int devicesAtTheLatestMilliseconds = 1000;

    /** Where a window of the given size opens: at the stored position pulled into the user area of the
        display it overlaps most, or centred on the main display without one. The user area is the part of
        the display inside the desktop's work area (what the panels leave free). */
    static juce::Rectangle<int> choosePosition (const juce::PropertySet* settings, int width, int height);

    /** The share (at most 1) of its size that an editor keeps so that the whole window, whose border and
        title bar add `windowSize - editorSize`, fits into `area`. */
    static double scaleToFit (juce::Rectangle<int> area, juce::Point<int> windowSize, juce::Point<int> editorSize);

    /** Scales the editor down until the window, title bar included, fits the user area of its display within
        the desktop's work area. */
    void fitToScreen();

    class MainContentComponent;

    /** Applies the editor's constrainer to the area inside the title bar and border. */
    class DecoratorConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        explicit DecoratorConstrainer (StandaloneFilterWindow& window) : window (window) {}

        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;

        void setMainContentComponent (MainContentComponent* content) noexcept { contentComponent = content; }

    private:
        StandaloneFilterWindow& window;
        MainContentComponent* contentComponent = nullptr;
    };

private:
    static IconFactory& iconFactory();
    void giveIconToPeer();

    std::unique_ptr<StandalonePluginHolder> pluginHolder;
    juce::Image icon;
    bool fitting = false;
    bool devicesRequested = false;
    /** Opens the devices of a window that has not painted within `devicesAtTheLatestMilliseconds`; the
        window's own, so nothing of it runs after the window is gone. */
    Timer devicesDeadline;
    DecoratorConstrainer decoratorConstrainer { *this };
    gui::GlobalLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneFilterWindow)
};

//======================================================================================================
class StandaloneFilterWindow::MainContentComponent : public juce::Component,
                                                     private juce::Value::Listener,
                                                     private juce::Button::Listener,
                                                     private juce::ComponentListener
{
public:
    static constexpr int notificationHeight = 30;

    explicit MainContentComponent (StandaloneFilterWindow& filterWindow);
    ~MainContentComponent() override;

    void resized() override;

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
    bool isNotificationShown() const noexcept { return shouldShowNotification; }

private:
    class NotificationArea : public juce::Component
    {
    public:
        explicit NotificationArea (juce::Button::Listener* settingsButtonListener);

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        juce::Label notification;
        juce::TextButton settingsButton { "Settings..." };
    };

    void valueChanged (juce::Value& value) override;
    void buttonClicked (juce::Button*) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void applySizeRule();

    StandaloneFilterWindow& owner;
    NotificationArea notification { this };
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Value inputMutedValue;
    bool shouldShowNotification = false;
    bool preventResizingEditor = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};

//======================================================================================================
/** The stand-alone application: names its settings file, marks the process as a stand-alone host before
    any processor exists, shows the main window, and ends through the close button or a quit request
    (SIGINT and SIGTERM included), storing the processor state on the way. */
class PluginStandalone : public juce::JUCEApplication
{
public:
    PluginStandalone();
    ~PluginStandalone() override;

    const juce::String getApplicationName() override { return applicationName; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;

    virtual StandaloneFilterWindow* createWindow();

    /** The one line printed when no display can be opened: it names the headless renderer beside the program. */
    static juce::String getNoDisplayMessage();

    /** The folder of the settings file. The application's entry point gives the instrument's per-user
        settings folder before the application starts; without one JUCE's default folder is used. */
    static void setSettingsFolder (const juce::File& folder);

    /** Runs once a display is found, before the window is built: the entry point starts decoding the window's
        artwork there. */
    static void setOnDisplayFound (std::function<void()> callback);

    /** The settings-file options: "Torvane.settings", XML, saved 3 s after a change, in the settings folder. */
    static juce::PropertiesFile::Options getSettingsOptions();

    inline static const juce::String applicationName { "Torvane" };
    static constexpr int quitRetryMilliseconds = 100;

private:
    class QuitSignals;

    static juce::File& settingsFolder();
    static std::function<void()>& onDisplayFound();

    std::unique_ptr<SettingsFile> settingsFile;
    std::unique_ptr<StandaloneFilterWindow> mainWindow;
    std::unique_ptr<QuitSignals> quitSignals;
    bool shuttingDown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginStandalone)
};
} // namespace kelvra
