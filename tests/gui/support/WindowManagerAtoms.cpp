#include "WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace torvane::test
{
void ensureWindowManagerAtoms()
{
    static const bool done = []
    {
        if (auto* display = XOpenDisplay (nullptr))
        {
            for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE" })
                XInternAtom (display, name, False);

            // Kept open: a virtual screen resets, forgetting every atom, when its last client leaves.
            XSync (display, False);
        }
        return true;
    }();
    (void) done;
}
} // namespace torvane::test

namespace
{
// JUCE reads the atoms once, when it first talks to the display: before any test builds its GUI.
const bool atomsMadeAtStart = (torvane::test::ensureWindowManagerAtoms(), true);
} // namespace
