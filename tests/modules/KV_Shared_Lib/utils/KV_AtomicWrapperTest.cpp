/*
 * Checks a wrapper that makes an atomic copyable, so that a JUCE CachedValue can hold it while
 * another thread reads it. The tests bind cached values to properties of a ValueTree, change the
 * tree and read the result through the cache, and once write the other way. The last test runs a
 * reader thread against a writing loop, with two plain atomics shared between them for stopping
 * and for counting bad reads.
 */
#include <KV_Shared_Lib/utils/KV_AtomicWrapper.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
const juce::Identifier settingsType { "userSettings" };
const juce::Identifier channelKey { "activeMidiChannel" };
const juce::Identifier flagKey { "enableMpe" };

TEST (AtomicWrapper, CopiesByValue)
{
    // Here a is replaced after b was copied from it, so b keeping 7 shows that a copy holds its
    // own number.
    kelvra::AtomicWrapper<int> a (7);
    kelvra::AtomicWrapper<int> b (a);
    kelvra::AtomicWrapper<int> c;
    EXPECT_EQ (static_cast<int> (c), 0);
    c = b;
    a = kelvra::AtomicWrapper<int> (9);
    EXPECT_EQ (static_cast<int> (a), 9);
    EXPECT_EQ (static_cast<int> (b), 7);
    EXPECT_EQ (static_cast<int> (c), 7);
}

TEST (AtomicWrapper, CachedValueFollowsPropertyChangesAndRemoval)
{
    juce::ValueTree settings (settingsType);
    settings.setProperty (channelKey, 3, nullptr);
    settings.setProperty (flagKey, true, nullptr);

    juce::CachedValue<kelvra::AtomicWrapper<int>> channel;
    channel.referTo (settings, channelKey, nullptr, 0);
    juce::CachedValue<kelvra::AtomicWrapper<bool>> flag;
    flag.referTo (settings, flagKey, nullptr, false);

    EXPECT_EQ (static_cast<int> (channel.get()), 3);
    EXPECT_TRUE (static_cast<bool> (flag.get()));

    settings.setProperty (channelKey, 12, nullptr);
    settings.setProperty (flagKey, false, nullptr);
    EXPECT_EQ (static_cast<int> (channel.get()), 12);
    EXPECT_FALSE (static_cast<bool> (flag.get()));

    // A property written from elsewhere as text still reads as its number.
    settings.setProperty (channelKey, "5", nullptr);
    EXPECT_EQ (static_cast<int> (channel.get()), 5);

    // With the property gone, the cached value falls back to the 0 given to referTo.
    settings.removeProperty (channelKey, nullptr);
    EXPECT_EQ (static_cast<int> (channel.get()), 0);
    EXPECT_TRUE (channel.isUsingDefault());

    // Writing through the cached value stores a plain integer in the tree.
    channel = kelvra::AtomicWrapper<int> (16);
    EXPECT_TRUE (settings[channelKey].isInt());
    EXPECT_EQ (static_cast<int> (settings[channelKey]), 16);
}

TEST (AtomicWrapper, ReaderThreadSeesOnlyWrittenValues)
{
    // The message thread rewrites the cached value while an "audio" thread keeps reading it.
    juce::ValueTree settings (settingsType);
    juce::CachedValue<kelvra::AtomicWrapper<int>> channel;
    channel.referTo (settings, channelKey, nullptr, 0);

    std::atomic<bool> done { false };
    std::atomic<int> badReads { 0 };
    std::thread reader (
        [&]
        {
            while (! done.load())
            {
                const int value = channel.get();
                // The writer stores i % 17, so 0 to 16 are valid, as is the default 0 before the
                // first write.
                if (value < 0 || value > 16)
                    ++badReads;
            }
        });

    for (int i = 0; i < 20000; ++i)
        settings.setProperty (channelKey, i % 17, nullptr);

    // The flag must be set before join, or the reader's loop would not end and join would wait
    // forever.
    done = true;
    reader.join();
    EXPECT_EQ (badReads.load(), 0);
    // 17 * 1176 is 19992, so the last value written is 7.
    EXPECT_EQ (static_cast<int> (channel.get()), 19999 % 17);
}
} // namespace
