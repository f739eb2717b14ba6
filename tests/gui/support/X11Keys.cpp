// Kept apart from the tests: Xlib's macros (None, Bool, Status) collide with JUCE's names.
#include "X11Keys.h"

#include <X11/Xlib.h>

#include <dlfcn.h>

namespace torvane::test
{
namespace
{
    // Xlib functions looked up at run time, so that calling them needs no link to libX11. The
    // library is not closed again, which keeps the pointers valid.
    struct Xlib
    {
        Xlib()
        {
            library = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
            // `ready` is still true on this path, so a user of the struct has to check `library`
            // as well.
            if (library == nullptr)
                return;
            load (openDisplay, "XOpenDisplay");
            load (closeDisplay, "XCloseDisplay");
            load (keysymToKeycode, "XKeysymToKeycode");
            load (sendEvent, "XSendEvent");
            load (flush, "XFlush");
            load (defaultRootWindow, "XDefaultRootWindow");
        }

        template <typename Function>
        void load (Function& function, const char* name)
        {
            function = reinterpret_cast<Function> (::dlsym (library, name));
            // One missing symbol leaves this false for good; later lookups that succeed cannot set
            // it back.
            ready = ready && function != nullptr;
        }

        void* library = nullptr;
        bool ready = true;
        Display* (*openDisplay) (const char*) = nullptr;
        int (*closeDisplay) (Display*) = nullptr;
        KeyCode (*keysymToKeycode) (Display*, KeySym) = nullptr;
        Status (*sendEvent) (Display*, Window, int, long, XEvent*) = nullptr;
        int (*flush) (Display*) = nullptr;
        Window (*defaultRootWindow) (Display*) = nullptr;
    };
} // namespace

bool sendX11Key (void* window, juce::juce_wchar character, bool press)
{
    // Loaded at the first call and kept for later ones; a failed load is not tried again.
    static Xlib xlib;
    if (xlib.library == nullptr || ! xlib.ready || window == nullptr)
        return false;

    auto* display = xlib.openDisplay (nullptr);
    if (display == nullptr)
        return false;

    XEvent event {};
    event.xkey.type = press ? KeyPress : KeyRelease;
    event.xkey.display = display;
    event.xkey.window = (Window) (juce::pointer_sized_uint) window;
    event.xkey.root = xlib.defaultRootWindow (display);
    event.xkey.same_screen = 1;
    // For Latin-1 characters the keysym equals the character code, so 'a' (0x61) can be passed as
    // it is.
    event.xkey.keycode = xlib.keysymToKeycode (display, (KeySym) character);

    // Success means the event was sent, not that the window has handled it.
    const auto sent = xlib.sendEvent (display, event.xkey.window, 1, KeyPressMask | KeyReleaseMask, &event) != 0;
    xlib.flush (display);
    xlib.closeDisplay (display);
    return sent;
}
} // namespace torvane::test
