/*
 * Checks a button that opens a parameter's value menu on a click. The fixture puts one DropButton
 * in the test window, a fake menu takes the place of the popup, and simulated mouse events drive
 * the button. The tests compare the menu's record of openings with the button's toggle state,
 * which has to be on while the menu is open and off once it closes, by a choice or by a dismissal.
 */
#include <gui/components/DropButton.h>

#include <constants/ParameterIds.h>

#include <gui/support/ControlFixture.h>
#include <gui/support/FakeDropdownMenu.h>
#include <support/MessagePump.h>

namespace torvane::test
{
namespace
{
    namespace ids = parameter::ids;
    using components::DropButton;

    struct DropButtonTest : ControlFixture
    {
        // Declared before the button, so it is built first and destroyed last of the two.
        FakeDropdownMenu menu;
        DropButton button { ids::filter::QComp, DropButton::QComp, parameters };

        DropButtonTest()
        {
            window.addAndMakeVisible (button);
            button.setGlobalPosition (100, 100);
        }
    };

    TEST_F (DropButtonTest, AClickOpensTheParametersMenuAndTheButtonShowsOnWhileItIsOpen)
    {
        EXPECT_EQ (button.getName(), ids::filter::QComp);
        EXPECT_EQ (button.getWidth(), 96);
        EXPECT_FALSE (button.dropdown.isVisible());
        EXPECT_EQ (button.dropdown.getName(), "L1FilterQComp");

        auto& mouse = showWindow();
        mouse.click (mouse.centreOf (button));
        ASSERT_TRUE (menu.isOpen());
        // The menu's owner is the inner dropdown, which stays hidden; the button only mirrors
        // whether that menu is open.
        EXPECT_EQ (menu.owner, &button.dropdown);
        EXPECT_TRUE (button.getToggleState());
        EXPECT_EQ (button.filmStrip.getFrameIndex(), 1);

        // Choosing a value writes it and closes the menu.
        const auto last = (int) menu.items().size();
        // Items are chosen by a position that starts at 1, so the item count names the last entry.
        ASSERT_GT (last, 1);
        ASSERT_TRUE (menu.choose (last));
        EXPECT_FALSE (button.getToggleState());
        ASSERT_TRUE (MessagePump::runUntil ([this] { return real (ids::filter::QComp, 1) > 0.0f; }));
    }

    TEST_F (DropButtonTest, TheClickThatClosesTheMenuDoesNotOpenItAgain)
    {
        auto& mouse = showWindow();
        const auto centre = mouse.centreOf (button);
        mouse.click (centre);
        ASSERT_EQ (menu.showCount, 1);

        // JUCE dismisses the menu at the press and reports it later, between the press and the release or
        // after both.
        for (const auto reportBeforeRelease : { true, false })
        {
            SCOPED_TRACE (reportBeforeRelease);
            mouse.pause();
            mouse.press (centre);
            if (reportBeforeRelease)
                menu.dismiss();
            mouse.release (centre);
            if (! reportBeforeRelease)
                menu.dismiss();

            EXPECT_EQ (menu.showCount, 1);
            EXPECT_FALSE (menu.isOpen());
            EXPECT_FALSE (button.getToggleState());

            // The next click opens it again.
            mouse.pause();
            mouse.click (centre);
            EXPECT_EQ (menu.showCount, 2);
            EXPECT_TRUE (button.getToggleState());
            // Back to 1, so that the second pass starts like the first: one counted opening, with
            // the menu open from the click just made.
            menu.showCount = 1;
        }
    }

    TEST_F (DropButtonTest, DismissingTheMenuElsewhereTurnsTheButtonOff)
    {
        auto& mouse = showWindow();
        mouse.click (mouse.centreOf (button));
        // No second click reaches the button, so its state can only follow from the report of the
        // dismissal.
        menu.dismiss();
        EXPECT_FALSE (button.getToggleState());
        EXPECT_FALSE (button.isMenuOpen());
    }
} // namespace
} // namespace torvane::test
