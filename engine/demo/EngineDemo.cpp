// Runs a few seconds of a generated drum loop through the engine at the plug-in's
// default settings and prints the input and output peaks and the largest gain reduction.
#include "CompressorEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double seconds = 4.0;
constexpr double pi = 3.14159265358979323846;

struct StereoSignal
{
    std::vector<double> left, right;
};

// Kick on beats one and three, snare on two and four, closed hi-hat on every eighth, 120 BPM.
StereoSignal makeDrumLoop()
{
    const auto numFrames = (size_t) (sampleRate * seconds);
    const auto beat = (size_t) (sampleRate * 0.5);
    const auto eighth = beat / 2;

    StereoSignal s { std::vector<double> (numFrames), std::vector<double> (numFrames) };
    std::mt19937 noiseSource (20240611u);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);

    for (size_t i = 0; i < numFrames; ++i)
    {
        const size_t beatIndex = i / beat;
        const double tBeat = (double) (i % beat) / sampleRate;
        const double tEighth = (double) (i % eighth) / sampleRate;
        const double n = noise (noiseSource);

        double kick = 0.0, snare = 0.0;

        if (beatIndex % 2 == 0)
        {
            // Pitch falls from about 150 Hz towards 50 Hz.
            const double phase = 2.0 * pi * (50.0 * tBeat + 100.0 * 0.03 * (1.0 - std::exp (-tBeat / 0.03)));
            kick = 0.85 * std::exp (-tBeat / 0.12) * std::sin (phase);
        }
        else
        {
            snare = 0.6 * std::exp (-tBeat / 0.09) * (0.6 * n + 0.4 * std::sin (2.0 * pi * 190.0 * tBeat));
        }

        const double hat = 0.12 * std::exp (-tEighth / 0.02) * n;

        // Snare a little left, hi-hat a little right.
        s.left[i] = kick + 0.6 * snare + 0.4 * hat;
        s.right[i] = kick + 0.4 * snare + 0.6 * hat;
    }

    return s;
}

double peakOf (const StereoSignal& s)
{
    double peak = 0.0;

    for (size_t i = 0; i < s.left.size(); ++i)
        peak = std::max ({ peak, std::abs (s.left[i]), std::abs (s.right[i]) });

    return peak;
}

double toDbfs (double linear)
{
    return linear > 0.0 ? 20.0 * std::log10 (linear) : -INFINITY;
}
} // namespace

int main()
{
    // The plug-in's default parameter values.
    const double hpf = 0.0, lpf = 1.0, chLink = 0.7, peakRms = 0.205;
    const double threshold = 0.879, ratio = 0.178, knee = 0.0659, attack = 0.01, release = 0.067;
    const double input = 0.5, output = 0.5, dryWet = 1.0;

    StereoSignal signal = makeDrumLoop();
    const double inputPeak = peakOf (signal);

    CompressorEngine engine;
    engine.reset();
    engine.setHighPass (sampleRate, 10.0 + hpf * 20000.0, 0.8);
    engine.setLowPass (sampleRate, 10.0 + lpf * 20000.0, 0.8);

    double maxGainReductionDb = 0.0;

    for (size_t i = 0; i < signal.left.size(); ++i)
    {
        engine.processSample (signal.left[i], signal.right[i], 0.0, 0.0,
                              &signal.left[i], &signal.right[i], sampleRate,
                              input, output, dryWet, threshold, ratio, attack, release,
                              knee, chLink, peakRms,
                              false, false, false, false, false);
        maxGainReductionDb = std::max (maxGainReductionDb, engine.gainReductionDb);
    }

    std::printf ("Drum loop, %.0f s at %.0f Hz, stereo, default settings\n", seconds, sampleRate);
    std::printf ("Input peak:             %7.2f dBFS\n", toDbfs (inputPeak));
    std::printf ("Output peak:            %7.2f dBFS\n", toDbfs (peakOf (signal)));
    std::printf ("Maximum gain reduction: %7.2f dB\n", maxGainReductionDb);
    return 0;
}
