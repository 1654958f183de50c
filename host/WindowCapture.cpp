#include "host/WindowCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace TarnwickHost
{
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

    static std::uint32_t channel (unsigned long pixel, unsigned long mask)
    {
        if (mask == 0)
            return 0;

        const auto maximum = mask >> lowestBit (mask);
        const auto value = (pixel & mask) >> lowestBit (mask);
        return (std::uint32_t) ((value * 255ul + maximum / 2) / maximum);
    }

    bool canReachDisplay()
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return false;

        XCloseDisplay (display);
        return true;
    }

    bool readWindowPixels (unsigned long window, int width, int height, std::vector<std::uint32_t>& argb)
    {
        if (window == 0 || width <= 0 || height <= 0)
            return false;

        // A connection of our own: what counts is what the server shows, not what
        // JUCE's connection has queued.
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return false;

        XSync (display, False);
        auto* image = XGetImage (display, (Window) window, 0, 0, (unsigned int) width, (unsigned int) height,
                                 AllPlanes, ZPixmap);
        bool ok = false;

        if (image != nullptr)
        {
            argb.assign ((size_t) width * (size_t) height, 0);

            for (int y = 0; y < height; ++y)
            {
                for (int x = 0; x < width; ++x)
                {
                    const auto pixel = XGetPixel (image, x, y);
                    argb[(size_t) y * (size_t) width + (size_t) x] = 0xff000000u
                                                                   | (channel (pixel, image->red_mask) << 16)
                                                                   | (channel (pixel, image->green_mask) << 8)
                                                                   | channel (pixel, image->blue_mask);
                }
            }

            XDestroyImage (image);
            ok = true;
        }

        XCloseDisplay (display);
        return ok;
    }
}
