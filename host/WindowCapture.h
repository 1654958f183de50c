#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads the pixels of an X11 window (children included) as the screen shows them,
// finds the top-level windows a plug-in opens and clicks like a user's mouse.
// Kept apart from JUCE's headers: Xlib's macros clash with JUCE names.
namespace TarnwickHost
{
    // True when an X server can be reached (DISPLAY set and answering).
    bool canReachDisplay();

    // argb receives width * height pixels, row by row, as 0xffRRGGBB.
    bool readWindowPixels (unsigned long window, int width, int height, std::vector<std::uint32_t>& argb);

    struct ShownWindow
    {
        unsigned long id = 0;
        std::string title;      // UTF-8
        int width = 0, height = 0;
    };

    // The top-level windows that the X server shows, bottom of the stack first.
    std::vector<ShownWindow> listShownWindows();

    // Moves the pointer to a point of the window and clicks the left button there
    // (XTest), so that the click reaches whichever window the server finds under it.
    bool clickInWindow (unsigned long window, int x, int y);
}
