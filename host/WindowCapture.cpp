/*
 * Reads a window's pixels, lists the viewable top-level windows with their titles and sizes, and
 * clicks inside a window through XTest. Every function opens its own short-lived connection, which
 * the unique_ptr deleter closes when it goes out of scope, so there is no shared state and no
 * required order of calls. readWindowPixels turns each pixel's masked colour fields into opaque
 * 0xffRRGGBB values in row-major order.
 */
#include "host/WindowCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <memory>

namespace TarnwickHost
{
    // Counts the trailing zero bits, e.g. mask 0xff00 gives 8; a zero mask gives 0 instead of
    // looping forever.
    static int lowestBit (unsigned long mask)
    {
        int shift = 0;

        while (mask != 0 && (mask & 1ul) == 0)
        {
            mask >>= 1;
            ++shift;
        }

        return shift;
    }

    // Scales a colour field of any width to 0..255 with rounding, e.g. mask 0xf800 gives maximum
    // 31, and a field value of 16 gives (16*255+15)/31 = 132.
    static std::uint32_t channel (unsigned long pixel, unsigned long mask)
    {
        // Guards the division below against a missing mask.
        if (mask == 0)
            return 0;

        const auto maximum = mask >> lowestBit (mask);
        const auto value = (pixel & mask) >> lowestBit (mask);
        return (std::uint32_t) ((value * 255ul + maximum / 2) / maximum);
    }

    // A connection of our own: what counts is what the server shows, not what JUCE's
    // connection has queued.
    using Connection = std::unique_ptr<Display, decltype (&XCloseDisplay)>;

    static Connection openConnection()
    {
        return Connection (XOpenDisplay (nullptr), &XCloseDisplay);
    }

    bool canReachDisplay()
    {
        return openConnection() != nullptr;
    }

    bool readWindowPixels (unsigned long window, int width, int height, std::vector<std::uint32_t>& argb)
    {
        // Non-positive sizes would turn into huge unsigned values in XGetImage.
        if (window == 0 || width <= 0 || height <= 0)
            return false;

        auto connection = openConnection();

        if (connection == nullptr)
            return false;

        auto* display = connection.get();
        XSync (display, False);
        auto* image = XGetImage (display, (Window) window, 0, 0, (unsigned int) width, (unsigned int) height,
                                 AllPlanes, ZPixmap);
        bool ok = false;

        if (image != nullptr)
        {
            // The size_t product avoids int overflow on large windows and fills every pixel with
            // zero first.
            argb.assign ((size_t) width * (size_t) height, 0);

            for (int y = 0; y < height; ++y)
            {
                for (int x = 0; x < width; ++x)
                {
                    const auto pixel = XGetPixel (image, x, y);
                    // Alpha is always opaque because X images carry no alpha here.
                    argb[(size_t) y * (size_t) width + (size_t) x] = 0xff000000u
                                                                   | (channel (pixel, image->red_mask) << 16)
                                                                   | (channel (pixel, image->green_mask) << 8)
                                                                   | channel (pixel, image->blue_mask);
                }
            }

            XDestroyImage (image);
            ok = true;
        }

        return ok;
    }

    static std::string titleOf (Display* display, Window window)
    {
        XTextProperty name {};

        // A window with no name yields an empty title instead of failing the listing.
        if (XGetWMName (display, window, &name) == 0 || name.value == nullptr)
            return {};

        // JUCE writes titles as UTF-8 (UTF8_STRING); plain Latin-1 titles pass too.
        std::string title (reinterpret_cast<const char*> (name.value), name.nitems);
        XFree (name.value);
        return title;
    }

    std::vector<ShownWindow> listShownWindows()
    {
        std::vector<ShownWindow> shown;
        auto connection = openConnection();

        if (connection == nullptr)
            return shown;

        auto* display = connection.get();
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        // Only the root's direct children are queried, in the server's stacking order.
        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
            return shown;

        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes {};

            // IsViewable requires the window and all its ancestors to be mapped, so hidden windows
            // are left out.
            if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                shown.push_back ({ children[i], titleOf (display, children[i]), attributes.width, attributes.height });
        }

        // The list is freed on both success and an empty result.
        if (children != nullptr)
            XFree (children);

        return shown;
    }

    bool clickInWindow (unsigned long window, int x, int y)
    {
        auto connection = openConnection();
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;

        if (connection == nullptr || ! XTestQueryExtension (connection.get(), &eventBase, &errorBase, &major, &minor))
            return false;

        auto* display = connection.get();
        int rootX = 0, rootY = 0;
        Window child = 0;

        // Turns window-relative coordinates into root coordinates, since XTest moves the pointer
        // on the root.
        if (! XTranslateCoordinates (display, (Window) window, DefaultRootWindow (display), x, y, &rootX, &rootY, &child))
            return false;

        XTestFakeMotionEvent (display, DefaultScreen (display), rootX, rootY, CurrentTime);
        XTestFakeButtonEvent (display, Button1, True, CurrentTime);
        XTestFakeButtonEvent (display, Button1, False, CurrentTime);
        // Waits for the server to handle the fake events before the connection is closed.
        XSync (display, False);
        return true;
    }
}
