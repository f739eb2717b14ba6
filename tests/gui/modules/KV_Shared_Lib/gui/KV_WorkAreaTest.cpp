// Before Xlib's macros (None, Bool), which collide with names of the test framework.
#include <gtest/gtest.h>

// JUCE's own switch for its X11 declarations: the test writes window properties through JUCE's connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <KV_Shared_Lib/gui/KV_WorkArea.h>

#include <vector>

namespace
{
namespace workArea = kelvra::gui::workArea;
using Area = juce::Rectangle<int>;

// The user area equals the total area, so in the table below an expected area smaller than the
// display can come only from the work area passed in.
juce::Displays::Display makeDisplay (Area logical, juce::Point<int> topLeftPhysical, double scale)
{
    juce::Displays::Display display;
    display.totalArea = logical;
    display.userArea = logical;
    display.topLeftPhysical = topLeftPhysical;
    display.scale = scale;
    return display;
}

// Work areas go in as physical pixels across all displays, and the expected areas are logical
// pixels of one display, so each row checks clipping and scaling together.
TEST (WorkArea, LeavesADisplayWhatThePanelsLeaveFree)
{
    const auto laptop = makeDisplay ({ 0, 0, 1366, 768 }, {}, 1.0);
    // Covers the same 1366 x 768 physical pixels as the laptop display, at two per logical pixel.
    const auto doubled = makeDisplay ({ 0, 0, 683, 384 }, {}, 2.0);
    const auto right = makeDisplay ({ 1366, 0, 1920, 1080 }, { 1366, 0 }, 1.0);

    // The display is held by reference, so the displays above must outlive the table.
    struct Case
    {
        const char* what;
        const juce::Displays::Display& display;
        std::optional<Area> workArea;
        Area expected;
    };
    // Edges round inwards: with the doubled scale, a top of 33 gives 16.5 and becomes 17, and a
    // bottom of 33 + 734 = 767 gives 383.5 and becomes 383, leaving a height of 366. An area that
    // misses the display leaves it whole. In the last row 1366 + 1920 = 3286 is the width of both
    // displays, of which the right one keeps its own 1920.
    const Case cases[] = {
        { "a panel along the top", laptop, Area { 0, 32, 1366, 736 }, { 0, 32, 1366, 736 } },
        { "panels at the left and the bottom", laptop, Area { 48, 0, 1318, 740 }, { 48, 0, 1318, 740 } },
        { "no work area reported", laptop, std::nullopt, { 0, 0, 1366, 768 } },
        { "a work area beside the display", laptop, Area { 2000, 0, 500, 500 }, { 0, 0, 1366, 768 } },
        { "a work area larger than the display", laptop, Area { -10, -10, 3000, 3000 }, { 0, 0, 1366, 768 } },
        { "a doubled scale halves the panel", doubled, Area { 0, 32, 1366, 736 }, { 0, 16, 683, 368 } },
        { "half a logical pixel is not usable", doubled, Area { 0, 33, 1366, 734 }, { 0, 17, 683, 366 } },
        { "the second of two displays side by side", right, Area { 0, 32, 3286, 1048 }, { 1366, 32, 1920, 1048 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (workArea::usableArea (c.display, c.workArea), c.expected) << c.what;
}

/** An unmapped window of the test's own, whose properties stand in for the root window's. */
struct PropertyWindow
{
    // Without an X connection the window stays 0, which the destructor and the test both check
    // before using it.
    PropertyWindow()
    {
        juce::Desktop::getInstance().getDisplays(); // opens JUCE's connection to the X server
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        if (display == nullptr)
            return;
        juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x = juce::X11Symbols::getInstance();
        // An InputOnly window must have depth 0 and border width 0, or the X server refuses it; it
        // can still carry properties.
        window = x->xCreateWindow (display, x->xDefaultRootWindow (display), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                                   CopyFromParent, 0, nullptr);
    }

    ~PropertyWindow()
    {
        if (window == 0)
            return;
        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xDestroyWindow (display, window);
        juce::X11Symbols::getInstance()->xSync (display, False);
    }

    // Replaces any earlier value of the property. The length passed to Xlib counts elements, not
    // bytes, so it is the same for both formats.
    void set (const char* name, const std::vector<long>& values, int format = 32)
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x = juce::X11Symbols::getInstance();
        const auto atom = x->xInternAtom (display, name, False);
        // Format 16 takes shorts; Xlib hands format 32 over as longs.
        std::vector<short> shorts (values.begin(), values.end());
        const auto* data = format == 32 ? reinterpret_cast<const unsigned char*> (values.data())
                                        : reinterpret_cast<const unsigned char*> (shorts.data());
        x->xChangeProperty (display, window, atom, XA_CARDINAL, format, PropModeReplace, data, static_cast<int> (values.size()));
        // Waits until the server has handled the change, so a read that follows finds it.
        x->xSync (display, False);
    }

    std::optional<Area> read() const { return workArea::readFromWindow (static_cast<juce::pointer_sized_uint> (window)); }

    // As a member it is initialised before the constructor's body uses the desktop, and is
    // destroyed only after the destructor's body has released the window.
    juce::ScopedJuceInitialiser_GUI juce;
    ::Display* display = nullptr;
    ::Window window = 0;
};

// The steps share one window and build on each other: a property keeps its value until it is set
// again.
TEST (WorkArea, IsReadFromTheWindowManagersPropertyForTheCurrentDesktop)
{
    PropertyWindow window;
    if (window.window == 0)
        GTEST_SKIP() << "no X display";

    EXPECT_EQ (window.read(), std::nullopt) << "no property, no work area";

    window.set ("_NET_WORKAREA", { 0, 32, 1366, 736 });
    EXPECT_EQ (window.read(), std::optional<Area> (Area { 0, 32, 1366, 736 }));

    // Four numbers per desktop: desktop 1 starts at the fifth.
    window.set ("_NET_WORKAREA", { 0, 32, 1366, 736, 40, 0, 1326, 768 });
    window.set ("_NET_CURRENT_DESKTOP", { 1 });
    EXPECT_EQ (window.read(), std::optional<Area> (Area { 40, 0, 1326, 768 })) << "the second desktop's";
    // Desktop 7 would need numbers 28 to 31, counted from 0, and there are eight. This value stays
    // set for the steps below, which therefore also turn to the first area.
    window.set ("_NET_CURRENT_DESKTOP", { 7 });
    EXPECT_EQ (window.read(), std::optional<Area> (Area { 0, 32, 1366, 736 })) << "a desktop without an area: the first's";

    // What no window manager writes gives no work area.
    window.set ("_NET_WORKAREA", { 0, 32, 1366 });
    EXPECT_EQ (window.read(), std::nullopt) << "three numbers";
    window.set ("_NET_WORKAREA", { 0, 32, 0, 736 });
    EXPECT_EQ (window.read(), std::nullopt) << "an empty area";
    // The same numbers were accepted above as format 32, so only the format can make the
    // difference.
    window.set ("_NET_WORKAREA", { 0, 32, 1366, 736 }, 16);
    EXPECT_EQ (window.read(), std::nullopt) << "16-bit numbers";
}
} // namespace
