/*
 * Installs an Xlib error handler that prints each error's text and request code to stderr and
 * returns 0, so the X error does not end the process.
 */
#include "testsupport/X11ErrorHandler.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace TestSupport
{
    static int logXError (Display* display, XErrorEvent* event)
    {
        char text[256] {};
        XGetErrorText (display, event->error_code, text, (int) sizeof (text));
        std::fprintf (stderr, "X error ignored: %s (request %d)\n", text, (int) event->request_code);
        return 0;
    }

    void installX11ErrorHandler()
    {
        XSetErrorHandler (logXError);
    }
}
