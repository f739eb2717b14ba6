/*
 * Turns incoming MIDI controller messages into parameter moves or handler calls, and keeps the
 * assignments that decide which, in a ValueTree. Edits to that tree, whether by hand, learning,
 * undo or a layout file, come back through the ValueTree callbacks, which rebuild the lookup table
 * and tell the listeners. The audio side reads just that published table and the learn flag, and
 * hands its results over in queues. Two message-thread timers empty these: one makes mappings from
 * learned controllers, the other informs parameter listeners and runs handlers. Edits of many
 * assignments run inside a BulkChange, so the table is rebuilt once at the end.
 */
#include "KV_MidiCCManager.h"

#include <KV_Shared_Lib/core/KV_ApproximatelyEqual.h>
#include <KV_Shared_Lib/core/KV_ListenerListCall.h>
#include <KV_Shared_Lib/midi/KV_MidiNumbers.h>
#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBase.h>
#include <KV_Shared_Lib/utils/KV_AtomicFileWrite.h>
#include <KV_Shared_Lib/utils/KV_GzipHandler.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <set>

namespace kelvra
{
namespace
{
    constexpr int controllerMiddle = 64;
    constexpr float controllerMaximum = static_cast<float> (midi::dataMaximum);
    // Indexed by the state's mod wheel sensitivity property: index 1 gives 0.25, index 3 gives 0.
    constexpr std::array<float, 4> modWheelSensitivityFactors { 0.1f, 0.25f, 1.0f, 0.0f };

    // The length is tested before the first byte is read. The mask drops the channel bits, so
    // controllers of every channel pass.
    bool isController (const juce::uint8* data, int numBytes) noexcept
    {
        return numBytes >= 3 && (data[0] & midi::status::kindMask) == midi::status::controlChange;
    }
} // namespace

//======================================================================================================
MidiCCManager::MidiCCManager (juce::AudioProcessorValueTreeState& parameterStateToUse, const juce::String& propertiesFilePath,
                              const juce::File& layoutsFolderToUse)
    : parameterState (parameterStateToUse),
      undoManager (parameterStateToUse.undoManager),
      layoutsFolder (layoutsFolderToUse)
{
    // Set before anything below can rebuild the tables, as a rebuild with mappings starts this
    // timer.
    pendingCallTimer.callback = [this]
    {
        handlePendingCalls();
        return false;
    };

    setDefaultState (DefaultFocussedParam);
    // Attached after the defaults, which so cause no callbacks, but before the restore: a stored
    // mod wheel sensitivity reaches its atomic only through valueTreePropertyChanged.
    state.addListener (this);
    restoreFromPropertiesFile (propertiesFilePath);
    kelvra::removeStaleTemporaries (layoutsFolder);
    scanAvailableLayouts();
    // The stored tree may have been written with learn on. Switching it off here goes through the
    // listener, which also stops the learn timer.
    state.setProperty (StateNodes::MidiLearn, false, nullptr);
    // Needed even after a restore that rebuilt, since without a stored state nothing has published
    // a table yet. A virtual call in a constructor runs this class's version, so a subclass has to
    // rebuild again for its own table.
    rebuildMappingTables();
}

MidiCCManager::~MidiCCManager()
{
    // Both timers call into this object, so they stop before its members are destroyed.
    stopTimer();
    pendingCallTimer.stopTimer();
    state.removeListener (this);
}

void MidiCCManager::restoreFromPropertiesFile (const juce::String& propertiesFilePath)
{
    // Covers the empty path too: juce::File expects an absolute path and asserts on others.
    if (! juce::File::isAbsolutePath (propertiesFilePath))
        return;

    auto stored = KV_GzipHandler::getValueTreeFromFile (juce::File (propertiesFilePath), KV_GzipHandler::FileKind::properties)
                      .getChildWithName (StateNodes::Root);
    if (! stored.isValid())
        return;

    // More assignments than controller and parameter pairs exist can only repeat themselves; they would
    // be written back at every quit.
    const auto maximum = getMaximumMappings();
    // No handler can be registered while the constructor runs, so the limit here is 128 times the
    // number of parameters the processor has by now.
    if (static_cast<std::size_t> (stored.getNumChildren()) > maximum)
    {
        std::cerr << "MIDI CC: the stored mapping holds " << stored.getNumChildren() << " assignments, more than the " << maximum
                  << " controller and parameter pairs; the first " << maximum << " are kept" << std::endl;
        // Taken from the end, so the first ones keep their order. The tree is not part of the
        // state yet, so no listener hears of it.
        while (static_cast<std::size_t> (stored.getNumChildren()) > maximum)
            stored.removeChild (stored.getNumChildren() - 1, nullptr);
    }

    replaceState (stored);
}

// Only the rebuild waits for the end of the scope. The listeners still hear of each removed and
// added child during the copy, while the tables hold the old assignments.
void MidiCCManager::replaceState (const juce::ValueTree& source)
{
    // Assigned property by property and child by child, so the tree (and its listener) stays the same.
    const BulkChange bulk (*this);
    state.copyPropertiesAndChildrenFrom (source, nullptr);
}

std::size_t MidiCCManager::getMaximumMappings() const
{
    // Parameters of either layer and handlers of non-parameters alike: every one may be mapped once per
    // controller.
    const auto parameters = static_cast<std::size_t> (parameterState.processor.getParameters().size());
    // With 200 parameters and 3 handlers this gives 128 * 203 = 25984. The limit grows and shrinks
    // as handlers come and go.
    return static_cast<std::size_t> (numControllers) * (parameters + specialHandlers.size());
}

//======================================================================================================
/** One undo step for a change of many assignments: doing and undoing it swaps the whole list in one
    rebuild of the tables, where the tree's own steps would rebuild them once per assignment. The same
    assignment objects come back, as with the tree's own steps. */
class MidiCCManager::ReplaceMappings : public juce::UndoableAction
{
public:
    ReplaceMappings (MidiCCManager& ownerToUse, std::vector<juce::ValueTree> before, std::vector<juce::ValueTree> after)
        : owner (ownerToUse),
          previous (std::move (before)),
          next (std::move (after))
    {
    }

    // The undo manager calls this when the action is first performed and again on every redo.
    bool perform() override
    {
        owner.replaceMappings (next);
        return true;
    }

    bool undo() override
    {
        owner.replaceMappings (previous);
        return true;
    }

    // The undo manager limits its history by these units, so long lists count for more: clearing
    // 40 assignments costs 10 + 40 + 0 = 50.
    int getSizeInUnits() override { return 10 + static_cast<int> (previous.size() + next.size()); }

private:
    MidiCCManager& owner;
    // A ValueTree is a reference to shared data, so these lists keep the assignments alive while
    // they are out of the state.
    const std::vector<juce::ValueTree> previous, next;
};

MidiCCManager::BulkChange::~BulkChange()
{
    // Scopes may nest, counting 1, 2, 1, 0: an inner one that ends leaves the rebuild to the outer
    // one.
    if (--owner.bulkChanges == 0 && owner.tablesStale)
        owner.rebuildMappingTables();
}

void MidiCCManager::mappingsChanged()
{
    if (bulkChanges > 0)
        tablesStale = true;
    else
        rebuildMappingTables();
}

void MidiCCManager::replaceMappings (const std::vector<juce::ValueTree>& mappings)
{
    const BulkChange bulk (*this);
    // Must come before the appending: a tree can have one parent only, and `mappings` may hold the
    // state's own children. The vector's references keep those alive once they are removed.
    state.removeAllChildren (nullptr);
    for (const auto& mapping : mappings)
        state.appendChild (mapping, nullptr);
}

void MidiCCManager::performReplaceMappings (std::vector<juce::ValueTree> mappings)
{
    if (undoManager == nullptr)
    {
        replaceMappings (mappings);
        return;
    }

    // References to the state's present children, not copies, taken before the action runs, so
    // that undo puts back the very same objects.
    std::vector<juce::ValueTree> current;
    current.reserve (static_cast<size_t> (state.getNumChildren()));
    for (const auto& mapping : state)
        current.push_back (mapping);

    // The undo manager takes ownership of the action and performs it at once, so the state has
    // changed when this returns.
    undoManager->perform (new ReplaceMappings (*this, std::move (current), std::move (mappings)));
}

// Sets three properties without undo and leaves the assignments alone. Once the listener is
// attached, a call also ends a running learn session through the property callback.
void MidiCCManager::setDefaultState (juce::String parameterID)
{
    state.setProperty (StateNodes::Instrument, InstrumentName, nullptr);
    state.setProperty (StateNodes::MidiLearn, false, nullptr);
    state.setProperty (StateNodes::FocussedParam, parameterID, nullptr);
}

//======================================================================================================
juce::ValueTree MidiCCManager::findMapping (const juce::String& id) const
{
    // Gives the first match in tree order, or an invalid tree. A layout may hold the same ID more
    // than once; its later mappings are not reached from here.
    return state.getChildWithProperty (StateNodes::ParameterID, id);
}

void MidiCCManager::setFocussedParam (juce::String parameterID)
{
    // No undo manager, so moving the focus adds no undo step. Setting the ID that is already there
    // calls no listener.
    state.setProperty (StateNodes::FocussedParam, parameterID, nullptr);
}

void MidiCCManager::setLearnMode (bool shouldLearn)
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    // The switch takes effect in valueTreePropertyChanged rather than here, so undoing or redoing
    // this step starts or stops learning as well.
    state.setProperty (StateNodes::MidiLearn, shouldLearn, undoManager);
}

// An ID already mapped gets the new number instead of a second mapping: learning 20 and then 21
// for one parameter leaves 21. Other parameters on the same controller are untouched, so several
// can share one.
void MidiCCManager::createMapping (int ccNumber)
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    const auto id = state[StateNodes::FocussedParam].toString();
    if (auto mapping = findMapping (id); mapping.isValid())
    {
        mapping.setProperty (StateNodes::MidiCCNumber, ccNumber, undoManager);
        return;
    }

    // Filled before it is appended, so valueTreeChildAdded sees the ID and number, and the append
    // is the one thing to undo.
    juce::ValueTree mapping (StateNodes::Mapping);
    mapping.setProperty (StateNodes::ParameterID, id, nullptr);
    mapping.setProperty (StateNodes::MidiCCNumber, ccNumber, nullptr);
    state.appendChild (mapping, undoManager);
}

void MidiCCManager::removeMapping (juce::String parameterID)
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    // An unmapped ID changes nothing and leaves no empty undo step, as a transaction only comes
    // into being with its first action.
    if (const auto mapping = findMapping (parameterID); mapping.isValid())
        state.removeChild (mapping, undoManager);
}

void MidiCCManager::removeAllMappings()
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    performReplaceMappings ({});
}

int MidiCCManager::getCCNumberForParam (juce::String parameterID)
{
    const auto mapping = findMapping (parameterID);
    // -1 stands for unmapped because 0 is a valid controller number.
    return mapping.isValid() ? static_cast<int> (mapping[StateNodes::MidiCCNumber]) : -1;
}

//======================================================================================================
void MidiCCManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The listener also hears of changes in the subtrees, so the state's own properties are told
    // apart from those of a mapping here.
    if (tree == state)
    {
        if (property == StateNodes::MidiLearn)
            learnModeChanged (static_cast<bool> (state[StateNodes::MidiLearn]));
        else if (property == StateNodes::FocussedParam)
        {
            const auto id = state[StateNodes::FocussedParam].toString();
            kelvra::callListenersInOrder (listeners, [&] (Listener& l) { l.onFocussedParamChange (id); });
        }
        else if (property == StateNodes::ModWheelSensitivity)
        {
            const auto index = static_cast<int> (state[StateNodes::ModWheelSensitivity]);
            // An index outside the table leaves the last valid factor in use.
            if (juce::isPositiveAndBelow (index, static_cast<int> (modWheelSensitivityFactors.size())))
                modWheelSensitivityFactor.store (modWheelSensitivityFactors[static_cast<size_t> (index)]);
        }
        return;
    }

    // Passes direct children only; a property set deeper in the tree is no assignment.
    if (tree.getParent() != state)
        return;

    // Before the listeners are called, so outside a bulk change they find the tables already up to
    // date.
    mappingsChanged();

    // A changed ID rebuilds the tables like a changed number does, but is not reported.
    if (property == StateNodes::MidiCCNumber)
    {
        const auto id = tree[StateNodes::ParameterID].toString();
        const auto cc = static_cast<int> (tree[StateNodes::MidiCCNumber]);
        kelvra::callListenersInOrder (listeners, [&] (Listener& l) { l.onMappingChanged (id, cc); });
    }
}

void MidiCCManager::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent != state)
        return;

    mappingsChanged();

    const auto id = child[StateNodes::ParameterID].toString();
    const auto cc = static_cast<int> (child[StateNodes::MidiCCNumber]);
    kelvra::callListenersInOrder (listeners, [&] (Listener& l) { l.onMappingCreated (id, cc); });
}

void MidiCCManager::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent != state)
        return;

    mappingsChanged();

    // The child has left the state but still carries its properties, so its ID can be read.
    const auto id = child[StateNodes::ParameterID].toString();
    kelvra::callListenersInOrder (listeners, [&] (Listener& l) { l.onMappingRemoved (id); });
}

void MidiCCManager::learnModeChanged (bool isOn)
{
    // Whatever the audio thread queued around a switch belongs to no learn session.
    discardLearnedControllers();
    // Opened after the queue was emptied when switching on, and closed before the second emptying
    // when switching off.
    learning.store (isOn);

    if (isOn)
        startTimer (learnTimerMilliseconds);
    else
    {
        stopTimer();
        // The audio thread may have seen learning on just before it went off and queued since.
        // What arrives even later is dropped at the start of the next switch.
        discardLearnedControllers();
        collectedCount.store (0);
    }

    kelvra::callListenersInOrder (listeners, [isOn] (Listener& l) { l.onLearnModeChange (isOn); });
}

void MidiCCManager::discardLearnedControllers()
{
    // Moves the read position past everything waiting without looking at it. This is the queue's
    // reading end, so it belongs to the message thread, like timerCallback.
    learnQueue.finishedRead (learnQueue.getNumReady());
}

void MidiCCManager::timerCallback()
{
    // Counts from the moment learning went on, and is set back to 0 when it goes off. It skips the
    // queue until a first controller has arrived.
    if (collectedCount.load() == 0)
        return;

    // Each controller becomes its own mapping edit, in arrival order; one taken from the queue at a time
    // so that a listener switching learn off stops the rest. Only what was waiting on entry: a controller
    // streaming faster than the edits run must not keep the message thread here for ever.
    for (auto waiting = learnQueue.getNumReady(); learning.load() && --waiting >= 0 && learnQueue.getNumReady() > 0;)
    {
        int ccNumber = 0;
        {
            // The scope hands its slot back when it ends, which has to happen before
            // createMapping: a listener there may switch learn off and empty the queue, and this
            // slot would then be released twice.
            const auto scope = learnQueue.read (1);
            ccNumber = learnedControllers[static_cast<size_t> (scope.startIndex1)];
        }
        // Maps to whichever parameter has the focus now. With 20 and 21 waiting, both go to the
        // same parameter, ending at 21, unless a listener moves the focus in between.
        createMapping (ccNumber);
    }
}

//======================================================================================================
bool MidiCCManager::registerSpecialHandler (const juce::String& id, std::function<void (float)> handler)
{
    if (id.isEmpty() || ! handler || hasSpecialHandler (id))
        return false;

    specialHandlers.emplace (id, std::move (handler));
    // Mappings may already name this ID, and the table holds for each entry whether it has a
    // handler.
    rebuildMappingTables();
    return true;
}

void MidiCCManager::removeSpecialHandler (const juce::String& id)
{
    if (specialHandlers.erase (id) != 0)
        rebuildMappingTables();
}

void MidiCCManager::handlePendingCalls()
{
    // Each parameter once, with the value it has now; after an overflow every mapped one, as moves went
    // unqueued.
    std::vector<juce::RangedAudioParameter*> changed;
    // The count is taken on entry, so a controller that keeps moving cannot prolong the loop.
    for (auto count = changedParameters.getNumWaiting(); --count >= 0;)
        if (auto* parameter = changedParameters.read())
            changed.push_back (parameter);

    // This is the tables' writer thread: it reads the table directly, as a Reader here would withdraw the
    // audio thread's claim on the same snapshot.
    if (changedParametersOverflowed.exchange (false))
        if (const auto* table = genericTable.latest())
            for (const auto& entry : table->entries)
                changed.push_back (entry.parameter);

    // Table entries whose ID names no parameter add null pointers after an overflow.
    changed.erase (std::remove (changed.begin(), changed.end(), nullptr), changed.end());
    // Sorted by address merely to bring repeats together for unique, so the listeners are called
    // in no meaningful order.
    std::sort (changed.begin(), changed.end());
    changed.erase (std::unique (changed.begin(), changed.end()), changed.end());

    // A parameter moved fifty times since the last round is reported once, with its current value.
    for (auto* parameter : changed)
        parameter->sendValueChangedMessageToListeners (parameter->getValue());

    // Unlike parameter moves, handler calls are not merged: each queued value is delivered, in
    // order.
    for (auto count = pendingCalls.getNumWaiting(); --count >= 0;)
    {
        const auto call = pendingCalls.read();

        if (call.unresolved)
        {
            std::cerr << "MIDI CC: no parameter or handler for mapped ID '" << call.id << "'" << std::endl;
            continue;
        }

        // A handler removed after the call was queued (its control went) is not called.
        // A copy: the handler may remove itself while it runs.
        if (const auto found = specialHandlers.find (call.id); found != specialHandlers.end())
        {
            const auto handler = found->second;
            handler (call.value);
        }
    }
}

void MidiCCManager::updatePendingCallTimer (bool anythingCanQueue)
{
    // A rebuild on another thread, or without a message manager, leaves the timer as it is.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    // Without mappings the timer still runs on while something waits, so that calls queued under
    // the old table are delivered; the next rebuild that finds both queues empty stops it.
    if (anythingCanQueue && ! pendingCallTimer.isTimerRunning())
        pendingCallTimer.startTimer (pendingCallTimerMilliseconds);
    else if (! anythingCanQueue && pendingCalls.getNumWaiting() == 0 && changedParameters.getNumWaiting() == 0)
        pendingCallTimer.stopTimer();
}

void MidiCCManager::rebuildMappingTables()
{
    tablesStale = false;
    ++tableRebuilds;

    std::vector<GenericEntry> entries;
    entries.reserve (static_cast<size_t> (state.getNumChildren()));
    bool anythingCanQueue = false;
    // A pair repeated (a layout may hold one mapping many times) would move its parameter once per copy.
    std::set<std::pair<int, juce::String>> pairs;

    for (const auto& mapping : state)
    {
        // A mapping without a number (a damaged file) would otherwise read as controller 0.
        if (! mapping.hasType (StateNodes::Mapping) || ! mapping.hasProperty (StateNodes::MidiCCNumber))
            continue;

        GenericEntry entry;
        entry.ccNumber = static_cast<int> (mapping[StateNodes::MidiCCNumber]);
        entry.id = mapping[StateNodes::ParameterID].toString();
        // Resolved here so that the audio thread needs no lookup by name. The table keeps the bare
        // pointer, so the parameters have to outlive it.
        entry.parameter = findParameter (entry.id);
        entry.hasHandler = hasSpecialHandler (entry.id);
        // Every mapping queues: a handler call, a report, or the listeners of the parameter it moves.
        anythingCanQueue = true;

        // Numbers outside 0 to 127 never reach the table. One ID on controllers 7 and 8 gives two
        // entries; the same ID twice on 7 gives one.
        if (juce::isPositiveAndBelow (entry.ccNumber, numControllers) && pairs.emplace (entry.ccNumber, entry.id).second)
            entries.push_back (std::move (entry));
    }

    // Published as a whole, so a reader sees either the old table or the new one, not a mixture.
    genericTable.publish (ControllerTable<GenericEntry>::build (std::move (entries)));
    updatePendingCallTimer (anythingCanQueue);
}

//======================================================================================================
void MidiCCManager::processMidiBuffer (const juce::MidiBuffer& buffer) noexcept
{
    if (! learning.load())
        return;

    for (const auto metadata : buffer)
    {
        if (! isController (metadata.data, metadata.numBytes))
            continue;

        // Dropped when the message thread has fallen a whole queue behind.
        if (learnQueue.getFreeSpace() > 0)
        {
            // The scope commits the slot when it ends, after the number has been stored in it, so
            // the reader cannot see an unfilled slot.
            const auto scope = learnQueue.write (1);
            learnedControllers[static_cast<size_t> (scope.startIndex1)] = metadata.data[1];
        }

        // Dropped controllers count as well, since timerCallback asks only whether any arrived.
        collectedCount.store (collectedCount.load() + 1);
    }
}

// The channel is not looked at: an assignment answers to its controller on every channel.
void MidiCCManager::handleControllerMessage (int, int ccNumber, int value) noexcept
{
    const PublishedSnapshot<ControllerTable<GenericEntry>>::Reader table (genericTable);
    if (! table)
        return;

    const auto continuousValue = static_cast<float> (value) / controllerMaximum;
    table->forEachOf (ccNumber,
                      [&] (const GenericEntry& entry)
                      {
                          // A handler takes precedence over a parameter of the same ID. An ID with
                          // neither is queued as unresolved, so that the text is printed on the
                          // message thread.
                          if (entry.hasHandler || entry.parameter == nullptr)
                              pendingCalls.write ({ entry.id, continuousValue, ! entry.hasHandler });
                          else
                              setParameterFromController (
                                  *entry.parameter,
                                  convertControllerValue (entry.parameter->getNormalisableRange(), value, continuousValue));
                          // Goes on to the next entry, so one controller can move several
                          // parameters.
                          return true;
                      });
}

void MidiCCManager::queueSpecialHandlers (int ccNumber, int value) noexcept
{
    const PublishedSnapshot<ControllerTable<GenericEntry>>::Reader table (genericTable);
    if (! table)
        return;

    table->forEachOf (ccNumber,
                      [&] (const GenericEntry& entry)
                      {
                          // Unlike handleControllerMessage, this passes over IDs that name
                          // nothing, so they are not reported from here.
                          if (entry.hasHandler)
                              pendingCalls.write ({ entry.id, static_cast<float> (value) / controllerMaximum, false });
                          return true;
                      });
}

float MidiCCManager::convertControllerValue (const juce::NormalisableRange<float>& range, int value,
                                             float continuousValue) noexcept
{
    // On/off means a range from 0 to 1 in whole steps: 63 gives 0 and 64 gives 1. Tested first, as
    // plain scaling would hand such a parameter values in between.
    if (approximatelyEqual (range.interval, 1.0f) && approximatelyEqual (range.start, 0.0f)
        && approximatelyEqual (range.end, 1.0f))
        return value >= controllerMiddle ? 1.0f : 0.0f;

    // 64 / 127 is about 0.504, which on a linear range from -12 to 12 would be about 0.09 instead
    // of 0. Its neighbours keep the plain scale, 63 at about 0.496 and 65 at about 0.512, so the
    // values still rise steadily.
    if (approximatelyEqual (range.start + range.end, 0.0f) && value == controllerMiddle)
        return 0.5f;

    return continuousValue;
}

void MidiCCManager::setParameterFromController (juce::RangedAudioParameter& parameter, float normalisedValue) noexcept
{
    // Not setValueNotifyingHost: it tells the listeners of a value that the lock refused as well.
    if (isParameterLocked (&parameter) || ! std::isfinite (normalisedValue))
        return;

    // Stores the value without telling any listener; the steps below do that, each on the thread
    // that suits it.
    parameter.setValue (normalisedValue);

    // A parameter that is its own listener is the engine's side of it, which takes the value at once and
    // without a lock. Every other listener (the editor's controls, the host, the state tree) may lock or
    // post a message: they hear on the message thread.
    if (auto* engineSide = dynamic_cast<juce::AudioProcessorParameter::Listener*> (&parameter))
        engineSide->parameterValueChanged (parameter.getParameterIndex(), normalisedValue);

    // With the queue full this parameter would go unreported, so the flag makes handlePendingCalls
    // notify every parameter in the table instead.
    if (! changedParameters.write (&parameter))
        changedParametersOverflowed.store (true);
}

//======================================================================================================
juce::Result MidiCCManager::createLayoutsFolder() const
{
    if (layoutsFolder.getFullPathName().isEmpty())
        return juce::Result::fail ("No folder for controller layouts.");

    if (layoutsFolder.isDirectory())
        return juce::Result::ok();

    return layoutsFolder.createDirectory();
}

// Also the filter for scanning and importing, so what the list offers has passed the same checks.
// Each refusal gives an invalid tree, without a reason.
juce::ValueTree MidiCCManager::validateFile (juce::File file) const
{
    if (! file.hasFileExtension (LayoutFileExtension))
        return {};

    auto tree = KV_GzipHandler::getValueTreeFromFile (file, KV_GzipHandler::FileKind::controllerLayout);
    if (! tree.isValid() || tree[StateNodes::Instrument].toString() != InstrumentName
        || static_cast<std::size_t> (tree.getNumChildren()) > getMaximumMappings())
        return {};

    return tree;
}

void MidiCCManager::scanAvailableLayouts()
{
    // Emptied first, so a missing folder leaves an empty list. Every scan renumbers the layouts:
    // an index for applyLayout holds only until the next save, import or scan.
    availableLayouts.removeAllProperties (nullptr);
    availableLayouts.removeAllChildren (nullptr);

    if (! layoutsFolder.isDirectory())
        return;

    // Hidden files are no layouts the user saved: a writer's temporary among them would be listed.
    auto files =
        layoutsFolder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*" + LayoutFileExtension);
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

    // Files that fail the check are skipped, so a position in the list need not match one among
    // the files.
    for (const auto& file : files)
        if (auto layout = validateFile (file); layout.isValid())
            availableLayouts.appendChild (layout, nullptr);
}

juce::Result MidiCCManager::saveLayout (juce::File file)
{
    if (file.getFullPathName().isEmpty() || file.getFileName().isEmpty())
        return juce::Result::fail (Messages::saveFailed);

    // Appended to the whole name instead of replacing its ending: "Lead.v2" becomes
    // "Lead.v2.kvcc", and the layout is then named "Lead.v2".
    if (! file.hasFileExtension (LayoutFileExtension))
        file = file.getSiblingFile (file.getFileName() + LayoutFileExtension);

    const auto name = file.getFileNameWithoutExtension();
    // The new name goes into a copy, so a failed write leaves the state under its old one.
    auto layout = state.createCopy();
    layout.setProperty (StateNodes::LayoutName, name, nullptr);
    layout.setProperty (StateNodes::Instrument, InstrumentName, nullptr);

    if (! KV_GzipHandler::writeValueTreeToFile (layout, file))
        return juce::Result::fail (Messages::saveFailed);

    state.setProperty (StateNodes::LayoutName, name, nullptr);
    state.setProperty (StateNodes::Instrument, InstrumentName, nullptr);
    // Lists the layouts folder only; a file saved elsewhere does not appear.
    scanAvailableLayouts();
    return juce::Result::ok();
}

juce::Result MidiCCManager::applyLayout (int index)
{
    // An index out of range gives an invalid tree, which the overload below refuses.
    return applyLayout (availableLayouts.getChild (index));
}

juce::Result MidiCCManager::applyLayout (const juce::ValueTree& layout)
{
    if (! layout.isValid() || static_cast<std::size_t> (layout.getNumChildren()) > getMaximumMappings())
        return juce::Result::fail (Messages::invalidFile);

    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    // Set before the assignments change, so listeners already find the new name. It is not part of
    // the undo step: undo brings back the assignments and leaves the name.
    state.setProperty (StateNodes::LayoutName, layout[StateNodes::LayoutName], nullptr);

    std::vector<juce::ValueTree> mappings;
    mappings.reserve (static_cast<size_t> (layout.getNumChildren()));
    // Copies, because a tree has one parent and `layout` may be an entry of availableLayouts.
    // Sharing its children would take them out of the list, and later edits would change the
    // listed layout.
    for (const auto& mapping : layout)
        mappings.push_back (mapping.createCopy());
    performReplaceMappings (std::move (mappings));
    return juce::Result::ok();
}

juce::Result MidiCCManager::importLayout (const juce::File& file)
{
    // Checked before the folder is created, so a refused file leaves nothing behind.
    if (! validateFile (file).isValid())
        return juce::Result::fail (Messages::invalidFile);

    if (createLayoutsFolder().failed())
        return juce::Result::fail (Messages::importFailed);

    const auto target = layoutsFolder.getChildFile (file.getFileName());
    if (target.exists())
        return juce::Result::fail (Messages::alreadyImported);

    if (! file.copyFileTo (target))
        return juce::Result::fail (Messages::importFailed);

    scanAvailableLayouts();
    return juce::Result::ok();
}

bool MidiCCManager::isCurrentLayout (const juce::ValueTree& layout) const
{
    // An empty state matches no layout, not even an empty one.
    if (state.getNumChildren() == 0 || state.getNumChildren() != layout.getNumChildren())
        return false;

    // Compared by position and content: the same assignments in another order do not match.
    for (int i = 0; i < state.getNumChildren(); ++i)
        if (! state.getChild (i).isEquivalentTo (layout.getChild (i)))
            return false;

    // Tells apart two layouts that hold equal assignments under different names.
    return state[StateNodes::LayoutName] == layout[StateNodes::LayoutName];
}
} // namespace kelvra
