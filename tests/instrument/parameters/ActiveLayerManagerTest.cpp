/*
 * Checks how the layer manager turns changes of a bound integer parameter into calls on its
 * listeners. The recording listeners of the fixture write into one shared log, so a single
 * comparison covers who was told, with which layer and in what order. Tests bind the parameter,
 * register listeners, select a layer and then read the log together with the manager's selected
 * and previous layer. Selections made on the message thread are heard before the call returns,
 * while one from another thread shows up only once the message loop has run.
 */
#include <parameters/ActiveLayerManager.h>
#include <parameters/ParameterInt.h>

#include <support/MessagePump.h>
#include <support/TestProcessor.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
using torvane::test::MessagePump;

struct Heard
{
    juce::String listener;
    int layer;

    bool operator== (const Heard& other) const { return listener == other.listener && layer == other.layer; }
};

class RecordingLayerListener : public torvane::ActiveLayerManager::LayerListener
{
public:
    RecordingLayerListener (juce::String listenerName, std::vector<Heard>& heardLog)
        : name (std::move (listenerName)),
          log (heardLog)
    {
    }

    void onLayerChanged (int layer) override { log.push_back ({ name, layer }); }

private:
    juce::String name;
    // Held by reference so that several listeners append to the same log, which must outlive them.
    std::vector<Heard>& log;
};

class ActiveLayerManagerTest : public ::testing::Test
{
protected:
    void selectLayer (int layer)
    {
        // The host setter takes a normalised value: on the range 1 to 2, layer 1 becomes 0.0 and
        // layer 2 becomes 1.0.
        selectedLayer.setValueNotifyingHost (selectedLayer.convertTo0to1 (static_cast<float> (layer)));
    }

    // Declared first so that JUCE is initialised before the processor is built and shut down after
    // it is gone.
    juce::ScopedJuceInitialiser_GUI juce;
    torvane::test::TestProcessor processor;
    torvane::ParameterInt& selectedLayer = processor.add<torvane::ParameterInt> ("SelectedLayer", "Selected Layer", 1, 2, 1);
    std::vector<Heard> heard;
    RecordingLayerListener first { "first", heard };
    RecordingLayerListener second { "second", heard };
    // Declared last, so it is destroyed first, while the parameter and the listeners are still
    // alive.
    torvane::ActiveLayerManager manager;
};
} // namespace

TEST_F (ActiveLayerManagerTest, BindingNotifiesTheCurrentLayerAtOnce)
{
    manager.addLayerListener (&first);
    manager.bindLayerParameter (&selectedLayer);

    EXPECT_EQ (heard, (std::vector<Heard> { { "first", 1 } }));
    EXPECT_EQ (manager.selectedLayer.load(), 1);
    EXPECT_EQ (manager.previousLayer.load(), 1);
}

TEST_F (ActiveLayerManagerTest, EverySelectionNotifiesAllListenersInOrderEvenWhenRepeated)
{
    manager.bindLayerParameter (&selectedLayer);
    manager.addLayerListener (&first);
    manager.addLayerListener (&second);

    selectLayer (2);
    EXPECT_EQ (heard, (std::vector<Heard> { { "first", 2 }, { "second", 2 } }));
    EXPECT_EQ (manager.selectedLayer.load(), 2);
    EXPECT_EQ (manager.previousLayer.load(), 1);

    heard.clear();
    selectLayer (2);
    EXPECT_EQ (heard, (std::vector<Heard> { { "first", 2 }, { "second", 2 } }));
    // A repeated selection also moves the current layer into the previous one, so both are now 2.
    EXPECT_EQ (manager.previousLayer.load(), 2);

    heard.clear();
    selectLayer (1);
    EXPECT_EQ (manager.selectedLayer.load(), 1);
    EXPECT_EQ (manager.previousLayer.load(), 2);
}

TEST_F (ActiveLayerManagerTest, SelectionFromAnotherThreadArrivesOnTheMessageThread)
{
    manager.bindLayerParameter (&selectedLayer);
    manager.addLayerListener (&first);

    std::thread midi ([this] { selectLayer (2); });
    midi.join();
    // The join ends the thread but runs no messages, so neither the log nor the selected layer has
    // moved yet.
    EXPECT_TRUE (heard.empty());
    EXPECT_EQ (manager.selectedLayer.load(), 1);

    ASSERT_TRUE (MessagePump::runUntil ([this] { return ! heard.empty(); }));
    EXPECT_EQ (heard, (std::vector<Heard> { { "first", 2 } }));
    EXPECT_EQ (manager.selectedLayer.load(), 2);
}

TEST_F (ActiveLayerManagerTest, ListenerMayRemoveItselfDuringTheCall)
{
    struct RemovingListener : public torvane::ActiveLayerManager::LayerListener
    {
        explicit RemovingListener (torvane::ActiveLayerManager& managerToLeave) : owner (managerToLeave) {}
        void onLayerChanged (int) override
        {
            ++calls;
            // Leaves the list while the manager is still notifying; the listener registered after
            // this one must not be skipped.
            owner.removeLayerListener (this);
        }
        torvane::ActiveLayerManager& owner;
        int calls = 0;
    } removing { manager };

    manager.bindLayerParameter (&selectedLayer);
    manager.addLayerListener (&removing);
    manager.addLayerListener (&second);

    selectLayer (2);
    selectLayer (1);
    EXPECT_EQ (removing.calls, 1);
    EXPECT_EQ (heard, (std::vector<Heard> { { "second", 2 }, { "second", 1 } }));
}

TEST_F (ActiveLayerManagerTest, UnboundManagerNoLongerFollowsTheParameter)
{
    manager.bindLayerParameter (&selectedLayer);
    manager.addLayerListener (&first);
    selectLayer (2);
    ASSERT_EQ (heard, (std::vector<Heard> { { "first", 2 } })) << "follows while bound";

    heard.clear();
    manager.unbindLayerParameter();
    selectLayer (1);
    // Runs the message loop so that a notification still pending would show up in the log.
    MessagePump::run (20);
    EXPECT_TRUE (heard.empty());
    // Keeps the last layer seen while bound, although the parameter itself is now at 1.
    EXPECT_EQ (manager.selectedLayer.load(), 2);
}
