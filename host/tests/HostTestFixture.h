#pragma once

#include <gtest/gtest.h>

#include "host/PluginHost.h"

#include "BinaryData.h"

// Every test drives the built Tarnwick.vst3 from disk, as a VST3 host does.
namespace HostTests
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
    {
        juce::String error;
        auto plugin = TarnwickHost::loadBundle (TarnwickHost::builtBundle(), sampleRate, blockSize, error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    // Screenshots go here (never committed).
    inline juce::File artefactsDirectory()
    {
        const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("TARNWICK_TEST_ARTEFACTS", {});
        return juce::File (fromEnvironment.isNotEmpty() ? fromEnvironment : juce::String (TARNWICK_DEFAULT_ARTEFACTS));
    }

    // The share of the window's pixels that show the given artwork unchanged; the
    // background is drawn at (0, 0) at its natural size under every control.
    inline double shareShowing (const juce::Image& shot, const void* png, int pngSize)
    {
        const auto artwork = juce::ImageFileFormat::loadFrom (png, (size_t) pngSize);

        if (! shot.isValid() || ! artwork.isValid() || artwork.getBounds() != shot.getBounds())
            return 0.0;

        int same = 0;

        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
                if (shot.getPixelAt (x, y).getARGB() == artwork.getPixelAt (x, y).getARGB())
                    ++same;

        return same / (double) (shot.getWidth() * shot.getHeight());
    }

    // Most of the window is the background for the Enable state, and it is closer to
    // that one than to the other.
    inline void expectBackground (const juce::Image& shot, bool enabled)
    {
        const auto onShare = shareShowing (shot, BinaryData::backgroundOnImage_png, BinaryData::backgroundOnImage_pngSize);
        const auto offShare = shareShowing (shot, BinaryData::backgroundOffImage_png, BinaryData::backgroundOffImage_pngSize);

        EXPECT_GT (enabled ? onShare : offShare, 0.8);
        EXPECT_GT (enabled ? onShare : offShare, enabled ? offShare : onShare);
    }

    struct ParameterRow
    {
        const char* id;
        const char* name;
        float defaultValue;
        bool isSwitch;
    };

    // The plug-in's parameters in the order hosts see them.
    inline const std::vector<ParameterRow>& parameterTable()
    {
        static const std::vector<ParameterRow> rows {
            { "dbEnable",      "Enable",       1.0f,    true },
            { "dbHPF",         "HPF",          0.0f,    false },
            { "dbLPF",         "LPF",          1.0f,    false },
            { "dbCH_link",     "CH Link",      0.7f,    false },
            { "dbPeakRMS",     "Peak/RMS",     0.205f,  false },
            { "dbThreshold",   "Threshold",    0.879f,  false },
            { "dbRatio",       "Ratio",        0.178f,  false },
            { "dbKnee",        "Knee",         0.0659f, false },
            { "dbAttack",      "Attack",       0.01f,   false },
            { "dbRelease",     "Release",      0.067f,  false },
            { "dbSideChain",   "Side Chain",   0.0f,    true },
            { "dbMS",          "M/S",          0.0f,    true },
            { "dbAutoRelease", "Auto Release", 0.0f,    true },
            { "dbLimit",       "Limit",        0.0f,    true },
            { "dbInput",       "Input",        0.5f,    false },
            { "dbOutput",      "Output",       0.5f,    false },
            { "dbDryWet",      "Dry/Wet",      1.0f,    false },
        };

        return rows;
    }
}
