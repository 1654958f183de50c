/*
 * Starts the built host program as a child process with the given arguments, then checks what it
 * prints and writes. The run command must print plausible peak and gain-reduction figures, and the
 * screenshot command must write a PNG of the editor. A bundle path that does not exist must be
 * refused. Each test gets one exit code and the whole output, and attaches the output to any
 * failure.
 */
#include "host/tests/HostTestFixture.h"

using namespace HostTests;

namespace
{
    struct ProgramRun
    {
        // Stays 255 if the process never starts, so a failed launch reads as a failure.
        juce::uint32 exitCode = 255;
        juce::String output;
    };

    ProgramRun runProgram (const juce::StringArray& arguments)
    {
        juce::StringArray command { juce::File (TARNWICK_HOST_PROGRAM).getFullPathName() };
        command.addArray (arguments);

        ProgramRun run;
        juce::ChildProcess child;

        if (child.start (command))
        {
            // The output is read to its end before waiting, and the wait is then capped at 60
            // seconds.
            run.output = child.readAllProcessOutput();
            child.waitForProcessToFinish (60000);
            run.exitCode = child.getExitCode();
        }

        return run;
    }

    double decibelsAfter (const juce::String& output, const juce::String& label)
    {
        // Parses the number after the first occurrence of the label. A missing label leaves an
        // empty string, which parses as 0.0.
        return output.fromFirstOccurrenceOf (label, false, false).trim().getDoubleValue();
    }
}

TEST (HostProgram, RunPrintsPeaksAndGainReduction)
{
    const auto run = runProgram ({ "run", TarnwickHost::builtBundle().getFullPathName(), "--seconds", "2" });
    ASSERT_EQ (run.exitCode, 0u) << run.output;

    const auto inputPeak = decibelsAfter (run.output, "input peak:");
    const auto outputPeak = decibelsAfter (run.output, "output peak:");
    const auto reduction = decibelsAfter (run.output, "gain reduction:");

    EXPECT_NEAR (inputPeak, -1.4, 1.0) << run.output;
    EXPECT_LT (outputPeak, inputPeak - 0.3) << run.output;
    EXPECT_NEAR (reduction, inputPeak - outputPeak, 0.01) << run.output;
}

TEST (HostProgram, ScreenshotWritesTheEditorAsPng)
{
    const auto png = artefactsDirectory().getChildFile ("tarnwick_host-screenshot.png");
    // Deleted first so that a PNG from an earlier run cannot pass the checks.
    png.deleteFile();

    const auto run = runProgram ({ "screenshot", TarnwickHost::builtBundle().getFullPathName(),
                                   png.getFullPathName(), "--enable", "off", "--seconds", "0.5" });
    ASSERT_EQ (run.exitCode, 0u) << run.output;

    const auto image = juce::ImageFileFormat::loadFrom (png);
    ASSERT_TRUE (image.isValid()) << run.output;
    EXPECT_EQ (image.getWidth(), 960);
    EXPECT_EQ (image.getHeight(), 512);
    expectBackground (image, false);
}

TEST (HostProgram, RefusesAMissingBundle)
{
    const auto run = runProgram ({ "run", "/nonexistent/Tarnwick.vst3" });
    EXPECT_NE (run.exitCode, 0u);
    EXPECT_TRUE (run.output.contains ("no plug-in bundle")) << run.output;
}
