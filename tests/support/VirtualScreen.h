#pragma once

#include <dlfcn.h>

#include <initializer_list>

namespace torvane::test
{
/** Lets a test put components on the desktop of a bare virtual screen (xvfb-run, no window manager).

    JUCE names the window-manager protocols of every new window through an atom it only looks up, never
    creates; without a window manager that atom does not exist, the X server refuses the request, and outside
    a JUCE application nothing catches the error, so the process exits. Creating the atoms once from a
    connection that stays open for the life of the process (the server forgets atoms when its last client
    leaves) avoids that. It must run before JUCE first connects to the display: the GUI test program calls it
    during static initialisation (tests/gui/VirtualScreenSetup.cpp). */
inline void prepareVirtualScreen()
{
    static const bool prepared = []
    {
        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);

        auto* library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

        if (library == nullptr)
            return false;

        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));
        auto* display = openDisplay != nullptr ? openDisplay (nullptr) : nullptr;

        if (display == nullptr || internAtom == nullptr)
            return false;

        for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_STATE",
                                  "WM_CHANGE_STATE", "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE" })
            internAtom (display, name, 0);

        return true; // the connection stays open on purpose
    }();

    (void) prepared;
}
} // namespace torvane::test
