#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "testsupport/X11ErrorHandler.h"

// GoogleTest main for tests that use JUCE: the main thread is JUCE's message thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    juce::ScopedJuceInitialiser_GUI juce;
    TestSupport::installX11ErrorHandler();

    return RUN_ALL_TESTS();
}
