#pragma once

#include <KV_Shared_Lib/utils/KV_LockFreeQueue.h>
#include <KV_Shared_Lib/utils/KV_PublishedSnapshot.h>
#include <KV_Shared_Lib/utils/KV_Timer.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <vector>

namespace kelvra
{
/** Learns, stores and applies MIDI controller assignments. Its state tree "MIDICC" carries the
    properties below and one "MAPPING" child per assignment; a controller layout file holds such a tree.

    The message thread owns the tree. The audio thread never reads it: it reads an immutable table of
    the assignments, rebuilt on every change and published without a lock. Controllers moved while
    learning reach the message thread through a lock-free queue of their own. */
class MidiCCManager : public juce::Timer, public juce::ValueTree::Listener
{
public:
    struct StateNodes
    {
        inline static const juce::Identifier Root { "MIDICC" };
        inline static const juce::Identifier Mapping { "MAPPING" };
        inline static const juce::Identifier Layouts { "CCLayouts" };
        /** Product name the mapping belongs to; a layout file of another instrument is refused. */
        inline static const juce::Identifier Instrument { "instrument" };
        inline static const juce::Identifier LayoutName { "name" };
        inline static const juce::Identifier MidiLearn { "learn" };
        inline static const juce::Identifier FocussedParam { "param" };
        inline static const juce::Identifier MidiCCNumber { "cc" };
        /** Base parameter ID of a "MAPPING", without the layer prefix. */
        inline static const juce::Identifier ParameterID { "id" };
        inline static const juce::Identifier ModWheelSensitivity { "modWheelSensitivity" };
    };

    /** Extension of controller layout files, leading dot included. */
    inline static const juce::String LayoutFileExtension { ".kvcc" };
    inline static const juce::String InstrumentName { "Torvane" };
    inline static const juce::String DefaultFocussedParam { "MasterVolume" };

    /** Texts the layout actions report; the editor shows them as they are. */
    struct Messages
    {
        inline static const juce::String saved { "Mapping file saved." };
        inline static const juce::String imported { "Mapping file imported." };
        inline static const juce::String invalidFile { "Invalid mapping file." };
        inline static const juce::String importFailed { "Failed to import file." };
        inline static const juce::String alreadyImported { "A mapping file with that name already exists." };
        inline static const juce::String saveFailed { "Could not write the mapping file." };
    };

    static constexpr int numControllers = 128;
    static constexpr int pendingCallCapacity = 8192;
    static constexpr int learnQueueCapacity = 1024;
    static constexpr int learnTimerMilliseconds = 1;
    static constexpr int pendingCallTimerMilliseconds = 10;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onLearnModeChange (bool learning) = 0;
        virtual void onFocussedParamChange (juce::String) {}
        virtual void onMappingChanged (juce::String, int) {}
        virtual void onMappingCreated (juce::String, int) {}
        virtual void onMappingRemoved (juce::String) {}
    };

    /** Message thread. Restores "MIDICC" from the properties file at `propertiesFilePath` (a tree "props"
        holding it) and lists the layouts in `layoutsFolder`; always ends with learn mode off. */
    MidiCCManager (juce::AudioProcessorValueTreeState& parameterState, const juce::String& propertiesFilePath,
                   const juce::File& layoutsFolder);
    ~MidiCCManager() override;

    //==================================================================================================
    // Message thread: the mapping state.

    void timerCallback() override;
    /** Assigns the controller to the focussed parameter, as its own undo transaction. */
    virtual void createMapping (int ccNumber);
    virtual void removeMapping (juce::String parameterID);
    /** Removes every assignment in one undo transaction. */
    virtual void removeAllMappings();
    /** Replaces the properties and every assignment with those of `source` (a "MIDICC" tree), not undoable. */
    void replaceState (const juce::ValueTree& source);
    virtual int getCCNumberForParam (juce::String parameterID);
    virtual void setDefaultState (juce::String parameterID);

    void setFocussedParam (juce::String parameterID);
    /** The learn switch: an undoable step of its own. */
    void setLearnMode (bool shouldLearn);
    bool isLearning() const noexcept { return learning.load(); }

    /** Handlers for mapped IDs, run on the message thread with the controller value / 127 in place of
        moving a parameter, so one controller message makes one call. Registering fails (false) while one
        is registered for the ID; a handler removed before its queued call runs is not called. */
    bool registerSpecialHandler (const juce::String& id, std::function<void (float)> handler);
    void removeSpecialHandler (const juce::String& id);

    /** Tells the listeners of the parameters controllers moved, and runs the special-handler calls,
        waiting on entry; later ones wait for the next round. Driven by a timer while anything can queue
        them. */
    void handlePendingCalls();

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    float getModWheelSensitivityFactor() const noexcept { return modWheelSensitivityFactor.load(); }

    /** Rebuilds what the audio thread reads of the state (subclasses add their own table); runs on every
        change of the mappings, once after a change of many (a layout applied, the stored state restored, all
        removed, and their undo), and once more when the parameters the IDs name exist. */
    virtual void rebuildMappingTables();
    /** How often the tables were rebuilt since construction. */
    std::size_t getNumTableRebuilds() const noexcept { return tableRebuilds; }

    /** The most assignments the state may hold: one per controller and parameter. A layout with more is
        refused as invalid; a stored state with more keeps its first ones. */
    std::size_t getMaximumMappings() const;

    //==================================================================================================
    // Message thread: controller layout files.

    juce::File getLayoutsFolder() const { return layoutsFolder; }
    /** Creates the layouts folder when it is missing. */
    juce::Result createLayoutsFolder() const;
    /** The file's tree when it is a layout of this instrument, else an invalid tree. */
    juce::ValueTree validateFile (juce::File file) const;
    /** Lists every valid layout of the folder in `availableLayouts`, sorted by path ignoring case. */
    void scanAvailableLayouts();

    /** Writes the state as a layout (".kvcc" is appended to a name without it) named after the file, then
        rescans. On failure the state and any previous file are left as they were. */
    juce::Result saveLayout (juce::File file);
    /** Replaces every assignment with those of layout `index` of `availableLayouts`, as one undo
        transaction. */
    juce::Result applyLayout (int index);
    /** The same for a layout read with `validateFile`. */
    juce::Result applyLayout (const juce::ValueTree& layout);
    /** Copies a valid layout file into the layouts folder (the user's file stays) and rescans. A layout
        of the same file name already there is kept and the import refused. */
    juce::Result importLayout (const juce::File& file);
    /** Whether `layout` holds the current state's assignments, in order, under the current name. */
    bool isCurrentLayout (const juce::ValueTree& layout) const;

    //==================================================================================================
    // Audio thread.

    /** Once per sub-block: while learning, queues every controller number of the buffer for the learn
        timer. The buffer is not changed. */
    virtual void processMidiBuffer (const juce::MidiBuffer& buffer) noexcept;
    /** Once per controller message while not learning: moves every parameter mapped to the number. */
    virtual void handleControllerMessage (int channel, int ccNumber, int value) noexcept;

    /** A controller value as the normalised value of a parameter with `range`: on/off parameters switch
        at 64, ranges symmetric about zero put 64 exactly in the middle, others scale by 1 / 127. */
    static float convertControllerValue (const juce::NormalisableRange<float>& range, int value, float continuousValue) noexcept;
    /** Sets the parameter, unless its lock refuses the value, and tells its engine side at once; its other
        listeners hear on the message thread (`handlePendingCalls`). Takes no lock, allocates nothing and
        posts no message. */
    void setParameterFromController (juce::RangedAudioParameter& parameter, float normalisedValue) noexcept;

    //==================================================================================================
    juce::ValueTree availableLayouts { StateNodes::Layouts };
    juce::ValueTree state { StateNodes::Root };
    juce::AudioProcessorValueTreeState& parameterState;
    juce::UndoManager* const undoManager;

protected:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    /** The parameter a mapped ID moves in the generic handling; null when it names none. */
    virtual juce::RangedAudioParameter* findParameter (const juce::String& id) const { return parameterState.getParameter (id); }

    bool hasSpecialHandler (const juce::String& id) const { return specialHandlers.count (id) != 0; }
    juce::ValueTree findMapping (const juce::String& id) const;

    /** Audio thread: queues the special-handler calls of the controller without touching parameters. */
    void queueSpecialHandlers (int ccNumber, int value) noexcept;

    juce::ListenerList<Listener> listeners;

    /** Makes `mappings` the state's assignments in one undoable step (one rebuild each way), with the undo
        manager when there is one. */
    void performReplaceMappings (std::vector<juce::ValueTree> mappings);

    /** Entries grouped by controller number, in tree order within a number. */
    template <typename Entry>
    struct ControllerTable
    {
        std::vector<Entry> entries;
        std::array<int, numControllers + 1> firstEntry {};

        template <typename Visitor>
        void forEachOf (int ccNumber, Visitor&& visit) const
        {
            if (! juce::isPositiveAndBelow (ccNumber, numControllers))
                return;
            for (auto i = firstEntry[static_cast<size_t> (ccNumber)]; i < firstEntry[static_cast<size_t> (ccNumber) + 1]; ++i)
                if (! visit (entries[static_cast<size_t> (i)]))
                    return;
        }

        /** Groups `unsorted` (in tree order) by number, keeping the order within a number. */
        static std::unique_ptr<const ControllerTable> build (std::vector<Entry> unsorted)
        {
            auto table = std::make_unique<ControllerTable>();
            std::stable_sort (unsorted.begin(), unsorted.end(),
                              [] (const Entry& a, const Entry& b) { return a.ccNumber < b.ccNumber; });
            size_t i = 0;
            for (int cc = 0; cc <= numControllers; ++cc)
            {
                while (i < unsorted.size() && unsorted[i].ccNumber < cc)
                    ++i;
                table->firstEntry[static_cast<size_t> (cc)] = static_cast<int> (i);
            }
            table->entries = std::move (unsorted);
            return table;
        }
    };

private:
    struct GenericEntry
    {
        int ccNumber = 0;
        juce::String id;
        juce::RangedAudioParameter* parameter = nullptr;
        bool hasHandler = false;
    };

    struct PendingCall
    {
        juce::String id;
        float value = 0.0f;
        /** A mapped ID that names nothing: reported rather than called. */
        bool unresolved = false;
    };

    class ReplaceMappings;

    /** Defers the tables' rebuild while it lives: the last one to end rebuilds them once if anything
        changed. */
    class BulkChange
    {
    public:
        explicit BulkChange (MidiCCManager& ownerToUse) noexcept : owner (ownerToUse) { ++owner.bulkChanges; }
        ~BulkChange();

    private:
        MidiCCManager& owner;
        JUCE_DECLARE_NON_COPYABLE (BulkChange)
    };

    void restoreFromPropertiesFile (const juce::String& propertiesFilePath);
    /** Rebuilds the tables now, or once the running bulk change ends. */
    void mappingsChanged();
    /** The state's assignments become `mappings` (trees without a parent, or the state's own), without
        undo. */
    void replaceMappings (const std::vector<juce::ValueTree>& mappings);
    void learnModeChanged (bool isOn);
    void discardLearnedControllers();
    void updatePendingCallTimer (bool anythingCanQueue);

    int bulkChanges = 0;
    bool tablesStale = false;
    std::size_t tableRebuilds = 0;

    std::atomic<bool> learning { false };
    std::atomic<int> collectedCount { 0 };
    std::atomic<float> modWheelSensitivityFactor { 1.0f };
    const juce::File layoutsFolder;

    std::map<juce::String, std::function<void (float)>> specialHandlers;
    LockFreeQueue<PendingCall, pendingCallCapacity> pendingCalls;
    /** Parameters moved by controllers whose listeners have not heard yet. */
    LockFreeQueue<juce::RangedAudioParameter*, pendingCallCapacity> changedParameters;
    std::atomic<bool> changedParametersOverflowed { false };
    kelvra::Timer pendingCallTimer;

    std::array<int, learnQueueCapacity> learnedControllers {};
    juce::AbstractFifo learnQueue { learnQueueCapacity };

    PublishedSnapshot<ControllerTable<GenericEntry>> genericTable;

    JUCE_DECLARE_NON_COPYABLE (MidiCCManager)
};
} // namespace kelvra
