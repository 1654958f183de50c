#pragma once

#include <cstdint>
#include <vector>

// Reads the pixels of an X11 window (children included) as the screen shows them.
// Kept apart from JUCE's headers: Xlib's macros clash with JUCE names.
namespace TarnwickHost
{
    // True when an X server can be reached (DISPLAY set and answering).
    bool canReachDisplay();

    // argb receives width * height pixels, row by row, as 0xffRRGGBB.
    bool readWindowPixels (unsigned long window, int width, int height, std::vector<std::uint32_t>& argb);
}
