#include <gui/components/Keyboard.h>
#include <gui/components/KeyboardSplit.h>

#include <constants/KeyboardLayout.h>
#include <constants/ParameterIds.h>

#include <atomic>
#include <gui/support/ControlFixture.h>
#include <gui/support/X11Keys.h>
#include <optional>
#include <support/MessagePump.h>
#include <thread>

namespace torvane::test
{
namespace
{
    namespace keys = constants::keyboard;

    /** How long a wait for an event (the keyboard's next tick, a key through the X server) may take before it
        counts as a fault: far beyond any loaded or sanitized run, so that only an event that never comes fails. */
    constexpr int eventTimeoutMilliseconds = 60000;

    /** What the audio thread would take from the state: the notes played since the last call. */
    juce::Array<juce::MidiMessage> takeMessages (kelvra::MidiKeyboardState& state)
    {
        juce::MidiBuffer buffer;
        state.processNextMidiBuffer (buffer, 0, 512, true);
        juce::Array<juce::MidiMessage> messages;
        for (const auto metadata : buffer)
            messages.add (metadata.getMessage());
        return messages;
    }

    juce::String describe (const juce::Array<juce::MidiMessage>& messages)
    {
        juce::StringArray texts;
        for (const auto& m : messages)
            texts.add ((m.isNoteOn() ? "on " : "off ") + juce::String (m.getNoteNumber()) + " ch" + juce::String (m.getChannel())
                       + " v" + juce::String (m.getVelocity()));
        return texts.joinIntoString (", ");
    }

    struct KeyboardTest : ControlFixture
    {
        KeyboardTest()
        {
            window.setSize (2400, 500);
            window.addAndMakeVisible (keyboard);
            keyboard.setGlobalPosition (0, 50);
        }

        /** A point inside the solid pixels of the note's key, in the window. */
        juce::Point<float> on (int note)
        {
            auto* key = keyboard.keys[note - keys::firstNote];
            const auto area = key->getHitArea().getBounds();
            // Low on the key: white keys are wide there, black keys end above it.
            const auto y = keys::isBlack (note) ? area.getY() + area.getHeight() / 2 : area.getBottom() - 20;
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (keyboard.getNoteAt ({ x + 2, y }) == note && keyboard.getNoteAt ({ x + 8, y }) == note)
                    return mouse->at (keyboard, { x + 5, y });
            ADD_FAILURE() << "no solid pixel on key " << note;
            return {};
        }

        /** A point of the keyboard that no key's pixels cover, in the lower half; none when the art has no gap. */
        std::optional<juce::Point<int>> findGap() const
        {
            for (int y = keyboard.getHeight() - 1; y > keyboard.getHeight() / 2; --y)
                for (int x = 1; x < keyboard.getWidth() - 1; ++x)
                    if (keyboard.getNoteAt ({ x, y }) < 0)
                        return juce::Point<int> { x, y };
            return std::nullopt;
        }

        // Linux has no touch input, so a second pointer is played into the note bookkeeping directly.
        struct PlayableKeyboard : components::Keyboard
        {
            using components::Keyboard::Keyboard;
            using components::Keyboard::updateFingerNote;
        };

        kelvra::MidiKeyboardState state;
        PlayableKeyboard keyboard { state };
    };

    TEST_F (KeyboardTest, SpansTheFiveOctavesWithTheLayoutsGeometry)
    {
        // JUCE 7.0.5 keeps the black keys' offsets in a table set by the first keyboard that asks: a default
        // keyboard (proportion 0.7) asking first must not move this one's keys.
        juce::MidiKeyboardState juceState;
        juce::MidiKeyboardComponent first (juceState, juce::MidiKeyboardComponent::horizontalKeyboard);
        first.setSize (800, 100);
        ASSERT_GT (first.getRectangleForKey (61).getWidth(), 0.0f);

        components::Keyboard own (state);
        ASSERT_EQ (own.keys.size(), keys::numKeys);
        EXPECT_EQ (own.getRangeStart(), 36);
        EXPECT_EQ (own.getRangeEnd(), 96);
        EXPECT_EQ (own.getBounds().getWidth(), 2223);
        EXPECT_EQ (own.getBounds().getHeight(), 413);
        EXPECT_EQ (own.getKeyPressBaseOctave(), 4);

        EXPECT_FLOAT_EQ (own.getRectangleForKey (36).getX(), 0.0f);
        EXPECT_FLOAT_EQ (own.getRectangleForKey (60).getX(), 862.4f);
        EXPECT_NEAR (own.getRectangleForKey (37).getX(), 37.94556f, 1.0e-4);
        EXPECT_NEAR (own.getRectangleForKey (37).getRight(), 77.36955f, 1.0e-4);
        EXPECT_NEAR (own.getRectangleForKey (37).getHeight(), 413.0f * 0.7f, 1.0e-3);

        int whiteKeys = 0;
        for (auto* key : own.keys)
        {
            whiteKeys += key->isBlack ? 0 : 1;
            EXPECT_FALSE (key->getHitArea().isEmpty()) << key->note;
            EXPECT_EQ (key->getBounds(), own.getLocalBounds());
            EXPECT_EQ (key->keyNumber, key->note - 35);
        }
        EXPECT_EQ (whiteKeys, 36);
    }

    TEST_F (KeyboardTest, APressOnAKeysPixelsPlaysItOnChannelOneAtFullVelocity)
    {
        auto& pointer = showWindow();

        pointer.press (on (36));
        EXPECT_TRUE (state.isNoteOn (1, 36));
        pointer.release (on (36));
        EXPECT_EQ (describe (takeMessages (state)), "on 36 ch1 v127, off 36 ch1 v0");

        pointer.press (on (61));
        pointer.release (on (61));
        EXPECT_EQ (describe (takeMessages (state)), "on 61 ch1 v127, off 61 ch1 v0");
    }

    TEST_F (KeyboardTest, AGapPlaysNothingAndDraggingIntoOneReleases)
    {
        auto& pointer = showWindow();

        const auto found = findGap();
        ASSERT_TRUE (found.has_value());
        const auto gap = *found;
        pointer.press (mouse->at (keyboard, gap));
        pointer.release (mouse->at (keyboard, gap));
        EXPECT_TRUE (takeMessages (state).isEmpty());

        pointer.press (on (36));
        pointer.drag (mouse->at (keyboard, gap));
        EXPECT_FALSE (state.isNoteOn (1, 36));
        pointer.release (mouse->at (keyboard, gap));
        EXPECT_EQ (describe (takeMessages (state)), "on 36 ch1 v127, off 36 ch1 v0");
    }

    TEST_F (KeyboardTest, DraggingAcrossKeysReleasesEachBeforeTheNext)
    {
        auto& pointer = showWindow();

        pointer.press (on (48));
        pointer.drag (on (49));
        pointer.drag (on (50));
        pointer.release (on (50));

        EXPECT_EQ (describe (takeMessages (state)),
                   "on 48 ch1 v127, off 48 ch1 v0, on 49 ch1 v127, off 49 ch1 v0, on 50 ch1 v127, off 50 ch1 v0");
    }

    TEST_F (KeyboardTest, TwoPointersOnOneKeyGiveOneNoteOnAndOneNoteOff)
    {
        keyboard.updateFingerNote (0, 64, true, 1.0f);
        keyboard.updateFingerNote (1, 64, true, 1.0f);
        keyboard.updateFingerNote (1, 64, false, 1.0f);
        EXPECT_TRUE (state.isNoteOn (1, 64));
        keyboard.updateFingerNote (0, 64, false, 1.0f);
        EXPECT_EQ (describe (takeMessages (state)), "on 64 ch1 v127, off 64 ch1 v0");

        // The note belongs to the pointer that started it: it ends when that pointer moves on.
        keyboard.updateFingerNote (0, 64, true, 1.0f);
        keyboard.updateFingerNote (1, 64, true, 1.0f);
        keyboard.updateFingerNote (0, 65, true, 1.0f);
        EXPECT_FALSE (state.isNoteOn (1, 64));
        keyboard.updateFingerNote (1, 64, false, 1.0f);
        keyboard.updateFingerNote (0, 65, false, 1.0f);
        EXPECT_EQ (describe (takeMessages (state)), "on 64 ch1 v127, off 64 ch1 v0, on 65 ch1 v127, off 65 ch1 v0");
    }

    TEST_F (KeyboardTest, AMidiNoteLightsItsKeyAndItsNeighboursOnTheNextTick)
    {
        showWindow();
        auto& d = *keyboard.keys[62 - keys::firstNote];
        auto& c = *keyboard.keys[60 - keys::firstNote];
        auto& e = *keyboard.keys[64 - keys::firstNote];

        // As the audio thread would: a note that arrives by MIDI.
        state.processNextMidiEvent (juce::MidiMessage::noteOn (3, 62, (juce::uint8) 100));
        EXPECT_FALSE (d.isDown);
        ASSERT_TRUE (MessagePump::runUntil ([&] { return d.isDown; }, eventTimeoutMilliseconds));

        EXPECT_EQ (d.getAssetIndex(), 2);
        EXPECT_EQ (c.getAssetIndex(), 1); // upper neighbour down
        EXPECT_EQ (e.getAssetIndex(), 4); // lower neighbour down
        EXPECT_EQ (keyboard.keys[0]->getAssetIndex(), 0);
        // The pressed pictures are read when first asked for: each is there, and is not the resting one.
        for (auto* key : { &d, &c, &e })
        {
            const auto index = static_cast<size_t> (key->getAssetIndex());
            ASSERT_TRUE (key->getAssetImage (index).isValid()) << key->note;
            EXPECT_FALSE (key->getAssetImage (index) == key->getAssetImage (0)) << key->note;
        }

        state.processNextMidiEvent (juce::MidiMessage::noteOff (3, 62));
        ASSERT_TRUE (MessagePump::runUntil ([&] { return ! d.isDown; }, eventTimeoutMilliseconds));
        EXPECT_EQ (c.getAssetIndex(), 0);
    }

    TEST_F (KeyboardTest, KeyboardsComeAndGoWhileTheAudioThreadSoundsMidiNotes)
    {
        // The state calls its listeners from the audio thread; a keyboard built or torn down meanwhile must
        // be whole whenever it is called (a ThreadSanitizer run sees any overlap).
        std::atomic<bool> done { false };
        std::thread audio (
            [&]
            {
                juce::MidiBuffer block;
                block.ensureSize (1024);
                for (int i = 0; ! done.load(); ++i)
                {
                    block.clear();
                    block.addEvent (juce::MidiMessage::noteOn (1, 60 + i % 12, (juce::uint8) 100), 0);
                    block.addEvent (juce::MidiMessage::noteOff (1, 60 + i % 12), 1);
                    state.processNextMidiBuffer (block, 0, 64, true);
                }
            });

        for (int i = 0; i < 40; ++i)
            PlayableKeyboard another { state };

        done = true;
        audio.join();

        // The keyboard that stayed still lights a key the audio thread plays.
        showWindow();
        state.processNextMidiEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100));
        EXPECT_TRUE (
            MessagePump::runUntil ([&] { return keyboard.keys[64 - keys::firstNote]->isDown; }, eventTimeoutMilliseconds));
    }

    TEST_F (KeyboardTest, FocusLossReleasesTheHeldNotes)
    {
        auto& pointer = showWindow();
        pointer.press (on (40));
        ASSERT_TRUE (state.isNoteOn (1, 40));

        keyboard.focusLost (juce::Component::focusChangedDirectly);
        EXPECT_FALSE (state.isNoteOn (1, 40));
        pointer.release (on (40));
        EXPECT_EQ (describe (takeMessages (state)), "on 40 ch1 v127, off 40 ch1 v0");
    }
    TEST_F (KeyboardTest, ComputerKeysPlayFromTheirOctaveUntilReleasedOrFocusGoes)
    {
        // The keyboard alone on the desktop: the keys typed into its window reach it.
        window.removeChildComponent (&keyboard);
        keyboard.addToDesktop (0);
        keyboard.setVisible (true);
        auto* handle = keyboard.getPeer()->getNativeHandle();

        // Each step's notes are taken as a block would take them: the state drops a note-on that waits
        // longer than its queue's age limit, which a slow run (a sanitizer's) can reach between two steps.
        ASSERT_TRUE (sendX11Key (handle, 'a', true));
        ASSERT_TRUE (MessagePump::runUntil ([&] { return state.isNoteOn (1, 48); }, eventTimeoutMilliseconds));
        EXPECT_EQ (describe (takeMessages (state)), "on 48 ch1 v127");
        sendX11Key (handle, 'a', false);
        ASSERT_TRUE (MessagePump::runUntil ([&] { return ! state.isNoteOn (1, 48); }, eventTimeoutMilliseconds));
        EXPECT_EQ (describe (takeMessages (state)), "off 48 ch1 v0");

        sendX11Key (handle, 'w', true);
        ASSERT_TRUE (MessagePump::runUntil ([&] { return state.isNoteOn (1, 49); }, eventTimeoutMilliseconds));
        EXPECT_EQ (describe (takeMessages (state)), "on 49 ch1 v127");
        keyboard.focusLost (juce::Component::focusChangedDirectly);
        EXPECT_FALSE (state.isNoteOn (1, 49));
        sendX11Key (handle, 'w', false);
        MessagePump::run (50);
        EXPECT_EQ (describe (takeMessages (state)), "off 49 ch1 v0") << "the release after the focus loss plays nothing";

        keyboard.removeFromDesktop();
    }

    //==================================================================================================
    struct KeyboardSplitTest : KeyboardTest
    {
        KeyboardSplitTest()
        {
            window.addAndMakeVisible (split);
            split.resized();
        }

        void setMode (int mode) { setReal (parameter::ids::layers::Mode, 0, (float) mode); }
        void setSplitNote (float note) { setReal (parameter::ids::global::KeyboardSplitNote, 0, note); }
        float splitNote() const { return real (parameter::ids::global::KeyboardSplitNote); }
        int thumbX() const { return split.thumb.getX(); }
        int halfThumb() const { return split.thumb.getWidth() / 2; }

        components::KeyboardSplit split { parameter::ids::global::KeyboardSplitNote, parameters, keyboard };
    };

    TEST_F (KeyboardSplitTest, ShowsTheThumbOnlyInSplitMode)
    {
        ASSERT_GT (split.thumb.getWidth(), 0);
        EXPECT_EQ (split.getBounds(), juce::Rectangle<int> (-10, 50 - split.thumb.getHeight(), 2243, split.thumb.getHeight()));

        for (int mode : { 0, 1, 2, 4, 3 })
        {
            setMode (mode);
            MessagePump::runUntil ([&] { return split.thumb.isVisible() == (mode == 3); }, eventTimeoutMilliseconds);
            EXPECT_EQ (split.thumb.isVisible(), mode == 3) << mode;
            EXPECT_TRUE (split.isVisible());
        }
    }

    TEST_F (KeyboardSplitTest, TheThumbMarksTheLowEdgeOfTheSplitNotesKey)
    {
        const auto edgeOf = [this] (float edge) { return (int) edge - halfThumb() + components::KeyboardSplit::thumbOffset; };
        struct Case
        {
            float note;
            int x;
        };
        const Case cases[] = {
            { 60.0f, 862 - halfThumb() + 13 },
            { 61.0f, edgeOf (keyboard.getRectangleForKey (61).getX()) },
            { 62.0f, edgeOf (keyboard.getRectangleForKey (61).getRight()) },
            { 100.0f, edgeOf (keyboard.getRectangleForKey (96).getRight()) },
            { 97.0f, edgeOf (keyboard.getRectangleForKey (96).getRight()) },
            { 20.0f, edgeOf (0.0f) },
            { 36.0f, edgeOf (0.0f) },
        };
        for (const auto& c : cases)
        {
            setSplitNote (c.note);
            EXPECT_EQ (thumbX(), c.x) << c.note;
            EXPECT_EQ (split.getSplitNote(), (int) c.note);
        }

        split.updatePositionFromMidiNote (200);
        EXPECT_EQ (split.getSplitNote(), 127);
        split.updatePositionFromMidiNote (-5);
        EXPECT_EQ (split.getSplitNote(), 0);
    }

    TEST_F (KeyboardSplitTest, DraggingTheThumbSetsTheNoteUnderIt)
    {
        setMode (3);
        setSplitNote (60.0f);
        auto& pointer = showWindow();
        const auto strip = [&] (int x) { return mouse->at (split, { x, split.getHeight() / 2 }); };
        const auto thumbCentre = mouse->centreOf (split.thumb);

        // Within C 60's own part of the strip nothing changes.
        pointer.press (thumbCentre);
        pointer.drag (strip (880));
        EXPECT_FLOAT_EQ (splitNote(), 60.0f);
        EXPECT_TRUE (split.isDraggingThumb());

        // Past the last key every key plays below the split; before the first, the first key.
        pointer.drag (strip (2240));
        EXPECT_FLOAT_EQ (splitNote(), 97.0f);
        pointer.drag (strip (-8));
        EXPECT_FLOAT_EQ (splitNote(), 36.0f);

        // Over a black key's part of a white key's strip: the black key.
        pointer.drag (strip ((int) keyboard.getRectangleForKey (61).getX() + 2));
        EXPECT_FLOAT_EQ (splitNote(), 61.0f);
        pointer.release (strip (0));
        EXPECT_FALSE (split.isDraggingThumb());

        // A press beside the thumb drags nothing.
        pointer.press (strip (1500));
        pointer.drag (strip (1800));
        EXPECT_FLOAT_EQ (splitNote(), 61.0f);
        pointer.release (strip (1800));
    }
} // namespace
} // namespace torvane::test
