#include <PluginEditor.h>
#include <PluginProcessor.h>
#include <support/HeadlessProcessor.h>
#include <support/MessagePump.h>

#include <gui/support/SyntheticMouse.h>
#include <gui/support/X11Keys.h>

#include <KV_Shared_Lib/vorn/KV_VORN_Identifiers.h>

#include <gtest/gtest.h>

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
        }

        ~EditorComputerKeysTest() override
        {
            mouse.reset();
            editor.reset();
        }

        bool isOn (int note) const { return instrument->keyboardState.isNoteOn (1, note); }

        bool sendKey (juce::juce_wchar key, bool press)
        {
            auto* peer = window.getPeer();
            return peer != nullptr && sendX11Key (peer->getNativeHandle(), key, press);
        }

        /** Presses and releases a key through the X server: true when its note sounded and ended. */
        bool playsNote (juce::juce_wchar key, int note)
        {
            if (! sendKey (key, true) || ! MessagePump::runUntil ([&] { return isOn (note); }, eventTimeoutMilliseconds))
                return false;
            return sendKey (key, false) && MessagePump::runUntil ([&] { return ! isOn (note); }, eventTimeoutMilliseconds);
        }

        HeadlessProcessor instrument { 48000.0 };
        juce::Component window;
        std::unique_ptr<PluginEditor> editor;
        std::unique_ptr<SyntheticMouse> mouse;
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

        // A note held before the field takes the focus ...
        window.grabKeyboardFocus();
        ASSERT_TRUE (sendKey ('d', true));
        ASSERT_TRUE (MessagePump::runUntil ([&] { return isOn (noteOfD); }, eventTimeoutMilliseconds));
        field.grabKeyboardFocus();

        // ... while typing "as", with 'a' let go while 's' is still down, sounds no letter ...
        sendKey ('a', true);
        sendKey ('s', true);
        sendKey ('a', false);
        sendKey ('s', false);
        ASSERT_TRUE (MessagePump::runUntil ([&] { return field.getText() == "as"; }, eventTimeoutMilliseconds))
            << field.getText();
        EXPECT_FALSE (isOn (noteOfA));
        EXPECT_FALSE (isOn (noteOfS));

        // ... and ends when its key is let go in the field.
        EXPECT_TRUE (isOn (noteOfD));
        sendKey ('d', false);
        EXPECT_TRUE (MessagePump::runUntil ([&] { return ! isOn (noteOfD); }, eventTimeoutMilliseconds));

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
            ASSERT_TRUE (sendKey ('a', true));
            ASSERT_TRUE (MessagePump::runUntil ([&] { return isOn (noteOfA); }, eventTimeoutMilliseconds));

            // Its release goes to whichever window has the focus now.
            juce::Component::unfocusAllComponents();
            EXPECT_TRUE (MessagePump::runUntil ([&] { return ! isOn (noteOfA); }, eventTimeoutMilliseconds));
            sendKey ('a', false);
        }
    }
} // namespace
} // namespace torvane::test
