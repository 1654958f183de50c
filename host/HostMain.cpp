/*
 * Command-line front end that performs one of three actions on a VST3 bundle. It can print the
 * bundle's description, buses and parameters; run the drum pattern through it and report peak
 * levels; or open its editor under X and save a PNG of it. Each action loads its own instance
 * through TarnwickHost and reports failures on stderr. The process exit code is 2 for bad usage, 1
 * for a failed step and 0 on success.
 */
#include "host/PluginHost.h"
#include "testsupport/X11ErrorHandler.h"

#include <cstdio>

// tarnwick_host: loads the plug-in from its VST3 bundle and drives it as a host does.
namespace
{
    void usage()
    {
        std::printf ("usage:\n"
                     "  tarnwick_host run <bundle.vst3> [--seconds S] [--double]\n"
                     "  tarnwick_host describe <bundle.vst3>\n"
                     "  tarnwick_host screenshot <bundle.vst3> <file.png> [--enable on|off] [--seconds S]\n");
    }

    // Returns the argument right after the first occurrence of name. When the flag is absent or is
    // the last argument it returns the fallback, so "--seconds" at the very end of the list yields
    // the fallback.
    juce::String optionValue (const juce::StringArray& args, const juce::String& name, const juce::String& fallback)
    {
        const auto index = args.indexOf (name);
        return index >= 0 && index + 1 < args.size() ? args[index + 1] : fallback;
    }

    juce::String formatDb (double linear)
    {
        // Uses two decimals, so 0.5 gives -6.02 dBFS. A zero or negative peak prints -inf without
        // calling toDecibels.
        return linear > 0.0 ? juce::String (TarnwickHost::toDecibels (linear), 2) + " dBFS" : juce::String ("-inf dBFS");
    }

    juce::String describeBus (const juce::AudioProcessor::Bus& bus)
    {
        return bus.getName() + " (" + bus.getCurrentLayout().getDescription() + ")";
    }

    int describe (const juce::File& bundle)
    {
        juce::String error;
        juce::PluginDescription description;

        if (! TarnwickHost::describeBundle (bundle, description, error))
        {
            std::fprintf (stderr, "%s\n", error.toRawUTF8());
            return 1;
        }

        std::printf ("%s by %s, version %s, category %s\n", description.name.toRawUTF8(),
                     description.manufacturerName.toRawUTF8(), description.version.toRawUTF8(),
                     description.category.toRawUTF8());

        // A fixed 48 kHz, 512-sample setup is used because the instance is only queried for its
        // buses and parameters, never processed.
        auto plugin = TarnwickHost::loadBundle (bundle, 48000.0, 512, error);

        if (plugin == nullptr)
        {
            std::fprintf (stderr, "%s\n", error.toRawUTF8());
            return 1;
        }

        // Inputs are listed first, then outputs, and each bus is numbered from 0 within its
        // direction.
        for (const auto isInput : { true, false })
            for (int i = 0; i < plugin->getBusCount (isInput); ++i)
                std::printf ("%s bus %d: %s\n", isInput ? "input" : "output", i,
                             describeBus (*plugin->getBus (isInput, i)).toRawUTF8());

        int index = 0;

        for (auto* parameter : plugin->getParameters())
            std::printf ("parameter %2d: %-14s default %.4f text %s\n", index++, parameter->getName (64).toRawUTF8(),
                         (double) parameter->getDefaultValue(), parameter->getCurrentValueAsText().toRawUTF8());

        return 0;
    }

    int run (const juce::File& bundle, const juce::StringArray& args)
    {
        TarnwickHost::RunOptions options;
        // A missing or non-numeric value becomes 0 from getDoubleValue and is raised to 0.1 s;
        // anything over ten minutes is cut to 600 s.
        options.seconds = juce::jlimit (0.1, 600.0, optionValue (args, "--seconds", "4").getDoubleValue());
        options.doublePrecision = args.contains ("--double");

        juce::String error;
        auto plugin = TarnwickHost::loadBundle (bundle, options.sampleRate, options.blockSize, error);

        if (plugin == nullptr)
        {
            std::fprintf (stderr, "%s\n", error.toRawUTF8());
            return 1;
        }

        // With --double the run only goes ahead when the plug-in reports double-precision support.
        if (options.doublePrecision && ! plugin->supportsDoublePrecisionProcessing())
        {
            std::fprintf (stderr, "%s does not process in double precision\n", plugin->getName().toRawUTF8());
            return 1;
        }

        const auto result = TarnwickHost::runDrumSignal (*plugin, options);

        std::printf ("%s: %.1f s of drums at %.0f Hz, %s precision, default parameters\n",
                     plugin->getName().toRawUTF8(), options.seconds, options.sampleRate,
                     plugin->isUsingDoublePrecision() ? "double" : "single");
        std::printf ("input peak:      %s\n", formatDb (result.inputPeak).toRawUTF8());
        std::printf ("output peak:     %s\n", formatDb (result.outputPeak).toRawUTF8());
        // Reduction at the peaks is the overall input peak over the output peak in dB, so 1.0 in
        // and 0.5 out prints 6.02 dB; a silent output prints 0.
        std::printf ("gain reduction:  %.2f dB at the peaks, largest in one block %.2f dB\n",
                     result.outputPeak > 0.0 ? TarnwickHost::toDecibels (result.inputPeak / result.outputPeak) : 0.0,
                     TarnwickHost::toDecibels (result.largestBlockReduction));
        return 0;
    }

    int screenshot (const juce::File& bundle, const juce::File& png, const juce::StringArray& args)
    {
        // Only on or off is accepted. Any other value is a usage error, caught before the display
        // or the bundle is touched.
        const auto enable = optionValue (args, "--enable", "on");

        if (enable != "on" && enable != "off")
        {
            usage();
            return 2;
        }

        // Clamped to 0.1 to 60 s; this is how long the audio thread runs before the capture.
        const auto seconds = juce::jlimit (0.1, 60.0, optionValue (args, "--seconds", "1.5").getDoubleValue());

        if (! TarnwickHost::canShowWindows())
        {
            std::fprintf (stderr, "no X display to open the editor on (run under xvfb-run)\n");
            return 1;
        }

        juce::String error;
        auto plugin = TarnwickHost::loadBundle (bundle, 48000.0, 512, error);

        if (plugin == nullptr)
        {
            std::fprintf (stderr, "%s\n", error.toRawUTF8());
            return 1;
        }

        // A missing Enable parameter only warns, so the screenshot still shows the plug-in in its
        // default state.
        if (! TarnwickHost::setParameter (*plugin, "Enable", enable == "on" ? 1.0f : 0.0f))
            std::fprintf (stderr, "warning: the plug-in has no Enable parameter\n");

        juce::Image image;

        {
            // The window lives in this inner scope, so the editor and its window are gone before
            // the PNG is written and before the plug-in is destroyed on return.
            TarnwickHost::EditorWindow window (*plugin);

            if (! window.isOpen())
            {
                std::fprintf (stderr, "the plug-in opened no editor\n");
                return 1;
            }

            {
                // Blocks of the drum pattern are processed while messages are pumped, so the
                // editor can react to live audio. Leaving this scope stops the thread and releases
                // the plug-in's resources before the capture.
                TarnwickHost::AudioThread audio (*plugin, 48000.0, 512);
                TarnwickHost::pumpMessages ((int) (seconds * 1000.0));
            }

            // A further 100 ms of message handling lets the editor repaint after the audio has
            // stopped, before its pixels are read back.
            TarnwickHost::pumpMessages (100);
            image = window.capture();
            std::printf ("editor %d x %d\n", window.getEditorBounds().getWidth(), window.getEditorBounds().getHeight());
        }

        if (! TarnwickHost::writePng (image, png))
        {
            std::fprintf (stderr, "could not write %s\n", png.getFullPathName().toRawUTF8());
            return 1;
        }

        std::printf ("wrote %s\n", png.getFullPathName().toRawUTF8());
        return 0;
    }
}

int main (int argc, char** argv)
{
    juce::StringArray args;

    // argv[0] is skipped, so args[0] is the command and args[1] the bundle.
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    if (args.size() < 2)
    {
        usage();
        return 2;
    }

    // JUCE is started only after the argument count is known to be enough, and it stays up for the
    // rest of main, which the message loop and editor windows rely on.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto command = args[0];
    // A relative bundle path is resolved against the working directory; an absolute one is taken
    // as it is.
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);

    if (command == "run")
        return run (bundle, args);

    if (command == "describe")
        return describe (bundle);

    // screenshot also needs the PNG path as a third argument; with fewer arguments it falls
    // through to the usage message.
    if (command == "screenshot" && args.size() >= 3)
    {
        // The X11 error handler is installed only for the one command that opens windows.
        TestSupport::installX11ErrorHandler();
        return screenshot (bundle, juce::File::getCurrentWorkingDirectory().getChildFile (args[2]), args);
    }

    usage();
    return 2;
}
