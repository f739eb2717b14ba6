// Top-level windows in GUI tests: on a bare X server (Xvfb, no window manager) JUCE asks for window-manager
// atoms that nobody created and sends the server a property with atom 0. The stand-alone application has
// JUCE's own error handler, which reports and goes on; a test program has Xlib's, which ends the process.
// Every GUI test runs with a handler that goes on, as the application does.

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
using ErrorHandler = int (*) (void* display, void* event);
using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

int ignoreError (void*, void*)
{
    return 0;
}

class X11ErrorsGoOn : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (auto* library = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
            if (auto* setHandler = reinterpret_cast<SetErrorHandler> (::dlsym (library, "XSetErrorHandler")))
                setHandler (&ignoreError);
    }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new X11ErrorsGoOn);
} // namespace
