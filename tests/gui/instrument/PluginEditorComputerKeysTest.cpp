#include <PluginEditor.h>
#include <PluginProcessor.h>
#include <support/HeadlessProcessor.h>
#include <support/MessagePump.h>

#include <gui/support/SyntheticMouse.h>
#include <gui/support/X11Keys.h>

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace torvane::test
{
namespace
{
    /** How long a key sent through the X server may take to arrive before it counts as lost: far beyond any
        loaded or sanitized run. */
    constexpr int eventTimeoutMilliseconds = 60000;

    /** C3 and its neighbours on the computer keys: 'a' plays C3 (MIDI 48), 's' D3, 'd' E3. */
    constexpr int noteOfA = 48;
    constexpr int noteOfS = 50;
    constexpr int noteOfD = 52;

    /** Counts the notes the keyboard state starts and ends, so that a note that ended early (another test's
        window took the X focus from this one meanwhile) is still seen to have started. */
    struct NoteLog final : kelvra::MidiKeyboardState::Listener
    {
        void handleNoteOn (kelvra::MidiKeyboardState*, int, int note, float) override { ++ons[static_cast<size_t> (note)]; }
        void handleNoteOff (kelvra::MidiKeyboardState*, int, int note, float) override { ++offs[static_cast<size_t> (note)]; }

        std::array<std::atomic<int>, 128> ons {}, offs {};
    };

    /** Counts the times the keyboard focus left a window: other tests' windows may take the X server's focus
        while this one types, which makes a run say nothing about the keys. */
    struct FocusLosses final : juce::FocusChangeListener
    {
        explicit FocusLosses (juce::Component& windowToWatch) : window (windowToWatch)
        {
            juce::Desktop::getInstance().addFocusChangeListener (this);
        }
        ~FocusLosses() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }

        void globalFocusChanged (juce::Component* focused) override
        {
            if (focused == nullptr || (focused != &window && ! window.isParentOf (focused)))
                ++count;
        }

        /** Lets the changes already made report themselves, then counts from zero. */
        void reset()
        {
            MessagePump::run (20);
            count = 0;
        }

        juce::Component& window;
        int count = 0;
    };

    /** The editor in a top-level window of its own that, like the stand-alone application's, takes the
        keyboard focus itself when nothing inside it wants it. */
    struct EditorComputerKeysTest : ::testing::Test
    {
        EditorComputerKeysTest()
        {
            instrument->instanceSettings.getTree().setProperty (kelvra::vorn::PatchBrowserStateNodes::BrowserVisible, true,
                                                                nullptr);
            editor = std::make_unique<PluginEditor> (*instrument);
            window.setWantsKeyboardFocus (true);
            window.setSize (editor->getWidth(), editor->getHeight());
            window.addAndMakeVisible (*editor);
            mouse = std::make_unique<SyntheticMouse> (window);
            instrument->keyboardState.addListener (&notes);
        }

        ~EditorComputerKeysTest() override
        {
            instrument->keyboardState.removeListener (&notes);
            mouse.reset();
            editor.reset();
        }

        bool isOn (int note) const { return instrument->keyboardState.isNoteOn (1, note); }
        int onsOf (int note) const { return notes.ons[static_cast<size_t> (note)]; }
        int offsOf (int note) const { return notes.offs[static_cast<size_t> (note)]; }

        bool sendKey (juce::juce_wchar key, bool press)
        {
            auto* peer = window.getPeer();
            return peer != nullptr && sendX11Key (peer->getNativeHandle(), key, press);
        }

        /** Presses a key through the X server: true once its note has started. */
        bool startsNote (juce::juce_wchar key, int note)
        {
            const auto before = onsOf (note);
            return sendKey (key, true) && MessagePump::runUntil ([&] { return onsOf (note) > before; }, eventTimeoutMilliseconds);
        }

        /** Presses and releases a key through the X server: true when its note started and ended. */
        bool playsNote (juce::juce_wchar key, int note)
        {
            const auto offs = offsOf (note);
            return startsNote (key, note) && sendKey (key, false)
                && MessagePump::runUntil ([&] { return offsOf (note) > offs && ! isOn (note); }, eventTimeoutMilliseconds);
        }

        HeadlessProcessor instrument { 48000.0 };
        juce::Component window;
        std::unique_ptr<PluginEditor> editor;
        std::unique_ptr<SyntheticMouse> mouse;
        NoteLog notes;
    };

    TEST_F (EditorComputerKeysTest, PlayWhicheverPartOfTheWindowHoldsTheFocus)
    {
        auto& main = editor->getContent().getMainPanel();
        auto& patchList = editor->getContent().getPatchBrowser().library.patchList;
        ASSERT_TRUE (patchList.isShowing());

        struct Case
        {
            const char* focus;
            std::function<void()> give;
        };
        const Case cases[] = {
            { "as the window opens", [] {} },
            { "the window itself", [&] { window.grabKeyboardFocus(); } },
            { "after a click on a knob", [&] { mouse->click (mouse->centreOf (main.masterVolume)); } },
            { "a browser list", [&] { patchList.grabKeyboardFocus(); } },
            { "the on-screen keyboard", [&] { main.keyboard.grabKeyboardFocus(); } },
            { "the editor", [&] { editor->grabKeyboardFocus(); } },
        };
        for (const auto& c : cases)
        {
            c.give();
            // A lost key fails one case, not every key of it at the full wait.
            EXPECT_TRUE (playsNote ('a', noteOfA) && playsNote ('s', noteOfS)) << c.focus;
        }
    }

    TEST_F (EditorComputerKeysTest, ATextFieldKeepsItsLettersAndAKeysReleaseStillEndsItsNote)
    {
        juce::TextEditor field;
        field.setBounds (0, 0, 200, 30);
        editor->addAndMakeVisible (field);
        FocusLosses focusLosses { window };

        // A run during which the focus moved elsewhere (another test's window took the X server's focus, and
        // with it JUCE's) says nothing about the keys: it is tried again.
        for (int attempt = 1;; ++attempt)
        {
            field.clear();
            const auto onsOfA = onsOf (noteOfA), onsOfS = onsOf (noteOfS), offsOfD = offsOf (noteOfD);
            const auto disturbed = [&] { return focusLosses.count > 0; };

            // A note held before the field takes the focus ...
            window.grabKeyboardFocus();
            focusLosses.reset();
            const auto started = window.hasKeyboardFocus (false) && startsNote ('d', noteOfD);
            field.grabKeyboardFocus();
            const auto fieldFocused = field.hasKeyboardFocus (false);

            // ... while typing "as", with 'a' let go while 's' is still down, sounds no letter ...
            sendKey ('a', true);
            sendKey ('s', true);
            sendKey ('a', false);
            sendKey ('s', false);
            const auto typed = fieldFocused
                && MessagePump::runUntil ([&] { return field.getText() == "as" || disturbed(); }, eventTimeoutMilliseconds);
            const auto heldWhileTyping = offsOf (noteOfD) == offsOfD;
            // The keys sent here are unknown to the server's own key map, which it hands to a window that gains
            // the X focus: JUCE then takes 'd' as released. Such a run says nothing either.
            const auto stillDown = juce::KeyPress::isKeyCurrentlyDown ('d');

            // ... and ends when its key is let go in the field.
            sendKey ('d', false);
            const auto endedByItsKey = MessagePump::runUntil ([&] { return ! isOn (noteOfD); }, eventTimeoutMilliseconds);
            MessagePump::run (20);

            if ((! started || ! fieldFocused || ! stillDown || disturbed()) && attempt < 5)
                continue;
            if (! fieldFocused || ! stillDown || disturbed())
                GTEST_SKIP() << "the keyboard focus kept moving to other windows";

            EXPECT_TRUE (started);
            EXPECT_TRUE (typed && field.getText() == "as") << field.getText();
            EXPECT_EQ (onsOf (noteOfA), onsOfA);
            EXPECT_EQ (onsOf (noteOfS), onsOfS);
            EXPECT_TRUE (heldWhileTyping);
            EXPECT_TRUE (endedByItsKey);
            break;
        }

        // Once the field has let go of the focus, the keys play again.
        window.grabKeyboardFocus();
        EXPECT_TRUE (playsNote ('a', noteOfA));
        editor->removeChildComponent (&field);
    }

    TEST_F (EditorComputerKeysTest, TheHeldNotesEndWhenTheWindowLosesTheFocus)
    {
        for (auto* focused : { static_cast<juce::Component*> (&window), static_cast<juce::Component*> (editor.get()),
                               static_cast<juce::Component*> (&editor->getContent().getMainPanel().keyboard) })
        {
            focused->grabKeyboardFocus();
            ASSERT_TRUE (startsNote ('a', noteOfA));

            // Its release goes to whichever window has the focus now.
            juce::Component::unfocusAllComponents();
            EXPECT_TRUE (MessagePump::runUntil ([&] { return ! isOn (noteOfA); }, eventTimeoutMilliseconds));
            sendKey ('a', false);
        }
    }
} // namespace
} // namespace torvane::test
