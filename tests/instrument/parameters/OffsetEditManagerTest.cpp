/*
 * Checks a manager that combines two flags, a toggled edit mode and the Alt key, and reports both
 * to its listener. Either flag alone makes offset editing active. The listener records each call
 * as a pair, so the tests can tell a real change from a call that should stay silent.
 */
#include <parameters/OffsetEditManager.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using Flags = std::pair<bool, bool>; // offset edit enabled, Alt held

struct RecordingOffsetEditListener : public torvane::OffsetEditManager::OffsetEditListener
{
    void onOffsetEditChanged (bool offsetEditEnabled, bool altKeyDown) override
    {
        heard.emplace_back (offsetEditEnabled, altKeyDown);
    }

    std::vector<Flags> heard;
};

struct OffsetEditManagerTest : public ::testing::Test
{
    OffsetEditManagerTest() { manager.addOffsetEditListener (&listener); }
    // The listener is declared after the manager and destroyed before it, so it is taken off the
    // list here, while both still exist.
    ~OffsetEditManagerTest() override { manager.removeOffsetEditListener (&listener); }

    torvane::OffsetEditManager manager;
    RecordingOffsetEditListener listener;
};
} // namespace

TEST_F (OffsetEditManagerTest, EditBothButtonNotifiesEachPress)
{
    manager.toggleOffsetEdit();
    EXPECT_TRUE (manager.isOffsetEditActive());
    manager.toggleOffsetEdit();

    EXPECT_EQ (listener.heard, (std::vector<Flags> { { true, false }, { false, false } }));
    EXPECT_FALSE (manager.isOffsetEditActive());
}

TEST_F (OffsetEditManagerTest, AltKeyNotifiesOnlyRealChanges)
{
    manager.setAltKeyDown (true);
    EXPECT_TRUE (manager.isOffsetEditActive());
    manager.setAltKeyDown (true);
    manager.setAltKeyDown (false);
    manager.setAltKeyDown (false); // focus lost with Alt already up

    EXPECT_EQ (listener.heard, (std::vector<Flags> { { false, true }, { false, false } }));
    EXPECT_FALSE (manager.isOffsetEditActive());
}

TEST_F (OffsetEditManagerTest, EndingOffsetEditNotifiesOnlyWhenItWasOn)
{
    manager.endOffsetEdit();
    EXPECT_TRUE (listener.heard.empty());

    manager.toggleOffsetEdit();
    manager.setAltKeyDown (true);
    // Clears only the toggled flag. Alt stays down, which gives the last pair { false, true } and
    // keeps offset editing active.
    manager.endOffsetEdit();

    EXPECT_EQ (listener.heard, (std::vector<Flags> { { true, false }, { true, true }, { false, true } }));
    EXPECT_TRUE (manager.isOffsetEditActive()) << "Alt still held";
    EXPECT_FALSE (manager.offsetEditEnabled.load());
}
