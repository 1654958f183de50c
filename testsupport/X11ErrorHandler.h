#pragma once

// A JUCE console program (a test or the host harness) gets none of the X set-up of
// a JUCE GUI application: without a handler of its own, a harmless X error (a
// window property that Xvfb lacks, say) ends the process.
namespace TestSupport
{
    void installX11ErrorHandler();
}
