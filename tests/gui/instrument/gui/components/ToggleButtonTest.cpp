/*
 * Clicks toggle buttons bound either to a parameter or to a property of the instance settings
 * tree, and checks the value written, the toggle state and the image shown. The fixture places a
 * button in its window and clicks its centre. The parameter cases combine the selected layer, the
 * offset key that makes a click reach both layers, and locks. The tree cases go through the
 * settings tree and watch that the undo manager records nothing. The rest covers artwork, film
 * strip frames and MIDI learn.
 */
#include <gui/components/ToggleButton.h>

#include <constants/ParameterIds.h>
#include <constants/Settings.h>
#include <midi/MidiCCManager.h>

#include <KV_Shared_Lib/parameters/KV_ProcessorParameterBase.h>

#include <gui/support/ControlFixture.h>
#include <support/MessagePump.h>

#include <memory>
#include <optional>

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;
    using components::ToggleButton;
    using Nodes = kelvra::MidiCCManager::StateNodes;

    /** Counts the values a parameter is sent. */
    struct WriteCounter : juce::AudioProcessorParameter::Listener
    {
        // Listens from construction to destruction, so the parameter must outlive the counter, and
        // values sent before it was built are not counted.
        explicit WriteCounter (juce::RangedAudioParameter& p) : parameter (p) { parameter.addListener (this); }
        ~WriteCounter() override { parameter.removeListener (this); }
        void parameterValueChanged (int, float) override { ++writes; }
        void parameterGestureChanged (int, bool) override {}

        juce::RangedAudioParameter& parameter;
        // Goes up with each value notification, whatever the value; gestures leave it alone.
        int writes = 0;
    };

    struct ToggleButtonTest : ControlFixture
    {
        // A ValueTree is a handle to shared data, so a button built on this member sees the
        // properties the tests set through it.
        juce::ValueTree settings = model.instanceSettings.getTree();

        // The window does not take ownership: the buttons are locals of the tests and leave the
        // window when they are destroyed. Tests with several buttons pass different x values so
        // that they do not cover each other and each click reaches the intended one.
        ToggleButton& add (ToggleButton& button, int x = 10, int y = 10)
        {
            window.addAndMakeVisible (button);
            button.setGlobalPosition (x, y);
            return button;
        }

        void click (ToggleButton& button)
        {
            auto& mouse = showWindow();
            mouse.pause();
            mouse.click (mouse.centreOf (button));
        }

        void lock (const juce::String& id, int layer) const
        {
            // Sets the flag on the parameter object of exactly one layer. The cast is to a
            // reference, so a parameter of another type throws std::bad_cast instead of yielding a
            // null pointer.
            dynamic_cast<kelvra::ProcessorParameterBase&> (parameter (id, layer)).locked = true;
        }
    };

    TEST_F (ToggleButtonTest, ASwitchIsOnOnlyAtItsOnValueAndAClickFlipsIt)
    {
        // "ControlsPolyMode" holds 0, 1 and 2: a switch on 1 shows off at 2.
        ToggleButton button (ids::voicing::PolyMode, ToggleButton::OneLedBlack, parameters, 1);
        add (button);

        struct Case
        {
            float stored;
            bool shown;
            float afterClick;
        };
        // At 2 the switch is off although the parameter is not 0, so a click writes the on value
        // 1. Only from 1 does a click write 0.
        const Case cases[] = { { 0.0f, false, 1.0f }, { 1.0f, true, 0.0f }, { 2.0f, false, 1.0f } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.stored);
            setReal (ids::voicing::PolyMode, 1, c.stored);
            EXPECT_EQ (button.getToggleState(), c.shown);
            click (button);
            EXPECT_EQ (real (ids::voicing::PolyMode, 1), c.afterClick);
            EXPECT_EQ (button.getToggleState(), c.afterClick == 1.0f);
        }
    }

    TEST_F (ToggleButtonTest, AClickIsOneUndoStep)
    {
        ToggleButton button (ids::arp::Enable, ToggleButton::ArpChordEnable, parameters, 1);
        add (button);
        // Anything recorded so far stays in an earlier transaction, so the single undo() below
        // takes back the click alone.
        model.undoManager.beginNewTransaction();

        click (button);
        EXPECT_EQ (real (ids::arp::Enable, 1), 1.0f);
        // The parameter tree takes the value on its own timer, which records the undo step.
        ASSERT_TRUE (MessagePump::runUntil ([this] { return model.undoManager.canUndo(); }));
        model.undoManager.undo();
        // The undone value also reaches the parameter by way of the message loop, so the test
        // polls for it before looking at the button.
        ASSERT_TRUE (MessagePump::runUntil ([this] { return real (ids::arp::Enable, 1) == 0.0f; }));
        EXPECT_FALSE (button.getToggleState());
    }

    TEST_F (ToggleButtonTest, ARadioButtonAlreadyOnWritesNothingButStillSetsTheOtherLayerWhileBothAreEdited)
    {
        ToggleButton mono (ids::voicing::PolyMode, ToggleButton::OneLedWhite, parameters, Parameters::Enums::Mono,
                           Parameters::Enums::Poly);
        ToggleButton legato (ids::voicing::PolyMode, ToggleButton::OneLedWhite, parameters, Parameters::Enums::Legato,
                             Parameters::Enums::Poly);
        add (mono, 10, 10);
        add (legato, 100, 10);
        setReal (ids::voicing::PolyMode, 1, 1.0f);
        // Built after the set-up write, so the expected count of 0 concerns the clicks alone.
        WriteCounter writes (parameter (ids::voicing::PolyMode, 1));

        click (mono);
        EXPECT_EQ (writes.writes, 0);
        EXPECT_TRUE (mono.getToggleState());
        EXPECT_FALSE (legato.getToggleState());
        EXPECT_EQ (real (ids::voicing::PolyMode, 2), 0.0f);

        // With the key held, a click on the button that is already on does have an effect: layer 2
        // goes from 0 to 1, while the count for layer 1 stays at 0.
        setOffsetKeyHeld (true);
        click (mono);
        EXPECT_EQ (writes.writes, 0);
        EXPECT_EQ (real (ids::voicing::PolyMode, 2), 1.0f);

        // Now layer 1 changes too, from 1 to 2. Both buttons read the same parameter, so turning
        // legato on turns mono off without a write of its own.
        click (legato);
        EXPECT_EQ (real (ids::voicing::PolyMode, 1), 2.0f);
        EXPECT_EQ (real (ids::voicing::PolyMode, 2), 2.0f);
        EXPECT_TRUE (legato.getToggleState());
        EXPECT_FALSE (mono.getToggleState());
    }

    TEST_F (ToggleButtonTest, OffsetEditingSparesALockedCopyAndGlobalParameters)
    {
        ToggleButton arp (ids::arp::Enable, ToggleButton::ArpChordEnable, parameters, 1);
        ToggleButton stack (ids::layers::Mode, ToggleButton::OneLedWhite, parameters, Parameters::Enums::Split,
                            Parameters::Enums::Split);
        add (arp, 10, 10);
        add (stack, 100, 10);
        setOffsetKeyHeld (true);
        // Only the layer 2 copy is locked. Layer 1 must still switch, which tells a respected lock
        // from a click that did nothing.
        lock (ids::arp::Enable, 2);

        click (arp);
        EXPECT_EQ (real (ids::arp::Enable, 1), 1.0f);
        EXPECT_EQ (real (ids::arp::Enable, 2), 0.0f);

        // A global parameter has no copy on the other layer to write.
        click (stack);
        EXPECT_EQ (real (ids::layers::Mode), 3.0f);
        EXPECT_TRUE (stack.getToggleState());

        // Edited from layer B, the other layer is A.
        selectLayer (2);
        // Offset editing is toggled on before the key is let go, so the click on the unison button
        // still reaches both layers with no key held.
        parameters.offsetEditManager.toggleOffsetEdit();
        setOffsetKeyHeld (false);
        ToggleButton unison (ids::voicing::Unison, ToggleButton::OneLedBlack, parameters, 1);
        add (unison, 200, 10);
        click (unison);
        EXPECT_EQ (real (ids::voicing::Unison, 2), 1.0f);
        EXPECT_EQ (real (ids::voicing::Unison, 1), 1.0f);
    }

    TEST_F (ToggleButtonTest, TreeBoundButtonsWriteTheirPropertyWithoutUndo)
    {
        struct Case
        {
            const char* name;
            juce::Identifier property;
            int onValue;
            // What a click on a lit button writes. When it equals onValue the click leaves the
            // property as it is, which is how a tab stays on. The row without a value only tests
            // turning on.
            std::optional<int> offValue;
            int stored;
            bool shown;
            int afterClick;
        };
        // The numbers in a row are the on value, the off value, the stored value and the value
        // after the click. A solo button with on value 2 is lit while 2 is stored and its click
        // writes the off value 0; with 1 stored it is dark and its click writes 2.
        const Case cases[] = {
            { "a tab stays on", InstanceSettings::KeyboardSideTab, 1, 1, 1, true, 1 },
            { "a tab turns on", InstanceSettings::KeyboardSideTab, 2, 2, 1, false, 2 },
            { "a solo clears", InstanceSettings::SoloedLayer, 2, 0, 2, true, 0 },
            { "a solo moves", InstanceSettings::SoloedLayer, 2, 0, 1, false, 2 },
            { "a switch turns off", InstanceSettings::PitchBendLock, 1, 0, 1, true, 0 },
            { "a switch without an off value turns on", InstanceSettings::LfoSampleAndHoldVisible, 1, std::nullopt, 0, false, 1 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            ToggleButton button (c.property, ToggleButton::Solo, settings, c.onValue, c.offValue);
            add (button);
            // Set after the button is built, because a tree-bound button takes its state from a
            // change message. An equal value sends none: the second row finds the 1 left by the
            // first, but its button is on at 2 and so is dark either way.
            settings.setProperty (c.property, c.stored, nullptr);
            EXPECT_EQ (button.getToggleState(), c.shown);

            // Taken after the set-up write, so a difference below could only come from the click.
            // A write made through the undo manager would raise the number.
            const auto undoable = model.undoManager.getNumberOfUnitsTakenUpByStoredCommands();
            click (button);
            EXPECT_EQ ((int) settings[c.property], c.afterClick);
            EXPECT_EQ (button.getToggleState(), c.afterClick == c.onValue);
            EXPECT_EQ (model.undoManager.getNumberOfUnitsTakenUpByStoredCommands(), undoable);
            // Every row places its button at the same default position, so the old one leaves the
            // window before the next is added.
            window.removeChildComponent (&button);
        }
    }

    TEST_F (ToggleButtonTest, ATreeBoundButtonIsOffUntilItsPropertyIsFirstSent)
    {
        // Written before the button exists, so no change message for this value ever reaches the
        // button.
        settings.setProperty (InstanceSettings::VelocityTab, 1, nullptr);
        ToggleButton tab (InstanceSettings::VelocityTab, ToggleButton::ReleaseVelocity, settings, 1, 1);
        EXPECT_FALSE (tab.getToggleState());

        // Another property, or the same key on a child tree, is not its own.
        settings.setProperty (InstanceSettings::AftertouchTab, 1, nullptr);
        juce::ValueTree child ("child");
        // Listeners on a ValueTree also hear changes in its children. The button therefore has to
        // compare the tree that changed as well as the property name, or the child's VelocityTab
        // would turn it on.
        settings.appendChild (child, nullptr);
        child.setProperty (InstanceSettings::VelocityTab, 1, nullptr);
        EXPECT_FALSE (tab.getToggleState());

        // Sends the change message without changing the value. Setting 1 again would send nothing,
        // since the property already holds 1.
        settings.sendPropertyChangeMessage (InstanceSettings::VelocityTab);
        EXPECT_TRUE (tab.getToggleState());
        settings.removeChild (child, nullptr);
    }

    TEST_F (ToggleButtonTest, ALayerSwitchRebindsNameValueAndLearnFocus)
    {
        // Layer 2 is on while layer 1 is off, so the toggle state tells which layer the button is
        // reading.
        setReal (ids::arp::Enable, 2, 1.0f);
        ToggleButton button (ids::arp::Enable, ToggleButton::ArpChordEnable, parameters, 1);
        EXPECT_EQ (button.getName(), "L1ArpEnable");
        EXPECT_FALSE (button.getToggleState());
        EXPECT_NE (button.getMidiCCManager(), nullptr);

        // The learn focus is put on the button's own parameter, and the layer switch is then
        // expected to move it along from the L1 name to the L2 name.
        parameters.midiCCManager->setFocussedParam ("L1" + ids::arp::Enable);
        selectLayer (2);
        EXPECT_EQ (button.getName(), "L2ArpEnable");
        EXPECT_TRUE (button.getToggleState());
        EXPECT_EQ (parameters.midiCCManager->state[Nodes::FocussedParam].toString(), "L2ArpEnable");

        // Re-targeted to another base ID.
        button.setAttachment (ids::chords::Enable);
        // setAttachment() takes an ID without a layer prefix and applies the selected layer, which
        // is still 2, hence the L2 in the name.
        EXPECT_EQ (button.getName(), "L2ChordsEnable");
        EXPECT_FALSE (button.getToggleState());
    }

    TEST_F (ToggleButtonTest, LayerBArtworkOnlyForTheLedAndEnableTypesOnPerLayerParametersOtherThanHold)
    {
        struct Case
        {
            const char* name;
            juce::String id;
            int type;
            // Whether selecting layer 2 changes the artwork. Both the type and the parameter have
            // to allow it: the last three rows use OneLedBlack, which does change for Unison, and
            // are ruled out by their parameter alone.
            bool layerB;
        };
        const Case cases[] = {
            { "per-layer LED button", ids::voicing::Unison, ToggleButton::OneLedBlack, true },
            { "per-layer white LED button", ids::lfo::Sync, ToggleButton::OneLedWhite, true },
            { "arpeggiator switch", ids::arp::Enable, ToggleButton::ArpChordEnable, true },
            { "a type without it", ids::lfo::SampleAndHold, ToggleButton::Sync, false },
            { "hold", ids::global::Hold, ToggleButton::OneLedBlack, false },
            { "a global parameter", ids::fx::DelayEnableA, ToggleButton::OneLedBlack, false },
            { "the fixed layer-B volume", "L2LayerVolume", ToggleButton::OneLedBlack, false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            selectLayer (1);
            ToggleButton button (c.id, c.type, parameters, 1);
            const auto imagePath = ToggleButton::makeFilmStripAssets (c.type).imagePath;
            EXPECT_EQ (button.getCurrentImagePath(), imagePath);

            selectLayer (2);
            EXPECT_EQ (button.isShowingLayerB(), c.layerB);
            // The layer-B file name is the normal one with -b before the extension, so
            // buttons/arp-chord-enable.png becomes buttons/arp-chord-enable-b.png.
            EXPECT_EQ (button.getCurrentImagePath(), c.layerB ? imagePath.replace (".png", "-b.png") : imagePath);
            EXPECT_GT (button.getWidth(), 0);

            selectLayer (1);
            EXPECT_EQ (button.getCurrentImagePath(), imagePath);
        }

        // Built while layer B is edited, it starts with the layer-B artwork.
        selectLayer (2);
        ToggleButton late (ids::arp::Enable, ToggleButton::ArpChordEnable, parameters, 1);
        EXPECT_EQ (late.getCurrentImagePath(), "buttons/arp-chord-enable-b.png");
    }

    TEST_F (ToggleButtonTest, AssetsFollowTheTable)
    {
        const auto led = ToggleButton::makeFilmStripAssets (ToggleButton::OneLedWhite);
        EXPECT_TRUE (led.hasPressedFrames);
        EXPECT_TRUE (led.hasLayerBArtwork);
        EXPECT_EQ (led.layerBImagePath, "buttons/one-led-white-b.png");

        const auto retrigger = ToggleButton::makeFilmStripAssets (ToggleButton::Retrigger);
        EXPECT_EQ (retrigger.imagePath, "buttons/retrigger.png");
        EXPECT_FALSE (retrigger.hasPressedFrames);
        EXPECT_FALSE (retrigger.hasLayerBArtwork);

        // Beyond the table: no image, no size.
        const auto none = ToggleButton::makeFilmStripAssets (ToggleButton::numTypes);
        EXPECT_TRUE (none.imagePath.isEmpty());
        EXPECT_TRUE (none.layerBImagePath.isEmpty());
        // A type without an image can still be constructed and bound to a parameter; the button
        // just keeps empty bounds.
        ToggleButton imageless (ids::arp::Enable, ToggleButton::numTypes, parameters, 1);
        EXPECT_EQ (imageless.getBounds(), juce::Rectangle<int>());
    }

    TEST_F (ToggleButtonTest, FramesShowTheStateThePressOrTheDecorativeState)
    {
        ToggleButton button (ids::voicing::Unison, ToggleButton::OneLedBlack, parameters, 1);
        add (button);
        // Paints the button into an image of its own size, so the frame index is read after a real
        // paint although the window is never shown in this test.
        const auto frameDrawn = [&button]
        {
            juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
            juce::Graphics g (image);
            button.paintEntireComponent (g, false);
            return button.filmStrip.getFrameIndex();
        };

        EXPECT_EQ (frameDrawn(), 0);
        setReal (ids::voicing::Unison, 1, 1.0f);
        EXPECT_EQ (frameDrawn(), 1);

        // While decorativeState holds a value it overrides the toggle state in the drawing. The
        // parameter is 1 here, yet false draws frame 0; further down the parameter is 0 and true
        // draws frame 1.
        button.decorativeState = false;
        button.updateFilmStripForDecorativeState();
        EXPECT_EQ (frameDrawn(), 0);
        button.decorativeState = true;
        setReal (ids::voicing::Unison, 1, 0.0f);
        EXPECT_EQ (frameDrawn(), 1);
        // With the override empty the frame follows the parameter again, which was set to 0 in the
        // meantime.
        button.decorativeState.reset();
        EXPECT_EQ (frameDrawn(), 0);
    }

    TEST_F (ToggleButtonTest, TheLearnOverlayTakesClicksAndTheBadgeShows)
    {
        ToggleButton button (ids::arp::Enable, ToggleButton::ArpChordEnable, parameters, 1);
        add (button);
        parameters.midiCCManager->setLearnMode (true);

        // In learn mode a click picks the parameter to learn, so the focus changes to the button's
        // layered name.
        click (button);
        EXPECT_EQ (real (ids::arp::Enable, 1), 0.0f) << "learning does not switch";
        EXPECT_EQ (parameters.midiCCManager->state[Nodes::FocussedParam].toString(), "L1ArpEnable");
        // Learn mode is a state of the MIDI CC manager and not of the button, so it would stay on
        // after the button is gone.
        parameters.midiCCManager->setLearnMode (false);
    }
} // namespace
} // namespace torvane::test
