#pragma once

namespace torvane::test
{
/** Makes the window-manager atoms that JUCE's X11 windows set properties with. A bare virtual screen
    without a window manager lacks "WM_PROTOCOLS", and JUCE would pass None for it, which the server
    refuses. Call before a component goes on the desktop; harmless when the atoms exist. */
void ensureWindowManagerAtoms();
} // namespace torvane::test
