/*
 * Checks that TimeUnit reports seconds at a fixed 120 while free, and beats at the last host tempo
 * once synced.
 */
#include <KV_Shared_Lib/dsp/TimeUnit.h>

#include <gtest/gtest.h>

using kelvra::vusk::mppi::TimeUnit;

TEST (TimeUnit, FreeUntilSyncedThenFollowsTheHostTempo)
{
    TimeUnit timeBase;
    EXPECT_FALSE (timeBase.isSynced());
    EXPECT_EQ (timeBase.getUnit(), TimeUnit::Seconds);
    EXPECT_EQ (timeBase.getTempo(), 120.0);

    timeBase.setHostTempo (90.0); // remembered, not used while free
    EXPECT_EQ (timeBase.getTempo(), 120.0);

    struct Counter : TimeUnit::Listener
    {
        void timeUnitChanged (const TimeUnit&) override { ++calls; }
        int calls = 0;
    } counter;
    timeBase.addListener (&counter);

    timeBase.setSync (true);
    EXPECT_EQ (timeBase.getUnit(), TimeUnit::Beats);
    EXPECT_EQ (timeBase.getTempo(), 90.0);
    timeBase.setHostTempo (150.0);
    EXPECT_EQ (timeBase.getTempo(), 150.0);

    timeBase.setSync (false);
    EXPECT_EQ (timeBase.getTempo(), 120.0);
    EXPECT_EQ (timeBase.getHostTempo(), 150.0);
    // The three calls are sync on, the tempo change to 150 while synced, and sync off. The 90 was
    // set before the listener was added.
    EXPECT_EQ (counter.calls, 3);
    timeBase.removeListener (&counter);
}
