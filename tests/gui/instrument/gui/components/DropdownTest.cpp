/*
 * Checks the dropdown control: how clicks, drags and keys step its value or open its menu, what
 * the menu lists, and how a choice reaches the parameter, the other layer and the undo history.
 * Each test binds a local Dropdown to a parameter id, adds it to the fixture's window and drives
 * it with simulated mouse events or by calling showPopupMenu. A fake menu records the openings and
 * lets a test choose or dismiss. The control's value is read at once, while parameters are often
 * polled with the message loop running, since they may follow later. The last tests cover artwork,
 * sizes, styling, labelled wrappers and JUCE's real popup menu.
 */
#include <gui/components/Dropdown.h>
#include <gui/components/Labeled.h>

#include <constants/Colours.h>
#include <constants/ParameterIds.h>
#include <gui/lookandfeel/EditableLabel.h>
#include <gui/lookandfeel/Fonts.h>
#include <gui/lookandfeel/Global.h>
#include <midi/MidiCCManager.h>

#include <gui/support/ControlFixture.h>
#include <gui/support/FakeDropdownMenu.h>
#include <support/MessagePump.h>

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;
    using components::Dropdown;
    using Mods = juce::ModifierKeys;

    // The menu lives as long as the test, so its showCount adds up over all the dropdowns that a
    // looping test creates.
    struct DropdownTest : ControlFixture
    {
        FakeDropdownMenu menu;

        // The window does not own the dropdown. The caller's local does, and a JUCE component
        // leaves its parent when it is destroyed, so a loop can add a new one on each pass.
        Dropdown& add (Dropdown& dropdown)
        {
            window.addAndMakeVisible (dropdown);
            dropdown.setGlobalPosition (100, 100);
            return dropdown;
        }

        /** A click on the dropdown's centre with a button and keys held. */
        void click (Dropdown& dropdown, Mods keys = {}, Mods::Flags button = Mods::leftButtonModifier)
        {
            auto& mouse = showWindow();
            mouse.pause();
            // The keys have to be down before the press for the click to carry them. They are
            // cleared after the release, or they would leak into the next click.
            mouse.setKeys (keys);
            const auto centre = mouse.centreOf (dropdown);
            mouse.press (centre, button);
            mouse.release (centre);
            mouse.setKeys ({});
        }
    };

    TEST_F (DropdownTest, APlainClickStepsToTheNextValueAndWraps)
    {
        // Without numItems the dropdown uses the parameter's own steps; with it, that many values
        // are spread over the range.
        struct Case
        {
            juce::String id;
            std::optional<int> numItems;
            float from;
            float expected;
        };
        // The arp mode has the values 0 to 4, so a step from 4 wraps to 0. With 35 items the range
        // 0 to 1 has 34 gaps: a step from 0 lands on 1/34, about 0.0294, and one from 1 wraps to
        // 0.
        const Case cases[] = {
            { ids::arp::Mode, std::nullopt, 4.0f, 0.0f },
            { ids::arp::Mode, std::nullopt, 2.0f, 3.0f },
            { ids::global::ModWheel, 35, 1.0f, 0.0f },
            { ids::global::ModWheel, 35, 0.0f, 1.0f / 34.0f },
        };

        for (const auto& c : cases)
        {
            setReal (c.id, 0, c.from);
            // The ModWheel cases use the ArpMode type as well, because a text type does not step
            // on a left click.
            Dropdown dropdown (c.id, Dropdown::ArpMode, parameters);
            dropdown.numItems = c.numItems;
            add (dropdown);
            click (dropdown);
            EXPECT_NEAR (dropdown.getValue(), c.expected, 1e-6) << c.id << " from " << c.from;
            // The parameter is a float that may be updated after the click returns, so it is
            // polled and compared with a wider tolerance than the control's own value.
            ASSERT_TRUE (MessagePump::runUntil ([&] { return std::abs (real (c.id) - c.expected) < 1e-4f; }));
            EXPECT_FALSE (menu.isOpen());
        }
    }

    TEST_F (DropdownTest, RightAndCtrlClicksOpenTheMenuOrStepWhileItIsSwitchedOff)
    {
        struct Case
        {
            Mods keys;
            Mods::Flags button;
        };
        // In JUCE the command modifier is the Ctrl key on Linux and Windows.
        const Case cases[] = { { {}, Mods::rightButtonModifier }, { Mods::commandModifier, Mods::leftButtonModifier } };

        for (const auto& c : cases)
        {
            setReal (ids::arp::Mode, 0, 1.0f);
            Dropdown dropdown (ids::arp::Mode, Dropdown::ArpMode, parameters);
            add (dropdown);

            // The count carries over from the pass before, so the checks compare with its value at
            // the start of this pass.
            const auto shown = menu.showCount;
            click (dropdown, c.keys, c.button);
            EXPECT_EQ (menu.showCount, shown + 1);
            EXPECT_EQ (dropdown.getValue(), 1.0);
            menu.dismiss();

            // The same click now falls back to a plain step, from 1 to 2, and the count of
            // openings stays where it was. The menu was dismissed first, so this click meets a
            // closed one.
            dropdown.menuEnabled = false;
            click (dropdown, c.keys, c.button);
            EXPECT_EQ (menu.showCount, shown + 1);
            EXPECT_EQ (dropdown.getValue(), 2.0);
        }
    }

    TEST_F (DropdownTest, ClicksThatMustDoNothingNeitherStepNorOpenTheMenu)
    {
        // prepare runs once the dropdown is in the window, so it can change the control or its
        // parent. It is empty where the keys or the type alone make the case.
        struct Case
        {
            const char* name;
            std::function<void (Dropdown&)> prepare;
            Mods keys;
            Mods::Flags button;
        };
        auto* learn = parameters.midiCCManager.get();
        const Case cases[] = {
            { "alt-click", {}, Mods::altModifier, Mods::leftButtonModifier },
            { "alt-right-click", {}, Mods::altModifier, Mods::rightButtonModifier },
            { "learning",
              [learn] (Dropdown& d)
              {
                  learn->setLearnMode (true);
                  d.getLearnOverlay().setVisible (false); // let the click reach the dropdown's own rule
              },
              {},
              Mods::leftButtonModifier },
            { "disabled parent", [this] (Dropdown&) { window.setEnabled (false); }, {}, Mods::rightButtonModifier },
            { "zero range", [] (Dropdown& d) { d.setRange (2.0, 2.0, 1.0); }, {}, Mods::leftButtonModifier },
            { "zero range menu", [] (Dropdown& d) { d.setRange (2.0, 2.0, 1.0); }, {}, Mods::rightButtonModifier },
            { "text type", {}, {}, Mods::leftButtonModifier },
        };

        for (const auto& c : cases)
        {
            const auto textType = juce::String (c.name) == "text type";
            // Zero-range controls are unbound, so nothing can reset their range.
            const auto id = juce::String (c.name).startsWith ("zero") ? juce::String ("NoSuchParameter") : ids::arp::Mode;
            // From 2 a stray step would show as 3, well away from the wrap at the top.
            setReal (ids::arp::Mode, 0, 2.0f);
            Dropdown dropdown (id, textType ? Dropdown::ShortText : Dropdown::ArpMode, parameters);
            add (dropdown);
            if (c.prepare)
                c.prepare (dropdown);
            // Read after prepare, because setting a range of 2 to 2 may itself move the value.
            // Only a change made by the click should count.
            const auto before = dropdown.getValue();

            click (dropdown, c.keys, c.button);
            EXPECT_EQ (dropdown.getValue(), before) << c.name;
            // No case may open the menu, so the total over all passes stays 0.
            EXPECT_EQ (menu.showCount, 0) << c.name;

            // Learn mode and the window's enabled state outlive the pass. If they were left
            // changed, the next case would do nothing for the wrong reason and still pass.
            learn->setLearnMode (false);
            window.setEnabled (true);
        }
    }

    TEST_F (DropdownTest, ADragTurnsItLikeAKnobAndAddsNoStepOnRelease)
    {
        // Starts at the lowest value, so the upward drag (negative y) has room to raise it without
        // reaching the top.
        setReal (ids::arp::Mode, 0, 0.0f);
        Dropdown dropdown (ids::arp::Mode, Dropdown::ArpMode, parameters);
        add (dropdown);
        auto& mouse = showWindow();

        mouse.dragVertically (mouse.centreOf (dropdown), -60.0f);
        const auto dragged = dropdown.getValue();
        EXPECT_GT (dragged, 0.0);
        EXPECT_LT (dragged, 4.0); // not stepped on top: a step from the top would wrap to 0
    }

    TEST_F (DropdownTest, TheMenuListsEveryValueTicksTheCurrentAndGreysDisabledItems)
    {
        setReal (ids::arp::Mode, 0, 2.0f);
        Dropdown dropdown (ids::arp::Mode, Dropdown::ArpMode, parameters);
        add (dropdown);
        // These indices start at 0, while choose and initiallySelected count from 1. Index 3 is
        // therefore the item that choose (4) is refused, and the current value 2 is reported as
        // selected item 3.
        dropdown.disabledItems = { 0, 3 };
        // Keeps each report in order, so a missing or a doubled one shows up in the comparison.
        std::vector<bool> visible;
        dropdown.onPopupVisibleChanged = [&visible] (bool shown) { visible.push_back (shown); };

        dropdown.showPopupMenu();
        ASSERT_TRUE (menu.isOpen());
        EXPECT_EQ (visible, std::vector<bool> { true });
        // Polling starts with the menu and stops when it closes; an interval of 33 ms gives about
        // 30 polls a second.
        EXPECT_TRUE (dropdown.modifierPollTimer.isTimerRunning());
        EXPECT_EQ (dropdown.modifierPollTimer.getTimerInterval(), 33);

        const auto items = menu.items();
        ASSERT_EQ (items.size(), 5u);
        auto& mode = parameter (ids::arp::Mode);
        for (int i = 0; i < 5; ++i)
        {
            // The expected text comes from the parameter itself. getText takes a normalised value,
            // so the real value i is converted to the 0 to 1 scale first.
            EXPECT_EQ (items[(size_t) i].text, mode.getText (mode.convertTo0to1 ((float) i), 0));
            EXPECT_EQ (items[(size_t) i].ticked, i == 2);
            EXPECT_EQ (items[(size_t) i].enabled, i != 0 && i != 3);
        }
        EXPECT_EQ (menu.initiallySelected, 3);

        EXPECT_FALSE (menu.choose (4)); // greyed
        EXPECT_TRUE (menu.choose (5));
        // The outer parentheses keep the macro from reading the comma inside the braces as the
        // start of another argument.
        EXPECT_EQ (visible, (std::vector<bool> { true, false }));
        EXPECT_FALSE (dropdown.modifierPollTimer.isTimerRunning());
        EXPECT_EQ (dropdown.getValue(), 4.0);

        // Dismissed, nothing changes.
        dropdown.showPopupMenu();
        menu.dismiss();
        EXPECT_EQ (dropdown.getValue(), 4.0);
        EXPECT_FALSE (dropdown.isMenuOpen());
    }

    TEST_F (DropdownTest, AnItemCountSpreadsTheMenuEvenlyOverTheRange)
    {
        Dropdown dropdown (ids::global::ModWheel, Dropdown::Text, parameters);
        add (dropdown);

        // Without a count a continuous range has no steps to list.
        dropdown.showPopupMenu();
        EXPECT_FALSE (menu.isOpen());

        // 35 items over the range 0 to 1 lie 1/34 apart. Position 18 is index 17, which gives
        // 17/34 = 0.5.
        dropdown.numItems = 35;
        dropdown.showPopupMenu();
        ASSERT_EQ (menu.items().size(), 35u);
        ASSERT_TRUE (menu.choose (18));
        EXPECT_NEAR (dropdown.getValue(), 17.0 / 34.0, 1e-9);
    }

    TEST_F (DropdownTest, AChoiceIsOneUserStepThatMovesTheOtherLayerWhileBothAreEdited)
    {
        setReal (ids::arp::Mode, 1, 0.0f);
        setReal (ids::arp::Mode, 2, 1.0f);
        Dropdown dropdown (ids::arp::Mode, Dropdown::ArpMode, parameters);
        add (dropdown);
        model.undoManager.clearUndoHistory();

        // The key is held from the opening to the choice, so the choice counts as an offset for
        // the other layer. Position 3 is value 2: layer 1 goes from 0 to 2, a change of +2, and
        // layer 2 goes from 1 to 3.
        setOffsetKeyHeld (true);
        dropdown.showPopupMenu();
        ASSERT_TRUE (menu.choose (3));
        setOffsetKeyHeld (false);

        ASSERT_TRUE (MessagePump::runUntil ([&] { return real (ids::arp::Mode, 1) == 2.0f; }));
        EXPECT_EQ (real (ids::arp::Mode, 2), 3.0f);
        EXPECT_FALSE (dropdown.userGestureActive);

        // A later outside change moves only its own layer.
        setReal (ids::arp::Mode, 1, 4.0f);
        // Waiting until the dropdown has taken over the 4 gives an unwanted follow-up the time to
        // reach layer 2, which has to stay at 3.
        ASSERT_TRUE (MessagePump::runUntil ([&] { return dropdown.getValue() == 4.0; }));
        EXPECT_EQ (real (ids::arp::Mode, 2), 3.0f);
    }

    TEST_F (DropdownTest, EachStepIsAnUndoStepOfItsOwn)
    {
        setReal (ids::arp::Mode, 0, 0.0f);
        Dropdown dropdown (ids::arp::Mode, Dropdown::ArpMode, parameters);
        add (dropdown);
        // The starting value has to reach the tree before the history is cleared. If it arrived
        // later, it could be recorded as an undo step of its own.
        ASSERT_TRUE (treeCatchesUp (ids::arp::Mode));
        model.undoManager.clearUndoHistory();

        click (dropdown);
        // The click's step from 0 to 1 has to be in the history before the menu choice is made, or
        // this test could not tell one joint step from two.
        ASSERT_TRUE (MessagePump::runUntil ([this] { return model.undoManager.canUndo(); }, 15000));
        dropdown.showPopupMenu();
        ASSERT_TRUE (menu.choose (4));
        ASSERT_TRUE (MessagePump::runUntil ([this] { return real (ids::arp::Mode) == 3.0f; }));
        ASSERT_TRUE (treeCatchesUp (ids::arp::Mode));

        // Position 4 set the value 3. One undo returns to 1, the result of the click, and not to
        // the initial 0.
        model.undoManager.undo();
        EXPECT_EQ (real (ids::arp::Mode), 1.0f);
    }

    TEST_F (DropdownTest, WhileTheMenuIsOpenModifierChangesReachTheParent)
    {
        // Records the raw flags of each modifier change that the dropdown passes up to its parent.
        struct Parent : juce::Component
        {
            std::vector<int> seen;
            void modifierKeysChanged (const juce::ModifierKeys& mods) override { seen.push_back (mods.getRawFlags()); }
        } parent;
        // Declared after the parent, so it is destroyed first and can still leave a living parent.
        Dropdown dropdown (ids::arp::Mode, Dropdown::ArpMode, parameters);
        parent.addAndMakeVisible (dropdown);
        Mods keys;
        // Replaces the real keyboard state. The lambda holds a reference, so each poll sees what
        // the test last put into keys.
        dropdown.readModifiers = [&keys] { return keys; };

        dropdown.showPopupMenu();
        // The callback is called directly, so the test does not depend on the timer's pace. With
        // the keys unchanged since the opening, this poll reports nothing.
        dropdown.modifierPollTimer.timerCallback();
        EXPECT_TRUE (parent.seen.empty());

        // The mouse button is stripped from what is passed on, so alt plus left button arrives as
        // alt alone. The three polls from here give two reports, as the second finds the same keys
        // as the first.
        keys = Mods (Mods::altModifier | Mods::leftButtonModifier);
        dropdown.modifierPollTimer.timerCallback();
        dropdown.modifierPollTimer.timerCallback();
        keys = {};
        dropdown.modifierPollTimer.timerCallback();
        EXPECT_EQ (parent.seen, (std::vector<int> { Mods::altModifier, 0 }));
    }

    TEST_F (DropdownTest, ThePressInTheHotCornerOpensTheMenuWhenSwitchedOn)
    {
        setReal (ids::arp::Mode, 0, 0.0f);
        Dropdown dropdown (ids::arp::Mode, Dropdown::ArpMode, parameters);
        add (dropdown);
        const auto w = dropdown.getWidth(), h = dropdown.getHeight();
        // The hot area is the top right square of 20 pixels, cut to the control's height if that
        // is smaller.
        EXPECT_EQ (dropdown.getHotArea(), juce::Rectangle<int> (w - 20, 0, 20, juce::jmin (h, 20)));

        auto& mouse = showWindow();
        const auto corner = mouse.at (dropdown, { w - 5, 5 });
        mouse.click (corner);
        EXPECT_EQ (dropdown.getValue(), 1.0);

        // Until now a click in the corner stepped like one elsewhere, from 0 to 1. With the option
        // on, the same click opens the menu and leaves the value at 1.
        dropdown.hotAreaOpensMenu = true;
        mouse.pause();
        mouse.click (corner);
        EXPECT_TRUE (menu.isOpen());
        EXPECT_EQ (dropdown.getValue(), 1.0);
        menu.dismiss();

        mouse.pause();
        // Near the bottom left, outside the hot area, a click still steps, here from 1 to 2.
        mouse.click (mouse.at (dropdown, { 5, h - 3 }));
        EXPECT_EQ (dropdown.getValue(), 2.0);
    }

    TEST_F (DropdownTest, TypesTakeTheirArtworkOrSizeAndShowNoValueTip)
    {
        // The loop relies on the order of the type values: those below Text draw a film strip, and
        // those from Text to EffectSelector show a text box. A new type has to be placed on the
        // right side of Text.
        for (int type = 0; type <= Dropdown::EffectSelector; ++type)
        {
            Dropdown dropdown (ids::arp::Mode, type, parameters);
            const auto text = type >= Dropdown::Text;
            EXPECT_EQ (dropdown.filmStrip.hasImage(), ! text) << type;
            EXPECT_EQ (dropdown.valueBox, text) << type;
            EXPECT_EQ (dropdown.isTextBoxEditable(), text) << type;
            EXPECT_EQ (dropdown.tipParameter, nullptr) << type;
            if (! text)
            {
                EXPECT_EQ (dropdown.getWidth(), dropdown.filmStrip.getFrameWidth()) << type;
                EXPECT_EQ (dropdown.getHeight(), dropdown.filmStrip.getFrameHeight()) << type;
            }
        }
        EXPECT_EQ (Dropdown (ids::arp::Mode, Dropdown::PhaserPoles, parameters).filmStrip.getNumFrames(), 2);
        EXPECT_EQ (Dropdown (ids::arp::Mode, Dropdown::AftertouchDestination, parameters).filmStrip.getNumFrames(), 9);
        // A rectangle made from a width and a height alone sits at the origin, so these lines also
        // check that the constructor sets no position.
        EXPECT_EQ (Dropdown (ids::arp::Mode, Dropdown::Text, parameters).getBounds(), juce::Rectangle<int> (84, 20));
        EXPECT_EQ (Dropdown (ids::arp::Mode, Dropdown::LargeText, parameters).getBounds(), juce::Rectangle<int> (66, 66));
        EXPECT_EQ (Dropdown (ids::arp::Mode, Dropdown::ShortText, parameters).getBounds(), juce::Rectangle<int> (50, 20));
        EXPECT_EQ (Dropdown (ids::arp::Mode, Dropdown::EffectSelector, parameters).getBounds(), juce::Rectangle<int> (66, 66));

        // Built before the layer changes, so this checks that an existing control takes the new
        // layer's name and that rebinding does not bring back the value tip.
        Dropdown layered (ids::arp::Mode, Dropdown::ArpMode, parameters);
        selectLayer (2);
        EXPECT_EQ (layered.getName(), "L2ArpMode");
        EXPECT_EQ (layered.tipParameter, nullptr);
    }

    TEST_F (DropdownTest, TheLookAndFeelStylesTextDropdownsByType)
    {
        // Declared ahead of the dropdowns, because JUCE needs a look-and-feel to outlive the
        // components that use it.
        lookandfeel::Global lookAndFeel;
        struct Case
        {
            int type;
            juce::Font font;
            juce::Colour colour;
            bool abbreviate;
        };
        const Case cases[] = {
            { Dropdown::Text, lookandfeel::fonts::Label(), lookandfeel::colours::LightGrey, false },
            { Dropdown::LargeText, lookandfeel::fonts::BoldLabel(), lookandfeel::colours::Accent, true },
            { Dropdown::ShortText, lookandfeel::fonts::Label(), lookandfeel::colours::LightGrey, true },
            { Dropdown::EffectSelector, lookandfeel::fonts::Title(), lookandfeel::colours::White, true },
        };
        for (const auto& c : cases)
        {
            Dropdown dropdown (ids::arp::Rate, c.type, parameters);
            // Has to come before the search below, as a JUCE slider rebuilds its text box when its
            // look changes. The box is then found by its type among the children.
            dropdown.setLookAndFeel (&lookAndFeel);
            lookandfeel::EditableLabel* box = nullptr;
            for (auto* child : dropdown.getChildren())
                if (auto* label = dynamic_cast<lookandfeel::EditableLabel*> (child))
                    box = label;
            ASSERT_NE (box, nullptr) << c.type;
            EXPECT_EQ (box->getFont(), c.font) << c.type;
            EXPECT_EQ (box->findColour (juce::Label::textColourId), c.colour) << c.type;
            EXPECT_EQ (box->abbreviate, c.abbreviate) << c.type;
            dropdown.setLookAndFeel (nullptr);
        }
    }

    TEST_F (DropdownTest, LabelledDropdownsWidenByType)
    {
        using LabeledDropdown = components::Labeled<Dropdown>;
        LabeledDropdown rate ("RATE", components::Left, ids::arp::Rate, Dropdown::ShortText, parameters);
        // The label takes 72 pixels to the left of the 50 wide ShortText control: 72 + 50 = 122.
        EXPECT_EQ (rate.getBounds().getWidth(), 122);
        EXPECT_EQ (rate.getHeight(), 20);
        EXPECT_EQ (rate.control->getX(), 72);
        EXPECT_TRUE (rate.label.getJustificationType() == juce::Justification::centredLeft);

        // An image narrower than 74 is centred in a wrapper of 74.
        LabeledDropdown poles ("POLES", components::Below, ids::arp::Mode, Dropdown::PhaserPoles, parameters);
        const auto frame = poles.control->getWidth();
        ASSERT_LT (frame, 74);
        EXPECT_EQ (poles.getWidth(), 74);
        EXPECT_EQ (poles.extraWidth, 74 - frame);
        window.addAndMakeVisible (poles);
        poles.setGlobalPosition (100, 50);
        // The position given is that of the control, so the wrapper starts half the extra width
        // further left. With a frame of 50, for example, the extra width is 24 and the wrapper's x
        // is 88.
        EXPECT_EQ (poles.getX(), 100 - (74 - frame) / 2);

        LabeledDropdown mode ("MODE", components::Below, ids::arp::Mode, Dropdown::ArpMode, parameters);
        EXPECT_EQ (mode.extraWidth, 8);
        LabeledDropdown destination ("VEL", components::Below, ids::arp::Mode, Dropdown::VelocityDestination, parameters);
        EXPECT_EQ (destination.extraWidth, 0);
    }

    TEST_F (DropdownTest, JucesOwnMenuOpensAndItsDismissalIsReported)
    {
        // Without a presenter the dropdown opens JUCE's own popup menu. The presenter is set for
        // the class and not for one dropdown, so the fake is put back at the end. The checks in
        // between are EXPECTs, which carry on after a failure, so that last line is still reached.
        Dropdown::setMenuPresenter (nullptr);
        Dropdown dropdown (ids::arp::Mode, Dropdown::ArpMode, parameters);
        add (dropdown);
        showWindow();
        std::vector<bool> visible;
        dropdown.onPopupVisibleChanged = [&visible] (bool shown) { visible.push_back (shown); };

        dropdown.showPopupMenu();
        EXPECT_TRUE (dropdown.isMenuOpen());
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        // The dismissal is reported through the message loop, so the menu may still count as open
        // just after the call above.
        EXPECT_TRUE (MessagePump::runUntil ([&] { return ! dropdown.isMenuOpen(); }));
        EXPECT_EQ (visible, (std::vector<bool> { true, false }));
        Dropdown::setMenuPresenter (&menu);
    }
} // namespace
} // namespace torvane::test
